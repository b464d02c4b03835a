#include "cli/errorlines.h"

#include <iostream>
#include <string_view>

namespace tirvol::cli {

namespace {
constexpr std::string_view kPrefix = "tirvol: ";
}

ErrorLines::ErrorLines() : target_(std::cerr.rdbuf()), raw_(target_) { std::cerr.rdbuf(this); }

ErrorLines::~ErrorLines() {
  writeLine();
  std::cerr.rdbuf(target_);
}

int ErrorLines::overflow(int c) {
  if (c == traits_type::eof())
    return traits_type::not_eof(c);
  line_.push_back(static_cast<char>(c));
  if (c == '\n')
    writeLine();
  return c;
}

std::streamsize ErrorLines::xsputn(const char *s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i)
    overflow(static_cast<unsigned char>(s[i]));
  return n;
}

// A line is written once it ends; std::cerr's flush after each output waits for that.
int ErrorLines::sync() { return 0; }

void ErrorLines::writeLine() {
  if (line_.empty())
    return;
  if (line_ != "\n" && line_.rfind(kPrefix, 0) != 0)
    target_->sputn(kPrefix.data(), static_cast<std::streamsize>(kPrefix.size()));
  target_->sputn(line_.data(), static_cast<std::streamsize>(line_.size()));
  target_->pubsync();
  line_.clear();
}

} // namespace tirvol::cli
