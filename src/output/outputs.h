#pragma once
// The check every command runs on the files it will write, before it writes the first one:
// none of them may be one of its inputs.

#include <string>
#include <vector>

#include "core/Outcome.h"

namespace tirvol {

struct InputFile {
  std::string path;
  std::string what; // what the file is to this command, e.g. "открытый образ"
};

// Refused, where the output, when an output is one of the inputs (the same file, whatever the
// names); else Done.
[[nodiscard]] Outcome outputIsInput(const std::vector<std::string> &outputs,
                                    const std::vector<InputFile> &inputs);

} // namespace tirvol
