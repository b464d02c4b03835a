#pragma once
// File access for the editor. Every file is opened, read or written and closed within one
// call. Writes are safe: the data go to a temporary file in the target's folder, are flushed,
// and the temporary file is renamed over the target, so an existing file is never lost to a
// write that fails half-way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ImageBuffer.h"
#include "core/Outcome.h"
#include "core/bytes.h"

namespace tirvol {

[[nodiscard]] bool fileExists(const std::string &path);

// What a path names, links followed: nothing, a regular file, a folder, or something else (a
// FIFO, a device, a link to nowhere or into a loop, a name the system refuses).
enum class PathKind { Missing, Regular, Folder, Other };
[[nodiscard]] PathKind pathKind(const std::string &path);
// Whether path can be read as a file: Done when it names a regular file, else Failed with why,
// for the user: "Файл не найден: X", "X: это папка, а не файл" or "X: это не обычный файл"
// (where: path). Every input is checked this way before it is opened, and opened without
// waiting for a writer (a FIFO).
[[nodiscard]] Outcome checkRegularFile(const std::string &path);

// Which file a path names and when it last changed, as the system tells it: the device and
// the file's number there, its length, the time of its last write and of its last change of
// state (in the system's own units), and when the stamp was taken.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  std::int64_t taken = 0;
};
[[nodiscard]] std::optional<FileStamp> fileStamp(const std::string &path);
// Whether a file stamped `then` still holds the bytes it held then, by its stamp `now`: the
// same file, length and times, and its last write lay far enough before `then` was taken that
// no write after it can have left the same times behind (file times are coarse: a few
// milliseconds, two seconds on FAT). False means "not known": the bytes must be compared.
[[nodiscard]] bool unchangedSince(const FileStamp &then, const FileStamp &now);
// Whether the file's last write lay that far before the stamp was taken: unchangedSince can
// tell from its times alone whether it is still as it was then.
[[nodiscard]] bool settled(const FileStamp &stamp);
// How long before the stamp a write must lie for unchangedSince to trust the times; tests set
// 0 for files they have just written.
void setStampMarginForTesting(std::int64_t nanoseconds);

// The whole file; nothing when it cannot be opened or read, or is larger than maxSize. With
// stamp, the stamp of the file read, taken from the open file before its first byte is read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
readFileBytes(const std::string &path, std::uint64_t maxSize = UINT64_MAX,
              FileStamp *stamp = nullptr);
// The whole file as readFileBytes gives it, held as a private copy-on-write mapping of the
// file: nothing is copied until the image is written, and then only the pages written. On
// POSIX systems it may grow to maxSize without moving; on Windows to the end of its last
// page (past that it moves to the heap). Where the file cannot be mapped it is read into
// memory, as it is on Windows from a drive that may go away while it is mapped (removable,
// remote, a disc). A mapping's unwritten pages are the file's own: a program that cuts the file
// short while it is mapped makes reading them fail on POSIX systems (SIGBUS; see core/mapguard.h
// for a long run). Windows instead refuses to cut the file short, replace or delete it while
// it is mapped: the buffer pins its file (ImageBuffer::pinsFile) until unpinned.
// Its pages are entered as they are first read.
[[nodiscard]] std::optional<ImageBuffer>
mapFileBytes(const std::string &path, std::uint64_t maxSize, FileStamp *stamp = nullptr);
// Enters the pages of a mapped image's first `length` bytes (all of them by default) for
// reading now, in one call instead of a fault each, before a pass over them; a write still
// copies its page first. Nothing for an image in memory, or where the system has no such call.
void enterMappedPages(const ImageBuffer &image, std::size_t length = SIZE_MAX);
[[nodiscard]] std::optional<std::uint64_t> fileSize(const std::string &path);

// A file opened for reading pieces of it at given offsets: for comparing with a file a piece
// at a time, without holding (or mapping) all of it beside the image in memory.
class FilePieces {
public:
  // With stamp, the stamp of the file opened, taken from the open file: which file it is.
  static std::optional<FilePieces> open(const std::string &path, FileStamp *stamp = nullptr);
  FilePieces(FilePieces &&other) noexcept;
  FilePieces &operator=(FilePieces &&) = delete;
  FilePieces(const FilePieces &) = delete;
  ~FilePieces();
  [[nodiscard]] std::uint64_t size() const { return size_; }
  // Fills into with the bytes from offset on; false when they cannot all be read.
  [[nodiscard]] bool read(std::uint64_t offset, std::span<std::uint8_t> into) const;

private:
  // The system's handle of the open file: a descriptor, or a Windows HANDLE; -1 when none.
  FilePieces(std::intptr_t handle, std::uint64_t size) : handle_(handle), size_(size) {}
  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
};

// What a write did: Done, or Failed with text saying what failed (UTF-8, the reason alone: the
// caller says which save it was), and on success:
struct FilesWritten : Outcome {
  // "LINK → FILE" for each target that is a symbolic link: the file it names was written.
  std::vector<std::string> throughLinks;
  // The backups made (FileToWrite::keepOld): where each replaced file is kept now.
  std::vector<std::string> kept;
};

struct FileToWrite {
  std::string path;
  ByteView data;
  // The file replaced is kept as backupPathOf(the file written) — one level: a previous
  // backup goes. The backup is made by renaming (a second name of the old file moved onto
  // the backup's name), so whatever has that name, a symbolic link included, is replaced
  // itself and never written through. Made only once every file is written and flushed.
  bool keepOld = false;
};

// The name a replaced file is kept under: PATH.bak.
[[nodiscard]] std::string backupPathOf(const std::string &path);

// Writes data to path through a temporary file and a rename. On failure the target is left
// as it was and the outcome's text says why. A replaced file keeps its permission bits; a symbolic
// link is written through to the file it names; a read-only target is refused.
[[nodiscard]] FilesWritten writeFileAtomic(const std::string &path, ByteView data);
// Several files as one: each is written whole to its temporary file first, then all are
// renamed in order; when a rename fails, the files already renamed are put back as they
// were, so either every file is the new one or none is. Nothing is written unless every
// target can be (distinct, writable, regular files or absent).
[[nodiscard]] FilesWritten writeFilesAtomic(const std::vector<FileToWrite> &files);

// Whether both paths name one existing file or folder (the same file identity, whatever the
// names: links, "./", other spellings of the folder).
[[nodiscard]] bool sameFile(const std::string &a, const std::string &b);

// Refused when the file exists and is larger than maxSize, its text the reason alone for the
// caller's sentence: "слишком большой (N байт, предел M)" (where: path); else Done.
[[nodiscard]] Outcome checkSizeLimit(const std::string &path, std::uint64_t maxSize);

// SIGTERM, SIGINT and SIGHUP (those not ignored) end the process with status 128 + N after
// removing the temporaries its writes have named: a write that is stopped leaves its target
// as it was or, once its renames began, wholly new, and no temporary behind. The programs
// call it once at their start. Elsewhere than on POSIX systems it does nothing: temporaries
// left there are removed by the next write of their target.
void removeTemporariesOnSignals();

// Called with the index of each file of writeFilesAtomic just before its rename (tests put
// a fault there); nullptr for none.
void setBeforeRenameHookForTesting(void (*hook)(std::size_t index));
// Called with the index of each file of writeFilesAtomic once its temporary is written, before
// the renames begin; nullptr for none.
void setAfterWriteHookForTesting(void (*hook)(std::size_t index));
// false: temporaries are named files from the start, as on file systems without unnamed ones.
void setUnnamedTemporariesForTesting(bool allowed);
// false: mapFileBytes reads every file into memory, as it does where a file cannot be mapped.
void setFileMappingForTesting(bool allowed);
bool removeFile(const std::string &path);
[[nodiscard]] bool isFolder(const std::string &path);
// A new empty folder NAME.XXXXXX in the system's temporary folder; nothing when it fails.
[[nodiscard]] std::optional<std::string> makeTempFolder(const std::string &name);
// Removes an empty folder.
bool removeFolder(const std::string &path);
// Standard input read to its end; nothing when it fails or holds more than maxSize bytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> readStandardInput(std::uint64_t maxSize);

// Directory of the running executable (no trailing separator).
[[nodiscard]] std::string programDirectory();
// Folder part / file part of a path; both "/" and "\" separate.
[[nodiscard]] std::string fileNameOf(const std::string &path);
// The file name up to its first "." ("fw.v2.bin" gives "fw"): what the names a save or a map
// writer suggests are made of.
[[nodiscard]] std::string fileStemOf(const std::string &path);
[[nodiscard]] std::string joinPath(const std::string &dir, const std::string &name);

} // namespace tirvol
