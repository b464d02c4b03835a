#pragma once
// Acting on the lines of a map: the full load's sections, the file-insertion pass's
// [addbin] entries, and the map check that runs both without touching an image.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Firmware.h"
#include "map/loader.h"
#include "map/reader.h"
#include "menus/Model.h"

namespace tirvol {

// Skipped lines in line order. A map can be made of millions of bad lines; past
// kMaxListedSkips they are only counted, and one closing line says how many more there were.
class SkipList {
public:
  static constexpr std::size_t kMaxListedSkips = 10000;

  void add(const MapLine &line, const char *reason);
  [[nodiscard]] std::vector<SkippedLine> finish();

private:
  std::vector<SkippedLine> lines_;
  std::size_t unlisted_ = 0;
  int firstUnlisted_ = 0;
};

// What the insertion pass does with each [addbin] entry: insert a file at the offset.
using InsertFn = std::function<void(std::int32_t offset)>;

// Reads the whole map content once for the given pass. The full load and the check expect
// the tMenu roots "m" and "p" to exist. insert is called by the insertion pass only.
void readMapContent(std::string_view content, MapPass pass, Firmware &fw, Model &model,
                    const InsertFn &insert, SkipList &skipped);

// Handlers of the sections, one line each; each returns the reason when the line is skipped.
// The previous [menu] node and its depth live for one reading of the map, and so do the two
// roots the entries go below, looked up once rather than per line.
struct MenuNesting {
  Node *previous = nullptr;
  int depth = 0;
  Node *menus = nullptr;    // "m", the parent of the [menu] entries at depth 0
  Node *commands = nullptr; // "p", the parent of the [add] entries
};

// A [keys], [menu] or [add] entry: name "=" number, and "," tag.
struct NamedEntry {
  std::string_view name; // as written, indentation included
  std::int32_t number = 0;
  std::string_view tag;
};

// An [addbin] entry's offset; the reason when the entry is not taken.
[[nodiscard]] const char *parseAddBinEntry(std::string_view text, std::int32_t &offset);

// Splits the entry and reads its number; the reason when the entry is not taken.
[[nodiscard]] const char *parseNamedEntry(std::string_view text, NamedEntry &entry);

[[nodiscard]] const char *applyKeysEntry(std::string_view text, Model &model);
[[nodiscard]] const char *applyMenuEntry(std::string_view text, Model &model, MenuNesting &nesting);
[[nodiscard]] const char *applyAddEntry(std::string_view text, Model &model, MenuNesting &nesting);
[[nodiscard]] const char *applyCommandEntry(std::string_view text, Marks &marks);
[[nodiscard]] const char *applyFreeTextEntry(std::string_view text, std::int32_t textCount,
                                             Model &model);
[[nodiscard]] const char *applyFreeMemEntry(std::string_view text, Model &model);

// A node key: a one-letter prefix and the rest ("k" + key name, "m" + decimal address).
[[nodiscard]] inline std::string nodeKey(char prefix, std::string_view rest) {
  std::string key;
  key.reserve(rest.size() + 1);
  key += prefix;
  key += rest;
  return key;
}

// Russian reasons shared by the handlers.
namespace skip {
inline constexpr const char *kNoEquals = "нет знака «=»";
inline constexpr const char *kNotPositive = "число не больше 0";
inline constexpr const char *kTooLong = "число не помещается в 32 бита";
inline constexpr const char *kDuplicate = "такой узел уже есть";
inline constexpr const char *kNoPrevious = "отступ без предыдущего пункта меню";
inline constexpr const char *kUnknownCommand = "неизвестный ключ раздела [command]";
inline constexpr const char *kByteRange = "значение вне диапазона 00..FF";
inline constexpr const char *kOffsetRange = "смещение выходит за пределы 256 МБ";
} // namespace skip

} // namespace tirvol
