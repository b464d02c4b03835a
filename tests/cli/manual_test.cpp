// tirvol's manual page: its list of commands made from the command table, the rest of the
// page written by hand; what the table and the hand-written part say must agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliRun.h"
#include "app/editactions.h"
#include "cli/manual.h"

using namespace tirvol;
using namespace tirvol::cli;
using namespace tirvol::test;

namespace {

std::string pageTemplate() {
  const std::vector<std::uint8_t> bytes =
      readFile(std::string(TIRVOL_SOURCE_DIR) + "/packaging/man/tirvol.1.in");
  return {bytes.begin(), bytes.end()};
}

int noRun(const Options &) { return 0; }

TEST(Manual, TheTablesWordsAreSetAsThePageSetsThem) {
  const std::vector<CommandSpec> table{
      {"save",
       "",
       "Как save с --map FILE (см. [addbin]): OUT.mnu, map-port и «-o» — что-то и \\ тоже.",
       {{"IMAGE", "", &Options::image, "", true},
        {"PATCHES", "", &Options::patches, "", true},
        {"--map", "", &Options::map, "FILE"},
        {"-q,--quiet", "", &Options::quiet, "", true},
        {"-o", "", &Options::output, "OUT", true}},
       noRun},
  };
  EXPECT_EQ(manualCommands(table),
            ".TP\n"
            "\\fBsave\\fR \\fIIMAGE\\fR \\fIPATCHES\\fR... \\fB\\-\\-quiet\\fR \\fB\\-o\\fR "
            "\\fIOUT\\fR\n"
            "Как \\fBsave\\fR с \\fB\\-\\-map\\fR \\fIFILE\\fR (см. \\fB[addbin]\\fR): "
            "\\fIOUT.mnu\\fR, map\\-port и «\\fB\\-o\\fR» \\(em что-то и \\e тоже.\n");

  // A text that begins with a dot is no request.
  const std::vector<CommandSpec> dotted{{"x", "", ".mnu рядом", {}, noRun}};
  EXPECT_EQ(manualCommands(dotted), ".TP\n\\fBx\\fR\n\\&.mnu рядом\n");
}

TEST(Manual, ThePageListsEveryCommandOfTheTableAndNoOther) {
  const std::string source = pageTemplate();
  // The hand-written part lists no command of its own: between КОМАНДЫ and the next section
  // there is the line the list replaces and nothing else.
  const std::size_t section = source.find(".SH КОМАНДЫ\n");
  ASSERT_NE(section, std::string::npos);
  const std::size_t body = section + std::string(".SH КОМАНДЫ\n").size();
  EXPECT_EQ(source.substr(body, source.find(".SH", body) - body),
            std::string(kCommandsMark) + "\n");

  const std::string page = manualPage(source, commandTable());
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.find(kCommandsMark), std::string::npos);
  for (const CommandSpec &command : commandTable()) {
    SCOPED_TRACE(command.name);
    std::string name = command.name;
    if (const std::size_t dash = name.find('-'); dash != std::string::npos)
      name.replace(dash, 1, "\\-");
    EXPECT_NE(page.find(".TP\n\\fB" + name + "\\fR"), std::string::npos);
    EXPECT_STRNE(command.manual, "");
    // Every option a command takes is described by the page's hand-written options.
    for (const OptionRow &row : command.options) {
      if (row.names[0] != '-')
        continue;
      std::string names = row.names;
      for (std::size_t at = 0; at != std::string::npos;) {
        const std::size_t comma = names.find(',', at);
        std::string name = names.substr(at, comma == std::string::npos ? comma : comma - at);
        for (std::size_t dash = 0; (dash = name.find('-', dash)) != std::string::npos; dash += 2)
          name.replace(dash, 1, "\\-");
        EXPECT_NE(page.find(name), std::string::npos) << name;
        at = comma == std::string::npos ? comma : comma + 1;
      }
    }
  }
  EXPECT_TRUE(manualPage("no mark here\n", commandTable()).empty());
}

// The edit script's grammar gets its edit commands from the editor's table: the hand-written
// lines around them are the script's own (comments, save, analyse).
TEST(Manual, TheEditScriptsGrammarNamesEveryEditCommandOfTheTable) {
  const auto section = [](const std::string &page) {
    const std::size_t from = page.find(".SH СЦЕНАРИЙ ПРАВОК\n");
    EXPECT_NE(from, std::string::npos);
    return page.substr(from, page.find("\n.SH ", from + 1) - from);
  };
  const std::string hand = section(pageTemplate());
  EXPECT_NE(hand.find("\n" + std::string(kEditCommandsMark) + "\n"), std::string::npos);
  EXPECT_EQ(hand.find("::= \\fBrename"), std::string::npos);

  const std::string page = section(manualPage(pageTemplate(), commandTable()));
  EXPECT_EQ(page.find(kEditCommandsMark), std::string::npos);
  for (const EditAction &action : editActions()) {
    SCOPED_TRACE(action.verb);
    EXPECT_NE(page.find("\\fB" + std::string(action.verb) + "\\fR"), std::string::npos);
  }
  EXPECT_TRUE(manualPage(std::string(kCommandsMark) + "\n", commandTable()).empty());

  // The rows told together share a line; arguments are set as they are typed.
  const EditAction rows[] = {
      {"move", "KEY N-1", "на место", "", "", "", EditTarget::Key, true, nullptr, nullptr},
      {"back", "", "", "", "", "", EditTarget::None, false, nullptr, nullptr},
      {"clear", "", "всё", "", "", "", EditTarget::None, false, nullptr, nullptr},
  };
  EXPECT_EQ(manualEditCommands(rows), "\\fIкоманда\\fR ::= \\fBmove\\fR \\fIKEY N\\-1\\fR | "
                                      "\\fBback\\fR\n"
                                      "         | \\fBclear\\fR\n");
}

TEST(Manual, ThePageReadsWithoutAWarning) {
#ifdef _WIN32
  GTEST_SKIP() << "the manual page is for the Debian package";
#endif
  const std::string dir = tempDir("manual");
  const std::string path = dir + "/tirvol.1";
  writeFile(path, std::string_view(manualPage(pageTemplate(), commandTable())));
  const ProcessRun run = runProcess(
      "/usr/bin/env", {"LC_ALL=C.UTF-8", "MANWIDTH=80", "man", "--warnings", "-l", path});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Each command's synopsis as the reader sees it, its words below it.
  EXPECT_NE(run.out.find("map-port OLD MAP NEW -o OUT\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("combine PATCHES... -o OUT\n"), std::string::npos);
  EXPECT_NE(run.out.find("save IMAGE -o OUT\n              Как tree,"), std::string::npos);
  // The edit script's grammar, its first line made from the table.
  EXPECT_NE(run.out.find("команда ::= rename KEY TEXT\n"), std::string::npos);
  EXPECT_NE(run.out.find("| up KEY | down KEY\n"), std::string::npos);
}

} // namespace
