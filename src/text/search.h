#pragma once
// Finding texts by a word in any case: `tirvol texts --find` and the window's texts filter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tirvol {

// A word to look for, given as typed (UTF-8), in the form holdsWord compares: Windows-1251,
// lower case. Nothing when the word holds a letter Windows-1251 lacks (no text can hold it).
[[nodiscard]] std::optional<std::string> searchWord(std::string_view utf8Word);
// Whether a Windows-1251 text holds the word (from searchWord), Latin and Cyrillic letters
// in any case. An empty word is in every text.
[[nodiscard]] bool holdsWord(std::string_view w1251Text, std::string_view word);
// The numbers of the texts that hold the word (UTF-8), in order; the loaded language's last,
// empty entry is left out.
[[nodiscard]] std::vector<std::int32_t> findTexts(const std::vector<std::string> &texts,
                                                  std::string_view utf8Word);

} // namespace tirvol
