#include "core/filewatch.h"

#include <cstdint>
#include <utility>

#ifdef __linux__
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace tirvol {

std::optional<FileWatch> FileWatch::start(const std::string &path) {
#ifdef __linux__
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  // A writer that only opened and closed the file counts too: the bytes are then compared.
  constexpr std::uint32_t kMask =
      IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
  const int watch = ::inotify_add_watch(fd, path.c_str(), kMask);
  if (watch < 0) {
    ::close(fd);
    return std::nullopt;
  }
  return FileWatch(fd, watch);
#else
  (void)path;
  return std::nullopt;
#endif
}

FileWatch::FileWatch(FileWatch &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), watch_(std::exchange(other.watch_, -1)),
      heard_(other.heard_) {}

FileWatch &FileWatch::operator=(FileWatch &&other) noexcept {
  if (this != &other) {
    this->~FileWatch();
    fd_ = std::exchange(other.fd_, -1);
    watch_ = std::exchange(other.watch_, -1);
    heard_ = other.heard_;
  }
  return *this;
}

void FileWatch::stop() {
  heard_ = true;
#ifdef __linux__
  if (fd_ >= 0 && watch_ >= 0)
    ::inotify_rm_watch(fd_, std::exchange(watch_, -1));
#endif
}

FileWatch::~FileWatch() {
#ifdef __linux__
  // Closing an instance that still holds its watch waits for the system to retire it.
  if (fd_ >= 0) {
    if (watch_ >= 0)
      ::inotify_rm_watch(fd_, watch_);
    ::close(fd_);
  }
#endif
}

bool FileWatch::quiet() {
#ifdef __linux__
  if (heard_ || fd_ < 0)
    return false;
  // Any event at all: the watch hears only what may change the file. A queue that overflowed
  // says so with an event too.
  alignas(inotify_event) char events[4096];
  const ssize_t n = ::read(fd_, events, sizeof events);
  heard_ = n > 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  return !heard_;
#else
  return false;
#endif
}

} // namespace tirvol
