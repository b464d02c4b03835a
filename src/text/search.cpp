#include "text/search.h"

#include <algorithm>
#include <array>

#include "text/cp1251.h"

namespace tirvol {

namespace {

// lowerCp1251 as a table, built once by the compiler: the filter runs it over every text of
// a language at each keystroke.
constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] =
        static_cast<unsigned char>((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) ? c + 32
                                   : c == 0xA8                                        ? 0xB8
                                                                                      : c);
  return t;
}();

} // namespace

std::optional<std::string> searchWord(std::string_view utf8Word) {
  const std::string word = utf8ToCp1251(utf8Word);
  if (cp1251ToUtf8(word) != utf8Word)
    return std::nullopt;
  return lowerCp1251(word);
}

bool holdsWord(std::string_view w1251Text, std::string_view word) {
  if (word.size() > w1251Text.size())
    return false;
  const auto first = static_cast<unsigned char>(word.empty() ? 0 : word.front());
  const std::size_t last = w1251Text.size() - word.size();
  for (std::size_t i = 0; i <= last && !word.empty(); ++i) {
    if (kLower[static_cast<unsigned char>(w1251Text[i])] != first)
      continue;
    std::size_t k = 1;
    while (k < word.size() && kLower[static_cast<unsigned char>(w1251Text[i + k])] ==
                                  static_cast<unsigned char>(word[k]))
      ++k;
    if (k == word.size())
      return true;
  }
  return word.empty();
}

std::vector<std::int32_t> findTexts(const std::vector<std::string> &texts,
                                    std::string_view utf8Word) {
  std::vector<std::int32_t> found;
  const auto word = searchWord(utf8Word);
  if (!word)
    return found;
  for (std::size_t i = 0; i + 1 < texts.size(); ++i)
    if (holdsWord(texts[i], *word))
      found.push_back(static_cast<std::int32_t>(i));
  return found;
}

} // namespace tirvol
