#pragma once
// The image's language-name table and string resources.
//
// Names: 40-byte records (UTF-8 name, zero padded), found by the German entry "Deutsch".
// Strings: "*ERROR*" is text 0 of some language; the first pointer to it is the header P.
// P-4 holds the text count, P+8 the language pointer table Q, P+60 the language list L (one
// byte per language number, ended by a zero byte after the first). Q holds, per listed
// language, the offset of its text pointer table; those tables lie one after another.

#include <cstdint>

#include "core/Firmware.h"

namespace tirvol {

// Fills langNames; false (and "Язык № n" defaults) when no German entry is found.
bool findLanguages(Firmware &fw);
// Fills langList, langPtr, textCount and textTablePos; false when the header is not found or
// leads outside the image (the lists stay empty then).
bool findStrings(Firmware &fw);
// Number of texts of the language at list position i: the distance to the next language's
// table in pointers, rounded half to even; negative for the last language (the entry after
// it is the list's terminator, tag 0) and for the terminator itself.
[[nodiscard]] std::int64_t languageTextCount(const Firmware &fw, std::size_t i);
// Reads n texts from the pointer table at start into texts/textPtr (n + 1 entries each, the
// last text empty). n < 0 loads nothing; a table running past the image is cut at its end.
void loadLanguage(Firmware &fw, std::int32_t start, std::int64_t n);

} // namespace tirvol
