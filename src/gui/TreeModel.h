#pragma once
// A Qt item model over one core Tree (the key tree `lmenu` or the resource tree `tMenu`).
// The tree stays the only store: the model hears every change through TreeObserver and
// reports it with the matching begin/end calls, so the views follow edits row by row; a
// batch of many changes (an analysis, a map load) arrives as one reset. Rows come from the
// tree, which knows them without a search.
//
// An index names a place: a row under a parent node (its internal pointer, nullptr at the top
// level), as in Qt's own item models, and the node is whatever sits there. Qt's moves carry
// persistent indexes (selection, current item, expanded nodes) along with their nodes; a view
// that keeps plain indexes (QTreeView's laid-out rows) still finds the right node in every row
// after a reorder among siblings, so KeyTreeView redraws those rows instead of laying out the
// whole tree again.
//
// Node texts are Windows-1251; the model hands them to Qt as Unicode.
//
// Drag and drop carries a node as kNodeMimeType: which model it left and the node's key.
// A drop never changes rows here; it goes to the drop handler, which edits the tree through
// the Editor, and the model then follows the tree as after any other edit. The model has no
// insertRows, removeRows or moveRows, so what Qt does by itself around a drop (removing the
// dragged rows after a move) changes nothing.

#include <QAbstractItemModel>

#include <functional>
#include <string>

#include "menus/Tree.h"

namespace tirvol {

class TreeModel : public QAbstractItemModel, private TreeObserver {
  Q_OBJECT

public:
  // Called when the user commits an in-place edit of node with text as typed (UTF-8).
  using EditFn = std::function<void(Node &node, const std::string &text)>;
  // A node's tooltip, UTF-8 ("" for none).
  using TooltipFn = std::function<std::string(const Node &node)>;
  // Whether node may be dragged.
  using DragFn = std::function<bool(const Node &node)>;
  // A drop of the node with key from the model source (compared, never dereferenced; nullptr
  // when it came from elsewhere). target is the node dropped onto or between whose children
  // (nullptr: between the roots); row is the child row it went before, -1 for onto target
  // itself. With apply false it only asks whether the drop would be taken.
  using DropFn = std::function<bool(const void *source, const std::string &key, Node *target,
                                    int row, bool apply)>;

  static constexpr const char *kNodeMimeType = "application/x-tirvol-node";

  explicit TreeModel(Tree &tree, QObject *parent = nullptr);
  ~TreeModel() override;
  TreeModel(const TreeModel &) = delete;
  TreeModel &operator=(const TreeModel &) = delete;

  [[nodiscard]] QModelIndex index(int row, int column,
                                  const QModelIndex &parent = {}) const override;
  [[nodiscard]] QModelIndex parent(const QModelIndex &child) const override;
  [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
  // Whether the node has children, from the tree alone: Qt's own asks flags() first, and the
  // view asks it of every row it lays out after a change of rows.
  [[nodiscard]] bool hasChildren(const QModelIndex &parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

  [[nodiscard]] QStringList mimeTypes() const override;
  [[nodiscard]] QMimeData *mimeData(const QModelIndexList &indexes) const override;
  [[nodiscard]] bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                     int column, const QModelIndex &parent) const override;
  bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                    const QModelIndex &parent) override;
  [[nodiscard]] Qt::DropActions supportedDragActions() const override { return dragActions_; }
  [[nodiscard]] Qt::DropActions supportedDropActions() const override;

  [[nodiscard]] Tree &tree() const { return tree_; }
  [[nodiscard]] QModelIndex indexOf(const Node *node) const;
  // The node at index, of whichever TreeModel it belongs to; nullptr for none.
  [[nodiscard]] static Node *nodeAt(const QModelIndex &index);

  // Makes the items editable in place; onEdited receives each committed text.
  void setEditable(EditFn onEdited);
  // The text the in-place editor starts with for node, instead of the node's own text (a
  // key node's title edit shows the title alone while the tree shows the full text).
  void setEditText(const Node *node, std::string text);
  void clearEditText();

  void setTooltips(TooltipFn tooltip);
  // Nodes for which greyed holds are drawn in the disabled text colour (an edit the next save
  // cannot carry, say); they stay selectable and editable.
  void setGreyed(DragFn greyed);
  // Nodes for which canDrag holds may be dragged out with actions.
  void setDraggable(DragFn canDrag, Qt::DropActions actions);
  // Makes the model a drop target; every drop goes to onDrop.
  void setDropHandler(DropFn onDrop);

  // True between the announcement of a structural change and its end; selection changes
  // that Qt makes on its own meanwhile are not the user's.
  [[nodiscard]] bool changing() const { return changing_ > 0; }

signals:
  // The tree's selected node changed, or a structural change may have moved the view's
  // current item away from it.
  void treeSelectionChanged();

private:
  void aboutToInsert(const Node *parent, int row) override;
  void inserted(const Node *node) override;
  void aboutToRemove(const Node *node) override;
  void removed(const Node *parent, int row) override;
  void aboutToMove(const Node *node, const Node *newParent, int newRow) override;
  void moved(const Node *node) override;
  void changed(const Node *node) override;
  void selectionChanged(const Node *node) override;
  void aboutToReset() override;
  void reset() override;

  // The node at one of this model's indexes; nullptr for none.
  [[nodiscard]] Node *nodeOf(const QModelIndex &index) const;

  Tree &tree_;
  // The node and its source in kNodeMimeType; false when data holds none of this process.
  bool decodeDrop(const QMimeData *data, const void *&source, std::string &key) const;
  bool drop(const QMimeData *data, Qt::DropAction action, int row, int column,
            const QModelIndex &parent, bool apply) const;

  EditFn onEdited_;
  TooltipFn tooltip_;
  DragFn greyed_;
  DragFn canDrag_;
  Qt::DropActions dragActions_ = Qt::IgnoreAction;
  DropFn onDrop_;
  const Node *editNode_ = nullptr;
  std::string editText_;
  int changing_ = 0;
  bool moveAsReset_ = false;
  // Between the announcement of a reset and its end (a batch of changes to the tree, which
  // may let events run) the model shows nothing, so a view never reaches into a node the
  // batch has taken away.
  bool resetting_ = false;
};

} // namespace tirvol
