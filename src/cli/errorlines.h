#pragma once
// tirvol's standard error, line by line: each line that does not begin with "tirvol: " yet
// gets it, so that an error or a note reads as this program's among the output of a
// pipeline or a script (as a compiler's or a coreutils tool's lines do). The window's own
// messages keep their words after the prefix.

#include <ostream>
#include <streambuf>
#include <string>

namespace tirvol::cli {

class ErrorLines : public std::streambuf {
public:
  // Takes std::cerr's place until destroyed.
  ErrorLines();
  ~ErrorLines() override;
  ErrorLines(const ErrorLines &) = delete;
  ErrorLines &operator=(const ErrorLines &) = delete;

  // Standard error as it is, for a text that is not an error (the help after a usage error).
  [[nodiscard]] std::ostream &unprefixed() { return raw_; }

protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char *s, std::streamsize n) override;
  int sync() override;

private:
  void writeLine();

  std::streambuf *target_;
  std::ostream raw_;
  std::string line_; // held until its end, so that the prefix is added once
};

} // namespace tirvol::cli
