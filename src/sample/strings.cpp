// Language names and string resources of the demonstration image.
//
// The phone finds its texts through "*ERROR*", text 0 of every language: the first pointer
// to it is the string header, which leads to the language list and to one text pointer
// table per listed language. The tables lie back to back, 1024 pointers each, so a
// language's text count (the distance to the next table) leaves room for the texts the
// editor adds above the firmware's own (numbers up to twice the text count); packed, each
// holds exactly the text count, and the text bytes follow the last table.

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "core/bytes.h"
#include "sample/layout.h"

namespace tirvol::sample {

namespace {

constexpr std::size_t kNameEntry = 40;
// By language number. No accented letters: the phone's codec would drop them.
constexpr std::array<std::string_view, 6> kLanguageNamesUtf8 = {"Deutsch",    "English", "Italiano",
                                                                "Nederlands", "Русский", "Polski"};

void putBE32(std::vector<std::uint8_t> &bin, std::uint32_t at, std::uint32_t value) {
  const auto b = longToBytes(static_cast<std::int32_t>(value));
  putBytes(bin, at, b);
}

void zero(std::vector<std::uint8_t> &bin, std::uint32_t from, std::uint32_t to) {
  std::memset(bin.data() + from, 0, to - from);
}

void writeLanguageNames(std::vector<std::uint8_t> &bin) {
  const std::uint32_t end =
      kLanguageNames + static_cast<std::uint32_t>(kNameEntry * (kLanguageNamesUtf8.size() + 1));
  zero(bin, kLanguageNames, end); // the entry after the last name starts with a zero byte
  for (std::size_t n = 0; n < kLanguageNamesUtf8.size(); ++n)
    putBytes(bin, kLanguageNames + static_cast<std::int64_t>(kNameEntry * n),
             asBytes(kLanguageNamesUtf8[n]));
}

// Where list position i's pointer table lies, and how many pointers each table holds.
std::uint32_t tableSize(const Plan &p, SampleTables tables) {
  return tables == SampleTables::Packed ? 4 * static_cast<std::uint32_t>(p.textCount)
                                        : kTextTableSize;
}
std::uint32_t tableAt(const Plan &p, SampleTables tables, std::size_t i) {
  return kTextTables + tableSize(p, tables) * static_cast<std::uint32_t>(i);
}

void writeHeader(std::vector<std::uint8_t> &bin, const Plan &p, SampleTables tables) {
  zero(bin, kErrorText, kLanguageTable + 4 * kListedCount);
  putBytes(bin, kErrorText, asBytes("*ERROR*")); // its zero and the empty text follow
  putBE32(bin, kStringHeader - 4, static_cast<std::uint32_t>(p.textCount));
  putBE32(bin, kStringHeader, kErrorText);
  putBE32(bin, kStringHeader + 8, kLanguageTable);
  putBE32(bin, kStringHeader + 60, kLanguageList);
  // The list ends with a zero byte after its first entry (the first may itself be 0).
  for (std::size_t i = 0; i < kListedCount; ++i) {
    bin[kLanguageList + i] = kListedLanguages[i];
    putBE32(bin, kLanguageTable + static_cast<std::uint32_t>(4 * i), tableAt(p, tables, i));
  }
}

// Text bytes go one after another from kTextBytes; a text already written for another
// number or language is pointed at again.
class TextArea {
public:
  TextArea(std::vector<std::uint8_t> &bin, std::uint32_t from) : bin_(bin), next_(from) {
    written_.emplace("*ERROR*", kErrorText);
    written_.emplace("", kEmptyText);
  }

  std::uint32_t place(std::string_view text) {
    const auto found = written_.find(std::string(text));
    if (found != written_.end())
      return found->second;
    // The catalogue is fixed and fits by a wide margin; should it ever outgrow the
    // region, the overflowing texts read empty instead of overwriting the commands.
    if (next_ + text.size() + 1 > kTextBytesEnd)
      return kEmptyText;
    const std::uint32_t at = next_;
    putBytes(bin_, at, asBytes(text));
    bin_[at + text.size()] = 0;
    next_ += static_cast<std::uint32_t>(text.size() + 1);
    written_.emplace(std::string(text), at);
    return at;
  }

private:
  std::vector<std::uint8_t> &bin_;
  std::map<std::string, std::uint32_t> written_;
  std::uint32_t next_;
};

void writeTexts(std::vector<std::uint8_t> &bin, const Plan &p, SampleTables tables) {
  const bool packed = tables == SampleTables::Packed;
  TextArea area(bin, packed ? tableAt(p, tables, kListedCount) : kTextBytes);
  const std::uint32_t slots = tableSize(p, tables) / 4;
  for (std::size_t i = 0; i < kListedCount; ++i) {
    const auto table = tableAt(p, tables, i);
    for (std::uint32_t j = 0; j < slots; ++j) {
      const std::uint32_t at = j < p.texts.size() ? area.place(textFor(p.texts[j], i)) : kEmptyText;
      putBE32(bin, table + 4 * j, at);
    }
  }
}

} // namespace

void writeStrings(std::vector<std::uint8_t> &bin, const Plan &p, SampleTables tables) {
  writeLanguageNames(bin);
  writeHeader(bin, p, tables);
  writeTexts(bin, p, tables);
}

} // namespace tirvol::sample
