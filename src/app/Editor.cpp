#include "app/Editor.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "analysis/analysis.h"
#include "core/bytes.h"
#include "core/files.h"
#include "core/version.h"
#include "menus/editing.h"
#include "output/encode.h"
#include "output/patch.h"
#include "text/cp1251.h"
#include "text/languages.h"

namespace tirvol {

namespace {
// Images are a few megabytes; anything beyond this is not a phone image and is not read.
constexpr std::uint64_t kMaxOpenSize = 256ull * 1024 * 1024;

void show(Host &host, const std::string &text) { host.message(text, "", Icon::None); }
} // namespace

std::string captionForPath(const std::string &path) {
  if (utf8Length(path) <= 30)
    return "TirvolX100 - " + path;
  // The first three characters, whole UTF-8 sequences.
  std::size_t end = 0;
  for (int chars = 0; chars < 3 && end < path.size(); ++chars) {
    ++end;
    while (end < path.size() && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80)
      ++end;
  }
  return "TirvolX100 - [" + path.substr(0, end) + " ... \\" + fileNameOf(path) + "]";
}

Editor::Editor(Host &host, std::string programDir) : host_(host) {
  model.programDir = std::move(programDir);
}

template <typename Edit> auto Editor::recordEdit(Edit &&edit) {
  EditCommand command;
  const Node *before = model.lmenu.selected();
  command.selectedBefore = before ? before->key : std::string();
  model.lmenu.setJournal(&command.ops);
  struct Detach {
    Tree &tree;
    ~Detach() { tree.setJournal(nullptr); }
  } detach{model.lmenu};
  if constexpr (std::is_void_v<decltype(edit())>) {
    edit();
    const Node *after = model.lmenu.selected();
    command.selectedAfter = after ? after->key : std::string();
    undoStack_.push(std::move(command));
  } else {
    auto result = edit();
    const Node *after = model.lmenu.selected();
    command.selectedAfter = after ? after->key : std::string();
    undoStack_.push(std::move(command));
    return result;
  }
}

void Editor::startUp(const std::optional<std::string> &path) {
  model.marks = Marks{};
  host_.redraw();
  host_.yieldEvents();
  openFirmware(path);
}

void Editor::setCaptionFor(const std::string &path) { form.caption = captionForPath(path); }

bool Editor::openFirmware(const std::optional<std::string> &path) {
  if (imageOpen())
    return false; // one image per run
  host_.redraw();
  const std::string chosen =
      path ? *path : host_.fileDialog("Прошивки|*.bin|Все файлы|*.*", "", true);
  if (chosen.empty() || !fileExists(chosen))
    return false;
  auto data = readFileBytes(chosen, kMaxOpenSize);
  if (!data) {
    show(host_, "Не удалось прочитать файл " + chosen);
    return false;
  }
  fw.binPath = chosen;
  setCaptionFor(chosen);
  fw.bin = std::move(*data);

  fw.binVersion = findVersion(fw);
  if (!fw.binVersion.empty()) {
    form.caption += " (" + cp1251ToUtf8(fw.binVersion) + ")";
    loadMapBin(fw, model, host_, 1, true);
  } else {
    show(host_, "Тип прошивки не удалось определить");
  }
  if (!findLanguages(fw))
    show(host_, "Таблица описания языков не найдена");
  if (!findStrings(fw)) {
    show(host_, "Строковые реcурсы не найдены");
    return true;
  }
  form.languages.clear();
  for (std::size_t i = 0; i < fw.langList.size(); ++i) {
    const auto number = static_cast<std::size_t>(fw.langList[i] % 50);
    form.languages.push_back({"b" + std::to_string(i), fw.langNames[number], fw.langPtr[i]});
  }
  form.label = "С каким языком будем работать?";
  if (form.languages.size() > 3) {
    fw.langIndex = 3;
    form.selectedLanguage = 3;
  } else {
    fw.langIndex = 0;
    form.selectedLanguage = form.languages.empty() ? -1 : 0;
  }
  const std::uint8_t mblk[] = {'M', 'B', 'L', 'K', 0};
  form.image2Visible = findBytes(fw.bin, ByteView(mblk, 5)).has_value();
  return true;
}

namespace {
// The position behind "b" in a languages-list key.
int positionOfKey(const std::string &key) {
  if (key.size() < 2 || key[0] != 'b')
    return -1;
  int v = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9' || v > 100000)
      return -1;
    v = v * 10 + (key[i] - '0');
  }
  return v;
}
} // namespace

void Editor::lstLengv_ItemClick(const std::string &key) {
  if (!form.languagesEnabled)
    return;
  const int pos = positionOfKey(key);
  if (pos < 0 || static_cast<std::size_t>(pos) >= form.languages.size())
    return;
  fw.langIndex = static_cast<std::int16_t>(pos);
  form.selectedLanguage = pos;
}

void Editor::lstLengv_DblClick() {
  if (languageConfirmed_ || !form.languagesEnabled || form.languages.empty())
    return;
  if (fw.langIndex == 0 && form.selectedLanguage >= 0)
    fw.langIndex = static_cast<std::int16_t>(form.selectedLanguage);
  languageConfirmed_ = true;
  form.languagesEnabled = false;
  form.languagesVisible = false;
  form.status[0] = "Загрузка языковых ресурсов";
  form.pbVisible = true;
  host_.redraw();

  const auto index = static_cast<std::size_t>(fw.langIndex);
  if (index < fw.langPtr.size())
    loadLanguage(fw, fw.langPtr[index], languageTextCount(fw, index));

  form.pbVisible = false;
  form.status[0] = "Комментарий";
  form.tMenuVisible = true;
  form.label = "Ресурсы прошивки";
  mapSkipped_ = loadMapBin(fw, model, host_, 0, true).skipped;
  if (!mapSkipped_.empty()) {
    form.status[0] = "Пропущено строк карты: " + std::to_string(mapSkipped_.size());
    form.statusTooltip.clear();
    constexpr std::size_t kListed = 40; // a tooltip, not a report: map-check lists them all
    for (std::size_t i = 0; i < mapSkipped_.size() && i < kListed; ++i) {
      const auto &line = mapSkipped_[i];
      form.statusTooltip += (form.statusTooltip.empty() ? "" : "\n") + std::to_string(line.line) +
                            ": " + line.reason + ": " + cp1251ToUtf8(line.text);
    }
    if (mapSkipped_.size() > kListed)
      form.statusTooltip += "\n…";
  }
}

void Editor::SetLine(float i) {
  const float value = static_cast<float>(kProgressMax) * i;
  if (value >= 0 && value <= static_cast<float>(kProgressMax))
    form.pbValue = static_cast<int>(std::nearbyint(value));
  host_.yieldEvents();
}

void Editor::runAnalysis() {
  analysing_ = true;
  form.pbVisible = true;
  form.pbValue = 0;
  model.tMenu.remove("f");
  model.tMenu.addRoot("f", w1251("Найденные ресурсы"));
  SetLine(0);
  findMenus(fw, model, [this](float i) { SetLine(i); });
  SetLine(0);
  // The key nodes and items the analysis adds to the key tree are one undoable change.
  recordEdit([&] {
    if (findKeyTables(fw, model, host_))
      loadMapBin(fw, model, host_, 0, false);
  });
  form.command2Caption = "Сохранить mnu";
  form.pbVisible = false;
  analysing_ = false;
  host_.redraw();
}

void Editor::Command2_Click(const std::string &targetOverride) {
  // A press that arrives through the progress updates of a running analysis is ignored.
  if (analysing_)
    return;
  if (form.command2Caption == "Сохранить mnu") {
    lastMapWritten_ = writeMap(fw, model, host_, targetOverride);
    return;
  }
  runAnalysis();
}

void Editor::Command1_Click() {
  // A save during the analysis would grow the image under the running search.
  if (saving_ || analysing_ || !form.command1Enabled)
    return;
  saving_ = true;
  form.command1Enabled = false;
  host_.redraw();
  lastSave_ = SaveOutcome{};
  if (imageOpen()) {
    SetUpdate(fw, model, host_);
    lastSave_ = saveDif(fw, host_);
    form.status[0] = "Комментарий";
  }
  form.command1Enabled = true;
  saving_ = false;
  host_.redraw();
}

void Editor::lmenu_KeyUp(int keyCode) {
  recordEdit([&] { tirvol::lmenu_KeyUp(model, host_, keyCode); });
}
void Editor::mnuDel_Click() {
  recordEdit([&] { deleteItem(model, host_); });
}
void Editor::mnuUp_Click() { lmenu_KeyUp(VK_ADD); }
void Editor::mnuDown_Click() { lmenu_KeyUp(VK_SUBTRACT); }

void Editor::dragItemTo(const std::string &itemKey, int row) {
  Node *item = model.lmenu.find(itemKey);
  if (!item || !item->parent)
    return;
  recordEdit([&] {
    model.lmenu.select(item);
    int steps = row - model.lmenu.rowOf(*item);
    const int code = steps < 0 ? VK_ADD : VK_SUBTRACT;
    for (steps = std::abs(steps); steps > 0; --steps) {
      const Node *selected = model.lmenu.selected();
      const int before = selected ? model.lmenu.rowOf(*selected) : -1;
      tirvol::lmenu_KeyUp(model, host_, code);
      selected = model.lmenu.selected();
      if (!selected || model.lmenu.rowOf(*selected) == before)
        break; // at the end of the menu, or an item the keys do not move
    }
  });
}

bool Editor::dropResource(const std::string &resourceKey, const std::string &lmenuKey) {
  Node *resource = model.tMenu.find(resourceKey);
  Node *target = model.lmenu.find(lmenuKey);
  if (!resource || !target)
    return false;
  model.tMenu.select(resource);
  model.lmenu.select(target);
  return tMenu_DblClick();
}

bool Editor::undo() { return undoStack_.undo(model.lmenu); }
bool Editor::redo() { return undoStack_.redo(model.lmenu); }

bool Editor::lmenu_MouseUp(Node *node) {
  if (!node)
    return false;
  if (!node->key.empty() && node->key[0] == 'k') {
    // The title edit works on the key under the pointer, so that node is selected first and
    // the in-place editor opens on it.
    model.lmenu.select(node);
    titleEditText_ = beginTitleEdit(model, *node);
    return false;
  }
  return true;
}

void Editor::lmenu_AfterLabelEdit(const std::string &newText) {
  recordEdit([&] { endLabelEdit(model, newText); });
}
bool Editor::tMenu_DblClick() {
  return recordEdit([&] { return tirvol::tMenu_DblClick(model); });
}

void Editor::hintCheck1() {
  form.status[1] = "Позволяет разместить меню внутри бина, т.е. сделать универсальный патч";
}
void Editor::hintCommand1() {
  form.status[1] = "Сохранение вашего меню в формате Dif файла или всего бина.";
}
void Editor::hintImage2() {
  form.status[1] = "В прошивке есть код изменённый в Quillan или этой программой";
}
void Editor::hintBackground() { form.status[1].clear(); }
void Editor::hintLmenu() { form.status[1] = "Исправьте, если необходимо названия пунктов"; }
void Editor::hintTMenu(const Node *node) {
  if (!node || node->key.size() < 2) {
    form.status[1].clear();
    return;
  }
  if (node->key[0] == 'm' || node->key[0] == 'p')
    form.status[1] = "Это можно добавить в качестве пункта меню";
}

} // namespace tirvol
