#pragma once
// A Qt item model over one core Tree (the key tree `lmenu` or the resource tree `tMenu`).
// The tree stays the only store: the model hears every change through TreeObserver and
// reports it with the matching begin/end calls, so the views follow edits row by row and
// never rebuild. An index's internal pointer is the Node itself.
//
// Node texts are Windows-1251; the model hands them to Qt as Unicode.

#include <QAbstractItemModel>

#include <functional>
#include <string>

#include "menus/Tree.h"

namespace tirvol {

class TreeModel : public QAbstractItemModel, private TreeObserver {
  Q_OBJECT

public:
  // Called when the user commits an in-place edit of node with text (Windows-1251).
  using EditFn = std::function<void(Node &node, const std::string &text)>;

  explicit TreeModel(Tree &tree, QObject *parent = nullptr);
  ~TreeModel() override;
  TreeModel(const TreeModel &) = delete;
  TreeModel &operator=(const TreeModel &) = delete;

  [[nodiscard]] QModelIndex index(int row, int column,
                                  const QModelIndex &parent = {}) const override;
  [[nodiscard]] QModelIndex parent(const QModelIndex &child) const override;
  [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

  [[nodiscard]] Tree &tree() const { return tree_; }
  [[nodiscard]] QModelIndex indexOf(const Node *node) const;
  [[nodiscard]] static Node *nodeAt(const QModelIndex &index);

  // Makes the items editable in place; onEdited receives each committed text.
  void setEditable(EditFn onEdited);
  // The text the in-place editor starts with for node, instead of the node's own text (a
  // key node's title edit shows the title alone while the tree shows the full text).
  void setEditText(const Node *node, std::string text);
  void clearEditText();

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

  Tree &tree_;
  EditFn onEdited_;
  const Node *editNode_ = nullptr;
  std::string editText_;
  int changing_ = 0;
  bool moveAsReset_ = false;
};

} // namespace tirvol
