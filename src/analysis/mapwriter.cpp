// The resource map writer: the trees and window-level variables in the map's canonical
// form, Windows-1251 with CR LF line ends, read back by the map loader.

#include <string>

#include "analysis/analysis.h"
#include "core/files.h"
#include "core/mapfolders.h"
#include "map/loader.h"
#include "map/sections.h"
#include "text/cp1251.h"

namespace tirvol {

std::string commandSectionText(const Marks &marks) {
  Model model;
  model.marks = marks;
  std::string out;
  sectionOfHeader("[command]")->write(out, Firmware{}, model);
  return out;
}

// Every kind of map line writes its section, a blank line between two.
std::string mapText(const Firmware &fw, const Model &model) {
  std::string out;
  for (const MapSectionRow *row : mapSections()) {
    if (!out.empty())
      appendMapLine(out, "");
    row->write(out, fw, model);
  }
  return out;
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
