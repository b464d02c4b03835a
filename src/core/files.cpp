// The parts of the file layer that are the same on every platform; the system calls are in
// files_posix.cpp and files_windows.cpp.
#include "core/files.h"

#include "core/platform.h"

namespace tirvol {

namespace {
void (*beforeRenameHook)(std::size_t) = nullptr;
} // namespace

void setBeforeRenameHookForTesting(void (*hook)(std::size_t)) { beforeRenameHook = hook; }

void runBeforeRenameHook(std::size_t index) {
  if (beforeRenameHook)
    beforeRenameHook(index);
}

WriteResult writeFileAtomic(const std::string &path, ByteView data) {
  return writeFilesAtomic({{path, data}});
}

std::optional<std::string> sizeOverLimit(const std::string &path, std::uint64_t maxSize) {
  const auto size = fileSize(path);
  if (!size || *size <= maxSize)
    return std::nullopt;
  return "слишком большой (" + std::to_string(*size) + " байт, предел " + std::to_string(maxSize) +
         ")";
}

std::string fileNameOf(const std::string &path) {
  const auto pos = path.find_last_of("/\\");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string joinPath(const std::string &dir, const std::string &name) {
  if (dir.empty())
    return name;
  if (dir.back() == '/' || dir.back() == '\\')
    return dir + name;
  return dir + "/" + name;
}

} // namespace tirvol
