#include "map/loader.h"

#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "map/mapread.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

void addTMenuRoots(Model &model) {
  model.tMenu.addRoot("m", w1251("Меню и их пункты"));
  model.tMenu.addRoot("p", w1251("Прочие комманды"));
}

// The map named after the image: its path up to and including the first "." (which may lie
// in a folder name), then "mnu". A path without any dot gets ".mnu" added.
std::string mapPathFromImage(const std::string &binPath) {
  if (binPath.empty())
    return {};
  const auto dot = binPath.find('.');
  if (dot == std::string::npos)
    return binPath + ".mnu";
  // "fw/x.1.bin" gives "fw/x.mnu".
  return binPath.substr(0, dot + 1) + "mnu";
}

// The folder the image lies in, looked in first for its map; "" for a name without one.
std::string folderOfImage(const std::string &binPath) {
  const auto pos = binPath.find_last_of("/\\");
  if (pos == std::string::npos)
    return {};
  return pos == 0 ? binPath.substr(0, 1) : binPath.substr(0, pos);
}

} // namespace

// Path separators and control characters become "_", so a version "A/1" gives "A_1.mnu" and cannot
// point into another folder.
std::string mapFileNameFor(const std::string &binVersion) {
  std::string name = cp1251ToUtf8(binVersion);
  for (char &c : name)
    if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20))
      c = '_';
  return name + ".mnu";
}

std::string deriveMapPath(const Firmware &fw, const Model &model, const MapChoices &choices) {
  // An image without a version: the map named after it, beside it, first.
  std::string besideImage = fw.binVersion.empty() ? mapPathFromImage(fw.binPath) : "";
  if (!besideImage.empty() && fileExists(besideImage))
    return besideImage;
  const std::string name =
      fw.binVersion.empty() ? fileNameOf(besideImage) : mapFileNameFor(fw.binVersion);
  if (!name.empty())
    for (const std::string &dir :
         mapLookupOrder(model.mapFolders, model.programDir, folderOfImage(fw.binPath)))
      if (std::string candidate = joinPath(dir, name); fileExists(candidate))
        return candidate;
  std::string chosen = choices.chooseMap ? choices.chooseMap(name) : std::string();
  if (!chosen.empty())
    return chosen;
  return name.empty() ? besideImage : joinPath(model.programDir, name);
}

MapLoadReport loadMapBin(Firmware &fw, Model &model, MapPass pass, const MapChoices &choices) {
  MapLoadReport report;
  report.status = Status::Unchanged;
  if (pass == MapPass::FullLoad || pass == MapPass::Insertion) {
    if (pass == MapPass::FullLoad)
      addTMenuRoots(model);
    if (model.mapPath.empty())
      model.mapPath = deriveMapPath(fw, model, choices);
    report.where = model.mapPath;
    // No map there leaves the report Unchanged; one that cannot be read counts as empty.
    std::optional<std::vector<std::uint8_t>> bytes;
    if (fileExists(model.mapPath)) {
      bytes = readFileBytes(model.mapPath, kMaxMapSize);
      report.status = bytes ? Status::Done : Status::Failed;
    }
    if (bytes) {
      const std::string_view content(reinterpret_cast<const char *>(bytes->data()), bytes->size());
      SkipList skipped;
      const Tree::Batch keys(model.lmenu), resources(model.tMenu);
      const InsertFn insert = [&](std::int32_t offset) {
        const std::string file = choices.fileToInsert ? choices.fileToInsert() : std::string();
        if (const Outcome inserted = addBinFile(fw, file, offset); !inserted.text.empty())
          report.warnings.push_back(inserted.text);
      };
      readMapContent(content, pass, fw, model, insert, skipped);
      report.skipped = skipped.finish();
      for (SkippedLine &line : report.skipped)
        line.where = model.mapPath;
    }
  }
  if (pass == MapPass::FullLoad || pass == MapPass::Refill) {
    const Tree::Batch keys(model.lmenu);
    refillKeyMenus(fw, model);
  }
  return report;
}

MapLoadReport loadMapText(Firmware &fw, Model &model, std::string_view content) {
  MapLoadReport report; // Done: the content is the map read
  const Tree::Batch keys(model.lmenu), resources(model.tMenu);
  addTMenuRoots(model);
  SkipList skipped;
  readMapContent(content, MapPass::FullLoad, fw, model, {}, skipped);
  report.skipped = skipped.finish();
  refillKeyMenus(fw, model);
  return report;
}

std::vector<SkippedLine> checkMap(std::string_view content, std::int32_t textCount) {
  Firmware fw;
  fw.textCount = textCount;
  Model model;
  return readMapAsChecked(content, fw, model);
}

std::vector<SkippedLine> readMapAsChecked(std::string_view content, Firmware &fw, Model &model) {
  addTMenuRoots(model);
  SkipList skipped;
  readMapContent(content, MapPass::Check, fw, model, {}, skipped);
  return skipped.finish();
}

} // namespace tirvol
