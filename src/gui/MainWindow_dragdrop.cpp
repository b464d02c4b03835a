// Drag and drop on the trees: an item of lmenu dragged within its key's menu moves there, a
// resource dragged from tMenu onto a key or one of its items is added to that key's menu.
// Both go through the Editor as the keys and the double-click do, so each is one undoable
// change and the views follow the tree; Qt moves no rows itself.
#include "MainWindow.h"

#include <QTreeView>

#include <algorithm>

#include "TreeModel.h"

namespace tirvol {

void MainWindow::createDragAndDrop() {
  // What may be dragged is what may move, and what may be added: the Editor says.
  lmenuModel_->setDraggable([this](const Node &node) { return editor_.canMove(&node).ok(); },
                            Qt::MoveAction);
  lmenuModel_->setDropHandler(
      [this](const void *source, const std::string &key, Node *target, int row, bool apply) {
        return onKeyTreeDrop(source, key, target, row, apply);
      });
  tMenuModel_->setDraggable([this](const Node &node) { return editor_.canAdd(&node).ok(); },
                            Qt::CopyAction);

  lmenu->setDragEnabled(true);
  lmenu->setAcceptDrops(true);
  lmenu->setDropIndicatorShown(true);
  lmenu->setDragDropMode(QAbstractItemView::DragDrop);
  lmenu->setDefaultDropAction(Qt::MoveAction);
  tMenu->setDragEnabled(true);
  tMenu->setDragDropMode(QAbstractItemView::DragOnly);
}

bool MainWindow::onKeyTreeDrop(const void *source, const std::string &key, Node *target, int row,
                               bool apply) {
  // Not while the analysis fills the trees, nor while a label is being typed. Between two
  // keys nothing is taken: a menu belongs to one key.
  if (editor_.analysing() || labelEditOpen_ || target == nullptr)
    return false;
  if (source == lmenuModel_.get()) {
    Node *item = editor_.model.lmenu.find(key);
    return item && editor_.canMove(item) && dropItem(*item, target, row, apply);
  }
  if (source == tMenuModel_.get()) {
    const Node *resource = editor_.model.tMenu.find(key);
    return resource && dropResource(*resource, target, apply);
  }
  return false;
}

bool MainWindow::dropItem(Node &item, const Node *target, int row, bool apply) {
  const Tree &tree = editor_.model.lmenu;
  const Node *menuKey = item.parent;
  const int from = tree.rowOf(item);
  int to = 0;
  if (target == menuKey) {
    // Between two items (before row, counted with the item still in place), or onto the key
    // itself: to the top of its menu.
    to = row < 0 ? 0 : (row > from ? row - 1 : row);
  } else if (target->parent == menuKey && row < 0) {
    // Onto another item of the menu: into its place, as the keys would carry it there.
    to = tree.rowOf(*target);
  } else {
    return false; // another key's menu
  }
  to = std::clamp(to, 0, static_cast<int>(menuKey->children.size()) - 1);
  if (to == from)
    return false;
  if (apply) {
    editor_.dragItemTo(&item, to);
    refresh();
  }
  return true;
}

bool MainWindow::dropResource(const Node &resource, Node *target, bool apply) {
  // What the Editor would refuse is refused before the drop: the pointer says so.
  if (!apply)
    return editor_.canAdd(&resource, target).ok();
  const bool added = editor_.addResource(&resource, target);
  refresh();
  return added;
}

} // namespace tirvol
