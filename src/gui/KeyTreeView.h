#pragma once
// The key tree's view. While a drag passes over it, the drop line or outline shows only where
// the pointer is and a drop would be taken: Qt's view keeps the last place's mark when the
// pointer moves on to a place that refuses the drop, which tells the user the wrong thing.

#include <QTreeView>

namespace tirvol {

class KeyTreeView : public QTreeView {
public:
  using QTreeView::QTreeView;

protected:
  void dragMoveEvent(QDragMoveEvent *event) override;
};

} // namespace tirvol
