// [freetext]: the text numbers free for new menus' titles and items, start "-" end. The
// keyword form "end-end*F" counts from the image's own texts: they begin behind its last text
// and end at F times the text count, so it holds for any version of the firmware.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map/numbers.h"
#include "map/section.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

bool startsWithEnd(std::string_view text) {
  return text.size() >= 3 && lowerCp1251(text.substr(0, 3)) == "end";
}

// The range the line gives, start and end left as they were where it gives none.
const char *readRange(std::string_view text, std::int32_t textCount, std::int32_t &start,
                      std::int32_t &end) {
  const Bounds b = splitBounds(text);
  if (!startsWithEnd(b.start))
    return readNumericBounds(b, start, end);

  // Keyword form: the free texts begin behind the image's own, and "end*F" ends them at F
  // times the text count; any other end (a number, nothing) gives five texts.
  const MapNumber first = roundToInt32(static_cast<double>(textCount) + 1.0);
  if (!first.fits)
    return skip::kTooLong;
  std::int64_t last = 0;
  if (b.hasEnd && startsWithEnd(b.end)) {
    const MapReal factor =
        readDecimal(b.end.size() > 4 ? std::string_view(b.end).substr(4) : std::string_view());
    const MapNumber product = factor.fits
                                  ? roundToInt32(static_cast<double>(textCount) * factor.value)
                                  : MapNumber{0, false};
    if (!product.fits)
      return skip::kTooLong;
    last = product.value;
  }
  if (last <= first.value)
    last = static_cast<std::int64_t>(first.value) + 5;
  if (last > INT32_MAX)
    return skip::kTooLong;
  start = first.value;
  end = static_cast<std::int32_t>(last);
  return nullptr;
}

const char *read(std::string_view text, SectionRead &r) {
  return readRange(text, r.fw.textCount, r.model.freeTextStart, r.model.freeTextEnd);
}

void write(std::string &out, const Firmware &, const Model &model) {
  appendMapLine(out, "[freetext]");
  if (model.freeTextStart > 0)
    appendMapLine(out, mapRange(model.freeTextStart, model.freeTextEnd));
}

// The numeric form moves with the text count; the keyword form (told apart as the reader
// tells it) holds as it stands.
bool port(SectionPort &p) {
  const std::string text(p.text);
  if (startsWithEnd(splitBounds(text).start)) {
    p.hold(false);
    return true;
  }
  const std::int32_t oldCount = p.oldImage().textCount;
  const std::int32_t newCount = p.newImage().textCount;
  std::int32_t first = 0, last = 0;
  (void)readRange(text, oldCount, first, last);
  if (first <= 0) {
    p.drop("диапазон не прочитан");
    return false;
  }
  const std::int64_t shift = std::int64_t{newCount} - oldCount;
  const std::int64_t start = first + shift;
  const std::int64_t end = last + shift;
  if (start <= newCount || end < start || end > 0xFFFF) {
    p.drop("диапазон не помещается после текстов нового образа");
    return false;
  }
  p.out = mapRange(start, end);
  p.hold(shift != 0);
  return true;
}

// Text numbers are 16 bits wide in a menu record; a range is looked at up to there.
constexpr std::int64_t kMaxTextNumber = 0xFFFF;

// Runs of numbers, written "1–3, 7" (at most a few runs, then "…").
class Runs {
public:
  void add(std::int64_t n) {
    if (!runs_.empty() && runs_.back().second + 1 == n)
      runs_.back().second = n;
    else
      runs_.emplace_back(n, n);
  }
  [[nodiscard]] bool empty() const { return runs_.empty(); }
  [[nodiscard]] std::string text() const {
    constexpr std::size_t kShown = 5;
    std::string out;
    for (std::size_t i = 0; i < runs_.size() && i < kShown; ++i) {
      if (i)
        out += ", ";
      out += std::to_string(runs_[i].first);
      if (runs_[i].second != runs_[i].first)
        out += "–" + std::to_string(runs_[i].second);
    }
    if (runs_.size() > kShown)
      out += ", …";
    return out;
  }

private:
  std::vector<std::pair<std::int64_t, std::int64_t>> runs_;
};

// The range as the lines so far leave it.
struct Range {
  std::int32_t start = 0;
  std::int32_t end = 0;
};

// Numbers of the range that a save could not give a new menu: in use by the firmware's own
// texts, past the language's pointer table, or with their pointers outside the image.
void check(SectionCheck &c) {
  const Firmware &fw = c.image();
  auto &range = c.state<Range>();
  (void)readRange(c.text, fw.textCount, range.start, range.end);
  const std::int64_t first = range.start;
  const std::int64_t last = range.end;
  if (first <= 0 || last < first)
    return;
  Runs used, pastTable, outsideImage;
  for (std::int64_t n = first; n <= std::min(last, kMaxTextNumber); ++n) {
    switch (c.textNumber(n)) {
    case SectionCheck::Text::Free:
      break;
    case SectionCheck::Text::InUse:
      used.add(n);
      break;
    case SectionCheck::Text::PastTable:
      pastTable.add(n);
      break;
    case SectionCheck::Text::OutsideImage:
      outsideImage.add(n);
      break;
    }
  }
  if (!used.empty())
    c.finding("тексты " + used.text() + " заняты: их указатели ведут к текстам прошивки");
  if (!pastTable.empty()) {
    const std::int64_t start =
        fw.langIndex >= 0 && static_cast<std::size_t>(fw.langIndex) < fw.langPtr.size()
            ? fw.langPtr[static_cast<std::size_t>(fw.langIndex)]
            : 0;
    const auto end = c.languageTableEnd();
    c.finding("номера " + pastTable.text() + " лежат за таблицей указателей языка" +
              (end ? " (в ней место для " + std::to_string((*end - start) / 4) + " текстов)"
                   : std::string()));
  }
  if (!outsideImage.empty())
    c.finding("указатели номеров " + outsideImage.text() + " лежат за пределами образа");
  if (last > kMaxTextNumber)
    c.finding("номера больше " + std::to_string(kMaxTextNumber) + " не помещаются в запись меню");
}

} // namespace

extern const MapSectionRow kFreeTextSection{
    .header = "[freetext]",
    .reportPlace = 3,
    .read = read,
    .write = write,
    .port = port,
    .check = check,
};

} // namespace tirvol
