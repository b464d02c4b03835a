#include "cli/edits.h"

#include <iostream>

#include "cli/Options.h"
#include "core/files.h"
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

int fail(int lineNo, const std::string &why) {
  std::cerr << "строка " << lineNo << ": " << why << '\n';
  return kUsage;
}

} // namespace

int runEditText(Editor &editor, std::string_view script) {
  auto &model = editor.model;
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
    if (raw.empty() || raw.front() == '#')
      continue;
    const std::string line = utf8ToCp1251(raw);
    const auto [command, rest] = splitCommand(line);
    if (command == "undo" || command == "redo") {
      if (command == "undo")
        editor.undo();
      else
        editor.redo();
      continue;
    }
    auto [keyText, text] = keyAndText(rest);
    Node *node = model.lmenu.find(keyText);
    if (!node)
      return fail(lineNo, "нет узла " + cp1251ToUtf8(keyText) + " в дереве кнопок");
    if (command == "rename") {
      model.lmenu.select(node);
      editor.lmenu_AfterLabelEdit(text);
    } else if (command == "title") {
      model.lmenu.select(node);
      if (!editor.lmenu_MouseUp(node))
        editor.lmenu_AfterLabelEdit(text);
    } else if (command == "delete") {
      model.lmenu.select(node);
      editor.mnuDel_Click();
    } else if (command == "key" || command == "up" || command == "down") {
      int code = command == "up" ? 107 : 109;
      if (command == "key") {
        bool ok = !text.empty() && text.size() < 6;
        for (char c : text)
          ok = ok && c >= '0' && c <= '9';
        if (!ok)
          return fail(lineNo, "код клавиши не число: " + cp1251ToUtf8(text));
        code = std::stoi(text);
      }
      model.lmenu.select(node);
      editor.lmenu_KeyUp(code);
    } else if (command == "add") {
      Node *resource = model.tMenu.find(text);
      if (!resource)
        return fail(lineNo, "нет узла " + cp1251ToUtf8(text) + " в дереве ресурсов");
      model.lmenu.select(node);
      model.tMenu.select(resource);
      editor.tMenu_DblClick();
    } else {
      return fail(lineNo, "неизвестная команда " + cp1251ToUtf8(std::string(command)));
    }
  }
  return kDone;
}

int runEdits(Editor &editor, const std::string &path) {
  const auto data = readFileBytes(path, 64ull * 1024 * 1024);
  if (!data) {
    std::cerr << "Не удалось прочитать файл правок: " << path << '\n';
    return kFileError;
  }
  return runEditText(editor,
                     std::string_view(reinterpret_cast<const char *>(data->data()), data->size()));
}

} // namespace tirvol::cli
