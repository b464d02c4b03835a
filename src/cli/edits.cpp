#include "cli/edits.h"

#include <iostream>

#include "app/editactions.h"
#include "cli/Options.h"
#include "cli/inputs.h"
#include "core/files.h"
#include "core/limits.h"
#include "text/cp1251.h"

namespace tirvol::cli {

namespace {

struct Line {
  std::string_view command;
  std::string_view rest; // after one space
};

Line splitCommand(std::string_view line) {
  const auto sp = line.find(' ');
  if (sp == std::string_view::npos)
    return {line, {}};
  return {line.substr(0, sp), line.substr(sp + 1)};
}

int fail(const std::string &name, int lineNo, const std::string &why) {
  std::cerr << name << ':' << lineNo << ": " << why << '\n';
  return kUsage;
}

// The status a `save` line leaves for the command's end: 1 when the save was refused or had
// nothing to save, 3 when a file could not be read or written.
int saveStatus(const Editor &editor) {
  const SaveOutcome &outcome = editor.lastSave();
  if (outcome.status == Status::Failed)
    return kFileError;
  if (!outcome.ok() || outcome.written.empty())
    return kRefused;
  return kDone;
}

} // namespace

int runEditText(Editor &editor, std::string_view script, int *saveFailure,
                const std::string &name) {
  auto &model = editor.model;
  // Editors on Windows start UTF-8 text with a byte order mark: it is no part of the first line.
  if (script.starts_with("\xEF\xBB\xBF"))
    script.remove_prefix(3);
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= script.size()) {
    auto end = script.find('\n', pos);
    if (end == std::string_view::npos)
      end = script.size();
    std::string_view raw = script.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r')
      raw.remove_suffix(1);
    if (!validUtf8(raw))
      return fail(name, lineNo, "строка не в UTF-8: сценарий правок пишется в UTF-8");
    if (raw.empty() || raw.front() == '#')
      continue;
    // Paths and the new words go as typed (UTF-8), as paths are everywhere else: the editor
    // checks typed words before letters Windows-1251 lacks become "?".
    const auto [command, rest] = splitCommand(raw);
    if (command == "save") {
      if (rest.empty())
        return fail(name, lineNo, "save: не указан файл");
      if (rest == "-") // a patch comes with its undo patch, a whole image may be split
        return fail(name, lineNo, "save: «-» не подходит: сохранение пишет больше одного файла");
      editor.save(std::string(rest));
      if (const int status = saveStatus(editor); saveFailure && status > *saveFailure)
        *saveFailure = status;
      continue;
    }
    const EditAction *action = command == "analyse" ? nullptr : findEditAction(command);
    if (command != "analyse" && !action)
      return fail(name, lineNo, "неизвестное действие «" + std::string(command) + "»");
    // Those that take nothing after them: words there are a mistake, not ignored.
    if ((!action || action->target == EditTarget::None) && !rest.empty())
      return fail(name, lineNo,
                  std::string(command) + ": лишнее в строке: «" + std::string(rest) + "»");
    if (!action) {
      editor.analyse();
      continue;
    }
    Node *node = nullptr;
    std::string_view words = rest;
    if (action->target == EditTarget::Key) {
      const auto [keyText, text] = splitCommand(rest);
      node = model.lmenu.find(utf8ToCp1251(keyText));
      if (!node)
        return fail(name, lineNo, "нет узла " + std::string(keyText) + " в дереве кнопок");
      if (!text.empty() && !action->takesText)
        return fail(name, lineNo,
                    std::string(command) + " " + std::string(keyText) + ": лишнее в строке: «" +
                        std::string(text) + "»");
      words = text;
    }
    if (const Outcome line = action->run(editor, node, words); !line)
      return fail(name, lineNo, line.text);
  }
  return kDone;
}

int runEdits(Editor &editor, const std::string &path, int *saveFailure) {
  if (const auto problem = inputProblem(path)) {
    std::cerr << *problem << '\n';
    return kFileError;
  }
  const bool fromStdin = path == "-";
  const auto data = fromStdin ? readStdin(kMaxScriptSize) : readFileBytes(path, kMaxScriptSize);
  const std::string name = fromStdin ? kStdinName : path;
  if (!data) {
    std::cerr << "Не удалось прочитать файл правок: " << name << '\n';
    return kFileError;
  }
  return runEditText(editor,
                     std::string_view(reinterpret_cast<const char *>(data->data()), data->size()),
                     saveFailure, name);
}

} // namespace tirvol::cli
