#pragma once
// tirvol's manual page, its list of commands made from the command table: each command's
// synopsis (its arguments and the options it requires) and the table's words for it, so the
// page describes exactly the commands tirvol has.

#include <string>
#include <string_view>
#include <vector>

#include "cli/table.h"

namespace tirvol::cli {

// The line of the page's template that the list of commands replaces.
inline constexpr std::string_view kCommandsMark =
    ".\\\" The commands: made from tirvol's command table when the page is built.";

// The list of commands in roff, one tagged paragraph per command, in the table's order.
// The table's words are plain text: option names, command names and "[section]" names come
// out bold, Latin capitals (IMAGE, OUT.mnu) italic, as the rest of the page sets them.
[[nodiscard]] std::string manualCommands(const std::vector<CommandSpec> &commands);

// The page: page (a template holding kCommandsMark on a line of its own) with that line
// replaced by manualCommands. Empty when the template has no such line.
[[nodiscard]] std::string manualPage(std::string_view page,
                                     const std::vector<CommandSpec> &commands);

} // namespace tirvol::cli
