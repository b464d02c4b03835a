// The bash completion made from the command table, loaded into bash as the package installs
// it: it completes the commands and offers exactly the options each command takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "CliRun.h"
#include "cli/completion.h"
#include "core/files.h"

using namespace tirvol;
using namespace tirvol::cli;
using namespace tirvol::test;

namespace {

// What the completion offers for the words of a command line (the last one being typed).
std::set<std::string> complete(const std::string &script, const std::string &line) {
  const std::string dir = tempDir("completion");
  const std::string path = dir + "/tirvol";
  writeFile(path, std::string_view(script));
  const std::string program =
      "source /usr/share/bash-completion/bash_completion\n"
      "source \"$1\"\n"
      "read -ra COMP_WORDS <<< \"$2\"\n"
      "[[ $2 == *' ' ]] && COMP_WORDS+=('')\n"
      "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE=\"$2\"; COMP_POINT=${#COMP_LINE}\n"
      "_tirvol tirvol \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  const ProcessRun run = runProcess("/bin/bash", {"-c", program, "_", path, line});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(run.status, 0) << run.err;
  std::set<std::string> words;
  std::istringstream lines(run.out);
  for (std::string word; std::getline(lines, word);)
    if (!word.empty())
      words.insert(word);
  return words;
}

TEST(Completion, CommandsAndTheOptionsEachOneTakes) {
#ifdef _WIN32
  GTEST_SKIP() << "bash completion is for the Debian package";
#endif
  const std::string script = bashCompletion(commandTable());
  EXPECT_EQ(complete(script, "tirvol sa"), (std::set<std::string>{"sample", "save"}));
  for (const CommandSpec &command : commandTable()) {
    SCOPED_TRACE(command.name);
    std::set<std::string> expected{"-h", "--help"};
    for (const OptionRow &row : command.options) {
      std::string names = row.names;
      for (std::size_t at = 0; names[0] == '-' && at != std::string::npos;) {
        const std::size_t comma = names.find(',', at);
        expected.insert(names.substr(at, comma == std::string::npos ? comma : comma - at));
        at = comma == std::string::npos ? comma : comma + 1;
      }
    }
    EXPECT_EQ(complete(script, std::string("tirvol ") + command.name + " -"), expected);
  }
  // A value that is no file: the positions of the languages.
  EXPECT_TRUE(complete(script, "tirvol texts x.bin --lang ").count("none"));
  EXPECT_TRUE(complete(script, "tirvol sample x.bin --size ").empty());
}

} // namespace
