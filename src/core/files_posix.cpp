// The file layer on Linux and other POSIX systems (the Windows one is files_windows.cpp).
#ifndef _WIN32

#include "core/files.h"
#include "core/platform.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace tirvol {

namespace fs = std::filesystem;

bool fileExists(const std::string &path) {
  if (path.empty())
    return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

PathKind pathKind(const std::string &path) {
  struct stat st {};
  if (path.empty())
    return PathKind::Missing;
  if (::stat(path.c_str(), &st) != 0) {
    // A name that is there but leads nowhere (a dangling link, a loop) is no missing file.
    const bool there = errno != ENOENT || ::lstat(path.c_str(), &st) == 0;
    return there ? PathKind::Other : PathKind::Missing;
  }
  return S_ISREG(st.st_mode)   ? PathKind::Regular
         : S_ISDIR(st.st_mode) ? PathKind::Folder
                               : PathKind::Other;
}

std::optional<std::uint64_t> fileSize(const std::string &path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

const std::int64_t kStampNsPerTick = 1;

namespace {

std::int64_t nanoseconds(const struct timespec &t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileStamp stampOf(const struct stat &st) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          nanoseconds(st.st_mtim),
          nanoseconds(st.st_ctim),
          nanoseconds(now)};
}

// path opened for reading, st filled: -1 when it cannot be opened, is no regular file or is
// longer than maxSize. The opening does not wait: a FIFO would block it until a writer came.
int openRegular(const std::string &path, std::uint64_t maxSize, struct stat &st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > maxSize ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

} // namespace

std::optional<FileStamp> fileStamp(const std::string &path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return stampOf(st);
}

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string &path,
                                                       std::uint64_t maxSize, FileStamp *stamp) {
  struct stat st {};
  const int fd = openRegular(path, maxSize, st);
  if (fd < 0)
    return std::nullopt;
  if (stamp)
    *stamp = stampOf(st);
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
  constexpr std::size_t kChunk =
      std::size_t{256} * 1024; // stays in the cache between read and copy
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

std::optional<ImageBuffer> mapFileBytes(const std::string &path, std::uint64_t maxSize,
                                        FileStamp *stamp) {
  struct stat st {};
  const int fd = openRegular(path, maxSize, st);
  if (fd < 0)
    return std::nullopt;
  const auto size = static_cast<std::size_t>(st.st_size);
  // Address space for the longest image, taken by nothing until written; the file is mapped
  // over its start. Only the last page of the file is partly the file's: past its end, a page
  // reads as zeros, as does everything after it.
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::uint64_t limit = std::min<std::uint64_t>(maxSize, std::uint64_t{1} << 32);
  const auto reserved = static_cast<std::size_t>(
      (std::max<std::uint64_t>(limit, size) + static_cast<std::uint64_t>(page) - 1) /
      static_cast<std::uint64_t>(page) * static_cast<std::uint64_t>(page));
  void *base = reserved == 0 || !fileMappingAllowed()
                   ? MAP_FAILED
                   : ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base != MAP_FAILED && size > 0 &&
      ::mmap(base, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
    ::munmap(base, reserved);
    base = MAP_FAILED;
  }
  if (base == MAP_FAILED) {
    ::close(fd);
    auto bytes = readFileBytes(path, maxSize, stamp);
    return bytes ? std::optional<ImageBuffer>(std::move(*bytes)) : std::nullopt;
  }
  if (stamp)
    *stamp = stampOf(st);
  ::close(fd); // the mapping keeps the file
  return ImageBuffer::adopt(static_cast<std::uint8_t *>(base), size, reserved,
                            [](std::uint8_t *at, std::size_t length) { ::munmap(at, length); });
}

void enterMappedPages(const ImageBuffer &image, std::size_t length) {
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif
  // Older systems fault the pages in as they are read.
  length = std::min(length, image.size());
  if (image.mapped() && length > 0)
    ::madvise(const_cast<std::uint8_t *>(image.data()), length, MADV_POPULATE_READ);
}

std::optional<FilePieces> FilePieces::open(const std::string &path, FileStamp *stamp) {
  struct stat st {};
  const int fd = openRegular(path, UINT64_MAX, st);
  if (fd < 0)
    return std::nullopt;
  if (stamp)
    *stamp = stampOf(st);
  return FilePieces(fd, static_cast<std::uint64_t>(st.st_size));
}

FilePieces::FilePieces(FilePieces &&other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_(std::exchange(other.size_, 0)) {}

FilePieces::~FilePieces() {
  if (handle_ >= 0)
    ::close(static_cast<int>(handle_));
}

bool FilePieces::read(std::uint64_t offset, std::span<std::uint8_t> into) const {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(static_cast<int>(handle_), into.data() + done, into.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// The reason of a failed system call, in the user's language for the usual ones.
std::string reasonOf(int err) {
  switch (err) {
  case ENOSPC:
    return "нет места на диске";
  case EDQUOT:
    return "превышена квота диска";
  case EACCES:
  case EPERM:
    return "нет доступа";
  case EROFS:
    return "файловая система только для чтения";
  case ENOENT:
    return "нет такого файла или папки";
  case ENOTDIR:
    return "часть пути не является папкой";
  case EISDIR:
    return "это папка";
  case ENAMETOOLONG:
    return "слишком длинное имя";
  case EIO:
    return "ошибка ввода-вывода";
  default:
    return std::strerror(err);
  }
}

fs::path folderOf(const fs::path &p) {
  return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

// Writers of one folder take turns for the short steps that touch other writers' files:
// removing stale temporaries and renaming a set of files into place. Without it two saves
// of one patch at once could leave one's patch beside the other's undo patch.
class FolderLock {
public:
  explicit FolderLock(const std::string &path)
      : fd_(::open(folderOf(fs::path(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~FolderLock() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;

private:
  int fd_;
};

// The file a path finally names: symbolic links are followed (relative ones from their own
// folder), a missing final file is fine. Nothing for a loop of links.
std::optional<std::string> followLinks(const std::string &path) {
  fs::path cur(path);
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return cur.string();
    std::error_code ec;
    const fs::path next = fs::read_symlink(cur, ec);
    if (ec)
      return std::nullopt;
    cur = next.is_absolute() ? next : folderOf(cur) / next;
  }
  return std::nullopt;
}

// The temporaries this process has named, for the signal handler: fixed slots written before
// their flag is set, so that a handler never reads a half-written name or allocates.
constexpr int kTempSlots = 64;
char tempNames[kTempSlots][PATH_MAX];
volatile std::sig_atomic_t tempUsed[kTempSlots];

int rememberTemporary(const std::string &path) {
  if (path.size() >= PATH_MAX)
    return -1;
  for (int i = 0; i < kTempSlots; ++i)
    if (!tempUsed[i]) {
      std::memcpy(tempNames[i], path.c_str(), path.size() + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      tempUsed[i] = 1;
      return i;
    }
  return -1;
}

// Called once the name is gone (renamed or removed): a handler in between removes nothing.
void forgetTemporary(int &slot) {
  if (slot >= 0)
    tempUsed[slot] = 0;
  slot = -1;
}

extern "C" void removeTemporariesAndEnd(int signal) {
  for (int i = 0; i < kTempSlots; ++i)
    if (tempUsed[i])
      ::unlink(tempNames[i]);
  ::_exit(128 + signal);
}

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The ending signals wait while this lives: the steps from naming a set of files to their
// last rename are not cut in two by them, and a signal that came meanwhile ends the process
// right after, with every file in place.
class EndingSignalsHeld {
public:
  EndingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals)
      sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld &) = delete;
  EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

private:
  sigset_t old_;
};

// Temporary files of a target are ".NAME.XXXXXX" in its folder; their writer holds a lock
// on them while it lives, so one that can be locked was left by a save that was killed.
// NAME is cut where the whole would be longer than the folder's names or paths may be.
// Empty when not even a cut one fits.
std::string tempPrefixFor(const fs::path &target) {
  const std::string dir = folderOf(target).string();
  long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0)
    nameMax = 255;
  // The temporary's path is "DIR/NAME" and must stay under PATH_MAX with its final zero.
  const std::size_t used = dir.size() + 2;
  const std::size_t pathRoom = used < PATH_MAX ? PATH_MAX - used : 0;
  return tempPrefix(target.filename().string(),
                    std::min(static_cast<std::size_t>(nameMax), pathRoom));
}

void removeStaleTemporaries(const fs::path &target) {
  const std::string prefix = tempPrefixFor(target);
  if (prefix.empty())
    return;
  std::error_code ec;
  for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isTempOf(name, prefix))
      continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(it->path().c_str());
    ::close(fd);
  }
}

// A fresh hidden name ".NAME.XXXXXX" beside target that no file has yet. Nothing, with errno
// saying why, when no such name can be made: only a name that is taken is tried again.
std::optional<std::string> freshTempName(const fs::path &target) {
  const std::string prefix = tempPrefixFor(target);
  if (prefix.empty()) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = folderOf(target) / randomTempName(prefix);
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0)
      continue;
    if (errno != ENOENT)
      return std::nullopt;
    return candidate.string();
  }
  errno = EEXIST;
  return std::nullopt;
}

struct Pending {
  std::string shown;  // the path as the caller gave it
  std::string target; // the file written (links followed)
  bool existed = false;
  struct stat old {};
  int fd = -1;
  std::string temp;         // the temporary's name once it has one
  std::string backup;       // a second name of the replaced file, while it may have to come back
  bool backupMoved = false; // the backup was made by moving the file away
  bool renamed = false;
  bool keepOld = false; // the replaced file is to be kept as its backup
  std::string kept;     // where it is kept once it is
  int slot = -1;        // the temporary's name among those the signal handler removes
};

bool writeAll(int fd, ByteView data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether this process may replace or remove the file st in the folder dir: in a folder with
// the sticky bit (a shared one like /tmp) only the file's owner, the folder's owner or the
// superuser may, whatever the folder's write permission says.
bool mayReplaceIn(const struct stat &dir, const struct stat &st) {
  const uid_t me = ::geteuid();
  return (dir.st_mode & S_ISVTX) == 0 || me == 0 || st.st_uid == me || dir.st_uid == me;
}

// Checks one target before anything is written: every refusal that can be known before the
// first byte is said here, so that nothing is made (no temporary, no second name of an old
// file) for a write that cannot succeed.
std::string checkTarget(Pending &p) {
  const auto target = followLinks(p.shown);
  if (!target)
    return "не удалось записать " + p.shown + ": символические ссылки образуют петлю";
  p.target = *target;
  const std::string cannot = "не удалось записать " + p.shown + ": ";
  if (::stat(p.target.c_str(), &p.old) == 0) {
    if (!S_ISREG(p.old.st_mode))
      return cannot + "это не обычный файл";
    p.existed = true;
    // A read-only target is the user's protection of that file: it is not replaced. The
    // permission bits are read, since the access test lets the superuser through.
    if ((p.old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(p.target.c_str(), W_OK) != 0)
      return "файл только для чтения: " + p.shown;
  } else if (const int err = errno; err != ENOENT) {
    return cannot + reasonOf(err);
  }
  if (tempPrefixFor(fs::path(p.target)).empty())
    return cannot + reasonOf(ENAMETOOLONG);
  struct stat dir {};
  const bool dirKnown = ::stat(folderOf(fs::path(p.target)).c_str(), &dir) == 0;
  if (p.existed && dirKnown && !mayReplaceIn(dir, p.old))
    return cannot + "файл другого пользователя в общей папке заменить нельзя";
  if (p.existed && p.keepOld) {
    const std::string bak = backupPathOf(p.target);
    const std::string notKept =
        "не удалось записать " + p.shown + ": прежний файл не сохранить как " + bak + ": ";
    struct stat st {};
    if (::lstat(bak.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode))
        return notKept + reasonOf(EISDIR);
      if (dirKnown && !mayReplaceIn(dir, st))
        return notKept + "файл другого пользователя в общей папке заменить нельзя";
    } else if (const int err = errno; err != ENOENT) {
      return notKept + reasonOf(err);
    }
  }
  return {};
}

// Gives an unnamed temporary file its hidden name, once its data are complete.
bool nameTemporary(Pending &p) {
  const std::string self = "/proc/self/fd/" + std::to_string(p.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = freshTempName(fs::path(p.target));
    if (!name)
      return false;
    p.slot = rememberTemporary(*name);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name->c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(p.fd, "", AT_FDCWD, name->c_str(), AT_EMPTY_PATH) == 0) {
      p.temp = *name;
      return true;
    }
    const int err = errno;
    forgetTemporary(p.slot);
    errno = err;
    if (errno != EEXIST)
      return false;
  }
  return false;
}

// Writes the data to an unnamed temporary file where the file system has them (it vanishes
// with a process that is stopped, however it is), else to a named one the signal handler
// knows. An unnamed one gets its hidden name only when the renames begin (nameTemporary).
std::string writeTemporary(Pending &p, ByteView data, bool mayBeUnnamed = true) {
  const fs::path target(p.target);
  const fs::path dir = folderOf(target);
  if (mayBeUnnamed) {
    const FolderLock lock(p.target);
    removeStaleTemporaries(target);
  }
  for (bool unnamed : {true, false}) {
    if (unnamed) {
      if (!mayBeUnnamed || !unnamedTemporariesAllowed())
        continue;
      p.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
      if (p.fd < 0)
        continue;
    } else {
      std::string tmpl = (dir / (tempPrefixFor(target) + "XXXXXX")).string();
      {
        const EndingSignalsHeld held; // named and known to the handler as one step
        p.fd = ::mkstemp(tmpl.data());
        if (p.fd >= 0)
          p.slot = rememberTemporary(tmpl);
      }
      if (p.fd < 0) {
        const int err = errno;
        return "не удалось создать временный файл в " + dir.string() + ": " + reasonOf(err);
      }
      p.temp = tmpl;
      // mkstemp makes the file private; a new file gets ordinary permissions.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(p.fd, 0666 & ~mask);
    }
    ::flock(p.fd, LOCK_EX);
    if (!writeAll(p.fd, data)) {
      const int err = errno;
      return "ошибка записи " + p.shown + ": " + reasonOf(err);
    }
#ifdef __linux__
    // The disk starts on these bytes now, while the next file is written; flushTemporary
    // then waits for them, and the flushes of a set of files share one journal commit.
    ::sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (p.existed) {
      // The replaced file's permissions and, where allowed, its owner carry over.
      ::fchmod(p.fd, p.old.st_mode & 07777);
      if ((p.old.st_uid != ::geteuid() || p.old.st_gid != ::getegid()) &&
          ::fchown(p.fd, p.old.st_uid, p.old.st_gid) != 0) {
        // Not allowed: the new file belongs to whoever writes it.
      }
    }
    return {};
  }
  return "не удалось создать временный файл в " + dir.string();
}

// The temporary's bytes on the disk, before it may replace its target.
std::string flushTemporary(const Pending &p) {
  if (::fsync(p.fd) == 0)
    return {};
  const int err = errno;
  return "ошибка записи " + p.shown + ": " + reasonOf(err);
}

// An unnamed temporary gets its hidden name; where the file system will not give it one, the
// data are written again to a named temporary.
std::string nameOrRewrite(Pending &p, ByteView data) {
  if (!p.temp.empty() || nameTemporary(p))
    return {};
  ::close(p.fd);
  p.fd = -1;
  std::string error = writeTemporary(p, data, false);
  return error.empty() ? flushTemporary(p) : error;
}

// A second name for the file about to be replaced, so that it can be put back.
void keepBackup(Pending &p) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = freshTempName(p.target);
    if (!name)
      return;
    if (::link(p.target.c_str(), name->c_str()) == 0) {
      p.backup = *name;
      return;
    }
    if (errno == EEXIST)
      continue;
    // No hard links here: the old file is moved aside just before the new one comes.
    if (::rename(p.target.c_str(), name->c_str()) == 0) {
      p.backup = *name;
      p.backupMoved = true;
    }
    return;
  }
}

// The file about to be replaced, kept as its backup: a second name of it is made and renamed
// onto the backup's name, so the target holds the old file until the new one replaces it.
// Where the file system has no second names, the file itself moves there, and back when the
// new one cannot follow.
std::string keepOldFile(Pending &p) {
  const std::string bak = backupPathOf(p.target);
  if (const auto name = freshTempName(p.target);
      name && ::link(p.target.c_str(), name->c_str()) == 0) {
    if (::rename(name->c_str(), bak.c_str()) == 0) {
      p.kept = bak;
      return {};
    }
    const int err = errno;
    ::unlink(name->c_str());
    return "не удалось записать " + p.shown + ": прежний файл не сохранить как " + bak + ": " +
           reasonOf(err);
  }
  if (::rename(p.target.c_str(), bak.c_str()) != 0) {
    const int err = errno;
    return "не удалось записать " + p.shown + ": прежний файл не сохранить как " + bak + ": " +
           reasonOf(err);
  }
  p.kept = p.backup = bak;
  p.backupMoved = true;
  return {};
}

void putBack(Pending &p) {
  if (!p.backup.empty())
    ::rename(p.backup.c_str(), p.target.c_str());
  else if (p.renamed && !p.existed)
    ::unlink(p.target.c_str());
  p.backup.clear();
}

void syncFolder(const std::string &path) {
  const int fd = ::open(folderOf(fs::path(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

} // namespace

FilesWritten writeFilesAtomic(const std::vector<FileToWrite> &files) {
  FilesWritten result;
  result.status = Status::Failed; // until every file is in place
  std::vector<Pending> pending(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    pending[i].shown = files[i].path;
    pending[i].keepOld = files[i].keepOld;
    if (std::string error = checkTarget(pending[i]); !error.empty()) {
      result.text = error;
      return result;
    }
    for (std::size_t j = 0; j < i; ++j)
      if (pending[j].target == pending[i].target ||
          (pending[i].existed && pending[j].existed &&
           pending[j].old.st_dev == pending[i].old.st_dev &&
           pending[j].old.st_ino == pending[i].old.st_ino)) {
        result.text = "файл записывается дважды: " + files[i].path;
        return result;
      }
  }
  auto discard = [&] {
    for (auto &p : pending) {
      if (p.fd >= 0)
        ::close(p.fd);
      if (!p.temp.empty() && !p.renamed)
        ::unlink(p.temp.c_str());
      forgetTemporary(p.slot);
    }
  };
  for (std::size_t i = 0; i < files.size(); ++i)
    if (std::string error = writeTemporary(pending[i], files[i].data); !error.empty()) {
      result.text = error;
      discard();
      return result;
    } else {
      runAfterWriteHook(i);
    }
  for (const Pending &p : pending)
    if (std::string error = flushTemporary(p); !error.empty()) {
      result.text = error;
      discard();
      return result;
    }
  // From the first name to the last rename the ending signals wait: a stop comes before the
  // set is named (nothing to remove but what the handler knows) or after it is in place.
  const EndingSignalsHeld held;
  const FolderLock lock(pending.front().target);
  for (std::size_t i = 0; i < pending.size(); ++i)
    if (std::string error = nameOrRewrite(pending[i], files[i].data); !error.empty()) {
      result.text = error;
      discard();
      return result;
    }
  for (std::size_t i = 0; i < pending.size(); ++i) {
    Pending &p = pending[i];
    std::string error;
    if (p.existed && p.keepOld)
      error = keepOldFile(p);
    if (error.empty() && p.existed && i + 1 < pending.size() && !p.backupMoved)
      keepBackup(p);
    if (error.empty()) {
      runBeforeRenameHook(i);
      if (::rename(p.temp.c_str(), p.target.c_str()) != 0) {
        const int err = errno;
        error = "не удалось записать " + p.shown + ": " + reasonOf(err);
      }
    }
    if (!error.empty()) {
      result.text = error;
      if (p.backupMoved)
        putBack(p);
      else if (!p.backup.empty())
        ::unlink(p.backup.c_str());
      for (std::size_t j = i; j-- > 0;)
        putBack(pending[j]);
      discard();
      return result;
    }
    p.renamed = true;
    forgetTemporary(p.slot);
  }
  std::vector<std::string> synced;
  for (auto &p : pending) {
    if (!p.backup.empty() && p.backup != p.kept)
      ::unlink(p.backup.c_str());
    if (!p.kept.empty())
      result.kept.push_back(p.kept);
    ::close(p.fd);
    p.fd = -1;
    // Each folder once: its renames are all done by now.
    const std::string folder = folderOf(fs::path(p.target)).string();
    if (std::find(synced.begin(), synced.end(), folder) == synced.end()) {
      syncFolder(p.target);
      synced.push_back(folder);
    }
    if (p.target != p.shown)
      result.throughLinks.push_back(p.shown + " → " + p.target);
  }
  result.status = Status::Done;
  return result;
}

bool sameFile(const std::string &a, const std::string &b) {
  struct stat sa {};
  struct stat sb {};
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void removeTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = removeTemporariesAndEnd;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals)
    sigaddset(&action.sa_mask, s);
  for (int s : kEndingSignals) {
    struct sigaction old {};
    // A signal the process was started to ignore (nohup) stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
      ::sigaction(s, &action, nullptr);
  }
}

bool removeFile(const std::string &path) { return ::unlink(path.c_str()) == 0; }

std::string programDirectory() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    return fs::current_path(ec).string();
  return exe.parent_path().string();
}

bool isFolder(const std::string &path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> makeTempFolder(const std::string &name) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / (name + ".XXXXXX")).string();
  if (ec || !::mkdtemp(pattern.data()))
    return std::nullopt;
  return pattern;
}

bool removeFolder(const std::string &path) { return ::rmdir(path.c_str()) == 0; }

std::optional<std::vector<std::uint8_t>> readStandardInput(std::uint64_t maxSize) {
  std::vector<std::uint8_t> data;
  std::uint8_t buf[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return std::nullopt;
    if (got == 0)
      return data;
    if (data.size() + static_cast<std::size_t>(got) > maxSize)
      return std::nullopt;
    data.insert(data.end(), buf, buf + got);
  }
}

void *allocateTable(std::size_t bytes) {
  constexpr std::size_t kHugePage = std::size_t{2} * 1024 * 1024;
  if (bytes < kHugePage)
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void *table = std::aligned_alloc(kHugePage, rounded);
  if (!table)
    return nullptr;
#ifdef MADV_HUGEPAGE
  // Advice only: without huge pages the table works the same.
  ::madvise(table, rounded, MADV_HUGEPAGE);
#endif
  std::memset(table, 0, bytes);
  return table;
}

void freeTable(void *table) noexcept { std::free(table); }

// glibc's memmem: a two-way search, linear whatever the pattern and the data.
const std::uint8_t *searchMemory(const std::uint8_t *at, std::size_t length,
                                 const std::uint8_t *pattern, std::size_t patternLength) {
  return static_cast<const std::uint8_t *>(::memmem(at, length, pattern, patternLength));
}

} // namespace tirvol

#endif // _WIN32
