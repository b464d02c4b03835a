#include "cli/CliHost.h"

#include <iostream>

#include "cli/report.h"
#include "output/encode.h"

namespace tirvol::cli {

std::string CliHost::fileDialog(FilePurpose purpose, const std::string & /*suggestedName*/) {
  switch (purpose) {
  case FilePurpose::SavePatch:
  case FilePurpose::SaveImage:
  case FilePurpose::WriteMap: // the map writer asking for a name (image without a version)
    return output;
  case FilePurpose::InsertFile: {
    // An [addbin] entry asking for its file. No file left counts as cancelled.
    if (inserts.empty())
      return {};
    std::string next = inserts.front();
    inserts.pop_front();
    return next;
  }
  case FilePurpose::OpenImage: // the image is an argument: never asked here
  case FilePurpose::FindMap:   // --map answers the map lookup before it asks
  case FilePurpose::PortImage:
  case FilePurpose::PortMap:
    return {};
  }
  return {};
}

namespace {
std::vector<std::string> &held() {
  static std::vector<std::string> notes;
  return notes;
}
} // namespace

void CliHost::showHeld() {
  for (const auto &text : held())
    std::cerr << text << '\n';
  held().clear();
}

void CliHost::message(const std::string &text, const std::string & /*caption*/, Icon icon) {
  messages.push_back(text);
  const bool shown = !errorsOnly || icon == Icon::Warning || icon == Icon::Critical;
  if (!quiet && !shown)
    held().push_back(text);
  say(text, shown);
}

// -q keeps a line off standard error, never out of the --json document.
void CliHost::say(const std::string &line, bool shown) const {
  if (quiet)
    return;
  if (shown)
    std::cerr << line << '\n';
  else
    Report::keepUnsaid(line);
}

void CliHost::notice(const std::string &text) {
  say("tirvol: " + text, !errorsOnly); // a note, not an error: -q keeps it back
}

bool CliHost::ask(const std::string &text, const std::string &caption) {
  // The one question that is not about overwriting a file has its own option.
  const bool yes = caption == kMoveTableCaption ? moveTextTable : force;
  say(text + (yes ? " Да" : " Нет"), !errorsOnly || !yes);
  if (!yes && caption != kMoveTableCaption)
    declined = true;
  return yes;
}

} // namespace tirvol::cli
