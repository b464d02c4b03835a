#include "cli/CliHost.h"

#include <iostream>

namespace tirvol::cli {

std::string CliHost::fileDialog(const std::string &filter, const std::string & /*defaultExt*/,
                                bool openMode) {
  if (!openMode)
    return output; // the save dialog
  if (filter.rfind("Прошивки|", 0) == 0) {
    // Opening the image never asks here (the image is an argument): this is an [addbin]
    // entry asking for its file. No file left counts as cancelled.
    if (inserts.empty())
      return {};
    std::string next = inserts.front();
    inserts.pop_front();
    return next;
  }
  if (filter.rfind("Ресурсы|", 0) == 0)
    return output; // the map writer asking for a name (image without a version)
  return {};       // the map lookup's dialog: --map answers it before it is asked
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
  if (quiet)
    return;
  if (!errorsOnly || icon == Icon::Warning || icon == Icon::Critical)
    std::cerr << text << '\n';
  else
    held().push_back(text);
}

void CliHost::notice(const std::string &text) {
  if (!quiet && !errorsOnly) // a note, not an error: -q keeps it back
    std::cerr << "tirvol: " << text << '\n';
}

bool CliHost::ask(const std::string &text, const std::string & /*caption*/) {
  if (!quiet && (!errorsOnly || !force))
    std::cerr << text << (force ? " Да" : " Нет") << '\n';
  if (!force)
    declined = true;
  return force;
}

} // namespace tirvol::cli
