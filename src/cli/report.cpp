/*
 * Shows everything written to standard error during a JSON command and also collects it in said_.
 * The constructor puts a Tee in front of std::cerr's buffer, keepUnsaid adds lines directly, and
 * finish splits said_ into messages and prints them with the command's own fields.
 */
#include "cli/report.h"

#include <iostream>

namespace tirvol::cli {

int Report::Tee::overflow(int c) {
  if (c != traits_type::eof())
    kept_.push_back(static_cast<char>(c));
  return shown_->sputc(static_cast<char>(c));
}

std::streamsize Report::Tee::xsputn(const char *s, std::streamsize n) {
  kept_.append(s, static_cast<std::size_t>(n));
  return shown_->sputn(s, n);
}

Report *Report::recording_ = nullptr;

Report::Report(bool asJson) : json(asJson) {
  if (!json)
    return;
  tee_ = std::make_unique<Tee>(std::cerr.rdbuf(), said_);
  errBuf_ = std::cerr.rdbuf(tee_.get());
  recording_ = this;
}

Report::~Report() {
  // Restored before tee_ is destroyed, or std::cerr would keep a pointer to a dead buffer.
  if (errBuf_)
    std::cerr.rdbuf(errBuf_);
  if (recording_ == this)
    recording_ = nullptr;
}

void Report::keepUnsaid(const std::string &line) {
  if (recording_)
    recording_->said_ += line + '\n';
}

int Report::finish(int status) {
  if (!json)
    return status;
  nlohmann::json messages = nlohmann::json::array();
  std::istringstream lines(said_);
  for (std::string line; std::getline(lines, line);)
    messages.push_back(line);
  nlohmann::json out = doc;
  out["written"] = written;
  out["messages"] = messages;
  out["status"] = status;
  printJson(out);
  return status;
}

// With replace, invalid UTF-8 is printed as U+FFFD; the default handler would throw.
void printJson(const nlohmann::json &j) {
  std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

} // namespace tirvol::cli
