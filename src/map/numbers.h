#pragma once
// Numbers as the resource map writes them. A map number is decimal, or hexadecimal behind the
// prefix "&H" (the map writer and older maps write "0x", which is read as "&H"). Blanks and
// tabs inside a number are ignored, reading stops at the first character that cannot continue
// it, and text without digits reads as 0. Hexadecimal is 32-bit two's complement; a decimal
// with a fraction is rounded to the nearest integer, halves to even.

#include <cstdint>
#include <string>
#include <string_view>

namespace tirvol {

struct MapNumber {
  std::int32_t value = 0;
  bool fits = true; // false: the number does not fit 32 bits (value is then 0)
};

// Every "0x" (lower-case x only) turned into "&H".
[[nodiscard]] std::string hexPrefixToAmpH(std::string_view text);

// Reads a number whose "0x" prefixes were already turned into "&H". strictPrefix: the prefix
// counts only as the very first character (a blank in front of it makes the text decimal and
// so 0); otherwise leading blanks are passed over first.
[[nodiscard]] MapNumber readMapNumber(std::string_view text, bool strictPrefix);

// A value of [command] or [addbin]: bare hexadecimal digits, read as if "&H" stood in front.
[[nodiscard]] MapNumber readBareHex(std::string_view digits);

// Decimal number only (no prefix), for factors such as the "2" of "end*2". The result is the
// unrounded value; fits is false when it is not finite.
struct MapReal {
  double value = 0;
  bool fits = true;
};
[[nodiscard]] MapReal readDecimal(std::string_view text);

// Rounds to the nearest integer, halves to even; nothing when the result leaves 32 bits.
[[nodiscard]] MapNumber roundToInt32(double value);

} // namespace tirvol
