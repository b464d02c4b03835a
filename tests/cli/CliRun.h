#pragma once
// Running the tirvol executable from a test: its exit status and both output streams.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ImageBuilder.h"

namespace tirvol::test {

struct CliRun {
  int status = -1;
  std::string out; // standard output
  std::string err; // standard error
};

inline CliRun runTirvol(const std::string &args) {
  static int n = 0;
  const std::string errFile =
      std::filesystem::temp_directory_path() /
      ("tirvol-cli-err-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  const std::string cmd = std::string(TIRVOL_CLI_PATH) + " " + args + " 2>" + errFile;
  CliRun r;
  FILE *p = ::popen(cmd.c_str(), "r");
  std::array<char, 4096> buf{};
  std::size_t got = 0;
  while ((got = std::fread(buf.data(), 1, buf.size(), p)) > 0)
    r.out.append(buf.data(), got);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const auto err = readFile(errFile);
  r.err.assign(err.begin(), err.end());
  std::filesystem::remove(errFile);
  return r;
}

// The sample image and its map in a fresh folder, which serves as the map directory.
struct SampleDir {
  SampleDir() : dir(tempDir("cli")) {
    const CliRun r = runTirvol("sample " + image());
    EXPECT_EQ(r.status, 0) << r.err;
  }
  [[nodiscard]] std::string image() const { return dir + "/s.bin"; }
  [[nodiscard]] std::string path(const std::string &name) const { return dir + "/" + name; }
  [[nodiscard]] std::string mapDir() const { return " --map-dir " + dir; }
  std::string dir;
};

} // namespace tirvol::test
