// Every entry of a map looked up in its image: what the full load would take on trust.

#include "analysis/imagecheck.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/bytes.h"
#include "map/mapread.h"
#include "map/reader.h"
#include "output/encode.h"
#include "output/placement.h"

namespace tirvol {

namespace {

std::string hex(std::int64_t v) { return "0x" + hexUpper(static_cast<std::uint32_t>(v)); }

std::string hexByte(std::uint8_t b) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 15]};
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

class Checker {
public:
  Checker(std::string_view content, Firmware &fw) : content_(content), fw_(fw), room_(fw, full_) {
    full_.tMenu.addRoot("m", "m");
    full_.tMenu.addRoot("p", "p");
    SkipList skipped;
    readMapContent(content, MapPass::Check, fw, full_, {}, skipped);
    out_ = skipped.finish();
    for (const auto &s : out_)
      readerSkipped_.insert(s.line);
    findEarlierBlocks(room_);
  }

  std::vector<SkippedLine> run() {
    MapReader reader(content_);
    MapLine line;
    while (reader.next(line)) {
      if (line.kind != MapLineKind::Entry || readerSkipped_.contains(line.number))
        continue;
      current_ = &line;
      switch (line.section) {
      case MapSection::Menu:
        checkMenu();
        break;
      case MapSection::Add:
        checkCommand();
        break;
      case MapSection::Keys:
        checkKey();
        break;
      case MapSection::FreeText:
        checkFreeText();
        break;
      case MapSection::FreeMem:
        checkFreeMem();
        break;
      case MapSection::AddBin:
        checkAddBin();
        break;
      default:
        break;
      }
    }
    std::stable_sort(out_.begin(), out_.end(),
                     [](const SkippedLine &a, const SkippedLine &b) { return a.line < b.line; });
    return std::move(out_);
  }

private:
  void finding(const std::string &reason) {
    // A map of millions of wrong lines is told about as the reader tells its skips: the
    // first many, then a count.
    if (out_.size() < 2 * SkipList::kMaxListedSkips)
      out_.push_back({current_->number, std::string(current_->text), reason});
  }

  [[nodiscard]] std::int64_t size() const { return static_cast<std::int64_t>(fw_.bin.size()); }
  [[nodiscard]] bool startsMenu(std::int64_t at) const {
    return byteAt(fw_.bin, at) == full_.marks.initMark;
  }
  [[nodiscard]] std::string outside(std::int64_t at) const {
    return "адрес " + hex(at) + " за пределами образа (" + std::to_string(size()) + " байт)";
  }

  // A menu or command at an address that an earlier entry named already.
  void sameAddress(std::int64_t address) {
    const auto [it, fresh] = addressLine_.emplace(address, current_->number);
    if (!fresh)
      finding("адрес " + hex(address) + " уже указан в строке " + std::to_string(it->second));
  }

  void checkMenu() {
    NamedEntry e;
    if (parseNamedEntry(current_->text, e))
      return;
    // An indented entry is an item of the menu above it, which may be a command; an entry at
    // the top of the section names a menu.
    const bool item = !e.name.empty() && e.name.front() == ' ';
    if (e.number >= size()) {
      finding(outside(e.number));
    } else if (!item && !startsMenu(e.number)) {
      finding("по адресу " + hex(e.number) + " не начинается меню: байт " +
              hexByte(fw_.bin[static_cast<std::size_t>(e.number)]) + ", а запись открытия — " +
              hexByte(full_.marks.initMark));
    }
    // An item names what a menu leads to, which [add] or another menu may list too.
    if (!item)
      sameAddress(e.number);
  }

  void checkCommand() {
    NamedEntry e;
    if (parseNamedEntry(current_->text, e))
      return;
    if (e.number >= size())
      finding(outside(e.number));
    sameAddress(e.number);
  }

  void checkKey() {
    NamedEntry e;
    if (parseNamedEntry(current_->text, e))
      return;
    if (const auto [it, fresh] = slotLine_.emplace(e.number, current_->number); !fresh)
      finding("слот " + hex(e.number) + " уже указан в строке " + std::to_string(it->second));
    const auto value = readBE32(fw_.bin, e.number);
    if (!value) {
      finding("слот " + hex(e.number) + " за пределами образа (" + std::to_string(size()) +
              " байт)");
      return;
    }
    const std::string digits = std::to_string(*value);
    const bool known = full_.tMenu.contains("m" + digits) || full_.tMenu.contains("p" + digits);
    if (known || (*value > 0 && startsMenu(*value)))
      return;
    finding("слот " + hex(e.number) + " держит " + hex(*value) +
            ": там нет меню, и карта не знает такой команды");
  }

  void checkFreeText() {
    (void)applyFreeTextEntry(current_->text, fw_.textCount, scratch_);
    const std::int64_t first = scratch_.freeTextStart;
    const std::int64_t last = scratch_.freeTextEnd;
    if (first <= 0 || last < first)
      return;
    Runs used, pastTable, outsideImage;
    for (std::int64_t n = first; n <= std::min(last, kMaxTextNumber); ++n) {
      switch (textNumberState(room_, fw_.langIndex, n)) {
      case TextNumber::Free:
        break;
      case TextNumber::InUse:
        used.add(n);
        break;
      case TextNumber::PastTable:
        pastTable.add(n);
        break;
      case TextNumber::OutsideImage:
        outsideImage.add(n);
        break;
      }
    }
    if (!used.empty())
      finding("тексты " + used.text() + " заняты: их указатели ведут к текстам прошивки");
    if (!pastTable.empty()) {
      const std::int64_t start =
          fw_.langIndex >= 0 && static_cast<std::size_t>(fw_.langIndex) < fw_.langPtr.size()
              ? fw_.langPtr[static_cast<std::size_t>(fw_.langIndex)]
              : 0;
      const auto end = languageTableEnd(room_, fw_.langIndex);
      finding("номера " + pastTable.text() + " лежат за таблицей указателей языка" +
              (end ? " (в ней место для " + std::to_string((*end - start) / 4) + " текстов)"
                   : std::string()));
    }
    if (!outsideImage.empty())
      finding("указатели номеров " + outsideImage.text() + " лежат за пределами образа");
    if (last > kMaxTextNumber)
      finding("номера больше " + std::to_string(kMaxTextNumber) + " не помещаются в запись меню");
  }

  void checkFreeMem() {
    (void)applyFreeMemEntry(current_->text, scratch_);
    const std::int64_t start = scratch_.insideStart;
    const std::int64_t end = scratch_.insideEnd;
    if (start >= end)
      return;
    if (start < 0 || end > size()) {
      finding("область " + hex(start) + "-" + hex(end) + " выходит за пределы образа (" +
              std::to_string(size()) + " байт)");
      return;
    }
    if (const auto used = firstUsedByte(room_, start, end - start))
      finding("область " + hex(start) + "-" + hex(end) + " занята: байт " +
              hexByte(fw_.bin[static_cast<std::size_t>(*used)]) + " по адресу " + hex(*used) +
              " — не заполнитель (FF или 00) и не блок прежнего сохранения");
  }

  // An [addbin] entry: the file inserted for it (the entries whose file was inserted, in
  // order) and what is wrong with it.
  void checkAddBin() {
    std::int32_t offset = 0;
    if (parseAddBinEntry(current_->text, offset))
      return;
    if (inserted_ + 1 >= fw_.addBinPos.size() || fw_.addBinPos[inserted_ + 1] != offset)
      return; // no file was inserted for it
    ++inserted_;
    if (!insertProblems_)
      insertProblems_ = insertedFileProblems(fw_);
    for (const InsertProblem &p : *insertProblems_)
      if (p.index == inserted_)
        finding(p.text);
  }

  std::string_view content_;
  Firmware &fw_;
  std::size_t inserted_ = 0; // [addbin] entries matched to inserted files so far
  std::optional<std::vector<InsertProblem>> insertProblems_;
  Model full_;    // the whole map as the load reads it: opcodes, known menus and commands
  Model scratch_; // [freetext] and [freemem] as each line leaves them
  Encoding room_; // what a save counts as free room
  std::vector<SkippedLine> out_;
  std::unordered_set<int> readerSkipped_;
  std::unordered_map<std::int64_t, int> addressLine_;
  std::unordered_map<std::int64_t, int> slotLine_;
  const MapLine *current_ = nullptr;
};

} // namespace

std::vector<SkippedLine> checkMapAgainstImage(std::string_view content, Firmware &fw) {
  return Checker(content, fw).run();
}

} // namespace tirvol
