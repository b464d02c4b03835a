#pragma once
// The command line's Host: every dialog and question of the window is answered from the
// options; messages go to standard error, one per line, and work goes on as after OK.

#include <deque>
#include <string>
#include <vector>

#include "core/Host.h"

namespace tirvol::cli {

class CliHost : public Host {
public:
  std::deque<std::string> inserts; // answers to the [addbin] open dialogs, in order
  std::string output;              // answers the save dialog and the map-name dialog
  bool force = false;              // answers "Файл существует. Переписать?"
  bool moveTextTable = false;      // answers the question whether to move a full text table
  bool quiet = false;              // keep messages off standard error (still recorded)
  bool errorsOnly = false;         // -q: only warnings, errors and refused questions shown

  std::string imageName; // the image as the user named it, when not its path ("-")

  std::vector<std::string> messages;
  bool declined = false; // an overwrite was refused

  // -q: the notes held back from standard error; shown by the end of a command that failed.
  static void showHeld();

  std::string fileDialog(FilePurpose purpose, const std::string &suggestedName) override;
  void message(const std::string &text, const std::string &caption, Icon icon) override;
  bool ask(const std::string &text, const std::string &caption) override;
  // A note line "tirvol: TEXT" on standard error; not one of the window's messages.
  void notice(const std::string &text) override;

private:
  // line on standard error when shown, else only in the --json document (nothing when quiet).
  void say(const std::string &line, bool shown) const;
};

} // namespace tirvol::cli
