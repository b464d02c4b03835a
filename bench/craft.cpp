// Writes one crafted case (crafted.h) for the whole-process timings of bench/report.py:
//   bench_craft DIR CASE N
// DIR then holds x100.bin and the map named after its version; the lines printed are the
// image, the map and, for a case with an edit script, the script, or for the port case the
// next version's image.
//
//   bench_craft DIR versions BYTES
// writes the two versions of the demonstration firmware made BYTES long: old.bin with its
// map (named after its version) and next.bin, for diff and map-port; the lines printed are
// old.bin, its map and next.bin.
//
//   bench_craft floor FILE... [--write DIR BYTES...]
// the floor of a command: reads each FILE once, start to end, through one 256 KiB buffer;
// then, with --write, writes a file of each BYTES into DIR, flushes each to the disk and
// then DIR (what a save of a patch and its undo patch must at least do).
//
//   bench_craft memmem FILE
// a streaming memmem: FILE read once through one buffer, each piece searched for 16 bytes
// that it does not hold.

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "crafted.h"

namespace {

bool writeVersions(const std::string &dir, std::size_t size) {
  using namespace tirvol;
  std::filesystem::create_directories(dir);
  const auto path = [&](const std::string &name) {
    return (std::filesystem::path(dir) / name).string();
  };
  const std::string old = path("old.bin"), map = path(sampleVersion() + ".mnu"),
                    next = path("next.bin");
  if (!writeFileAtomic(old, makeSampleImage(size)).ok() ||
      !writeFileAtomic(map, asBytes(makeSampleMap())).ok() ||
      !writeFileAtomic(next, makeSampleImage(size, SampleVersion::Next)).ok())
    return false;
  std::printf("%s\n%s\n%s\n", old.c_str(), map.c_str(), next.c_str());
  return true;
}

constexpr std::size_t kBuffer = 256 * 1024;

// Reads the file through buffer; calls each piece (with the kOverlap bytes before it kept at
// the buffer's front). False when it cannot be read.
template <typename Piece>
bool readThrough(const char *path, std::vector<char> &buffer, Piece piece) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0)
    return false;
  std::size_t kept = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data() + kept, buffer.size() - kept);
    if (n <= 0) {
      ::close(fd);
      return n == 0;
    }
    kept = piece(static_cast<std::size_t>(n) + kept);
  }
}

bool floorRun(int argc, char **argv) {
  std::vector<char> buffer(kBuffer);
  int i = 2;
  for (; i < argc && std::strcmp(argv[i], "--write") != 0; ++i)
    if (!readThrough(argv[i], buffer, [](std::size_t) { return std::size_t{0}; }))
      return false;
  if (i == argc)
    return true;
  if (i + 1 >= argc)
    return false;
  const std::string dir = argv[i + 1];
  for (int k = i + 2; k < argc; ++k) {
    const std::string path = dir + "/floor-" + std::to_string(k) + ".out";
    const std::vector<char> bytes(std::stoull(argv[k]), 'x');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0)
      return false;
  }
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  return folder >= 0 && ::fsync(folder) == 0 && ::close(folder) == 0;
}

bool memmemRun(const char *path) {
  static constexpr char kAbsent[] = "Q7#kZ!p@w%Lx^v&J";
  constexpr std::size_t kOverlap = sizeof kAbsent - 2;
  std::vector<char> buffer(kBuffer + kOverlap);
  std::size_t hits = 0;
  const bool read = readThrough(path, buffer, [&](std::size_t n) {
    if (::memmem(buffer.data(), n, kAbsent, sizeof kAbsent - 1) != nullptr)
      ++hits;
    const std::size_t keep = std::min(n, kOverlap);
    std::memmove(buffer.data(), buffer.data() + n - keep, keep);
    return keep;
  });
  std::printf("%zu\n", hits);
  return read;
}

} // namespace

int main(int argc, char **argv) {
  if (argc >= 3 && std::string(argv[1]) == "floor")
    return floorRun(argc, argv) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "memmem")
    return memmemRun(argv[2]) ? 0 : 1;
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_craft DIR CASE N\n");
    return 2;
  }
  if (std::string(argv[2]) == "versions") {
    if (writeVersions(argv[1], std::stoull(argv[3])))
      return 0;
    std::fprintf(stderr, "bench_craft: cannot write the versions into %s\n", argv[1]);
    return 1;
  }
  tirvol::crafted::Files files;
  if (!tirvol::crafted::writeCase(argv[1], argv[2], std::stoi(argv[3]), files)) {
    std::fprintf(stderr, "bench_craft: cannot write case %s into %s\n", argv[2], argv[1]);
    return 1;
  }
  std::printf("%s\n%s\n", files.image.c_str(), files.map.c_str());
  if (!files.edits.empty())
    std::printf("%s\n", files.edits.c_str());
  if (!files.next.empty())
    std::printf("%s\n", files.next.c_str());
  return 0;
}
