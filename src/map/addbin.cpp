// Inserting an extra file of a firmware version into the one combined image.

#include <algorithm>
#include <string>

#include "core/bytes.h"
#include "core/files.h"
#include "map/loader.h"

namespace tirvol {

namespace {

std::string offsetText(std::int64_t offset) {
  // Offsets come from 32-bit map numbers; a negative one was written with the top bit set.
  return "0x" + hexUpper(static_cast<std::uint32_t>(offset));
}

} // namespace

bool addBinFile(Firmware &fw, Host &host, std::int64_t offset) {
  const std::string path = host.fileDialog(FilePurpose::InsertFile, "");
  if (path.empty() || !fileExists(path))
    return false;
  const auto size = fileSize(path);
  if (!size)
    return false;
  if (offset < 0 || static_cast<std::uint64_t>(offset) > kMaxImageSize ||
      *size > kMaxImageSize - static_cast<std::uint64_t>(offset)) {
    host.message("Файл " + path + " не вставлен: смещение " + offsetText(offset) +
                     " выходит за пределы " + kMaxImageSizeText + ".",
                 "", Icon::Warning);
    return false;
  }
  const auto data = readFileBytes(path, kMaxImageSize - static_cast<std::uint64_t>(offset));
  if (!data) {
    host.message("Файл " + path + " не вставлен: его не удалось прочитать.", "", Icon::Warning);
    return false;
  }
  const auto end = static_cast<std::size_t>(offset) + data->size();
  if (fw.bin.size() < end)
    fw.bin.resize(end, 0);
  std::copy(data->begin(), data->end(), fw.bin.begin() + static_cast<std::ptrdiff_t>(offset));
  fw.addBinPos.push_back(static_cast<std::int32_t>(offset));
  fw.addBinPath.push_back(path);
  return true;
}

} // namespace tirvol
