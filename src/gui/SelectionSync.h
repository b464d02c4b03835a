#pragma once
// Keeps a tree view's current item and its core Tree's selected node the same. The tree is
// the master: the editing commands select nodes in it and the view follows; the user's
// clicks and arrow keys move the view's current item, which selects that node in the tree,
// and a view that shows nothing selected leaves nothing selected in the tree.
// Changes that Qt makes by itself while rows come and go are not passed on, and the view is
// put back on the tree's selection afterwards.

#include <QObject>

class QTreeView;

namespace tirvol {

class TreeModel;

class SelectionSync : public QObject {
  Q_OBJECT

public:
  // The view must already show model; the object lives as long as the view.
  SelectionSync(QTreeView &view, TreeModel &model);

  // Puts the view's current item on the tree's selected node.
  void showTreeSelection();

private:
  void viewCurrentChanged();
  void viewSelectionChanged();

  QTreeView &view_;
  TreeModel &model_;
  bool syncing_ = false;
};

} // namespace tirvol
