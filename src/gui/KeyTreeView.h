#pragma once
// The key tree's view. While a drag passes over it, the drop line or outline shows only where
// the pointer is and a drop would be taken: Qt's view keeps the last place's mark when the
// pointer moves on to a place that refuses the drop, which tells the user the wrong thing.
//
// A reorder among one node's children («Переместить вверх» / «вниз», a drag within a menu,
// their undo) is redrawn in place. Qt's tree view lays out every row it shows after any move
// of rows, which on a map of many keys costs far more than the move. The model's indexes are
// places (a row under a parent, see TreeModel), so after a reorder every row the view has laid
// out still names the node now there: the view redraws the rows that changed hands, and a
// node among them whose children were shown is folded before the move and unfolded at its
// new row (local operations that touch its own rows only), keeping its subtree's state. A
// move to another parent, or one the view cannot redraw so (hidden rows, an open editor), is
// laid out as Qt does it.

#include <QList>
#include <QPersistentModelIndex>
#include <QTreeView>

namespace tirvol {

class KeyTreeView : public QTreeView {
public:
  using QTreeView::QTreeView;

  void setModel(QAbstractItemModel *model) override;

protected:
  void dragMoveEvent(QDragMoveEvent *event) override;

private:
  void rowsAboutToMove(const QModelIndex &from, int first, int last, const QModelIndex &to,
                       int row);
  void rowsMovedHere(const QModelIndex &parent);
  // Whether parent's children are among the rows the view has laid out.
  [[nodiscard]] bool showsChildrenOf(const QModelIndex &parent) const;

  QMetaObject::Connection aboutToMove_;
  QMetaObject::Connection moved_;
  // Whether Qt's own relayout after a move was taken over (false with a model of another kind
  // or a Qt whose view does it elsewhere: then Qt lays out as before).
  bool movesHere_ = false;
  // The reorder under way: how it is redrawn, the rows that change hands, and the nodes among
  // them folded for the move (they follow their nodes) to unfold again.
  enum class Reorder { None, Unseen, InPlace, Relayout };
  Reorder reorder_ = Reorder::None;
  int firstRow_ = 0;
  int lastRow_ = 0;
  QList<QPersistentModelIndex> folded_;
};

} // namespace tirvol
