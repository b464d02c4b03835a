#pragma once
// One run of the editor's core for a command: the host answering from the options, the
// editor, and the steps every command shares (open, confirm a language, analyse, edit).

#include <memory>

#include "app/Editor.h"
#include "cli/CliHost.h"
#include "cli/Options.h"
#include "cli/inputs.h"

namespace tirvol::cli {

class Session {
public:
  explicit Session(const Options &opts);

  // Opens the image ("-": standard input); status kFileError when it cannot be read, kUsage
  // when standard input is named twice.
  int open();
  // Confirms the language of --lang (or the default); kUsage for a position not in the list.
  int confirm();
  // --analyse, then --edits.
  int analyseAndEdit();
  // The status to end with when a command's own work went well: a `save` line of the edit
  // script that failed leaves kRefused or kFileError here.
  [[nodiscard]] int finish(int status) const { return status == kDone ? scriptSaves : status; }

  int scriptSaves = kDone;

  StdinCopy stdinImage; // declared before the editor, which holds its path
  CliHost host;
  std::unique_ptr<Editor> editor;
  const Options &options;
};

} // namespace tirvol::cli
