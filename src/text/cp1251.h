#pragma once
// Windows-1251, the window's single-byte Cyrillic code page, to and from UTF-8 for display,
// files and the command line. (The phone's own reduced codec is in codec.h.)

#include <string>
#include <string_view>

namespace tirvol {

// Every byte maps to its Unicode character; the one undefined byte 0x98 maps to U+FFFD.
[[nodiscard]] std::string cp1251ToUtf8(std::string_view text);
// Characters without a Windows-1251 form become '?'; malformed UTF-8 bytes too.
[[nodiscard]] std::string utf8ToCp1251(std::string_view text);
// A Windows-1251 text in «», as the messages name a menu item or a key (UTF-8).
[[nodiscard]] std::string quoted(std::string_view cp1251);
// Unicode code point of a Windows-1251 byte.
[[nodiscard]] char32_t cp1251ToUnicode(unsigned char c);
// Lower case for ASCII and the Cyrillic letters (Ё included).
[[nodiscard]] std::string lowerCp1251(std::string_view text);
// Number of code points in UTF-8 text.
[[nodiscard]] std::size_t utf8Length(std::string_view text);
// Whether text is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF.
[[nodiscard]] bool validUtf8(std::string_view text);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string &out, char32_t cp);

// A UTF-8 literal in the model's code page: w1251("Меню и их пункты").
[[nodiscard]] inline std::string w1251(std::string_view utf8) { return utf8ToCp1251(utf8); }

} // namespace tirvol
