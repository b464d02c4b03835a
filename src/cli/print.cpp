#include "cli/print.h"

#include <sstream>

#include "core/bytes.h"
#include "text/cp1251.h"

namespace tirvol::cli {

using nlohmann::json;

namespace {

std::string u8(const std::string &cp) { return cp1251ToUtf8(cp); }

json tagJson(const Tag &tag) {
  if (const auto *n = tagNumber(tag))
    return *n;
  if (const auto *t = tagText(tag))
    return u8(*t);
  return nullptr;
}

std::string tagString(const Tag &tag) {
  if (const auto *n = tagNumber(tag))
    return std::to_string(*n);
  if (const auto *t = tagText(tag))
    return u8(*t);
  return {};
}

json nodeJson(const Node &node) {
  json children = json::array();
  for (const Node *c : node.children)
    children.push_back(nodeJson(*c));
  return {{"key", u8(node.key)},
          {"text", u8(node.text)},
          {"tag", tagJson(node.tag)},
          {"children", children}};
}

json treeArray(const Tree &tree) {
  json out = json::array();
  for (const Node *r : tree.roots())
    out.push_back(nodeJson(*r));
  return out;
}

void treeLines(std::ostringstream &out, const Node &node, int depth) {
  out << std::string(static_cast<std::size_t>(2 * depth), ' ') << u8(node.key) << '\t'
      << u8(node.text) << '\t' << tagString(node.tag) << '\n';
  for (const Node *c : node.children)
    treeLines(out, *c, depth + 1);
}

json varsJson(const Editor &e) {
  const auto &m = e.model.marks;
  return {{"initMark", m.initMark},
          {"titleMark", m.titleMark},
          {"menuMark", m.menuMark},
          {"firstMark", m.firstMark},
          {"nextMark", m.nextMark},
          {"endsMark", m.endsMark},
          {"retmenuMark", m.retmenuMark},
          {"codeMark", m.codeMark},
          {"codetitleMark", m.codetitleMark},
          {"codemenuMark", json::array({m.codemenuMark[0], m.codemenuMark[1]})},
          {"freeTextStart", e.model.freeTextStart},
          {"freeTextEnd", e.model.freeTextEnd},
          {"insideStart", e.model.insideStart},
          {"insideEnd", e.model.insideEnd},
          {"insideEnabled", e.model.insideEnabled},
          {"mapPath", e.model.mapPath},
          {"binVersion", u8(e.fw.binVersion)},
          {"textCount", e.fw.textCount}};
}

} // namespace

json infoJson(const Editor &e, const CliHost &host) {
  json languages = json::array();
  for (std::size_t i = 0; i < e.form.languages.size(); ++i) {
    const auto &entry = e.form.languages[i];
    languages.push_back({{"key", entry.key},
                         {"number", i < e.fw.langList.size() ? e.fw.langList[i] : 0},
                         {"name", u8(entry.text)},
                         {"tag", entry.tag}});
  }
  json inserted = json::array();
  for (std::size_t i = 1; i < e.fw.addBinPos.size(); ++i)
    inserted.push_back({{"offset", e.fw.addBinPos[i]}, {"path", e.fw.addBinPath[i]}});
  json selected = nullptr;
  if (e.form.selectedLanguage >= 0)
    selected = e.form.languages[static_cast<std::size_t>(e.form.selectedLanguage)].key;
  return {{"path", host.imageName.empty() ? e.fw.binPath : host.imageName},
          {"length", e.fw.bin.size()},
          {"version", u8(e.fw.binVersion)},
          {"caption", e.form.caption},
          {"messages", host.messages},
          {"languages", languages},
          {"selected", selected},
          {"langIndex", e.fw.langIndex},
          {"textCount", e.fw.textCount},
          {"textTablePos", e.fw.textTablePos},
          {"addedBlocks", e.form.image2Visible},
          {"inserted", inserted}};
}

std::string infoText(const Editor &e, const CliHost &host) {
  std::ostringstream out;
  out << "Образ:\t" << (host.imageName.empty() ? e.fw.binPath : host.imageName) << '\n';
  out << "Длина:\t" << e.fw.bin.size() << '\n';
  out << "Версия:\t" << u8(e.fw.binVersion) << '\n';
  out << "Заголовок:\t" << e.form.caption << '\n';
  for (const auto &m : host.messages)
    out << "Сообщение:\t" << m << '\n';
  out << "Языки:\n";
  for (std::size_t i = 0; i < e.form.languages.size(); ++i) {
    const auto &entry = e.form.languages[i];
    out << (static_cast<int>(i) == e.form.selectedLanguage ? "* " : "  ") << entry.key << '\t'
        << (i < e.fw.langList.size() ? e.fw.langList[i] : 0) << '\t' << u8(entry.text) << "\t0x"
        << hexUpper(static_cast<std::uint32_t>(entry.tag)) << '\n';
  }
  out << "Язык по умолчанию:\t" << e.fw.langIndex << '\n';
  out << "Текстов:\t" << e.fw.textCount << '\n';
  out << "Заголовок строк:\t" << e.fw.textTablePos << '\n';
  out << "Добавленные блоки:\t" << (e.form.image2Visible ? "есть" : "нет") << '\n';
  for (std::size_t i = 1; i < e.fw.addBinPos.size(); ++i)
    out << "Вставлен:\t0x" << hexUpper(static_cast<std::uint32_t>(e.fw.addBinPos[i])) << '\t'
        << e.fw.addBinPath[i] << '\n';
  return out.str();
}

json textsJson(const Editor &e) {
  json texts = json::array();
  const auto &t = e.fw.texts;
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    texts.push_back(u8(t[i]));
  return {{"langIndex", e.fw.langIndex}, {"texts", texts}};
}

std::string textsText(const Editor &e) {
  std::ostringstream out;
  const auto &t = e.fw.texts;
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    out << i << '\t' << u8(t[i]) << '\n';
  return out.str();
}

json treeJson(const Editor &e, const CliHost &host) {
  return {{"messages", host.messages},
          {"label", e.form.label},
          {"lmenu", treeArray(e.model.lmenu)},
          {"tMenu", treeArray(e.model.tMenu)},
          {"vars", varsJson(e)}};
}

std::string treeText(const Editor &e) {
  std::ostringstream out;
  out << "[lmenu]\n";
  for (const Node *r : e.model.lmenu.roots())
    treeLines(out, *r, 0);
  out << "[tMenu]\n";
  for (const Node *r : e.model.tMenu.roots())
    treeLines(out, *r, 0);
  out << "[vars]\n";
  const json vars = varsJson(e);
  for (const auto &[name, value] : vars.items())
    out << name << '=' << (value.is_string() ? value.get<std::string>() : value.dump()) << '\n';
  return out.str();
}

} // namespace tirvol::cli
