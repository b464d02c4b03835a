#include "KeyTreeView.h"

#include <QAccessible>
#include <QDragMoveEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

#include "TreeModel.h"

namespace tirvol {

void KeyTreeView::setModel(QAbstractItemModel *model) {
  disconnect(aboutToMove_);
  disconnect(moved_);
  movesHere_ = false;
  reorder_ = Reorder::None;
  folded_.clear();
  QTreeView::setModel(model);
  // Only TreeModel's indexes are known to be places; Qt's view connects its relayout to every
  // model's rowsMoved, by name, as QTreeView itself reconnects some of its base's slots.
  if (!qobject_cast<TreeModel *>(model))
    return;
  movesHere_ = disconnect(model, SIGNAL(rowsMoved(QModelIndex, int, int, QModelIndex, int)), this,
                          SLOT(_q_rowsMoved(QModelIndex, int, int, QModelIndex, int)));
  if (!movesHere_)
    return;
  aboutToMove_ =
      connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &KeyTreeView::rowsAboutToMove);
  moved_ = connect(model, &QAbstractItemModel::rowsMoved, this,
                   [this](const QModelIndex &parent) { rowsMovedHere(parent); });
}

bool KeyTreeView::showsChildrenOf(const QModelIndex &parent) const {
  for (QModelIndex i = parent; i.isValid(); i = i.parent())
    if (!isExpanded(i) || isRowHidden(i.row(), i.parent()))
      return false;
  return true;
}

void KeyTreeView::rowsAboutToMove(const QModelIndex &from, int first, int last,
                                  const QModelIndex &to, int row) {
  folded_.clear();
  // An open editor is given the model's text on a redraw of its row, where Qt's relayout
  // keeps what the user typed; below another root the rows are left to Qt as well.
  if (from != to || state() == EditingState || rootIndex().isValid()) {
    reorder_ = Reorder::Relayout;
    return;
  }
  firstRow_ = std::min(first, row);
  lastRow_ = std::max(last, row - 1);
  if (!showsChildrenOf(from)) {
    // Not laid out: the expanded nodes among the rows follow their nodes by themselves.
    reorder_ = Reorder::Unseen;
    return;
  }
  for (int r = firstRow_; r <= lastRow_; ++r)
    if (isRowHidden(r, from)) {
      reorder_ = Reorder::Relayout;
      return;
    }
  reorder_ = Reorder::InPlace;
  // Folding and unfolding here is no act of the user's: no animation, no signals.
  const bool animated = isAnimated();
  setAnimated(false);
  const QSignalBlocker quiet(this);
  for (int r = firstRow_; r <= lastRow_; ++r) {
    const QModelIndex index = model()->index(r, 0, from);
    if (isExpanded(index)) {
      folded_.append(QPersistentModelIndex(index));
      collapse(index);
    }
  }
  setAnimated(animated);
}

void KeyTreeView::rowsMovedHere(const QModelIndex &parent) {
  const Reorder reorder = std::exchange(reorder_, Reorder::None);
  if (reorder == Reorder::Unseen)
    return;
  if (reorder != Reorder::InPlace) {
    // What Qt's view does after any move.
    scheduleDelayedItemsLayout();
    if (QAccessible::isActive()) {
      QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
      QAccessible::updateAccessibility(&event);
    }
    return;
  }
  // The rows keep their places and now hold other nodes: their texts, heights and whether
  // they have children are read again, and they are drawn again across the whole width (the
  // selected row's highlight covers its branch marks, which a change of data leaves as they
  // were); the folded nodes open at their new rows.
  const QModelIndex first = model()->index(firstRow_, 0, parent);
  const QModelIndex last = model()->index(lastRow_, 0, parent);
  dataChanged(first, last);
  const int top = visualRect(first).top();
  viewport()->update(0, top, viewport()->width(), visualRect(last).bottom() + 1 - top);
  const bool animated = isAnimated();
  setAnimated(false);
  const QSignalBlocker quiet(this);
  for (const QPersistentModelIndex &index : std::exchange(folded_, {}))
    if (index.isValid())
      expand(index);
  setAnimated(animated);
}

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
