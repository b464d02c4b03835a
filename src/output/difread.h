#pragma once
// Reading a *.dif patch file: the one reader of apply, combine and explain.

#include <optional>
#include <string>
#include <vector>

#include "output/patch.h"

namespace tirvol {

struct DifFile {
  std::optional<std::vector<DifBlock>> blocks;
  // When blocks is empty: what is wrong, naming the file (UTF-8).
  std::string error;
  bool fileError = false; // missing, a folder, unreadable or too large (else damaged)
};

// The patch at path, read whole and parsed. Errors: "Не удалось прочитать патч: P",
// "P: это папка, а не файл", "Патч P слишком большой (N байт, предел M)", "Патч P повреждён: …".
[[nodiscard]] DifFile readDifFile(const std::string &path);

} // namespace tirvol
