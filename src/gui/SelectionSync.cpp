#include "SelectionSync.h"

#include <QTreeView>

#include "TreeModel.h"

namespace tirvol {

SelectionSync::SelectionSync(QTreeView &view, TreeModel &model)
    : QObject(&view), view_(view), model_(model) {
  connect(&model_, &TreeModel::treeSelectionChanged, this, &SelectionSync::showTreeSelection);
  connect(view_.selectionModel(), &QItemSelectionModel::currentChanged, this,
          &SelectionSync::viewCurrentChanged);
  // A click on empty space clears the view's selection but leaves its current item: the
  // tree then has nothing selected either, so no command acts on an item no longer shown.
  connect(view_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SelectionSync::viewSelectionChanged);
}

void SelectionSync::showTreeSelection() {
  if (model_.changing())
    return; // the end of the change reports again
  QItemSelectionModel *sel = view_.selectionModel();
  const QModelIndex wanted = model_.indexOf(model_.tree().selected());
  if (sel->currentIndex() == wanted && (!wanted.isValid() || sel->isSelected(wanted)))
    return;
  syncing_ = true;
  if (wanted.isValid()) {
    sel->setCurrentIndex(wanted, QItemSelectionModel::ClearAndSelect);
    view_.scrollTo(wanted);
  } else {
    sel->clear();
  }
  syncing_ = false;
}

void SelectionSync::viewSelectionChanged() {
  if (syncing_ || model_.changing() || view_.selectionModel()->hasSelection())
    return;
  model_.tree().select(nullptr);
}

void SelectionSync::viewCurrentChanged() {
  if (syncing_ || model_.changing())
    return;
  model_.tree().select(TreeModel::nodeAt(view_.selectionModel()->currentIndex()));
}

} // namespace tirvol
