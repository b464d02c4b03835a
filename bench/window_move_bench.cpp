// Moving an item in the window's key tree («Переместить вверх», then down again) on the
// sample's map with n more keys: the edit, the models' notifications, the views' update, the
// selection following the item and the window's refresh, events processed, which draws what
// the move changed, offscreen. n = 0 is the sample itself; the figure should not grow with n.
//
// BM_WindowMoveItemRedrawn also draws the whole key tree after each move. That adds the
// drawing of every row on screen, which depends on how many rows there are to show, not on
// the move: the sample's tree fills less than half of the view, the longer maps all of it.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "MainWindow.h"
#include "TreeModel.h"
#include "crafted_run.h"
#include "offscreen_main.h"

using namespace tirvol;

namespace {

// An item of the sample's key menus with an item before it, which may move both ways.
const std::string kItem = "m231936";

// Counts the paints of a widget, so that a run that drew nothing shows it.
class PaintCount : public QObject {
public:
  long paints = 0;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

void moveItem(benchmark::State &state, bool redrawAll) {
  const int n = static_cast<int>(state.range(0));
  const crafted::Files &files = crafted::filesFor("keys", n);
  crafted::QuietHost host;
  MainWindow window(files.dir, &host);
  window.show();
  window.startUp(files.image);
  auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lstLengv"));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(10, list->viewport()->height() - 5));
  auto *view = window.findChild<QTreeView *>(QStringLiteral("lmenu"));
  auto *model = static_cast<TreeModel *>(view->model());
  Node *item = window.editor().model.lmenu.find(kItem);
  if (!item || !window.editor().languageConfirmed()) {
    state.SkipWithError("the sample's item is not in the key tree");
    return;
  }
  view->expand(model->indexOf(item->parent));
  view->setCurrentIndex(model->indexOf(item));
  QApplication::processEvents();
  view->viewport()->repaint();
  // The key tree's edit actions, shared by the menu bar and the item popup.
  auto *up = window.findChild<QAction *>(QStringLiteral("actUp"));
  auto *down = window.findChild<QAction *>(QStringLiteral("actDown"));
  if (!up || !down) {
    state.SkipWithError("the window has no «Переместить вверх» / «вниз» actions");
    return;
  }
  PaintCount count;
  view->viewport()->installEventFilter(&count);
  bool goingUp = true;
  for (auto _ : state) {
    (goingUp ? up : down)->trigger();
    QApplication::processEvents();
    if (redrawAll)
      view->viewport()->repaint();
    goingUp = !goingUp;
  }
  view->viewport()->removeEventFilter(&count);
  state.counters["keys"] = static_cast<double>(window.editor().model.lmenu.roots().size());
  state.counters["paints"] =
      benchmark::Counter(static_cast<double>(count.paints), benchmark::Counter::kAvgIterations);
}

void BM_WindowMoveItem(benchmark::State &state) { moveItem(state, false); }
void BM_WindowMoveItemRedrawn(benchmark::State &state) { moveItem(state, true); }

// The sample and the sample with 1 000 to 100 000 more keys.
void keyCounts(benchmark::internal::Benchmark *b) {
  b->Arg(0)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_WindowMoveItem)->Apply(keyCounts);
BENCHMARK(BM_WindowMoveItemRedrawn)->Apply(keyCounts);

} // namespace

int main(int argc, char **argv) { return tirvol::bench::runOffscreen(argc, argv); }
