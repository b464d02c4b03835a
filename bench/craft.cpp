// Writes one crafted case (crafted.h) for the whole-process timings of bench/report.py:
//   bench_craft DIR CASE N
// DIR then holds x100.bin and the map named after its version; the lines printed are the
// image, the map and, for a case with an edit script, the script.
//
//   bench_craft DIR versions BYTES
// writes the two versions of the demonstration firmware made BYTES long: old.bin with its
// map (named after its version) and next.bin, for diff and map-port; the lines printed are
// old.bin, its map and next.bin.

#include <cstdio>
#include <filesystem>
#include <string>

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
  if (!writeFileAtomic(old, makeSampleImage(size)).ok ||
      !writeFileAtomic(map, asBytes(makeSampleMap())).ok ||
      !writeFileAtomic(next, makeSampleImage(size, SampleVersion::Next)).ok)
    return false;
  std::printf("%s\n%s\n%s\n", old.c_str(), map.c_str(), next.c_str());
  return true;
}

} // namespace

int main(int argc, char **argv) {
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
  return 0;
}
