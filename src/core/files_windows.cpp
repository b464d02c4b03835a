// The file layer on Windows (the POSIX one is files_posix.cpp). Paths are UTF-8 everywhere
// in the program and UTF-16 at the system's boundary. Safe writes keep the POSIX side's
// guarantees: every file goes whole to a temporary file beside its target and is flushed,
// then each temporary replaces its target (MoveFileExW, write-through); a failed replacement
// puts the files already replaced back; read-only targets are refused.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <utility>

#include "core/files.h"
#include "core/platform.h"

namespace tirvol {

namespace {

// Two calls do the conversion: the first, with no buffer, returns the length and the second fills
// a string of that length. Empty input returns early because the system call rejects a length of
// zero. With flags of 0, malformed UTF-8 is replaced rather than refused.
std::wstring wide(const std::string &utf8) {
  if (utf8.empty())
    return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The reverse of wide(), with the same measuring call. The length is given explicitly, so no
// terminator is counted or stored in the result.
std::string narrow(const std::wstring &utf16) {
  if (utf16.empty())
    return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

struct Attributes {
  DWORD flags = 0;
  std::uint64_t size = 0;
};

// Asks by path, without a handle. nullopt stands for an empty path, a missing file and a failed
// query alike.
std::optional<Attributes> attributesOf(const std::string &path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
  return Attributes{data.dwFileAttributes,
                    (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
}

bool isRegular(const Attributes &a) {
  return (a.flags & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The reason of a failed call, in the user's language for the usual ones.
std::string reasonOf(DWORD err) {
  switch (err) {
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return "нет места на диске";
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    return "нет доступа";
  case ERROR_WRITE_PROTECT:
    return "файловая система только для чтения";
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
    return "нет такого файла или папки";
  case ERROR_FILENAME_EXCED_RANGE:
    return "слишком длинное имя";
  default:
    return "ошибка Windows " + std::to_string(err);
  }
}

// "maps/a.mnu" gives "maps", "/a.mnu" gives "/" and a bare "a.mnu" gives ".", so joining a name to
// the result stays in the same folder.
std::string folderOf(const std::string &path) {
  const auto pos = path.find_last_of("/\\");
  if (pos == std::string::npos)
    return ".";
  return pos == 0 ? path.substr(0, 1) : path.substr(0, pos);
}

// Sole owner of a system handle. Copying is deleted because two owners would close the same handle
// twice; a move leaves INVALID_HANDLE_VALUE behind, which close() skips.
class Handle {
public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { close(); }
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  Handle(Handle &&other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
  Handle &operator=(Handle &&other) noexcept {
    close();
    h_ = std::exchange(other.h_, INVALID_HANDLE_VALUE);
    return *this;
  }
  // Both values are tested because Windows functions differ in which of them reports failure.
  [[nodiscard]] bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  [[nodiscard]] HANDLE get() const { return h_; }
  // Hands the handle to the caller, who must close it; the destructor then has nothing to do.
  [[nodiscard]] HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  void close() {
    if (valid())
      ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

private:
  HANDLE h_;
};

// Sharing everything lets other programs write, rename or delete the file meanwhile, and lets this
// open succeed beside an existing writer. The result may be invalid, so callers test it. No
// overlapped flag is given, which keeps reads synchronous.
Handle openForReading(const std::string &path) {
  return Handle(::CreateFileW(wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Temporary files of a target are ".NAME.XXXXXX" in its folder. A writer keeps its own open
// without delete sharing until the moment it renames it, so one that can be deleted was left
// by a save that was killed.
// A name holds at most 255 UTF-16 units; UTF-8 takes at least as many bytes, so a name cut
// to 255 bytes fits. Empty when not even a cut name fits.
std::string tempPrefixFor(const std::string &target) { return tempPrefix(fileNameOf(target), 255); }

void removeStaleTemporaries(const std::string &target) {
  const std::string prefix = tempPrefixFor(target);
  if (prefix.empty())
    return;
  WIN32_FIND_DATAW found{};
  const std::string pattern = joinPath(folderOf(target), prefix + "??????");
  HANDLE search = ::FindFirstFileW(wide(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    const std::string name = narrow(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && isTempOf(name, prefix))
      ::DeleteFileW(wide(joinPath(folderOf(target), name)).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// A name no file has yet; empty when none can be made. A name whose attributes cannot be
// read for another reason than its absence is returned all the same: creating the file
// then fails and says why.
std::string freshTempName(const std::string &target) {
  const std::string prefix = tempPrefixFor(target);
  if (prefix.empty())
    return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = joinPath(folderOf(target), randomTempName(prefix));
    if (!attributesOf(candidate))
      return candidate;
  }
  return {};
}

struct Pending {
  std::string target;
  bool existed = false;
  std::string temp;
  Handle file;
  std::string backup; // the replaced file under a second name, while it may have to come back
  bool renamed = false;
  bool keepOld = false; // the replaced file is to be kept as its backup
  std::string kept;     // where it is kept once it is
};

std::string checkTarget(Pending &p) {
  if (const auto a = attributesOf(p.target)) {
    if (!isRegular(*a))
      return "не удалось записать " + p.target + ": это не обычный файл";
    if (a->flags & FILE_ATTRIBUTE_READONLY)
      return "файл только для чтения: " + p.target;
    p.existed = true;
  }
  if (tempPrefixFor(p.target).empty())
    return "не удалось записать " + p.target + ": " + reasonOf(ERROR_FILENAME_EXCED_RANGE);
  if (p.existed && p.keepOld) {
    const std::string bak = backupPathOf(p.target);
    if (const auto a = attributesOf(bak); a && (a->flags & FILE_ATTRIBUTE_DIRECTORY))
      return "не удалось записать " + p.target + ": прежний файл не сохранить как " + bak +
             ": это папка";
  }
  return {};
}

std::string writeTemporary(Pending &p, ByteView data) {
  removeStaleTemporaries(p.target);
  for (int attempt = 0;; ++attempt) {
    p.temp = freshTempName(p.target);
    if (p.temp.empty() || attempt == 100) {
      p.temp.clear();
      return "не удалось создать временный файл в " + folderOf(p.target);
    }
    p.file = Handle(::CreateFileW(wide(p.temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (p.file.valid())
      break;
    const DWORD err = ::GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
      p.temp.clear();
      return "не удалось создать временный файл в " + folderOf(p.target) + ": " + reasonOf(err);
    }
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(p.file.get(), data.data() + done, chunk, &written, nullptr) || written == 0)
      return "ошибка записи " + p.target + ": " + reasonOf(::GetLastError());
    done += written;
  }
  if (!::FlushFileBuffers(p.file.get()))
    return "ошибка записи " + p.target + ": " + reasonOf(::GetLastError());
  return {};
}

// Copying is not allowed in the flags, so a move to another volume fails; temporaries and backups
// sit in the target's own folder and do not need it.
bool replace(const std::string &from, const std::string &to) {
  return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void keepBackup(Pending &p) {
  const std::string name = freshTempName(p.target);
  if (!name.empty() && (::CreateHardLinkW(wide(name).c_str(), wide(p.target).c_str(), nullptr) ||
                        ::CopyFileW(wide(p.target).c_str(), wide(name).c_str(), TRUE)))
    p.backup = name;
}

// The file about to be replaced, kept as its backup: a second name of it (or a copy, where
// the file system has no second names) is moved onto the backup's name, which replaces
// whatever had that name, a link included, instead of writing through it.
std::string keepOldFile(Pending &p) {
  const std::string bak = backupPathOf(p.target);
  const std::string name = freshTempName(p.target);
  DWORD err = ERROR_FILENAME_EXCED_RANGE;
  if (!name.empty()) {
    if (::CreateHardLinkW(wide(name).c_str(), wide(p.target).c_str(), nullptr) ||
        ::CopyFileW(wide(p.target).c_str(), wide(name).c_str(), TRUE)) {
      if (replace(name, bak)) {
        p.kept = bak;
        return {};
      }
      err = ::GetLastError();
      ::DeleteFileW(wide(name).c_str());
    } else {
      err = ::GetLastError();
    }
  }
  return "не удалось записать " + p.target + ": прежний файл не сохранить как " + bak + ": " +
         reasonOf(err);
}

// Undoes one finished replacement: an old file is moved back over the new one, which also uses up
// the backup name, and a target that did not exist before is deleted.
void putBack(Pending &p) {
  if (!p.backup.empty())
    replace(p.backup, p.target);
  else if (p.renamed && !p.existed)
    ::DeleteFileW(wide(p.target).c_str());
  p.backup.clear();
}

} // namespace

// A folder or a device counts as not existing here.
bool fileExists(const std::string &path) {
  const auto a = attributesOf(path);
  return a && isRegular(*a);
}

PathKind pathKind(const std::string &path) {
  const auto a = attributesOf(path);
  if (!a)
    return PathKind::Missing;
  if (a->flags & FILE_ATTRIBUTE_DIRECTORY)
    return PathKind::Folder;
  if (!isRegular(*a))
    return PathKind::Other;
  // A device or a pipe may still look like a file by its attributes: the handle tells.
  const Handle file = openForReading(path);
  return file.valid() && ::GetFileType(file.get()) != FILE_TYPE_DISK ? PathKind::Other
                                                                     : PathKind::Regular;
}

std::optional<std::uint64_t> fileSize(const std::string &path) {
  const auto a = attributesOf(path);
  if (!a || !isRegular(*a))
    return std::nullopt;
  return a->size;
}

// File times count in units of 100 ns. The extern declaration in platform.h gives this constant
// external linkage; a plain const here would be visible in this file only.
const std::int64_t kStampNsPerTick = 100;

namespace {

// The halves are joined by shifts because a FILETIME need not be aligned for a 64-bit read.
std::int64_t ticks(const FILETIME &t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime);
}

// The stamp of an open file; the change time is the write time where the file system keeps
// none (FAT).
std::optional<FileStamp> stampOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info))
    return std::nullopt;
  FILE_BASIC_INFO basic{};
  const std::int64_t written = ticks(info.ftLastWriteTime);
  const std::int64_t changed =
      ::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) &&
              basic.ChangeTime.QuadPart != 0
          ? basic.ChangeTime.QuadPart
          : written;
  // The current time is stored in the same ticks as the file times, so the two can be compared
  // directly.
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return FileStamp{info.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                   (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                   written,
                   changed,
                   ticks(now)};
}

} // namespace

// The fields come from one open handle, so they describe a single file even if the path is given
// to another meanwhile.
std::optional<FileStamp> fileStamp(const std::string &path) {
  const auto a = attributesOf(path);
  if (!a || !isRegular(*a))
    return std::nullopt;
  const Handle file = openForReading(path);
  return file.valid() ? stampOf(file.get()) : std::nullopt;
}

namespace {

// The file open as file, of its size, opened and checked by openImageFile: its stamp taken
// before its first byte is read.
struct OpenedFile {
  Handle file;
  std::size_t size = 0;
};

std::optional<OpenedFile> openImageFile(const std::string &path, std::uint64_t maxSize,
                                        FileStamp *stamp) {
  Handle file = openForReading(path);
  LARGE_INTEGER size{};
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
      !::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > maxSize)
    return std::nullopt;
  if (stamp) {
    const auto s = stampOf(file.get());
    if (!s)
      return std::nullopt;
    *stamp = *s;
  }
  return OpenedFile{std::move(file), static_cast<std::size_t>(size.QuadPart)};
}

std::optional<std::vector<std::uint8_t>> readWhole(const OpenedFile &opened) {
  std::vector<std::uint8_t> data(opened.size);
  std::size_t done = 0;
  while (done < data.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(opened.file.get(), data.data() + done, chunk, &got, nullptr) || got == 0)
      return std::nullopt;
    done += got;
  }
  return data;
}

// Whether path lies on a disk of this computer (or in its memory). A page of a mapped file
// is read when it is first touched, and again after the system dropped it; on a drive that
// may go away (a memory stick pulled out, a network share gone, a disc) that read fails and
// the process faults, so images there are read into memory whole at the opening instead.
bool onLocalDisk(const std::string &path) {
  std::wstring volume(MAX_PATH + 1, L'\0');
  if (!::GetVolumePathNameW(wide(path).c_str(), volume.data(), static_cast<DWORD>(volume.size())))
    return false;
  const UINT type = ::GetDriveTypeW(volume.c_str());
  return type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

} // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string &path,
                                                       std::uint64_t maxSize, FileStamp *stamp) {
  const auto opened = openImageFile(path, maxSize, stamp);
  return opened ? readWhole(*opened) : std::nullopt;
}

std::optional<ImageBuffer> mapFileBytes(const std::string &path, std::uint64_t maxSize,
                                        FileStamp *stamp) {
  const auto opened = openImageFile(path, maxSize, stamp);
  if (!opened)
    return std::nullopt;
  if (opened->size == 0)
    return ImageBuffer(); // a section of no bytes cannot be made
  // A copy-on-write view of the whole file: a page is the file's until the image writes it,
  // and then a copy of the process's own. The view and the section it is made from keep the
  // file; the handles are closed at once, so no handle of ours stands in the way of another
  // program opening the file in any way. What the system refuses while the view lasts is to
  // cut the file short, replace it or delete it (ImageBuffer::unpinFile lets it go first).
  void *view = nullptr;
  if (fileMappingAllowed() && onLocalDisk(path))
    if (const Handle section(
            ::CreateFileMappingW(opened->file.get(), nullptr, PAGE_WRITECOPY, 0, 0, nullptr));
        section.valid())
      view = ::MapViewOfFile(section.get(), FILE_MAP_COPY, 0, 0, 0);
  if (view == nullptr) {
    // No room for the view (or a file system that maps nothing): read as every other file.
    auto bytes = readWhole(*opened);
    return bytes ? std::optional<ImageBuffer>(std::move(*bytes)) : std::nullopt;
  }
  // The view ends on a page boundary; past the file's end its last page reads as zeros and
  // takes writes as the file's pages do, so the image may grow within it. Beyond, the image
  // moves to the heap.
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  const std::size_t reserved = (opened->size + page - 1) / page * page;
  return ImageBuffer::adopt(
      static_cast<std::uint8_t *>(view), opened->size, reserved,
      [](std::uint8_t *at, std::size_t) { ::UnmapViewOfFile(at); }, true);
}

// A view's pages are entered as they are first read.
void enterMappedPages(const ImageBuffer &, std::size_t) {}

std::optional<FilePieces> FilePieces::open(const std::string &path, FileStamp *stamp) {
  Handle file = openForReading(path);
  LARGE_INTEGER size{};
  if (!file.valid() || !::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0)
    return std::nullopt;
  if (stamp) {
    const auto s = stampOf(file.get());
    if (!s)
      return std::nullopt;
    *stamp = *s;
  }
  const auto handle = reinterpret_cast<std::intptr_t>(file.release());
  return FilePieces(handle, static_cast<std::uint64_t>(size.QuadPart));
}

// The source is left with -1, the integer form of INVALID_HANDLE_VALUE, so only one destructor
// closes the handle.
FilePieces::FilePieces(FilePieces &&other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_(std::exchange(other.size_, 0)) {}

FilePieces::~FilePieces() {
  if (handle_ != -1)
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// True only when the whole span was filled. Reaching the end of the file early returns false with
// part of the span possibly overwritten; an empty span succeeds without a call.
bool FilePieces::read(std::uint64_t offset, std::span<std::uint8_t> into) const {
  std::size_t done = 0;
  while (done < into.size()) {
    // The offset travels in the OVERLAPPED record; the handle is synchronous, so the call
    // returns when the bytes are read.
    const std::uint64_t at = offset + done;
    // The 64-bit position is split in two: 0x100000010 becomes OffsetHigh 1 and Offset 0x10.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const auto want = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), into.data() + done, want, &got, &where) ||
        got == 0)
      return false;
    done += got;
  }
  return true;
}

FilesWritten writeFilesAtomic(const std::vector<FileToWrite> &files) {
  FilesWritten result;
  result.status = Status::Failed; // until every file is in place
  std::vector<Pending> pending(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    pending[i].target = files[i].path;
    pending[i].keepOld = files[i].keepOld;
    if (std::string error = checkTarget(pending[i]); !error.empty()) {
      result.text = error;
      return result;
    }
    for (std::size_t j = 0; j < i; ++j)
      if (pending[j].target == pending[i].target ||
          (pending[i].existed && sameFile(pending[j].target, pending[i].target))) {
        result.text = "файл записывается дважды: " + files[i].path;
        return result;
      }
  }
  auto discard = [&] {
    for (auto &p : pending) {
      p.file.close();
      if (!p.temp.empty() && !p.renamed)
        ::DeleteFileW(wide(p.temp).c_str());
    }
  };
  for (std::size_t i = 0; i < files.size(); ++i)
    if (std::string error = writeTemporary(pending[i], files[i].data); !error.empty()) {
      result.text = error;
      discard();
      return result;
    }
  for (auto &p : pending)
    p.file.close(); // a file open for writing cannot be renamed
  for (std::size_t i = 0; i < pending.size(); ++i) {
    Pending &p = pending[i];
    std::string error;
    if (p.existed && p.keepOld)
      error = keepOldFile(p);
    if (error.empty() && p.existed && i + 1 < pending.size())
      keepBackup(p);
    if (error.empty()) {
      runBeforeRenameHook(i);
      if (!replace(p.temp, p.target))
        error = "не удалось записать " + p.target + ": " + reasonOf(::GetLastError());
    }
    if (!error.empty()) {
      result.text = error;
      if (!p.backup.empty())
        ::DeleteFileW(wide(p.backup).c_str());
      for (std::size_t j = i; j-- > 0;)
        putBack(pending[j]);
      discard();
      return result;
    }
    p.renamed = true;
  }
  for (auto &p : pending) {
    if (!p.backup.empty())
      ::DeleteFileW(wide(p.backup).c_str());
    if (!p.kept.empty())
      result.kept.push_back(p.kept);
  }
  result.status = Status::Done;
  return result;
}

// A handle for the identity and attributes of a file or a folder (folders open only with
// backup semantics), reading none of its bytes.
Handle openForIdentity(const std::string &path) {
  return Handle(::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

void removeTemporariesOnSignals() {}

bool sameFile(const std::string &a, const std::string &b) {
  if (a.empty() || b.empty())
    return false;
  const Handle fa = openForIdentity(a);
  const Handle fb = openForIdentity(b);
  BY_HANDLE_FILE_INFORMATION ia{};
  BY_HANDLE_FILE_INFORMATION ib{};
  return fa.valid() && fb.valid() && ::GetFileInformationByHandle(fa.get(), &ia) &&
         ::GetFileInformationByHandle(fb.get(), &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool removeFile(const std::string &path) { return ::DeleteFileW(wide(path).c_str()) != 0; }

std::string programDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0)
      return ".";
    // A result that fits is shorter than the buffer, as the terminator is not counted. A cut one
    // fills it, so the buffer doubles, from 260 to 520 and on.
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return folderOf(narrow(buffer));
}

bool isFolder(const std::string &path) {
  const auto a = attributesOf(path);
  return a && (a->flags & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> makeTempFolder(const std::string &name) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  const DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  // When the buffer is too small the call returns the size needed, which is larger than the
  // buffer.
  if (n == 0 || n > buffer.size())
    return std::nullopt;
  buffer.resize(n);
  const std::string base = narrow(buffer);
  // Creating the folder is what claims the name. The process number keeps running processes apart,
  // and the attempt number steps past folders that already exist; other errors end the search.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = joinPath(
        base, name + "." + std::to_string(::GetCurrentProcessId()) + "." + std::to_string(attempt));
    if (::CreateDirectoryW(wide(candidate).c_str(), nullptr))
      return candidate;
    if (::GetLastError() != ERROR_ALREADY_EXISTS)
      return std::nullopt;
  }
  return std::nullopt;
}

// The system call removes only an empty folder, so its files must be deleted first.
bool removeFolder(const std::string &path) { return ::RemoveDirectoryW(wide(path).c_str()) != 0; }

std::optional<std::vector<std::uint8_t>> readStandardInput(std::uint64_t maxSize) {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  std::vector<std::uint8_t> data;
  std::uint8_t buf[65536];
  for (;;) {
    DWORD got = 0;
    // A broken pipe is the normal end when the writing program has closed its side, so what was
    // read counts as complete.
    if (!::ReadFile(in, buf, sizeof buf, &got, nullptr))
      return ::GetLastError() == ERROR_BROKEN_PIPE ? std::optional(data) : std::nullopt;
    if (got == 0)
      return data;
    // Tested before appending, so the data never grows past maxSize.
    if (data.size() + got > maxSize)
      return std::nullopt;
    data.insert(data.end(), buf, buf + got);
  }
}

// One byte is requested for size 0 because calloc may return null for it, and ZeroedTable takes
// null as lack of memory.
void *allocateTable(std::size_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }

void freeTable(void *table) noexcept { std::free(table); }

// No two-way search in the C library here: the standard library's Boyer-Moore-Horspool.
const std::uint8_t *searchMemory(const std::uint8_t *at, std::size_t length,
                                 const std::uint8_t *pattern, std::size_t patternLength) {
  // Without this an empty pattern in an empty range would be found at end and reported as nullptr.
  if (patternLength == 0)
    return at;
  const std::uint8_t *end = at + length;
  const std::uint8_t *found =
      std::search(at, end, std::boyer_moore_horspool_searcher(pattern, pattern + patternLength));
  return found == end ? nullptr : found;
}

} // namespace tirvol

#endif // _WIN32
