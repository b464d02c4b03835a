#include "cli/edits.h"

#include <iostream>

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

// KEY and the text after one space.
std::pair<std::string, std::string> keyAndText(std::string_view rest) {
  const auto sp = rest.find(' ');
  if (sp == std::string_view::npos)
    return {std::string(rest), {}};
  return {std::string(rest.substr(0, sp)), std::string(rest.substr(sp + 1))};
}

int fail(const std::string &name, int lineNo, const std::string &why) {
  std::cerr << name << ':' << lineNo << ": " << why << '\n';
  return kUsage;
}

// The virtual-key codes of the script's `key KEY CODE` line, as the phone editor's window
// reported them: Delete 46, the numeric keypad's "+" 107 and "-" 109, the main keyboard's
// "=/+" 187 and "-" 189. Other codes do nothing.
KeyCommand commandForKeyCode(int code) {
  switch (code) {
  case 46:
    return KeyCommand::Delete;
  case 107:
  case 187:
    return KeyCommand::Up;
  case 109:
  case 189:
    return KeyCommand::Down;
  default:
    return KeyCommand::None;
  }
}

// A decimal number of up to `digits` digits (a key code, a text number).
bool parseCode(const std::string &text, int &code, std::size_t digits = 5) {
  bool ok = !text.empty() && text.size() <= digits;
  for (char c : text)
    ok = ok && c >= '0' && c <= '9';
  if (ok)
    code = std::stoi(text);
  return ok;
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

// The actions that name a key node (undo, redo, save and analyse name none).
bool knownAction(std::string_view verb) {
  for (const char *known : {"rename", "title", "delete", "key", "up", "down", "add"})
    if (verb == known)
      return true;
  return false;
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
    // The path of a save line stays UTF-8, as paths are everywhere else.
    if (const auto [command, rest] = splitCommand(raw); command == "save") {
      if (rest.empty())
        return fail(name, lineNo, "save: не указан файл");
      if (rest == "-") // a patch comes with its undo patch, a whole image may be split
        return fail(name, lineNo, "save: «-» не подходит: сохранение пишет больше одного файла");
      editor.save(std::string(rest));
      if (const int status = saveStatus(editor); saveFailure && status > *saveFailure)
        *saveFailure = status;
      continue;
    } else if (command == "analyse" || command == "undo" || command == "redo") {
      // These take nothing after them: words there are a mistake, not ignored.
      if (!rest.empty())
        return fail(name, lineNo,
                    std::string(command) + ": лишнее в строке: «" + std::string(rest) + "»");
      if (command == "analyse") {
        editor.analyse();
        continue;
      }
    }
    const std::string line = utf8ToCp1251(raw);
    const auto [command, rest] = splitCommand(line);
    if (command == "undo") {
      editor.undo();
      continue;
    }
    if (command == "redo") {
      editor.redo();
      continue;
    }
    if (command == "text") {
      // The new words go as typed (UTF-8), checked before letters Windows-1251 lacks are lost.
      const auto [number, words] = keyAndText(splitCommand(raw).rest);
      int n = 0;
      if (!parseCode(number, n, 9))
        return fail(name, lineNo, "номер текста не число: " + number);
      editor.setTextTyped(n, words);
      continue;
    }
    if (!knownAction(command))
      return fail(name, lineNo,
                  "неизвестное действие «" + cp1251ToUtf8(std::string(command)) + "»");
    auto [keyText, text] = keyAndText(rest);
    Node *node = model.lmenu.find(keyText);
    if (!node)
      return fail(name, lineNo, "нет узла " + cp1251ToUtf8(keyText) + " в дереве кнопок");
    // delete, up and down take the key alone: words after it are a mistake, not ignored.
    if (!text.empty() && (command == "delete" || command == "up" || command == "down"))
      return fail(name, lineNo,
                  std::string(command) + " " + cp1251ToUtf8(keyText) + ": лишнее в строке: «" +
                      cp1251ToUtf8(text) + "»");
    if (command == "rename" || command == "title") {
      // The new text goes as typed (UTF-8): the editor checks it before letters Windows-1251
      // lacks become "?". Spaces split the line alike in both encodings.
      const std::string typed = keyAndText(splitCommand(raw).rest).second;
      if (command == "rename")
        editor.renameTyped(node, typed);
      else
        editor.setTitleTyped(node, typed);
    } else if (command == "delete") {
      editor.deleteItem(node);
    } else if (command == "up") {
      editor.pressKey(node, KeyCommand::Up);
    } else if (command == "down") {
      editor.pressKey(node, KeyCommand::Down);
    } else if (command == "key") {
      int code = 0;
      if (!parseCode(text, code))
        return fail(name, lineNo, "код клавиши не число: " + cp1251ToUtf8(text));
      editor.pressKey(node, commandForKeyCode(code));
    } else if (command == "add") {
      const Node *resource = model.tMenu.find(text);
      if (!resource)
        return fail(name, lineNo, "нет узла " + cp1251ToUtf8(text) + " в дереве ресурсов");
      editor.addResource(resource, node);
    }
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
