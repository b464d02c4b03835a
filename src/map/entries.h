#pragma once
// The shapes a map entry is written in, shared by the kinds of map line: name "=" number
// ("," tag) for [keys], [menu] and [add], label "=" bare hex for [addbin], start "-" end for
// [freetext] and [freemem]; and the reasons an entry is not taken, in the user's words.

#include <cstdint>
#include <string>
#include <string_view>

namespace tirvol {

// A [keys], [menu] or [add] entry: name "=" number, and "," tag.
struct NamedEntry {
  std::string_view name; // as written, indentation included
  std::int32_t number = 0;
  std::string_view tag;
};

// Splits the entry and reads its number; the reason when the entry is not taken.
[[nodiscard]] const char *parseNamedEntry(std::string_view text, NamedEntry &entry);

// An [addbin] entry's offset; the reason when the entry is not taken.
[[nodiscard]] const char *parseAddBinEntry(std::string_view text, std::int32_t &offset);

// A [freetext]/[freemem] line: start "-" end, split at every hyphen (anything behind a second
// hyphen is ignored); "0x" in the whole line reads as "&H".
struct Bounds {
  std::string start;
  std::string end;
  bool hasEnd = false;
};
[[nodiscard]] Bounds splitBounds(std::string_view text);

// Both bounds read as numbers; end is left as it was when the line has none. The reason when
// a bound does not fit.
[[nodiscard]] const char *readNumericBounds(const Bounds &b, std::int32_t &start,
                                            std::int32_t &end);

// A node key: a one-letter prefix and the rest ("k" + key name, "m" + decimal address).
[[nodiscard]] inline std::string nodeKey(char prefix, std::string_view rest) {
  std::string key;
  key.reserve(rest.size() + 1);
  key += prefix;
  key += rest;
  return key;
}

// Russian reasons shared by the kinds of map line.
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
