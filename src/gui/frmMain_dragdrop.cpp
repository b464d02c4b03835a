// Drag and drop on the trees: an item of lmenu dragged within its key's menu moves there, a
// resource dragged from tMenu onto a key or one of its items is added to that key's menu.
// Both go through the Editor as the keys and the double-click do, so each is one undoable
// change and the views follow the tree; Qt moves no rows itself.
#include "frmMain.h"

#include <QTreeView>

#include <algorithm>

#include "TreeModel.h"

namespace tirvol {

namespace {

bool hasPrefix(const Node &node, char prefix) {
  return node.key.size() >= 2 && node.key[0] == prefix;
}

// The items the keys move: those made from menus and resources ("m"). Key nodes and the
// commands loaded straight from a key slot ("p") stay where they are.
bool movableItem(const Node &node) { return node.parent != nullptr && hasPrefix(node, 'm'); }

// Menus and commands below the roots of tMenu.
bool addableResource(const Node &node) {
  return node.parent != nullptr && (hasPrefix(node, 'm') || hasPrefix(node, 'p'));
}

} // namespace

void frmMain::createDragAndDrop() {
  lmenuModel_->setDraggable(movableItem, Qt::MoveAction);
  lmenuModel_->setDropHandler(
      [this](const void *source, const std::string &key, Node *target, int row, bool apply) {
        return lmenu_Drop(source, key, target, row, apply);
      });
  tMenuModel_->setDraggable(addableResource, Qt::CopyAction);

  lmenu->setDragEnabled(true);
  lmenu->setAcceptDrops(true);
  lmenu->setDropIndicatorShown(true);
  lmenu->setDragDropMode(QAbstractItemView::DragDrop);
  lmenu->setDefaultDropAction(Qt::MoveAction);
  tMenu->setDragEnabled(true);
  tMenu->setDragDropMode(QAbstractItemView::DragOnly);
}

bool frmMain::lmenu_Drop(const void *source, const std::string &key, Node *target, int row,
                         bool apply) {
  // Not while the analysis fills the trees, nor while a label is being typed. Between two
  // keys nothing is taken: a menu belongs to one key.
  if (editor_.analysing() || labelEditOpen_ || target == nullptr)
    return false;
  if (source == lmenuModel_.get()) {
    Node *item = editor_.model.lmenu.find(key);
    return item && movableItem(*item) && dropItem(*item, target, row, apply);
  }
  if (source == tMenuModel_.get()) {
    const Node *resource = editor_.model.tMenu.find(key);
    return resource && addableResource(*resource) && dropResource(*resource, target, apply);
  }
  return false;
}

bool frmMain::dropItem(Node &item, const Node *target, int row, bool apply) {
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
    // The move makes the item anew; its key is copied before the node goes.
    const std::string key = item.key;
    editor_.dragItemTo(key, to);
    refresh();
  }
  return true;
}

bool frmMain::dropResource(const Node &resource, const Node *target, bool apply) {
  // The item made from a resource is always an "m" node; one that is there already is not
  // added again, and the pointer says so before the drop.
  if (editor_.model.lmenu.contains("m" + resource.key.substr(1)))
    return false;
  if (!apply)
    return true;
  const std::string resourceKey = resource.key;
  const std::string targetKey = target->key;
  const bool added = editor_.dropResource(resourceKey, targetKey);
  refresh();
  return added;
}

} // namespace tirvol
