#pragma once
// Editing scripts: one window action per line (rename, title, delete, key, up, down, add,
// undo, redo, save, analyse), applied through the editor's own commands.

#include <string>
#include <string_view>

#include "app/Editor.h"

namespace tirvol::cli {

// Runs the script file; kUsage (with the line number on standard error) for a line that names
// no node or is not a command, kFileError when the file cannot be read. A `save` line that
// fails does not stop the script (the window goes on too); the worst status of such lines
// (kRefused, kFileError) is left in saveFailure when given.
int runEdits(Editor &editor, const std::string &path, int *saveFailure = nullptr);
int runEditText(Editor &editor, std::string_view script, int *saveFailure = nullptr);

} // namespace tirvol::cli
