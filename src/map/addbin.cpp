// Inserting an extra file of a firmware version into the one combined image.

#include <algorithm>
#include <string>

#include "core/bytes.h"
#include "core/files.h"
#include "core/limits.h"
#include "map/addbin.h"

namespace tirvol {

namespace {

std::string offsetText(std::int64_t offset) {
  // Offsets come from 32-bit map numbers; a negative one was written with the top bit set.
  return "0x" + hexUpper(static_cast<std::uint32_t>(offset));
}

} // namespace

Outcome addBinFile(Firmware &fw, const std::string &path, std::int64_t offset) {
  if (path.empty() || !fileExists(path))
    return Outcome::ended(Status::Cancelled, "", path);
  const auto size = fileSize(path);
  if (!size)
    return Outcome::ended(Status::Cancelled, "", path);
  if (offset < 0 || static_cast<std::uint64_t>(offset) > kMaxImageSize ||
      *size > kMaxImageSize - static_cast<std::uint64_t>(offset))
    return Outcome::ended(Status::Refused,
                          "Файл " + path + " не вставлен: смещение " + offsetText(offset) +
                              " выходит за пределы " + kMaxImageSizeText + ".",
                          path);
  const auto data = readFileBytes(path, kMaxImageSize - static_cast<std::uint64_t>(offset));
  if (!data)
    return Outcome::ended(Status::Failed,
                          "Файл " + path + " не вставлен: его не удалось прочитать.", path);
  const auto end = static_cast<std::size_t>(offset) + data->size();
  if (fw.bin.size() < end)
    fw.bin.resize(end, 0);
  std::copy(data->begin(), data->end(), fw.bin.begin() + static_cast<std::ptrdiff_t>(offset));
  fw.addBinPos.push_back(static_cast<std::int32_t>(offset));
  fw.addBinPath.push_back(path);
  return Outcome::done();
}

std::vector<InsertProblem> insertedFileProblems(const Firmware &fw) {
  std::vector<InsertProblem> problems;
  const auto opened = FilePieces::open(fw.binPath);
  const std::uint64_t imageSize = opened ? opened->size() : 0;
  std::int64_t previousEnd = -1;
  for (std::size_t i = 1; i < fw.addBinPos.size() && i < fw.addBinPath.size(); ++i) {
    const std::int64_t pos = fw.addBinPos[i];
    const std::int64_t end =
        pos + static_cast<std::int64_t>(fileSize(fw.addBinPath[i]).value_or(0));
    const std::string name = "файл " + fw.addBinPath[i] + " (" + offsetText(pos) + "–" +
                             offsetText(std::max(pos, end - 1)) + ")";
    if (i > 1 && pos <= fw.addBinPos[i - 1]) {
      problems.push_back({i, name + " вставлен не выше предыдущего (" +
                                 offsetText(fw.addBinPos[i - 1]) +
                                 "): образ не разделить на его файлы"});
    } else if (i > 1 && pos < previousEnd) {
      problems.push_back({i, name + " перекрывает предыдущий, который кончается на " +
                                 offsetText(previousEnd - 1)});
    }
    previousEnd = std::max(previousEnd, end);
    // The image's own bytes the file replaced, as the image file holds them.
    if (!opened || static_cast<std::uint64_t>(pos) >= imageSize)
      continue;
    Bytes under(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(end), imageSize) -
        static_cast<std::uint64_t>(pos)));
    if (under.empty() || !opened->read(static_cast<std::uint64_t>(pos), under))
      continue;
    const std::uint8_t filler = under.front();
    const auto used = std::find_if(under.begin(), under.end(), [filler](std::uint8_t b) {
      return b != filler || (b != 0xFF && b != 0x00);
    });
    if (used != under.end())
      problems.push_back({i, name + " лёг бы на данные прошивки: байт по адресу " +
                                 offsetText(pos + (used - under.begin())) +
                                 " — не заполнитель (FF или 00)"});
  }
  return problems;
}

} // namespace tirvol
