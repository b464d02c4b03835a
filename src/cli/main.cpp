// tirvol: the editor's core without a window. Every dialog is answered from an option.
// The commands and their options come from one table (cli/table.h); this file turns it into
// the parser and says in Russian what is wrong with a command line.

#include <CLI/CLI.hpp>
#include <deque>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

#include "cli/CliHost.h"
#include "cli/errorlines.h"
#include "cli/inputs.h"
#include "cli/table.h"
#include "core/appversion.h"
#include "core/files.h"

using namespace tirvol::cli;

namespace {

// Numbers are taken as text and read here, so that a wrong one is told in Russian.
struct NumberOption {
  std::uint64_t Options::*target;
  CLI::Option *option;
  std::string text;
};

struct Parser {
  CLI::App app{"tirvol — редактор меню кнопок прошивок X100 без окна"};
  Options options;
  std::deque<NumberOption> numbers;
  // The options of each command that must be given.
  std::vector<std::pair<const CLI::App *, CLI::Option *>> required;
};

void addOption(Parser &p, CLI::App &cmd, const OptionRow &row) {
  Options &o = p.options;
  CLI::Option *opt = std::visit(
      [&](auto member) -> CLI::Option * {
        using T = std::remove_reference_t<decltype(o.*member)>;
        if constexpr (std::is_same_v<T, bool>) {
          return cmd.add_flag(row.names, o.*member, row.help);
        } else if constexpr (std::is_same_v<T, std::uint64_t>) {
          auto &n = p.numbers.emplace_back(NumberOption{member, nullptr, {}});
          n.option = cmd.add_option(row.names, n.text, row.help);
          return n.option;
        } else {
          return cmd.add_option(row.names, o.*member, row.help);
        }
      },
      row.target);
  if (*row.valueName)
    opt->type_name(row.valueName);
  if (row.required) {
    opt->required(); // for the help; what is missing is told by checkGiven
    p.required.emplace_back(&cmd, opt);
  }
}

void buildParser(Parser &p) {
  CLI::App &app = p.app;
  app.name("tirvol");
  app.require_subcommand(1);
  app.allow_extras();
  // The help speaks Russian, like the window.
  auto formatter = std::make_shared<CLI::Formatter>();
  for (const auto &[key, text] : {std::pair{"Usage", "Вызов"},
                                  {"OPTIONS", "ПАРАМЕТРЫ"},
                                  {"SUBCOMMAND", "КОМАНДА"},
                                  {"SUBCOMMANDS", "КОМАНДЫ"},
                                  {"Positionals", "Аргументы"},
                                  {"Options", "Параметры"},
                                  {"REQUIRED", ""},
                                  {"TEXT", ""},
                                  {"UINT", ""}})
    formatter->label(key, text);
  formatter->column_width(48);
  app.formatter(formatter);
  // "/x" is a path, as on Linux, never a Windows-style option.
  app.allow_windows_style_options(false);
  app.option_defaults()->group("Параметры");
  app.footer(kMapLookupHelp);
  app.set_help_flag("-h,--help", "Показать справку");
  app.set_version_flag("--version", "tirvol " + std::string(tirvol::kProgramVersion),
                       "Показать версию");
  for (const auto &command : commandTable()) {
    CLI::App *cmd = app.add_subcommand(command.name, command.summary);
    cmd->group("Команды");
    cmd->footer(command.footer);
    cmd->allow_extras();
    for (const auto &row : command.options)
      addOption(p, *cmd, row);
    cmd->get_help_ptr()->group("Параметры");
  }
}

int usage(const std::string &what, const std::string &command) {
  std::cerr << what << "\nСправка: tirvol " << (command.empty() ? "" : command + " ") << "--help\n";
  return kUsage;
}

int unknownCommand(const std::string &name) {
  std::string what = "неизвестная команда «" + name + "»";
  if (const CommandSpec *nearest = nearestCommand(name))
    what += std::string(" — может быть, «") + nearest->name + "»?";
  return usage(what, "");
}

// The first option name in a CLI11 message ("--map: 1 required FILE missing").
std::string optionNamed(const std::string &message) {
  std::size_t at = 0;
  while (at < message.size()) {
    const auto end = message.find_first_of(" :,", at);
    std::string word = message.substr(at, end - at);
    if (word.size() > 1 && word[0] == '-')
      return word;
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return {};
}

// What the parser left over, the required options not given, numbers that are not numbers.
int checkGiven(Parser &p, const CLI::App *cmd) {
  const std::string name = cmd ? cmd->get_name() : std::string();
  for (const std::string &arg : (cmd ? cmd : &p.app)->remaining()) {
    if (arg == "--")
      continue; // the end of the options, kept by the parser among the extras
    if (arg.size() > 1 && arg[0] == '-')
      return usage("неизвестный параметр «" + arg + "»", name);
    return usage("лишний аргумент «" + arg + "»", name);
  }
  if (!cmd)
    return kDone;
  if (const auto problem = stdinProblem(name, p.options))
    return usage(*problem, name);
  for (const auto &[owner, opt] : p.required) {
    if (owner != cmd || opt->count() > 0)
      continue;
    if (opt->get_positional())
      return usage("не хватает аргумента " + opt->get_name(), name);
    return usage("не хватает параметра " + opt->get_name(false, true), name);
  }
  for (const auto &n : p.numbers) {
    if (n.option->count() == 0)
      continue;
    bool ok = !n.text.empty() && n.text.size() <= 19;
    for (char c : n.text)
      ok = ok && c >= '0' && c <= '9';
    if (!ok)
      return usage(n.option->get_name() + ": нужно целое число, а не «" + n.text + "»", name);
    p.options.*n.target = std::stoull(n.text);
  }
  return kDone;
}

} // namespace

#ifdef _WIN32
namespace {
// The arguments as the system holds them (UTF-16) in UTF-8, whatever the console's code page.
std::vector<std::string> utf8Arguments() {
  int count = 0;
  wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 0; wide && i < count; ++i) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    args.push_back(std::move(arg));
  }
  ::LocalFree(wide);
  return args;
}
} // namespace
#else
#include <csignal>
#include <unistd.h>
namespace {
// The image is mapped from its file (Editor::mapImageFiles): a program that cuts the file short
// while it is read makes the read fail with SIGBUS. Said, and the run ends at once; a save
// renames its files into place only once each is written whole, so none is left half-written.
extern "C" void imageCutShort(int) {
  static constexpr char kText[] = "tirvol: файл образа укорочен другой программой во время "
                                  "работы; работа прервана\n";
  [[maybe_unused]] const auto n = ::write(2, kText, sizeof kText - 1);
  ::_exit(kFileError);
}
} // namespace
#endif

int main(int argc, char **argv) {
#ifndef _WIN32
  std::signal(SIGBUS, imageCutShort);
#endif
  tirvol::removeTemporariesOnSignals();
#ifdef _WIN32
  // UTF-8 arguments; standard streams in binary, so that every byte written is the byte the
  // Linux build writes (no "\r\n" for "\n"); the console shows UTF-8.
  static std::vector<std::string> args = utf8Arguments();
  static std::vector<char *> pointers;
  for (auto &arg : args)
    pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  argc = static_cast<int>(args.size());
  argv = pointers.data();
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
#endif
  static ErrorLines errorLines;

  // "tirvol help CMD" is "tirvol CMD --help", and "tirvol help" the program's help.
  static char helpFlag[] = "--help";
  std::vector<char *> helpArgs;
  if (argc > 1 && std::string_view(argv[1]) == "help") {
    if (argc > 3)
      return usage(std::string("лишний аргумент «") + argv[3] + "»", "");
    const bool command = argc == 3 && argv[2][0] != '-';
    if (command && !findCommand(argv[2]))
      return unknownCommand(argv[2]);
    helpArgs = {argv[0]};
    if (command)
      helpArgs.push_back(argv[2]);
    helpArgs.push_back(helpFlag);
    helpArgs.push_back(nullptr);
    argc = static_cast<int>(helpArgs.size()) - 1;
    argv = helpArgs.data();
  }
  // A first word that names no command is not taken for a missing one.
  if (argc > 1 && argv[1][0] != '-' && !findCommand(argv[1]))
    return unknownCommand(argv[1]);

  const std::string named = argc > 1 && findCommand(argv[1]) ? argv[1] : "";
  Parser p;
  buildParser(p);
  const CLI::App *chosen = nullptr;
  try {
    p.app.parse(argc, argv);
    for (const auto &command : commandTable())
      if (const CLI::App *cmd = p.app.get_subcommand(command.name); cmd->parsed())
        chosen = cmd;
  } catch (const CLI::CallForHelp &e) {
    return p.app.exit(e);
  } catch (const CLI::CallForAllHelp &e) {
    return p.app.exit(e);
  } catch (const CLI::CallForVersion &e) {
    return p.app.exit(e);
  } catch (const CLI::RequiredError &) {
    // A command's required option, or the command itself.
    const CLI::App *cmd = named.empty() ? nullptr : p.app.get_subcommand(named);
    if (int rc = checkGiven(p, cmd); rc != kDone)
      return rc;
    std::cerr << "не указана команда\n";
    errorLines.unprefixed() << '\n' << p.app.help();
    return kUsage;
  } catch (const CLI::ArgumentMismatch &e) {
    const std::string option = optionNamed(e.what());
    return usage(option.empty() ? std::string("неверное число значений параметра")
                                : "не хватает значения параметра " + option,
                 named);
  } catch (const CLI::ParseError &e) {
    return usage(std::string("неверный вызов: ") + e.what(), named);
  }
  if (int rc = checkGiven(p, chosen); rc != kDone || !chosen)
    return rc == kDone ? kUsage : rc;

  try {
    const int rc = findCommand(chosen->get_name())->run(p.options);
    if (rc != kDone)
      CliHost::showHeld(); // with -q, the notes that may say why
    return rc;
  } catch (const std::bad_alloc &) {
    std::cerr << "Недостаточно памяти\n";
    return kFileError;
  } catch (const std::exception &e) {
    std::cerr << "Ошибка: " << e.what() << '\n';
    return kFileError;
  }
}
