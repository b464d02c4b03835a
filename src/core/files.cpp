#include "core/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tirvol {

namespace fs = std::filesystem;

bool fileExists(const std::string &path) {
  if (path.empty())
    return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::uint64_t> fileSize(const std::string &path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string &path,
                                                       std::uint64_t maxSize) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    return std::nullopt;
  }
  // Images are megabytes: ask for huge pages before the buffer is first touched, so that
  // filling it costs a handful of page faults instead of thousands. The buffer is filled
  // through a small bounce buffer appended into the reserved capacity, never zero-filled
  // first (a resize would write every byte once before read() writes it again).
  const auto size = static_cast<std::size_t>(st.st_size);
  std::vector<std::uint8_t> data;
  data.reserve(size);
  constexpr std::uintptr_t kHuge = 2u << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data.data()) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data.data()) + size) & ~(kHuge - 1);
  if (end > begin)
    ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
  constexpr std::size_t kChunk = 256 * 1024; // stays in the cache between read and copy
  const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(std::min(kChunk, size));
  while (data.size() < size) {
    const ssize_t n = ::read(fd, chunk.get(), std::min(kChunk, size - data.size()));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ::close(fd);
      return std::nullopt;
    }
    data.insert(data.end(), chunk.get(), chunk.get() + n);
  }
  ::close(fd);
  return data;
}

std::optional<MappedFile> MappedFile::open(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    ::close(fd);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  void *p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED)
    return std::nullopt;
  return MappedFile(static_cast<const std::uint8_t *>(p), size);
}

MappedFile::MappedFile(MappedFile &&other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile::~MappedFile() {
  if (data_)
    ::munmap(const_cast<std::uint8_t *>(data_), size_);
}

WriteResult writeFileAtomic(const std::string &path, ByteView data) {
  WriteResult result;
  // A read-only target is the user's protection of that file: it is not replaced. The
  // permission bits are read, since the access test lets the superuser through.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)) {
    result.error = "файл только для чтения: " + path;
    return result;
  }
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    result.error =
        "не удалось создать временный файл в " + dir.string() + ": " + std::strerror(errno);
    return result;
  }
  auto fail = [&](const char *what) {
    result.error = std::string(what) + " " + tmpl + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(tmpl.c_str());
    return result;
  };
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return fail("ошибка записи");
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0)
    return fail("ошибка записи");
  // The new file gets ordinary permissions (mkstemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  if (::close(fd) != 0) {
    result.error = "ошибка записи " + tmpl + ": " + std::strerror(errno);
    ::unlink(tmpl.c_str());
    return result;
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    result.error = "не удалось записать " + path + ": " + std::strerror(errno);
    ::unlink(tmpl.c_str());
    return result;
  }
  result.ok = true;
  return result;
}

bool removeFile(const std::string &path) { return ::unlink(path.c_str()) == 0; }

std::string programDirectory() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    return fs::current_path(ec).string();
  return exe.parent_path().string();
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
