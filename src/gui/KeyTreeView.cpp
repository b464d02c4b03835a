#include "KeyTreeView.h"

#include <QDragMoveEvent>

namespace tirvol {

void KeyTreeView::dragMoveEvent(QDragMoveEvent *event) {
  // The view works out the place only while the mark is on; a refused place hides it.
  setDropIndicatorShown(true);
  QTreeView::dragMoveEvent(event);
  if (!event->isAccepted()) {
    setDropIndicatorShown(false);
    viewport()->update();
  }
}

} // namespace tirvol
