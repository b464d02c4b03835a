#pragma once
// Running a program from a test, without a shell: its arguments as given, its standard input
// from a string, its exit status and both output streams as bytes (no newline translation).
// One implementation per platform: process_posix.cpp, process_windows.cpp.

#include <string>
#include <vector>

namespace tirvol::test {

struct ProcessRun {
  int status = -1;     // the exit status; -1 when the program could not start or was killed
  std::string out;     // standard output
  std::string err;     // standard error
  bool killed = false; // it ran past its time limit and was ended
};

// limitSeconds > 0: a program still running after that long is ended (a hang fails a test
// instead of stopping the run).
[[nodiscard]] ProcessRun runProcess(const std::string &program,
                                    const std::vector<std::string> &args,
                                    const std::string &input = {}, double limitSeconds = 0);

} // namespace tirvol::test
