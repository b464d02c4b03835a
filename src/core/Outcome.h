#pragma once
// What a job below the window did, in one shape for every job: how it ended, the file (or
// file and line) it ended at, what to tell the user, and the warnings met on the way. A job
// never shows or prints its outcome itself: the editor shows it, the command line prints it.
//
// Texts are UTF-8, whole sentences as the user reads them.

#include <string>
#include <utility>
#include <vector>

namespace tirvol {

enum class Status {
  Done,      // the job did what it was asked
  Unchanged, // there was nothing to do (a save with no change): nothing was written
  Cancelled, // the user (or a decision given in) said no: nothing was written
  Refused,   // the job will not do it (an output that is an input, an input it cannot use)
  Failed,    // the system failed it (a file not read or not written)
};

struct Outcome {
  Status status = Status::Done;
  std::string where; // the file the outcome is about ("" when none)
  std::string text;  // what to tell the user ("" for a plain success)
  std::vector<std::string> warnings;

  [[nodiscard]] bool ok() const { return status == Status::Done; }
  explicit operator bool() const { return ok(); }

  [[nodiscard]] static Outcome done() { return {}; }
  // A job's end: status, text and where. A job that returns data besides its outcome returns
  // a struct derived from Outcome (its data as members): ended<ThatStruct>(…) gives one
  // with no data, for the jobs that end before they have any.
  template <class Result = Outcome>
  [[nodiscard]] static Result ended(Status status, std::string text, std::string where = {}) {
    Result o;
    o.status = status;
    o.text = std::move(text);
    o.where = std::move(where);
    return o;
  }
  // A job that will not do what it was asked, and why.
  template <class Result = Outcome>
  [[nodiscard]] static Result refused(std::string text, std::string where = {}) {
    return ended<Result>(Status::Refused, std::move(text), std::move(where));
  }
};

} // namespace tirvol
