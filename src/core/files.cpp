// The parts of the file layer that are the same on every platform; the system calls are in
// files_posix.cpp and files_windows.cpp.
#include "core/files.h"

#include "core/platform.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace tirvol {

namespace {
void (*beforeRenameHook)(std::size_t) = nullptr;
void (*afterWriteHook)(std::size_t) = nullptr;
bool unnamedAllowed = true;
bool mappingAllowed = true;
std::int64_t stampMarginNs = 3'000'000'000; // past FAT's two-second write times
} // namespace

void setStampMarginForTesting(std::int64_t nanoseconds) { stampMarginNs = nanoseconds; }

bool settled(const FileStamp &stamp) {
  // The later of the two times counts. The margin is in nanoseconds and stamps are in ticks, hence
  // the division; with 1 ns per tick, a write 2 s before the stamp is not settled, one 3 s before
  // is.
  return std::max(stamp.modified, stamp.changed) <= stamp.taken - stampMarginNs / kStampNsPerTick;
}

bool unchangedSince(const FileStamp &then, const FileStamp &now) {
  return settled(then) && then.device == now.device && then.file == now.file &&
         then.size == now.size && then.modified == now.modified && then.changed == now.changed;
}

void setBeforeRenameHookForTesting(void (*hook)(std::size_t)) { beforeRenameHook = hook; }

void runBeforeRenameHook(std::size_t index) {
  if (beforeRenameHook)
    beforeRenameHook(index);
}

void setAfterWriteHookForTesting(void (*hook)(std::size_t)) { afterWriteHook = hook; }

void runAfterWriteHook(std::size_t index) {
  if (afterWriteHook)
    afterWriteHook(index);
}

void setUnnamedTemporariesForTesting(bool allowed) { unnamedAllowed = allowed; }

void setFileMappingForTesting(bool allowed) { mappingAllowed = allowed; }

bool fileMappingAllowed() { return mappingAllowed; }

bool unnamedTemporariesAllowed() { return unnamedAllowed; }

Outcome checkRegularFile(const std::string &path) {
  switch (pathKind(path)) {
  case PathKind::Regular:
    return Outcome::done();
  case PathKind::Missing:
    return Outcome::ended(Status::Failed, "Файл не найден: " + path, path);
  case PathKind::Folder:
    return Outcome::ended(Status::Failed, path + ": это папка, а не файл", path);
  case PathKind::Other:
    break;
  }
  return Outcome::ended(Status::Failed, path + ": это не обычный файл", path);
}

FilesWritten writeFileAtomic(const std::string &path, ByteView data) {
  return writeFilesAtomic({{path, data}});
}

Outcome checkSizeLimit(const std::string &path, std::uint64_t maxSize) {
  const auto size = fileSize(path);
  if (!size || *size <= maxSize)
    return Outcome::done();
  return Outcome::refused("слишком большой (" + std::to_string(*size) + " байт, предел " +
                              std::to_string(maxSize) + ")",
                          path);
}

std::string fileNameOf(const std::string &path) {
  const auto pos = path.find_last_of("/\\");
  // A path ending in a separator gives an empty name.
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string fileStemOf(const std::string &path) {
  std::string name = fileNameOf(path);
  return name.substr(0, name.find('.'));
}

std::string joinPath(const std::string &dir, const std::string &name) {
  if (dir.empty())
    return name;
  if (dir.back() == '/' || dir.back() == '\\')
    return dir + name;
  return dir + "/" + name;
}

std::string tempPrefix(const std::string &fileName, std::size_t room) {
  // The two dots and the six random characters; what is left of the room holds as much of
  // the target's name as fits, cut between characters, never inside one.
  constexpr std::size_t kMarks = 2 + 6;
  if (room <= kMarks || fileName.empty())
    return {};
  std::size_t keep = std::min(fileName.size(), room - kMarks);
  while (keep > 0 && keep < fileName.size() &&
         (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80)
    --keep;
  if (keep == 0)
    return {};
  return "." + fileName.substr(0, keep) + ".";
}

std::string backupPathOf(const std::string &path) { return path + ".bak"; }

std::string randomTempName(const std::string &prefix) {
  // Letters and digits only, and six of them, because isTempOf recognises leftovers by exactly
  // that form.
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string name = prefix;
  for (int i = 0; i < 6; ++i)
    name += kChars[random() % (sizeof kChars - 1)];
  return name;
}

bool isTempOf(const std::string &entry, const std::string &prefix) {
  // The length test also keeps the iterator below in range: prefix ".a.bin." (7) accepts only
  // 13-character entries such as ".a.bin.Xy12Qz".
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  // Taken as unsigned char because isalnum is undefined for negative values, which bytes of UTF-8
  // names can be.
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

} // namespace tirvol
