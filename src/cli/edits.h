#pragma once
// Editing scripts: one window action per line (rename, title, delete, key, up, down, add,
// undo, redo), applied through the editor's own commands.

#include <string>
#include <string_view>

#include "app/Editor.h"

namespace tirvol::cli {

// Runs the script file; kUsage (with the line number on standard error) for a line that names
// no node or is not a command, kFileError when the file cannot be read.
int runEdits(Editor &editor, const std::string &path);
int runEditText(Editor &editor, std::string_view script);

} // namespace tirvol::cli
