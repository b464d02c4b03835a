#pragma once
// The checks every command runs on the files it will write, before it writes the first one:
// none of them may be one of its inputs, and each existing one is replaced only when the
// user says so.

#include <optional>
#include <string>
#include <vector>

#include "core/Host.h"

namespace tirvol {

struct InputFile {
  std::string path;
  std::string what; // what the file is to this command, e.g. "открытый образ"
};

// The refusal, when an output is one of the inputs (the same file, whatever the names).
[[nodiscard]] std::optional<std::string> outputIsInput(const std::vector<std::string> &outputs,
                                                       const std::vector<InputFile> &inputs);

// Asks "Файл существует. Переписать?" for every output that exists, in order, and stops at
// the first No. The first output is the one the user chose; the others (an undo patch, the
// parts of a split image) are named in their question.
[[nodiscard]] bool overwriteAllowed(Host &host, const std::vector<std::string> &outputs);

} // namespace tirvol
