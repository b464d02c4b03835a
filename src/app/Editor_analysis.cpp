// The progress bar, the analysis behind "Анализ" and the map writing behind "Сохранить mnu".
#include "app/Editor.h"

#include <cmath>

#include "analysis/analysis.h"
#include "app/asking.h"
#include "text/cp1251.h"

namespace tirvol {

void Editor::SetLine(float i) {
  const float value = static_cast<float>(kProgressMax) * i;
  if (value >= 0 && value <= static_cast<float>(kProgressMax))
    form.progress.percent = static_cast<int>(std::nearbyint(value));
  host_.yieldEvents();
}

void Editor::runAnalysis() {
  analysing_ = true;
  form.progress.visible = true;
  form.progress.percent = 0;
  {
    // The view hears the found menus as one reset, not one row at a time.
    const Tree::Batch batch(model.tMenu);
    model.tMenu.remove("f");
    model.tMenu.addRoot("f", w1251("Найденные ресурсы"));
    SetLine(0);
    findMenus(fw, model, [this](float i) { SetLine(i); });
  }
  SetLine(0);
  // The key nodes and items the analysis adds to the key tree are one undoable change.
  recordEdit([&] {
    if (const Outcome keys = findKeyTables(fw, model); keys)
      loadMapBin(fw, model, MapPass::Refill);
    else
      host_.message(keys.text, "", Icon::None);
  });
  form.analysisButton = AnalysisButton::WriteMap;
  if (form.done == kNoMapHint) {
    form.done = "Анализ выполнен: проверьте деревья и нажмите «Сохранить mnu»";
    form.doneTooltip = form.done;
  }
  form.progress.visible = false;
  analysing_ = false;
  host_.redraw();
}

void Editor::analyse() {
  // A press that arrives through the progress updates of a running analysis is ignored, and
  // once the analysis ran the button writes the map instead.
  if (analysing_ || form.analysisButton != AnalysisButton::Analyse || !canAnalyse())
    return;
  runAnalysis();
}

void Editor::writeFoundMap(const std::string &target) {
  if (analysing_ || form.analysisButton != AnalysisButton::WriteMap || !canAnalyse())
    return;
  // After a port the map carried over is written as it came, else the one the analysis found.
  const MapWritten written = portedMap_ ? writeMapText(fw, model, host_, *portedMap_, target)
                                        : writeMap(fw, model, host_, target);
  lastMapWritten_ = written.path;
  lastMapKept_ = written.backup;
  noteMapWritten(written.backup);
}

} // namespace tirvol
