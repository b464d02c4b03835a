/*
 * Presents a Tree to Qt's views as a model of one column, without copying its nodes. An index
 * carries its row and a pointer to the parent node, not to the node itself; nodeOf() finds the
 * node in the parent's list of children, and indexOf() goes the other way. As an observer of the
 * tree, the model turns each pair of notices before and after a change into Qt's begin and end
 * calls, with changing_ raised in between. Edits and drops are not carried out here but handed to
 * callbacks, and the resulting changes come back through the same notices.
 */
#include "TreeModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>

#include "text/cp1251.h"

namespace tirvol {

namespace {
QString display(const std::string &cp1251) { return QString::fromUtf8(cp1251ToUtf8(cp1251)); }

// The owner line of a dragged node: this process and the model, so that a node dragged from
// another running editor (whose keys may happen to match) is never taken for one of ours.
QByteArray ownerLine(const void *model) {
  // The process id is decimal and the model's address hexadecimal, parted by a space: process 4321
  // with a model at 0x7f10 gives "4321 7f10". decodeDrop() reads it back in the same form.
  return QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
         QByteArray::number(reinterpret_cast<quintptr>(model), 16);
}
} // namespace

TreeModel::TreeModel(Tree &tree, QObject *parent) : QAbstractItemModel(parent), tree_(tree) {
  // The tree is held by reference and the destructor unregisters from it, so it must outlive the
  // model.
  tree_.addObserver(this);
}

TreeModel::~TreeModel() { tree_.removeObserver(this); }

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const {
  if (resetting_ || row < 0 || column != 0 || (parent.isValid() && parent.column() != 0))
    return {};
  const Node *p = nodeOf(parent);
  if (parent.isValid() && !p)
    return {};
  const auto &list = p ? p->children : tree_.roots();
  if (static_cast<std::size_t>(row) >= list.size())
    return {};
  // The pointer stored is the parent node, null for a root; parent() and nodeOf() rely on this.
  return createIndex(row, 0, p);
}

QModelIndex TreeModel::parent(const QModelIndex &child) const {
  if (resetting_ || !child.isValid())
    return {};
  // The internal pointer already is the parent node, so only its own index has to be found; for a
  // root it is null, which gives the invalid index.
  return indexOf(static_cast<const Node *>(child.internalPointer()));
}

int TreeModel::rowCount(const QModelIndex &parent) const {
  if (resetting_ || (parent.isValid() && parent.column() != 0))
    return 0;
  const Node *p = nodeOf(parent);
  if (parent.isValid() && !p)
    return 0;
  return static_cast<int>(p ? p->children.size() : tree_.roots().size());
}

int TreeModel::columnCount(const QModelIndex &) const { return 1; }

bool TreeModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QVariant TreeModel::data(const QModelIndex &index, int role) const {
  const Node *n = nodeOf(index);
  if (!n)
    return {};
  if (role == Qt::DisplayRole)
    return display(n->text);
  // The editor opens with the text given to setEditText() when this is the node it was set for,
  // while the row itself goes on showing the node's own text.
  if (role == Qt::EditRole)
    return display(n == editNode_ ? editText_ : n->text);
  if (role == Qt::ForegroundRole && greyed_ && greyed_(*n))
    return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
  if (role == Qt::ToolTipRole && tooltip_) {
    const std::string tip = tooltip_(*n);
    return tip.empty() ? QVariant() : QVariant(QString::fromStdString(tip));
  }
  return {};
}

bool TreeModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  Node *n = nodeOf(index);
  if (!n || role != Qt::EditRole || !onEdited_)
    return false;
  // The prepared text is good for one edit. It goes before the callback runs, so whatever reads
  // EditRole during the change gets the node's real text.
  clearEditText();
  // The callback changes the tree, which reports dataChanged itself. It gets the text as typed:
  // the editor checks it before letters Windows-1251 lacks become "?".
  onEdited_(*n, value.toString().toUtf8().toStdString());
  return true;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const {
  if (resetting_ || !index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (onEdited_)
    f |= Qt::ItemIsEditable;
  const Node *n = nodeOf(index);
  // Worked out at each call, so a node loses this flag as soon as it has a first child.
  if (n && n->children.empty())
    f |= Qt::ItemNeverHasChildren;
  if (n && canDrag_ && canDrag_(*n))
    f |= Qt::ItemIsDragEnabled;
  if (onDrop_)
    f |= Qt::ItemIsDropEnabled;
  return f;
}

QStringList TreeModel::mimeTypes() const { return {QString::fromLatin1(kNodeMimeType)}; }

// Packs the first draggable node as its owner line, a newline and its key. The caller owns the
// returned object; with nothing to drag the result is null, and Qt's views then start no drag.
QMimeData *TreeModel::mimeData(const QModelIndexList &indexes) const {
  // One node at a time: the views select single nodes.
  for (const QModelIndex &index : indexes) {
    const Node *n = nodeOf(index);
    if (!n || !canDrag_ || !canDrag_(*n))
      continue;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kNodeMimeType),
                  ownerLine(this) + '\n' + QByteArray::fromStdString(n->key));
    return data;
  }
  return nullptr;
}

// Takes apart what mimeData() packed, and succeeds only for a node of this process with a key that
// is not empty. source and key mean something only when the result is true.
bool TreeModel::decodeDrop(const QMimeData *data, const void *&source, std::string &key) const {
  if (!data || !data->hasFormat(QString::fromLatin1(kNodeMimeType)))
    return false;
  const QByteArray bytes = data->data(QString::fromLatin1(kNodeMimeType));
  // The first newline ends the owner line; the key is everything after it, so a key may itself
  // contain newlines.
  const qsizetype newline = bytes.indexOf('\n');
  if (newline < 0)
    return false;
  const QList<QByteArray> owner = bytes.left(newline).split(' ');
  bool pidOk = false, modelOk = false;
  if (owner.size() != 2 || owner[0].toLongLong(&pidOk) != QCoreApplication::applicationPid())
    return false;
  const quintptr model = owner[1].toULongLong(&modelOk, 16);
  if (!pidOk || !modelOk)
    return false;
  // The address only identifies the model the node came from; it is not dereferenced here.
  source = reinterpret_cast<const void *>(model);
  key = bytes.mid(newline + 1).toStdString();
  return !key.empty();
}

// One path for both the question while hovering (apply false) and the drop itself (apply true), so
// both pass the same checks and the same handler. The handler gets a null node for a drop at root
// level, and row as Qt gives it: -1 when the drop is on the parent rather than between its
// children.
bool TreeModel::drop(const QMimeData *data, Qt::DropAction action, int row, int column,
                     const QModelIndex &parent, bool apply) const {
  if (!onDrop_ || action == Qt::IgnoreAction || column > 0 ||
      (parent.isValid() && parent.model() != this))
    return false;
  const void *source = nullptr;
  std::string key;
  if (!decodeDrop(data, source, key))
    return false;
  return onDrop_(source, key, nodeOf(parent), row, apply);
}

bool TreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                const QModelIndex &parent) const {
  return drop(data, action, row, column, parent, false);
}

bool TreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                             const QModelIndex &parent) {
  return drop(data, action, row, column, parent, true);
}

Qt::DropActions TreeModel::supportedDropActions() const {
  return onDrop_ ? Qt::CopyAction | Qt::MoveAction : Qt::IgnoreAction;
}

// The invalid index stands for a null node, a node for which the tree reports no row, and every
// node while the tree is being reset.
QModelIndex TreeModel::indexOf(const Node *node) const {
  if (!node || resetting_)
    return {};
  const int row = tree_.rowOf(*node);
  return row < 0 ? QModelIndex() : createIndex(row, 0, node->parent);
}

Node *TreeModel::nodeOf(const QModelIndex &index) const {
  if (resetting_ || !index.isValid() || index.model() != this)
    return nullptr;
  // The index keeps the parent and a row, so the node is whatever stands at that row now; a row
  // past the end gives null. An index must therefore not be kept across changes, for which Qt has
  // QPersistentModelIndex.
  const auto *parent = static_cast<const Node *>(index.internalPointer());
  const ChildList &list = parent ? parent->children : tree_.roots();
  const auto row = static_cast<std::size_t>(index.row());
  return row < list.size() ? list[row] : nullptr;
}

Node *TreeModel::nodeAt(const QModelIndex &index) {
  // The cast gives null for an invalid index and for one of another kind of model, such as a
  // proxy.
  const auto *model = qobject_cast<const TreeModel *>(index.model());
  return model ? model->nodeOf(index) : nullptr;
}

void TreeModel::setEditable(EditFn onEdited) { onEdited_ = std::move(onEdited); }

void TreeModel::setEditText(const Node *node, std::string text) {
  editNode_ = node;
  editText_ = std::move(text);
}

void TreeModel::clearEditText() {
  editNode_ = nullptr;
  editText_.clear();
}

void TreeModel::setGreyed(DragFn greyed) { greyed_ = std::move(greyed); }

void TreeModel::setTooltips(TooltipFn tooltip) { tooltip_ = std::move(tooltip); }

void TreeModel::setDraggable(DragFn canDrag, Qt::DropActions actions) {
  canDrag_ = std::move(canDrag);
  dragActions_ = actions;
}

void TreeModel::setDropHandler(DropFn onDrop) { onDrop_ = std::move(onDrop); }

void TreeModel::aboutToInsert(const Node *parent, int row) {
  // Raised before Qt is told, because views may move their current item while rows come and go;
  // SelectionSync ignores such moves as long as changing() holds. A counter rather than a flag, so
  // that it drops to zero only when each change begun has ended.
  ++changing_;
  beginInsertRows(indexOf(parent), row, row);
}

void TreeModel::inserted(const Node *) {
  endInsertRows();
  --changing_;
}

void TreeModel::aboutToRemove(const Node *node) {
  ++changing_;
  // The node being edited may lie anywhere below the removed one, and editNode_ would then point
  // to a node that has left the tree. The check, like the row lookup below, needs the node still
  // in place.
  if (editNode_ && tree_.isInSubtree(*editNode_, *node))
    clearEditText();
  const int row = tree_.rowOf(*node);
  beginRemoveRows(indexOf(node->parent), row, row);
}

void TreeModel::removed(const Node *, int) {
  endRemoveRows();
  --changing_;
  // Sent only after the count went down: SelectionSync returns early during a change, and would
  // miss the report if it came sooner.
  emit treeSelectionChanged();
}

void TreeModel::aboutToMove(const Node *node, const Node *newParent, int newRow) {
  ++changing_;
  const int row = tree_.rowOf(*node);
  const QModelIndex from = indexOf(node->parent);
  // Qt refuses moves it counts as no-ops or as moves into the node's own subtree; the tree
  // refuses the latter too, but a refused announcement must still end in a consistent view.
  moveAsReset_ = !beginMoveRows(from, row, row, indexOf(newParent), newRow);
  if (moveAsReset_)
    beginResetModel();
}

void TreeModel::moved(const Node *) {
  // Must close the same kind of announcement that aboutToMove() opened, as Qt's begin and end
  // calls have to match.
  if (moveAsReset_)
    endResetModel();
  else
    endMoveRows();
  moveAsReset_ = false;
  --changing_;
  emit treeSelectionChanged();
}

void TreeModel::changed(const Node *node) {
  const QModelIndex i = indexOf(node);
  // A node without a valid index, for instance during a reset, has no row to refresh.
  if (i.isValid())
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void TreeModel::selectionChanged(const Node *) { emit treeSelectionChanged(); }

void TreeModel::aboutToReset() {
  ++changing_;
  clearEditText();
  // Called before resetting_ is set, so listeners to Qt's signal can still read the old tree.
  // After that the model appears empty, and no index leads to a node while the tree is being
  // replaced.
  beginResetModel();
  resetting_ = true;
}

void TreeModel::reset() {
  // Cleared first, because views query the model again from within endResetModel() and would
  // otherwise find it empty.
  resetting_ = false;
  endResetModel();
  --changing_;
  emit treeSelectionChanged();
}

} // namespace tirvol
