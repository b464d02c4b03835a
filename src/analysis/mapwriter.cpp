// The resource map writer: the trees and window-level variables in the map's canonical
// form, Windows-1251 with CR LF line ends, read back by the map loader.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "core/bytes.h"
#include "core/files.h"
#include "core/mapfolders.h"
#include "map/loader.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

// The reader counts at most this many leading spaces as depth; deeper lines read the same
// with this indentation, and a pathological chain of nested menus cannot blow the file up.
constexpr std::size_t kMaxIndent = 255;

std::string hexByte(std::uint8_t b) { return hexUpper(b); }

// The reader ends a line at a CR (a lone LF stays part of the line), so a CR inside a name
// or a tag would split its entry and let the rest pass for an entry or a header of its own.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

class MapText {
public:
  void line(std::string_view s) {
    out_.append(s);
    out_.append("\r\n");
  }
  std::string &buffer() { return out_; }
  std::string take() { return std::move(out_); }

private:
  std::string out_;
};

// The children of n and their subtrees, depth first, each node directly before its children,
// one space of indentation per level below depth.
void savemenu(MapText &out, const Node &n, std::size_t depth) {
  // An explicit stack: trees found in an image may nest deeper than the call stack allows.
  std::vector<std::pair<const Node *, std::size_t>> pending; // parent, next child index
  pending.emplace_back(&n, 0);
  while (!pending.empty()) {
    auto &[parent, index] = pending.back();
    if (index >= parent->children.size()) {
      pending.pop_back();
      continue;
    }
    const Node &c = *parent->children[index++];
    const std::size_t level = depth + pending.size() - 1;
    std::string &buf = out.buffer();
    buf.append(std::min(level, kMaxIndent), ' ');
    buf.append(oneLine(c.text));
    buf.append("=0x");
    buf.append(hexUpper(static_cast<std::uint32_t>(keyAddress(c.key))));
    if (const std::string *text = tagText(c.tag); text && !text->empty()) {
      buf.append(",");
      buf.append(oneLine(*text));
    } else if (const std::int32_t *number = tagNumber(c.tag)) {
      buf.append(",");
      buf.append(std::to_string(*number));
    }
    buf.append("\r\n");
    if (!c.children.empty())
      pending.emplace_back(&c, 0);
  }
}

void saveRoot(MapText &out, const Tree &tree, std::string_view key) {
  if (const Node *root = tree.find(key))
    savemenu(out, *root, 0);
}

// The writer puts the inserted file's path in front of the "=", where the reader ignores it;
// the reader takes the offset from behind the first "=", so the label must hold none.
std::string addBinLabel(const std::string &pathUtf8) {
  std::string label = oneLine(utf8ToCp1251(pathUtf8));
  std::replace(label.begin(), label.end(), '=', '_');
  return label;
}

std::string range(std::int32_t start, std::int32_t end) {
  return "0x" + hexUpper(static_cast<std::uint32_t>(start)) + "-0x" +
         hexUpper(static_cast<std::uint32_t>(end));
}

} // namespace

std::string commandSectionText(const Marks &m) {
  MapText out;
  out.line("[Command]");
  out.line("init=" + hexByte(m.initMark));
  out.line("title=" + hexByte(m.titleMark));
  out.line("menu=" + hexByte(m.menuMark));
  out.line("first=" + hexByte(m.firstMark));
  out.line("next=" + hexByte(m.nextMark));
  out.line("ends=" + hexByte(m.endsMark));
  out.line("retmenu=" + hexByte(m.retmenuMark));
  out.line("code=" + hexByte(m.codeMark));
  out.line("codetitle=" + hexByte(m.codetitleMark));
  // The reader pads an odd digit count with a leading zero, so the second byte needs both
  // of its digits to read back as itself (02 05 is written 205, not 25).
  const std::string second = hex8(m.codemenuMark[1]).substr(6);
  out.line("codemenu=" + hexByte(m.codemenuMark[0]) + second);
  return out.take();
}

std::string mapText(const Firmware &fw, const Model &model) {
  MapText out;
  out.buffer().append(commandSectionText(model.marks));
  out.line("");

  out.line("[AddBin]");
  const std::size_t inserted = std::min(fw.addBinPos.size(), fw.addBinPath.size());
  for (std::size_t i = 1; i < inserted; ++i)
    out.line(addBinLabel(fw.addBinPath[i]) + "=" +
             hexUpper(static_cast<std::uint32_t>(fw.addBinPos[i])));
  out.line("");

  out.line("[freemem]");
  if (model.insideStart < model.insideEnd)
    out.line(range(model.insideStart, model.insideEnd));
  out.line("");

  out.line("[freetext]");
  if (model.freeTextStart > 0)
    out.line(range(model.freeTextStart, model.freeTextEnd));
  out.line("");

  out.line("[menu]");
  saveRoot(out, model.tMenu, "m");
  saveRoot(out, model.tMenu, "f");
  out.line("");

  out.line("[add]");
  saveRoot(out, model.tMenu, "p");
  out.line("");

  out.line("[keys]");
  for (const Node *key : model.lmenu.roots()) {
    const std::int32_t *slot = tagNumber(key->tag);
    if (!slot)
      continue;
    out.line(oneLine(key->key.substr(std::min<std::size_t>(1, key->key.size()))) + "=0x" +
             hexUpper(static_cast<std::uint32_t>(*slot)));
  }
  return out.take();
}

std::optional<std::string> mapTarget(const Firmware &fw, const Model &model) {
  if (fw.binVersion.empty())
    return std::nullopt;
  const std::string version = cp1251ToUtf8(fw.binVersion);
  if (!model.mapPath.empty() && version == model.mapPath)
    return model.mapPath;
  // The program's folder, or the user's when that one is not writable (or a map there would
  // be hidden by one found first).
  const std::string name = mapFileNameFor(fw.binVersion);
  return joinPath(mapWriteFolder(model.mapFolders, model.programDir, name), name);
}

void adoptChosenMap(Firmware &fw, Model &model, const std::string &chosen) {
  fw.binVersion = utf8ToCp1251(chosen);
  model.mapPath = chosen;
}

std::string mapBackupPath(const std::string &path) { return backupPathOf(path); }

MapWritten writeMapFile(const std::string &path, const std::string &text) {
  MapWritten written;
  // A map is a named file: ".mnu" alone would be a hidden file with no name.
  if (const std::string name = fileNameOf(path); name.empty() || name == ".mnu") {
    written.status = Status::Failed;
    written.where = path;
    written.text = "Файл ресурсов не записан: у карты " + path + " нет имени";
    return written;
  }
  // The map being replaced is often edited by hand: it is kept as its backup, by a rename
  // once the new map is wholly written, so that at every moment one of the two holds it.
  const FilesWritten result = writeFilesAtomic({{path, asBytes(text), fileExists(path)}});
  if (!result.ok()) {
    written.status = Status::Failed;
    written.where = path;
    written.text = "Файл ресурсов не записан: " + path + "\n" + result.text;
    return written;
  }
  if (!result.kept.empty())
    written.backup = result.kept.front();
  written.path = path;
  return written;
}

} // namespace tirvol
