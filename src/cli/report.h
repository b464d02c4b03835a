#pragma once
// What a command that writes or checks files tells a script with --json: one document with
// the command's own fields, the files written, every line said on standard error (the
// window's messages and the refusals alike, in order) and the exit status.

#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace tirvol::cli {

class Report {
public:
  // With json, standard error is also recorded from here on (it is still shown).
  explicit Report(bool json);
  Report(const Report &) = delete;
  Report &operator=(const Report &) = delete;
  ~Report();

  const bool json;
  nlohmann::json doc = nlohmann::json::object(); // the command's own fields
  std::vector<std::string> written;

  // Prints the document when --json was given; returns status.
  int finish(int status);

  // A line -q kept off standard error: still one of the document's messages, in its place.
  static void keepUnsaid(const std::string &line);

private:
  class Tee : public std::streambuf {
  public:
    Tee(std::streambuf *shown, std::string &kept) : shown_(shown), kept_(kept) {}

  protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char *s, std::streamsize n) override;
    int sync() override { return shown_->pubsync(); }

  private:
    std::streambuf *shown_;
    std::string &kept_;
  };
  std::string said_;
  std::streambuf *errBuf_ = nullptr;
  std::unique_ptr<Tee> tee_;
  static Report *recording_; // the report with --json whose command runs now
};

// The JSON document of one command's result on standard output.
void printJson(const nlohmann::json &j);

} // namespace tirvol::cli
