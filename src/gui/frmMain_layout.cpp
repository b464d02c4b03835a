// Placing the window's controls: design units and the resize rules.
#include "frmMain.h"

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

namespace tirvol {

namespace {
constexpr double kTwipsPerInch = 1440.0;
// The smallest outer size the window may have.
constexpr double kMinWidth = 6500;
constexpr double kMinHeight = 4000;
} // namespace

int frmMain::twipsX(double twips) const { return qRound(twips * logicalDpiX() / kTwipsPerInch); }
int frmMain::twipsY(double twips) const { return qRound(twips * logicalDpiY() / kTwipsPerInch); }

void frmMain::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void frmMain::Form_Resize() {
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

  const int scaleWidth = width();
  const int scaleHeight = height();
  const int stHeight = st->height();
  st->setGeometry(0, scaleHeight - stHeight, scaleWidth, stHeight);

  Image2->move(scaleWidth - Image2->width(), Image2->y());

  // A withdrawn languages list comes back to its place too, but stays hidden.
  lstLengv->setGeometry(twipsX(60), lstLengv->y(), std::max(0, scaleWidth - twipsX(60)),
                        std::max(0, scaleHeight - lstLengv->y() - stHeight));
  lstLengv->setColumnWidth(0, std::max(0, lstLengv->width() - twipsX(30)));

  lmenu->setGeometry(scaleWidth - lmenu->width(), lmenu->y(), lmenu->width(),
                     std::max(0, lstLengv->height() - twipsY(600)));
  tMenu->setGeometry(0, lmenu->y(), std::max(0, lmenu->x() - twipsX(30)), lmenu->height());

  Command2->move(Command2->x(), lmenu->y() + lmenu->height() + twipsY(127.5));
  Check1->move(Check1->x(), Command2->y() + twipsY(60));
  Command1->move(scaleWidth - Command1->width() - Command2->x(), Command2->y());

  if (pb->isVisible())
    placeProgressBar();
}

void frmMain::placeProgressBar() {
  // Exactly over the status bar's second panel, wherever the first panel's text put it.
  if (st->layout())
    st->layout()->activate();
  const int left = stPanel2->mapTo(this, QPoint(0, 0)).x();
  pb->setGeometry(left, st->y(), stPanel2->width(), st->height());
}

} // namespace tirvol
