// Every entry of a map looked up in its image: what the full load would take on trust. Each
// kind of map line checks its own entries (map/sections.h); the checker answers what they
// ask of the image from the room a save would use there.

#include "analysis/imagecheck.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "map/mapread.h"
#include "map/reader.h"
#include "output/encode.h"
#include "output/placement.h"

namespace tirvol {

namespace {

class Checker final : public SectionCheck {
public:
  Checker(std::string_view content, Firmware &fw) : content_(content), fw_(fw), room_(fw, full_) {
    out_ = readMapAsChecked(content, fw, full_);
    for (const auto &s : out_)
      readerSkipped_.insert(s.line);
    findEarlierBlocks(room_);
  }

  std::vector<SkippedLine> run() {
    MapReader reader(content_);
    MapLine entry;
    while (reader.next(entry)) {
      if (entry.kind != MapLineKind::Entry || readerSkipped_.contains(entry.number) ||
          !entry.section->check)
        continue;
      enter(*entry.section);
      line = entry.number;
      text = entry.text;
      entry.section->check(*this);
    }
    std::stable_sort(out_.begin(), out_.end(),
                     [](const SkippedLine &a, const SkippedLine &b) { return a.line < b.line; });
    return std::move(out_);
  }

  [[nodiscard]] const Firmware &image() const override { return fw_; }
  [[nodiscard]] const Model &map() const override { return full_; }

  [[nodiscard]] Text textNumber(std::int64_t n) const override {
    switch (textNumberState(room_, fw_.langIndex, n)) {
    case TextNumber::Free:
      return Text::Free;
    case TextNumber::InUse:
      return Text::InUse;
    case TextNumber::PastTable:
      return Text::PastTable;
    case TextNumber::OutsideImage:
      break;
    }
    return Text::OutsideImage;
  }
  [[nodiscard]] std::optional<std::int64_t> languageTableEnd() const override {
    return tirvol::languageTableEnd(room_, fw_.langIndex);
  }
  [[nodiscard]] std::optional<std::int64_t> firstUsedByte(std::int64_t at,
                                                          std::int64_t size) const override {
    return tirvol::firstUsedByte(room_, at, size);
  }

  void finding(const std::string &reason) override {
    // A map of millions of wrong lines is told about as the reader tells its skips: the
    // first many, then a count.
    if (out_.size() < 2 * SkipList::kMaxListedSkips)
      out_.push_back(SkippedLine::of(line, text, reason));
  }

  void sameAddress(std::int64_t address) override {
    const auto [it, fresh] = addressLine_.emplace(address, line);
    if (!fresh)
      finding("адрес " + mapHex(address) + " уже указан в строке " + std::to_string(it->second));
  }

private:
  std::string_view content_;
  Firmware &fw_;
  Model full_;    // the whole map as the load reads it: opcodes, known menus and commands
  Encoding room_; // what a save counts as free room
  std::vector<SkippedLine> out_;
  std::unordered_set<int> readerSkipped_;
  std::unordered_map<std::int64_t, int> addressLine_;
};

} // namespace

std::vector<SkippedLine> checkMapAgainstImage(std::string_view content, Firmware &fw) {
  return Checker(content, fw).run();
}

} // namespace tirvol
