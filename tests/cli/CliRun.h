#pragma once
// Running the tirvol executable from a test: its exit status and both output streams.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "Process.h"

namespace tirvol::test {

using CliRun = ProcessRun;

// tirvol with args split at spaces (no shell: no quoting, no redirection; the tests' paths
// hold no spaces), its standard input holding input.
inline CliRun runTirvol(const std::string &args, const std::string &input = {}) {
  std::vector<std::string> split;
  std::istringstream words(args);
  for (std::string word; words >> word;)
    split.push_back(word);
  return runProcess(TIRVOL_CLI_PATH, split, input);
}

// tirvol with args as given, ended after limitSeconds: for the runs that once hung.
inline CliRun runTirvolWithin(double limitSeconds, const std::vector<std::string> &args,
                              const std::string &input = {}) {
  return runProcess(TIRVOL_CLI_PATH, args, input, limitSeconds);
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
