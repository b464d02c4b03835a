#pragma once
// tirvol's commands as one table: each command's name, what it does, its options and the
// function that runs it. The parser, the help and the dispatch are built from it.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cli/Options.h"

namespace tirvol::cli {

struct OptionRow {
  // CLI names: "IMAGE" (an argument), "-o", "--map", "-q,--quiet".
  const char *names;
  const char *help;
  // Where the value goes: a text, a flag, a repeated text, or a number of bytes.
  std::variant<std::string Options::*, bool Options::*, std::vector<std::string> Options::*,
               std::uint64_t Options::*>
      target;
  const char *valueName = ""; // FILE, DIR, N… in the help
  bool required = false;
};

struct CommandSpec {
  const char *name;
  const char *summary;
  // What the manual page says of it, below its synopsis: plain text, one paragraph (see
  // cli/manual.h for how its words are set).
  const char *manual;
  std::vector<OptionRow> options;
  int (*run)(const Options &);
  const char *footer = ""; // what the help adds below the options
};

// Where an image's map is looked for, as the help says it.
extern const char *const kMapLookupHelp;

// Every command, in the order the help lists them.
[[nodiscard]] const std::vector<CommandSpec> &commandTable();
[[nodiscard]] const CommandSpec *findCommand(const std::string &name);
// The command a mistyped name most likely meant ("sav": save); nullptr when none is near.
[[nodiscard]] const CommandSpec *nearestCommand(const std::string &name);

} // namespace tirvol::cli
