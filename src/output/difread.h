#pragma once
// Reading a *.dif patch file: the one reader of apply, combine and explain.

#include <string>
#include <vector>

#include "output/patch.h"

namespace tirvol {

// The patch at path, read whole and parsed. Failed (the file missing, a folder, unreadable or
// too large): "Не удалось прочитать патч: P", "P: это папка, а не файл", "Патч P слишком
// большой (N байт, предел M)"; Refused (damaged): "Патч P повреждён: …". where: path.
[[nodiscard]] PatchBlocks readDifFile(const std::string &path);
// The same of a patch whose bytes are read already; name is the one its messages give it.
[[nodiscard]] PatchBlocks parseDifFile(ByteView data, const std::string &name);

} // namespace tirvol
