// Placing the window's controls: design units and the resize rules.
#include "MainWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

#include "ElidedLabel.h"
#include "FormSurface.h"
#include "TreeSplitter.h"
#include <QMenuBar>

namespace tirvol {

namespace {
constexpr double kTwipsPerInch = 1440.0;
// The smallest outer size the window may have.
constexpr double kMinWidth = 6500;
constexpr double kMinHeight = 4000;
// Neither tree is made narrower than this with the handle.
constexpr double kMinTreeWidth = 1200;
} // namespace

int MainWindow::twipsX(double twips) const { return qRound(twips * logicalDpiX() / kTwipsPerInch); }
int MainWindow::twipsY(double twips) const { return qRound(twips * logicalDpiY() / kTwipsPerInch); }

void MainWindow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The menu bar across the top, the form below it; the form's resize runs layOutForm.
  const int barHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, width(), barHeight);
  form_->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
}

void MainWindow::layOutForm() {
  if (isMinimized())
    return;

  // The minimum is for the outer size; the frame is known only once the window is shown.
  const QSize frame = frameGeometry().size() - size();
  const QSize minimumInner(std::max(1, twipsX(kMinWidth) - frame.width()),
                           std::max(1, twipsY(kMinHeight) - frame.height()));
  if (minimumSize() != minimumInner)
    setMinimumSize(minimumInner);
  if (width() < minimumInner.width() || height() < minimumInner.height()) {
    resize(std::max(width(), minimumInner.width()), std::max(height(), minimumInner.height()));
    return; // the resize comes back here
  }

  const int scaleWidth = form_->width();
  const int scaleHeight = form_->height();
  const int stHeight = st->height();
  st->setGeometry(0, scaleHeight - stHeight, scaleWidth, stHeight);

  addedBlocksIndicator_->move(scaleWidth - addedBlocksIndicator_->width(),
                              addedBlocksIndicator_->y());

  // A withdrawn languages list comes back to its place too, but stays hidden.
  lstLengv->setGeometry(twipsX(60), lstLengv->y(), std::max(0, scaleWidth - twipsX(60)),
                        std::max(0, scaleHeight - lstLengv->y() - stHeight));
  lstLengv->setColumnWidth(0, std::max(0, lstLengv->width() - twipsX(30)));

  // lmenu keeps its width, the designed one or the one the handle gave it, leaving room for
  // a narrow resource tree.
  int keyWidth = lmenu->width();
  if (keyTreeWidth_ > 0)
    keyWidth = std::max(std::min(keyTreeWidth_, scaleWidth - twipsX(kMinTreeWidth + 30)),
                        twipsX(kMinTreeWidth));
  lmenu->setGeometry(scaleWidth - keyWidth, lmenu->y(), keyWidth,
                     std::max(0, lstLengv->height() - twipsY(600)));
  tMenu->setGeometry(0, lmenu->y(), std::max(0, lmenu->x() - twipsX(30)), lmenu->height());
  treeSplitter_->setGeometry(tMenu->x() + tMenu->width(), lmenu->y(),
                             lmenu->x() - tMenu->x() - tMenu->width(), lmenu->height());

  analysisButton_->move(analysisButton_->x(), lmenu->y() + lmenu->height() + twipsY(127.5));
  insideCheck_->move(insideCheck_->x(), analysisButton_->y() + twipsY(60));
  saveButton_->move(scaleWidth - saveButton_->width() - analysisButton_->x(), analysisButton_->y());

  if (pb->isVisible())
    placeProgressBar();
}

void MainWindow::placeProgressBar() {
  // Exactly over the status bar's second panel, wherever the first panel's text put it.
  if (st->layout())
    st->layout()->activate();
  const int left = stPanel2->mapTo(form_, QPoint(0, 0)).x();
  pb->setGeometry(left, st->y(), stPanel2->width(), st->height());
}

} // namespace tirvol
