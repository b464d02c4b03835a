// Moving an item in the window's key tree («Переместить вверх», then down again) on the
// sample's map with n more keys: the edit, the models' notifications, the views' relayout,
// the selection following the item and the window's refresh, events processed and the key
// tree drawn, offscreen. n = 0 is the sample itself; the figure should not grow with n.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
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

void BM_WindowMoveItem(benchmark::State &state) {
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
  bool goingUp = true;
  for (auto _ : state) {
    (goingUp ? up : down)->trigger();
    QApplication::processEvents();
    view->viewport()->repaint();
    goingUp = !goingUp;
  }
  state.counters["keys"] = static_cast<double>(window.editor().model.lmenu.roots().size());
}
BENCHMARK(BM_WindowMoveItem)
    ->Arg(0)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return tirvol::bench::runOffscreen(argc, argv); }
