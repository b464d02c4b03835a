// "Перенести карту другой версии…": the opened version has no map, a neighbouring version
// has one. The other image is read with its texts in this image's language, the map is
// carried over as `tirvol map-port` carries it, and the trees are loaded from the result.
#include "app/Editor.h"

#include <unordered_set>

#include "analysis/analysis.h"
#include "analysis/imagecheck.h"
#include "core/files.h"
#include "core/limits.h"
#include "core/version.h"
#include "output/texttables.h"
#include "text/cp1251.h"
#include "text/languages.h"

namespace tirvol {

namespace {

constexpr const char *kCaption = "Перенос карты";
constexpr std::size_t kListed = 40; // a tooltip, not a report: map-port lists them all

} // namespace

bool Editor::canPortMap() const {
  return imageOpen() && languageConfirmed_ && !mapRead_ && !portedMap_ && !analysing_ &&
         form.analysisButton == AnalysisButton::Analyse && !modified() && !fw.texts.empty();
}

bool Editor::openOtherVersion(const std::string &path, Firmware &other) {
  const auto fail = [&](const std::string &why) {
    host_.message("Карта не перенесена: " + why, kCaption, Icon::Warning);
    return false;
  };
  if (!fileExists(path))
    return fail("файл " + path + " не найден");
  if (sameFile(path, fw.binPath))
    return fail(path + " — это открытый образ; укажите образ другой версии");
  if (const Outcome size = checkSizeLimit(path, kMaxImageSize); !size)
    return fail("файл " + path + " " + size.text);
  auto data = readFileBytes(path, kMaxImageSize);
  if (!data)
    return fail("не удалось прочитать файл " + path);
  other.binPath = path;
  other.bin = std::move(*data);
  other.binVersion = findVersion(other);
  if (!findLanguages(other) || !findStrings(other) || other.langPtr.empty())
    return fail("в файле " + path + " не найдены языки и строки телефона");
  // Menus are matched by their texts: both images are read in the same language, by its
  // number where the other image lists it, else at the same place in the list.
  std::size_t index =
      std::min<std::size_t>(static_cast<std::size_t>(fw.langIndex), other.langPtr.size() - 1);
  if (static_cast<std::size_t>(fw.langIndex) < fw.langList.size())
    for (std::size_t i = 0; i + 1 < other.langList.size(); ++i)
      if (other.langList[i] == fw.langList[static_cast<std::size_t>(fw.langIndex)]) {
        index = i;
        break;
      }
  other.langIndex = static_cast<std::int16_t>(index);
  loadLanguage(other, other.langPtr[index], textCountForReading(other, index));
  if (other.texts.empty())
    return fail("тексты образа " + path + " не прочитаны");
  return true;
}

bool Editor::portMapFromOtherVersion(const std::optional<std::string> &image,
                                     const std::optional<std::string> &map) {
  if (!canPortMap()) {
    refuse(Outcome::refused(
        "Перенос карты — только пока у открытой версии нет карты и меню не менялись"));
    return false;
  }
  const std::string imagePath = image ? *image : host_.fileDialog(FilePurpose::PortImage, "");
  if (imagePath.empty())
    return false;
  Firmware other;
  if (!openOtherVersion(imagePath, other))
    return false;
  const std::string mapPath = map ? *map : host_.fileDialog(FilePurpose::PortMap, "");
  if (mapPath.empty())
    return false;
  const auto content = fileExists(mapPath) ? readFileBytes(mapPath, kMaxMapSize) : std::nullopt;
  if (!content) {
    host_.message("Карта не перенесена: не удалось прочитать карту " + mapPath, kCaption,
                  Icon::Warning);
    return false;
  }
  const std::string_view text(reinterpret_cast<const char *>(content->data()), content->size());
  MapPortResult result = tirvol::portMap(text, other, fw);
  const bool nothing = portCarried(result) == 0;
  lastPort_ = std::move(result);
  noteMapPorted(mapPath);
  if (nothing) {
    host_.message("Карта не перенесена: из " + fileNameOf(mapPath) +
                      " в этом образе не найдено "
                      "ничего — он другой прошивки, чем " +
                      fileNameOf(imagePath) + ".",
                  kCaption, Icon::Warning);
    return false;
  }

  // The trees as a load of the carried map makes them; the key tree as loaded is the clean
  // state again.
  {
    const Tree::Batch keys(model.lmenu), resources(model.tMenu);
    model.lmenu.clear();
    model.tMenu.clear();
    mapSkipped_ = loadMapText(fw, model, lastPort_->text).skipped;
  }
  checkLoadedMap(lastPort_->text);
  undoStack_.clear();
  rememberOpenedTexts();
  portedMap_ = lastPort_->text;
  form.analysisButton = AnalysisButton::WriteMap;
  noteMapPorted(mapPath);
  listFindings();
  // No longer "no map": one is loaded, not yet written.
  form.done = "Карта перенесена из " + fileNameOf(mapPath) + ", ещё не записана: «Сохранить mnu»";
  form.doneTooltip = mapPath;
  host_.redraw();
  if (host_.ask("Карта перенесена: записей " + std::to_string(portCarried(*lastPort_)) +
                    ", отброшено " + std::to_string(portDropped(*lastPort_)) +
                    ".\nЗаписать её как карту этой версии («Сохранить mnu»)?",
                kCaption))
    writeFoundMap();
  return true;
}

void Editor::noteMapPorted(const std::string &mapPath) {
  if (!lastPort_)
    return;
  // The first panel: what was carried; its tooltip, the report as map-port prints it.
  form.status[0] = "Из " + fileNameOf(mapPath) + " перенесено " +
                   std::to_string(portCarried(*lastPort_)) + ", отброшено " +
                   std::to_string(portDropped(*lastPort_));
  form.statusTooltip.clear();
  const auto lines = portReportLines(*lastPort_);
  for (std::size_t i = 0; i < lines.size() && i < kListed; ++i)
    form.statusTooltip += (i ? "\n" : "") + lines[i];
  if (lines.size() > kListed)
    form.statusTooltip += "\n…";
}

void Editor::checkLoadedMap(std::string_view content) {
  mapFindings_.clear();
  std::unordered_set<int> skipped;
  for (const auto &s : mapSkipped_)
    skipped.insert(s.line);
  for (auto &f : checkMapAgainstImage(content, fw))
    if (!skipped.contains(f.line))
      mapFindings_.push_back(std::move(f));
}

} // namespace tirvol
