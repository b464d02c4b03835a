#include "output/difread.h"

#include "core/files.h"
#include "core/limits.h"

namespace tirvol {

PatchBlocks readDifFile(const std::string &path) {
  if (Outcome file = checkRegularFile(path); !file)
    return Outcome::ended<PatchBlocks>(Status::Failed, std::move(file.text), path);
  if (const Outcome size = checkSizeLimit(path, kMaxPatchFileSize); !size)
    return Outcome::ended<PatchBlocks>(Status::Failed, "Патч " + path + " " + size.text, path);
  const auto data = readFileBytes(path, kMaxPatchFileSize);
  if (!data)
    return Outcome::ended<PatchBlocks>(Status::Failed, "Не удалось прочитать патч: " + path, path);
  return parseDifFile(*data, path);
}

PatchBlocks parseDifFile(ByteView data, const std::string &name) {
  PatchBlocks parsed = parseDif(data);
  if (!parsed.ok())
    parsed.text = "Патч " + name + " повреждён: " + parsed.text;
  parsed.where = name;
  return parsed;
}

} // namespace tirvol
