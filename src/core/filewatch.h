#pragma once
// Whether a file was written since a moment, told by the system instead of by its times: on
// Linux an inotify watch that hears every write, truncation, change of state or replacement
// of the file from the moment it is set. A file copied a moment before it was opened cannot
// be vouched for by its times (they are coarse); a watch set before it was read can.
// Elsewhere there is no watch, and the times and the bytes decide as before.

#include <optional>
#include <string>

namespace tirvol {

class FileWatch {
public:
  // A watch on path from now on; nothing where the system gives none.
  [[nodiscard]] static std::optional<FileWatch> start(const std::string &path);
  FileWatch(FileWatch &&other) noexcept;
  FileWatch &operator=(FileWatch &&other) noexcept;
  FileWatch(const FileWatch &) = delete;
  FileWatch &operator=(const FileWatch &) = delete;
  ~FileWatch();

  // True while nothing has written, cut, touched, moved or removed the file since start.
  [[nodiscard]] bool quiet();
  // Hears no more from now on, and is never quiet again: for a run whose last look at the
  // file was just taken. The system retires a watch some milliseconds after it is stopped,
  // and closing one that it has not yet retired waits for that (10 to 20 ms); stopped well
  // before the end of the run, the watch is closed without waiting.
  void stop();

private:
  FileWatch(int fd, int watch) : fd_(fd), watch_(watch) {}
  int fd_ = -1;
  int watch_ = -1; // the watch's number on fd_
  bool heard_ = false;
};

} // namespace tirvol
