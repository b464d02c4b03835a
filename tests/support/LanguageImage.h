#pragma once
// Small images with a language-name table and string resources, laid out the way the phone
// does: name entries of 40 bytes, "*ERROR*", the header (count at -4, pointer table at +8,
// language list at +60), one text pointer table per listed language, the texts.

#include <cstdint>
#include <string>
#include <vector>

namespace tirvol::test {

struct LanguageRecipe {
  std::vector<std::string> names{"Deutsch", "English", "Русский"}; // UTF-8
  std::vector<int> list{0, 1, 2};                                  // language numbers
  // Texts per listed language (UTF-8); text 0 is "*ERROR*" when left empty.
  std::vector<std::vector<std::string>> texts;
  int textCount = 0; // 0: the size of the first language's texts
};

struct LanguageImage {
  std::vector<std::uint8_t> bin;
  std::uint32_t header = 0;          // P
  std::vector<std::uint32_t> tables; // text pointer table of each listed language
};

[[nodiscard]] LanguageImage makeLanguageImage(const LanguageRecipe &recipe);

} // namespace tirvol::test
