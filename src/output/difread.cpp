#include "output/difread.h"

#include "core/files.h"
#include "core/limits.h"

namespace tirvol {

DifFile readDifFile(const std::string &path) {
  DifFile result;
  if (auto problem = notARegularFile(path)) {
    result.error = std::move(*problem);
    result.fileError = true;
    return result;
  }
  if (const auto tooLarge = sizeOverLimit(path, kMaxPatchFileSize)) {
    result.error = "Патч " + path + " " + *tooLarge;
    result.fileError = true;
    return result;
  }
  const auto data = readFileBytes(path, kMaxPatchFileSize);
  if (!data) {
    result.error = "Не удалось прочитать патч: " + path;
    result.fileError = true;
    return result;
  }
  auto parsed = parseDif(*data);
  if (!parsed.blocks)
    result.error = "Патч " + path + " повреждён: " + parsed.error;
  result.blocks = std::move(parsed.blocks);
  return result;
}

} // namespace tirvol
