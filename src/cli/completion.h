#pragma once
// tirvol's bash completion, made from the command table: the commands, each one's options,
// and the kind of file each argument names (the "*.ext" its help gives; DIR: a folder).

#include <string>
#include <vector>

#include "cli/table.h"

namespace tirvol::cli {

[[nodiscard]] std::string bashCompletion(const std::vector<CommandSpec> &commands);

} // namespace tirvol::cli
