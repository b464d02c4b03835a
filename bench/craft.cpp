// Writes one crafted case (crafted.h) for the whole-process timings of bench/report.py:
//   bench_craft DIR CASE N
// DIR then holds x100.bin and the map named after its version.

#include <cstdio>
#include <string>

#include "crafted.h"

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_craft DIR CASE N\n");
    return 2;
  }
  tirvol::crafted::Files files;
  if (!tirvol::crafted::writeCase(argv[1], argv[2], std::stoi(argv[3]), files)) {
    std::fprintf(stderr, "bench_craft: cannot write case %s into %s\n", argv[2], argv[1]);
    return 1;
  }
  std::printf("%s\n%s\n", files.image.c_str(), files.map.c_str());
  return 0;
}
