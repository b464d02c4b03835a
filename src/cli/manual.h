#pragma once
// tirvol's manual page, its list of commands made from the command table: each command's
// synopsis (its arguments and the options it requires) and the table's words for it, so the
// page describes exactly the commands tirvol has.

#include <string>
#include <string_view>
#include <vector>

#include "app/editactions.h"
#include "cli/table.h"

namespace tirvol::cli {

// The line of the page's template that the list of commands replaces.
inline constexpr std::string_view kCommandsMark =
    ".\\\" The commands: made from tirvol's command table when the page is built.";

// The list of commands in roff, one tagged paragraph per command, in the table's order.
// The table's words are plain text: option names, command names and "[section]" names come
// out bold, Latin capitals (IMAGE, OUT.mnu) italic, as the rest of the page sets them.
[[nodiscard]] std::string manualCommands(const std::vector<CommandSpec> &commands);

// The line of the edit script's grammar (in no-fill mode) that the edit commands replace.
inline constexpr std::string_view kEditCommandsMark =
    ".\\\" The edit commands: made from the editor's table of edits when the page is built.";

// The edit commands' lines of the script's grammar, in roff no-fill mode, in the table's
// order: the first "команда ::= rename KEY TEXT", then a line for each group of rows told
// together ("| up KEY | down KEY"), verbs bold and their arguments italic.
[[nodiscard]] std::string manualEditCommands(std::span<const EditAction> actions);

// The page: page (a template holding kCommandsMark and kEditCommandsMark, each on a line of
// its own) with those lines replaced by manualCommands and manualEditCommands. Empty when the
// template lacks either line.
[[nodiscard]] std::string manualPage(std::string_view page,
                                     const std::vector<CommandSpec> &commands,
                                     std::span<const EditAction> actions = editActions());

} // namespace tirvol::cli
