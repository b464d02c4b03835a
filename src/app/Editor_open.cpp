// Opening an image and choosing its language: the first pass of the map (file insertion) runs
// on opening, the full load once a language is confirmed.
#include "app/Editor.h"

#include "core/bytes.h"
#include "core/files.h"
#include "core/limits.h"
#include "core/version.h"
#include "output/blocks.h"
#include "output/texttables.h"
#include "text/cp1251.h"
#include "text/languages.h"

namespace tirvol {

namespace {

// Plain notice with an empty caption and no icon, as openFirmware gives its messages.
void show(Host &host, const std::string &text) { host.message(text, "", Icon::None); }

// The position behind "b" in a languages-list key.
int positionOfKey(const std::string &key) {
  // The key needs the letter and at least one more character: "b12" gives 12, while "b" and "b1x"
  // give -1.
  if (key.size() < 2 || key[0] != 'b')
    return -1;
  int v = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    // The bound is tested before the multiplication, so v ends at 1000009 at the highest and
    // cannot overflow an int.
    if (key[i] < '0' || key[i] > '9' || v > 100000)
      return -1;
    v = v * 10 + (key[i] - '0');
  }
  return v;
}
} // namespace

MapChoices Editor::mapChoices() {
  return {[this](const std::string &lookedFor) {
            // The resource tree's roots are on the screen behind the dialog.
            host_.redraw();
            return host_.fileDialog(FilePurpose::FindMap, lookedFor);
          },
          [this] { return host_.fileDialog(FilePurpose::InsertFile, ""); }};
}

bool Editor::openFirmware(const std::optional<std::string> &path) {
  if (imageOpen())
    return false; // one image per run
  host_.redraw();
  const std::string chosen = path ? *path : host_.fileDialog(FilePurpose::OpenImage, "");
  if (chosen.empty() || !fileExists(chosen))
    return false;
  if (const Outcome size = checkSizeLimit(chosen, kMaxImageSize); !size) {
    show(host_, "Файл " + chosen + " " + size.text);
    return false;
  }
  // A file written a moment ago (a fresh download) is watched from before it is stamped and
  // read, so that whatever the watch hears came after. A file last written well before now
  // needs no watch: its times tell at a save whether anything wrote it since, and a watch
  // costs the system work to set up and retire. Written between this look and the reading,
  // it is stamped unsettled and digested instead.
  if (const auto before = fileStamp(chosen); !before || !settled(*before))
    watch_ = FileWatch::start(chosen);
  FileStamp stamp;
  std::optional<ImageBuffer> data;
  if (mapImageFiles_)
    data = mapFileBytes(chosen, kMaxImageSize, &stamp);
  else if (auto read = readFileBytes(chosen, kMaxImageSize, &stamp))
    data = ImageBuffer(std::move(*read));
  if (!data) {
    show(host_, "Не удалось прочитать файл " + chosen);
    return false;
  }
  fw.binPath = chosen;
  setCaptionFor(chosen);
  fw.bin = std::move(*data);
  if (guardedMapping_ && fw.bin.mapped()) {
    if (watchMapping(fw.bin.data(), fw.bin.size())) {
      watched_ = fw.bin.data();
    } else if (auto read = readFileBytes(chosen, kMaxImageSize, &stamp)) {
      // Nothing guards this mapping: the image is read into memory instead.
      fw.bin = ImageBuffer(std::move(*read));
    }
  }
  // A file written long before lies in the system's cache in large pieces (2 MiB for one
  // written in one go), each entered into the mapping in one step: its pages are entered at
  // once and the opening's pass over the whole image reads them. A file written a moment
  // before (a copy, a download) lies there in the pieces it was written in, 64 KiB and less,
  // and entering 256 MiB of them takes 65 536 steps, more than reading the file once through
  // a small buffer: beyond the part that a save reads through the mapping anyway, that pass
  // reads the file then (readOpenedFile), unless the command goes on to read the whole image.
  const bool readFile = fw.bin.mapped() && !settled(stamp) && !wholeImageReads_;
  enterMappedPages(fw.bin, readFile ? kEnteredAtOnce : fw.bin.size());
  rememberOpenedImage(stamp, readFile);

  fw.binVersion = findVersion(fw);
  if (!fw.binVersion.empty()) {
    form.caption += " (" + cp1251ToUtf8(fw.binVersion) + ")";
    const MapLoadReport inserted = loadMapBin(fw, model, MapPass::Insertion, mapChoices());
    for (const std::string &why : inserted.warnings)
      host_.message(why, "", Icon::Warning);
  } else {
    show(host_, "Тип прошивки не удалось определить");
  }
  if (!findLanguages(fw))
    show(host_, "Таблица описания языков не найдена");
  if (!findStrings(fw)) {
    show(host_, "Строковые реcурсы не найдены");
    return true;
  }
  listLanguages();
  // The one search for the blocks of earlier edits: the indicator shows them, and every save's
  // free-space search starts from what it found.
  fw.blockMarkers = blockMarkersOfImage();
  form.hasAddedBlocks = (*fw.blockMarkers)[0] >= 0;
  return true;
}

void Editor::listLanguages() {
  form.languages.clear();
  for (std::size_t i = 0; i < fw.langList.size(); ++i) {
    // Numbers a multiple of 50 apart share a name: 3 and 53 both take langNames[3].
    const auto number = static_cast<std::size_t>(fw.langList[i] % 50);
    // The key carries the list position, which positionOfKey reads back when the user chooses.
    form.languages.push_back({"b" + std::to_string(i), fw.langNames[number], fw.langPtr[i]});
  }
  form.label = "С каким языком будем работать?";
  // Index 3 exists only from four entries on, so a shorter list preselects its first entry. An
  // empty list has no selection (-1), though langIndex is still 0.
  if (form.languages.size() > 3) {
    fw.langIndex = 3;
    form.selectedLanguage = 3;
  } else {
    fw.langIndex = 0;
    form.selectedLanguage = form.languages.empty() ? -1 : 0;
  }
}

void Editor::chooseLanguage(const std::string &key) {
  // confirmLanguage clears this flag, so the choice can't change after the texts are loaded.
  if (!form.languagesEnabled)
    return;
  const int pos = positionOfKey(key);
  // A malformed key or a position past the list leaves the previous choice as it was.
  if (pos < 0 || static_cast<std::size_t>(pos) >= form.languages.size())
    return;
  fw.langIndex = static_cast<std::int16_t>(pos);
  form.selectedLanguage = pos;
  // The note is taken down only while it is still the text shown, so moving to another language
  // doesn't wipe a different message.
  if (isLanguageTerminator(static_cast<std::size_t>(pos)))
    form.done = kTerminatorNote;
  else if (form.done == kTerminatorNote)
    form.done.clear();
}

void Editor::confirmLanguage() {
  if (languageConfirmed_ || !form.languagesEnabled || form.languages.empty())
    return;
  if (fw.langIndex == 0 && form.selectedLanguage >= 0)
    fw.langIndex = static_cast<std::int16_t>(form.selectedLanguage);
  languageConfirmed_ = true;
  form.languagesEnabled = false;
  form.languagesVisible = false;
  form.status[0] = "Загрузка языковых ресурсов";
  form.progress.visible = true;
  host_.redraw();

  const auto index = static_cast<std::size_t>(fw.langIndex);
  if (index < fw.langPtr.size())
    loadLanguage(fw, fw.langPtr[index], textCountForReading(fw, index));
  // A table an earlier save moved is read from its copy; the user learns where it lies.
  if (const auto moved = movedTable(fw, index))
    host_.notice(movedTableNote(fw, index, moved->from, fw.langPtr[index]));

  form.progress.visible = false;
  form.status[0] = "Комментарий";
  form.tMenuVisible = true;
  form.lmenuVisible = true;
  form.label = "Ресурсы прошивки";
  const MapLoadReport loaded = loadMapBin(fw, model, MapPass::FullLoad, mapChoices());
  // Unchanged: no map is where the lookup ended, and one of another version may be carried.
  const bool portAsked = loaded.status == Status::Unchanged &&
                         host_.offer("Файл ресурсов не найден.", "", kPortMapAction);
  mapSkipped_ = loaded.skipped;
  mapRead_ = loaded.ok();
  if (mapRead_)
    if (const auto bytes = readFileBytes(model.mapPath, kMaxMapSize))
      checkLoadedMap({reinterpret_cast<const char *>(bytes->data()), bytes->size()});
  rememberOpenedTexts();
  noteSkippedMapLines();
  if (!fileExists(model.mapPath)) {
    noteNoMap();
    if (portAsked)
      portMapFromOtherVersion();
  }
}

void Editor::noteSkippedMapLines() {
  if (mapSkipped_.empty()) {
    listFindings();
    return;
  }
  form.status[0] = "Пропущено строк карты: " + std::to_string(mapSkipped_.size());
  form.statusTooltip.clear();
  constexpr std::size_t kListed = 40; // a tooltip, not a report: map-check lists them all
  for (std::size_t i = 0; i < mapSkipped_.size() && i < kListed; ++i) {
    const auto &line = mapSkipped_[i];
    form.statusTooltip += (form.statusTooltip.empty() ? "" : "\n") + std::to_string(line.line) +
                          ": " + line.text + ": " + cp1251ToUtf8(line.content);
  }
  if (mapSkipped_.size() > kListed)
    form.statusTooltip += "\n…";
  listFindings();
}

void Editor::listFindings() {
  if (mapFindings_.empty())
    return;
  // After the skipped lines, and told apart from them: these lines were read, but what they
  // name is not in the image as they say.
  const std::string count = std::to_string(mapFindings_.size());
  if (mapSkipped_.empty() && !portedMap_) {
    form.status[0] = "Замечаний к карте по образу: " + count;
    form.statusTooltip.clear();
  } else {
    form.status[0] += ", замечаний по образу: " + count;
  }
  form.statusTooltip += std::string(form.statusTooltip.empty() ? "" : "\n") + "Проверка по образу:";
  constexpr std::size_t kListed = 40;
  for (std::size_t i = 0; i < mapFindings_.size() && i < kListed; ++i) {
    const auto &line = mapFindings_[i];
    form.statusTooltip +=
        "\n" + std::to_string(line.line) + ": " + line.text + ": " + cp1251ToUtf8(line.content);
  }
  if (mapFindings_.size() > kListed)
    form.statusTooltip += "\n…";
}

} // namespace tirvol
