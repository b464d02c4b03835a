#pragma once
// The phone stores its texts in UTF-8; the window works in Windows-1251. Between the two, the
// firmware editor converts exactly the 65 letters of the Russian alphabet (Ё capital excluded)
// through one fixed table; ASCII passes through. fromUtf8 keeps the quirks of the table
// search the map files and patches of this tool family were made with: a pair found across two
// letters decodes to a neighbour, unknown pairs are dropped (a third byte of a 3-byte
// character takes the next byte with it).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tirvol {

// Windows-1251 text to UTF-8 bytes. Characters >= 0x80 outside the 65 letters get their
// proper UTF-8 form (never dropped).
[[nodiscard]] std::string toUtf8(std::string_view text);
// Bytes as stored in the image to Windows-1251 text.
[[nodiscard]] std::string fromUtf8(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string fromUtf8(std::string_view bytes);

} // namespace tirvol
