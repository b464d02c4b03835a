/*
 * Turns the command table into the text of a bash completion script. For each command the option
 * rows supply the words offered after a dash, those taking a value also add an arm to a case on
 * the previous word, and the argument rows supply the file pattern for everything else. The
 * generated function finds the command first, then tries the previous word, and only then
 * completes the current one.
 */
#include "cli/completion.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace tirvol::cli {

namespace {

// Argument rows share the table with options and are told apart only by the missing leading dash.
bool isArgument(const OptionRow &row) { return row.names[0] != '-'; }

// "-q,--quiet" → "-q --quiet".
std::string spelled(const OptionRow &row) {
  std::string names = row.names;
  for (char &c : names)
    if (c == ',')
      c = ' ';
  return names;
}

// The "*.ext" patterns of a help text, in order and once each.
std::vector<std::string> extensions(const char *help) {
  // Matches lowercase letters and digits only, so "*.BIN" gives nothing and "*.tar.gz" gives
  // "tar". The static keeps the expression from being compiled again for each row.
  static const std::regex pattern(R"(\*\.([a-z0-9]+))");
  std::vector<std::string> found;
  const std::string text = help;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    const std::string ext = (*it)[1];
    if (std::find(found.begin(), found.end(), ext) == found.end())
      found.push_back(ext);
  }
  return found;
}

// _filedir's argument for files of these extensions: "bin", "@(bin|dif)", "" for any file.
std::string fileGlob(const std::vector<std::string> &exts) {
  if (exts.size() == 1)
    return exts.front();
  if (exts.empty())
    return {};
  std::string glob = "@(";
  for (std::size_t i = 0; i < exts.size(); ++i)
    glob += (i ? "|" : "") + exts[i];
  return glob + ")";
}

// What completes the value of an option.
std::string valueCompletion(const OptionRow &row) {
  // An empty result means nothing is offered for the value. The help text takes part in the
  // choice: an N option gets words only if its help mentions "none", and a value name not handled
  // here gets the extensions its help lists, so rewording a help text can change the completion.
  const std::string value = row.valueName;
  if (value == "DIR")
    return "_filedir -d";
  if (value == "N")
    return std::string(row.help).find("none") != std::string::npos
               ? R"(COMPREPLY=($(compgen -W "none 0 1 2 3 4 5 6 7 8 9" -- "$cur")))"
               : "";
  if (value == "BYTES")
    return "";
  if (value == "IMAGE")
    return "_filedir bin";
  const std::string glob = fileGlob(extensions(row.help));
  return glob.empty() ? "_filedir" : "_filedir '" + glob + "'";
}

} // namespace

std::string bashCompletion(const std::vector<CommandSpec> &commands) {
  std::ostringstream out;
  out << "# bash completion for tirvol: commands, their options, and the kind of file each one\n"
         "# takes. Made from tirvol's command table when it is built.\n\n"
         "_tirvol() {\n"
         "  local cur prev words cword\n"
         "  _init_completion -n = || return\n\n"
         "  local commands=\"";
  for (std::size_t i = 0; i < commands.size(); ++i)
    out << (i ? " " : "") << commands[i].name;
  // The loop stops before the word being typed, so a half-typed command is not taken for one. i
  // keeps the command's position for the help branch: in "tirvol help sa", i is 1 and cword is 2,
  // so command names are offered.
  out << "\"\n\n"
         "  # The command is the first word that is not an option.\n"
         "  local cmd=\"\" i\n"
         "  for ((i = 1; i < cword; i++)); do\n"
         "    if [[ ${words[i]} != -* ]]; then\n"
         "      cmd=${words[i]}\n"
         "      break\n"
         "    fi\n"
         "  done\n\n"
         "  if [[ -z $cmd ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$commands help -h --help --version\" -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  # tirvol help CMD: the command whose help to show.\n"
         "  if [[ $cmd == help ]]; then\n"
         "    ((cword == i + 1)) && COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
         "    return\n"
         "  fi\n\n"
         "  local opts positional\n"
         "  case $cmd in\n";
  for (const CommandSpec &command : commands) {
    std::string opts;
    std::vector<std::string> argumentExts;
    std::ostringstream values;
    for (const OptionRow &row : command.options) {
      if (isArgument(row)) {
        // Merged over all argument rows without repeats: two arguments that both mention "*.bin"
        // still give plain "bin".
        for (const std::string &ext : extensions(row.help))
          if (std::find(argumentExts.begin(), argumentExts.end(), ext) == argumentExts.end())
            argumentExts.push_back(ext);
        continue;
      }
      opts += (opts.empty() ? "" : " ") + spelled(row);
      if (*row.valueName != '\0') {
        const std::string complete = valueCompletion(row);
        std::string pattern = row.names;
        // Makes a case pattern: "-o,--output" becomes "-o | --output". Each pass removes one comma
        // and inserts none, so the loop ends.
        for (std::size_t at; (at = pattern.find(',')) != std::string::npos;)
          pattern.replace(at, 1, " | ");
        // The return is written even without a completion, so the script does not fall through to
        // offering positional files as the option's value.
        values << "        " << pattern << ") " << (complete.empty() ? "" : complete + "; ")
               << "return ;;\n";
      }
    }
    out << "    " << command.name << ")\n";
    const std::string cases = values.str();
    // A command whose options take no values gets no case on the previous word.
    if (!cases.empty())
      out << "      case $prev in\n" << cases << "      esac\n";
    out << "      opts=\"" << opts << "\"\n"
        << "      positional='" << fileGlob(argumentExts) << "'\n"
        << "      ;;\n";
  }
  out << "    *) return ;;\n"
         "  esac\n\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$opts -h --help\" -- \"$cur\"))\n"
         "  else\n"
         "    _filedir \"$positional\"\n"
         "  fi\n"
         "} && complete -F _tirvol tirvol\n";
  return out.str();
}

} // namespace tirvol::cli
