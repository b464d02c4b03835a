// The map sections that set window-level variables: [command] (the opcodes of the menu
// records), [freetext] (text numbers free for new menus) and [freemem] (a free area inside
// the image).

#include <array>
#include <string>
#include <utility>

#include "map/mapread.h"
#include "map/numbers.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

std::array<std::pair<std::string_view, std::uint8_t Marks::*>, 9> oneByteMarks() {
  return {{
      {"init", &Marks::initMark},
      {"title", &Marks::titleMark},
      {"menu", &Marks::menuMark},
      {"first", &Marks::firstMark},
      {"next", &Marks::nextMark},
      {"ends", &Marks::endsMark},
      {"retmenu", &Marks::retmenuMark},
      {"code", &Marks::codeMark},
      {"codetitle", &Marks::codetitleMark},
  }};
}

// codemenu holds two bytes as hex digits, first byte first: an odd count gets a "0" in
// front, "0000" pads it, and digits beyond the fourth are ignored (242 and 0242 give 02 42,
// 2 gives 02 00).
void setCodemenu(std::string_view value, Marks &marks) {
  std::string digits;
  if (value.size() % 2 != 0)
    digits += '0';
  digits.append(value.substr(0, std::min<std::size_t>(value.size(), 4)));
  digits += "0000";
  marks.codemenuMark[0] = static_cast<std::uint8_t>(readBareHex(digits.substr(0, 2)).value);
  marks.codemenuMark[1] = static_cast<std::uint8_t>(readBareHex(digits.substr(2, 2)).value);
}

// A [freetext]/[freemem] line: start "-" end, split at every hyphen (anything behind a second
// hyphen is ignored); "0x" in the whole line reads as "&H".
struct Bounds {
  std::string start;
  std::string end;
  bool hasEnd = false;
};

Bounds splitBounds(std::string_view text) {
  const std::string line = hexPrefixToAmpH(text);
  Bounds b;
  const auto first = line.find('-');
  b.start = line.substr(0, first);
  if (first != std::string::npos) {
    b.hasEnd = true;
    const auto second = line.find('-', first + 1);
    b.end = line.substr(first + 1,
                        second == std::string::npos ? std::string::npos : second - first - 1);
  }
  return b;
}

bool startsWithEnd(std::string_view text) {
  return text.size() >= 3 && lowerCp1251(text.substr(0, 3)) == "end";
}

const char *applyNumericBounds(const Bounds &b, std::int32_t &start, std::int32_t &end) {
  const MapNumber s = readMapNumber(b.start, false);
  const MapNumber e = b.hasEnd ? readMapNumber(b.end, false) : MapNumber{};
  if (!s.fits || !e.fits)
    return skip::kTooLong;
  start = s.value;
  if (b.hasEnd)
    end = e.value;
  return nullptr;
}

} // namespace

const char *applyCommandEntry(std::string_view text, Marks &marks) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos)
    return skip::kNoEquals;
  const std::string key = lowerCp1251(text.substr(0, eq));
  const std::string_view value = text.substr(eq + 1);
  if (key == "codemenu") {
    setCodemenu(value, marks);
    return nullptr;
  }
  for (const auto &[name, member] : oneByteMarks()) {
    if (key != name)
      continue;
    const MapNumber n = readBareHex(value);
    if (!n.fits)
      return skip::kTooLong;
    if (n.value < 0 || n.value > 0xFF)
      return skip::kByteRange;
    marks.*member = static_cast<std::uint8_t>(n.value);
    return nullptr;
  }
  return skip::kUnknownCommand;
}

const char *applyFreeTextEntry(std::string_view text, std::int32_t textCount, Model &model) {
  const Bounds b = splitBounds(text);
  if (!startsWithEnd(b.start))
    return applyNumericBounds(b, model.freeTextStart, model.freeTextEnd);

  // Keyword form: the free texts begin behind the image's own, and "end*F" ends them at F
  // times the text count; any other end (a number, nothing) gives five texts.
  const MapNumber start = roundToInt32(static_cast<double>(textCount) + 1.0);
  if (!start.fits)
    return skip::kTooLong;
  std::int64_t end = 0;
  if (b.hasEnd && startsWithEnd(b.end)) {
    const MapReal factor =
        readDecimal(b.end.size() > 4 ? std::string_view(b.end).substr(4) : std::string_view());
    const MapNumber product = factor.fits
                                  ? roundToInt32(static_cast<double>(textCount) * factor.value)
                                  : MapNumber{0, false};
    if (!product.fits)
      return skip::kTooLong;
    end = product.value;
  }
  if (end <= start.value)
    end = static_cast<std::int64_t>(start.value) + 5;
  if (end > INT32_MAX)
    return skip::kTooLong;
  model.freeTextStart = start.value;
  model.freeTextEnd = static_cast<std::int32_t>(end);
  return nullptr;
}

const char *applyFreeMemEntry(std::string_view text, Model &model) {
  // Any line of the section, well formed or not, offers placing menus inside the image.
  model.insideEnabled = true;
  return applyNumericBounds(splitBounds(text), model.insideStart, model.insideEnd);
}

} // namespace tirvol
