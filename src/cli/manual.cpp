#include "cli/manual.h"

#include <algorithm>
#include <array>

namespace tirvol::cli {

namespace {

bool isArgument(const OptionRow &row) { return row.names[0] != '-'; }

bool isAscii(std::string_view word) {
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A word set as it is typed: roff's own characters escaped. A hyphen in a Latin word is the
// ASCII minus that is typed ("--map", "map-port"); in Russian words it stays a hyphen.
std::string typed(std::string_view word) {
  std::string out;
  const bool latin = isAscii(word);
  for (char c : word) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-' && latin)
      out += "\\-";
    else
      out += c;
  }
  return out;
}

bool isOptionName(std::string_view word) {
  return word.size() > 1 && word[0] == '-' &&
         (word[1] == '-' || (word[1] >= 'a' && word[1] <= 'z'));
}

// IMAGE, OUT.mnu, PATCH...: a name the synopsis gives an argument or a value.
bool isPlaceholder(std::string_view word) {
  return !word.empty() && word[0] >= 'A' && word[0] <= 'Z' && isAscii(word) &&
         std::all_of(word.begin(), word.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_';
         });
}

std::string bold(std::string_view word) { return "\\fB" + typed(word) + "\\fR"; }
std::string italic(std::string_view word) { return "\\fI" + typed(word) + "\\fR"; }

// One word of the table's text in roff, the punctuation around it kept plain.
std::string roffWord(std::string_view word, const std::vector<CommandSpec> &commands) {
  static constexpr std::array<std::string_view, 3> kOpening{"(", "«", "\""};
  static constexpr std::array<std::string_view, 9> kClosing{",", ".",  ";", ":", ")",
                                                            "»", "\"", "!", "?"};
  std::string before, after;
  for (bool stripped = true; stripped && !word.empty();) {
    stripped = false;
    for (std::string_view p : kOpening)
      if (word.starts_with(p)) {
        before += p;
        word.remove_prefix(p.size());
        stripped = true;
      }
  }
  for (bool stripped = true; stripped && !word.empty();) {
    stripped = false;
    for (std::string_view s : kClosing)
      if (word.ends_with(s) && !(s == "." && word.ends_with("..."))) {
        after.insert(0, s);
        word.remove_suffix(s.size());
        stripped = true;
      }
  }
  const bool command = std::any_of(commands.begin(), commands.end(),
                                   [&](const CommandSpec &c) { return word == c.name; });
  std::string core;
  if (command || isOptionName(word) ||
      (word.size() > 2 && word.front() == '[' && word.back() == ']'))
    core = bold(word);
  else if (isPlaceholder(word))
    core = italic(word);
  else
    core = typed(word);
  return typed(before) + core + typed(after);
}

// The table's text as one roff line: words set by roffWord, the dashes roff's own.
std::string roffText(std::string_view text, const std::vector<CommandSpec> &commands) {
  std::string out;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view word = text.substr(at, end - at);
    if (!out.empty())
      out += ' ';
    out += word == "—" ? "\\(em" : roffWord(word, commands);
    at = end + 1;
  }
  // A line that began with a dot or a quote would be read as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\''))
    out.insert(0, "\\&");
  return out;
}

// "save IMAGE -o OUT": the command, its arguments and the options it cannot go without.
std::string synopsis(const CommandSpec &command) {
  std::string line = bold(command.name);
  for (const OptionRow &row : command.options) {
    if (isArgument(row)) {
      const bool repeated = std::holds_alternative<std::vector<std::string> Options::*>(row.target);
      line += " " + italic(row.names) + (repeated ? "..." : "");
    } else if (row.required) {
      std::string_view name = row.names;
      name = name.substr(name.rfind(',') == std::string_view::npos ? 0 : name.rfind(',') + 1);
      line += " " + bold(name);
      if (*row.valueName != '\0')
        line += " " + italic(row.valueName);
    }
  }
  return line;
}

} // namespace

std::string manualCommands(const std::vector<CommandSpec> &commands) {
  std::string out;
  for (const CommandSpec &command : commands) {
    out += ".TP\n" + synopsis(command) + "\n";
    out += roffText(command.manual, commands) + "\n";
  }
  return out;
}

std::string manualEditCommands(std::span<const EditAction> actions) {
  std::string out;
  for (std::span<const EditAction> group : editHelpGroups(actions)) {
    out += out.empty() ? "\\fIкоманда\\fR ::= " : "         | ";
    for (const EditAction &action : group) {
      if (&action != &group.front())
        out += " | ";
      out += bold(action.verb);
      if (!action.arguments.empty())
        out += " " + italic(action.arguments);
    }
    out += "\n";
  }
  return out;
}

std::string manualPage(std::string_view page, const std::vector<CommandSpec> &commands,
                       std::span<const EditAction> actions) {
  std::string out;
  bool listed = false, edits = false;
  for (std::size_t at = 0; at < page.size();) {
    std::size_t end = page.find('\n', at);
    if (end == std::string_view::npos)
      end = page.size();
    const std::string_view line = page.substr(at, end - at);
    if (line == kCommandsMark) {
      out += manualCommands(commands);
      listed = true;
    } else if (line == kEditCommandsMark) {
      out += manualEditCommands(actions);
      edits = true;
    } else {
      out.append(line);
      if (end < page.size())
        out += '\n';
    }
    at = end + 1;
  }
  return listed && edits ? out : std::string();
}

} // namespace tirvol::cli
