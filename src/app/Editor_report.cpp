// What the window says after a save or a map write: which files were written, or why none
// was. A save that wrote its files is the tree's new clean state.
#include "app/Editor.h"

#include <algorithm>

#include "core/files.h"

namespace tirvol {

namespace {

void listWritten(FormState &form, const char *lead, const std::vector<std::string> &paths) {
  form.done = lead;
  form.doneTooltip.clear();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    form.done += (i ? ", " : " ") + fileNameOf(paths[i]);
    form.doneTooltip += (i ? "\n" : "") + paths[i];
  }
}

} // namespace

void Editor::noteSave() {
  const SaveOutcome &s = lastSave_;
  form.doneTooltip.clear();
  if (s.status == Status::Failed) {
    std::string why = s.text;
    std::replace(why.begin(), why.end(), '\n', ' ');
    form.done = "Не записано: " + why;
    form.doneTooltip = form.done;
  } else if (!s.written.empty()) {
    listWritten(form, "Записано:", s.written);
    if (!s.keptOpened.empty()) {
      form.done += ", прежний — " + fileNameOf(s.keptOpened);
      form.doneTooltip += "\n" + s.keptOpened;
    }
    undoStack_.setClean();
  } else if (s.status == Status::Unchanged) {
    form.done = "Не записано: изменений бина нет";
  } else if (!imageOpen()) {
    form.done = "Не записано: образ не открыт";
  } else {
    form.done = "Сохранение отменено, ничего не записано";
  }
}

void Editor::noteMapWritten(const std::string &backup) {
  if (lastMapWritten_.empty()) {
    form.done = "Карта ресурсов не записана";
    form.doneTooltip.clear();
    return;
  }
  listWritten(form, "Записана карта:", {lastMapWritten_});
  // The folder too: the next lookup finds the map only in one of the map folders.
  const std::string folder = lastMapWritten_.substr(
      0, lastMapWritten_.size() -
             std::min(lastMapWritten_.size(), fileNameOf(lastMapWritten_).size() + 1));
  if (!folder.empty())
    form.done += " в " + folder;
  if (!backup.empty()) {
    form.done += ", прежняя — " + fileNameOf(backup);
    form.doneTooltip += "\n" + backup;
  }
}

void Editor::noteNoMap() {
  // Without a map the trees hold only what the key slots name; the analysis finds the rest
  // and "Сохранить mnu" keeps it for the next time.
  form.done = kNoMapHint;
  form.doneTooltip = model.mapPath.empty() ? form.done : "Искали: " + model.mapPath;
}

} // namespace tirvol
