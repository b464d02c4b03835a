// The window's events: each handler names the command it stands for and its target (the node
// the view shows selected, or the one under the pointer), hands both to the Editor and
// refreshes. The Editor decides what may be done.
#include "MainWindow.h"
#include "TextsModel.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include "KeyCodes.h"
#include "TreeModel.h"

namespace tirvol {

namespace {
bool isKeyNode(const Node *node) { return kindOf(node) == NodeKind::Key; }
} // namespace

Node *MainWindow::lmenuTarget() const {
  // What the view shows selected, and nothing when it shows nothing: a click on empty space
  // clears the selection while the current item stays.
  const QItemSelectionModel *selection = lmenu->selectionModel();
  if (selection == nullptr || !selection->hasSelection())
    return nullptr;
  return TreeModel::nodeAt(selection->currentIndex().isValid() &&
                                   selection->isSelected(selection->currentIndex())
                               ? selection->currentIndex()
                               : selection->selectedIndexes().value(0));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::MouseMove: {
    const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (watched == insideCheck_)
      editor_.hint(Control::InsideCheck);
    else if (watched == saveButton_)
      editor_.hint(Control::SaveButton);
    else if (watched == addedBlocksIndicator_)
      editor_.hint(Control::AddedBlocks);
    else if (watched == lmenu->viewport())
      editor_.hint(Control::KeyTree);
    else if (watched == tMenu->viewport())
      onResourceTreeMouseMoved(pos);
    else
      break;
    refresh();
    break;
  }
  case QEvent::MouseButtonRelease: {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (watched == lmenu->viewport() && mouse->button() == Qt::RightButton)
      onKeyTreeMouseReleased(mouse->position().toPoint(), mouse->globalPosition().toPoint());
    break;
  }
  case QEvent::MouseButtonDblClick: {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A double-click anywhere in the list confirms, on an entry or beside the entries.
    if (watched == lstLengv->viewport() && mouse->button() == Qt::LeftButton)
      onLanguageConfirmed();
    // In the key tree it renames what it hits, as in any tree that edits labels: a menu
    // item's label, a key's title (its name stays, as with F2); it folds nothing.
    if (watched == lmenu->viewport() && mouse->button() == Qt::LeftButton) {
      Node *node = TreeModel::nodeAt(lmenu->indexAt(mouse->position().toPoint()));
      if (node && !labelEditOpen_) {
        editor_.model.lmenu.select(node); // the rename acts on the selected node
        startLabelEdit(node);
        return true;
      }
    }
    break;
  }
  case QEvent::KeyPress: {
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == lstLengv && enter) {
      onLanguageConfirmed();
      return true;
    }
    if (watched == tMenu && (enter || key == Qt::Key_Insert)) {
      onResourceDoubleClicked(tMenu->currentIndex()); // as the double-click adds it
      return true;
    }
    if (watched == lmenu) {
      if (key == Qt::Key_Menu ||
          (key == Qt::Key_F10 && keyEvent->modifiers() == Qt::ShiftModifier)) {
        popupAtCurrentItem();
        return true;
      }
      if (key == Qt::Key_F2 && keyEvent->modifiers() == Qt::NoModifier && !labelEditOpen_ &&
          !editor_.analysing()) {
        onRename();
        return true;
      }
      // A key acts on its release, and only when it was pressed here: a press that closed
      // the popup or a dialog is not the tree's.
      if (!keyEvent->isAutoRepeat()) {
        lmenuKeyDown_ = key;
        lmenuScanDown_ = keyEvent->nativeScanCode();
      }
    }
    break;
  }
  case QEvent::KeyRelease:
    if (watched == lmenu) {
      const auto *keyEvent = static_cast<QKeyEvent *>(event);
      // The same physical key: Shift let go first turns the "+" pressed into the "=" released.
      const bool pressedHere =
          keyEvent->key() == lmenuKeyDown_ ||
          (lmenuScanDown_ != 0 && keyEvent->nativeScanCode() == lmenuScanDown_);
      // A modifier let go meanwhile (Shift) leaves the key pressed here as it is.
      if (pressedHere && !keyEvent->isAutoRepeat()) {
        lmenuKeyDown_ = 0;
        lmenuScanDown_ = 0;
      }
      if (pressedHere && onKeyTreeKeyReleased(*static_cast<QKeyEvent *>(event)))
        return true;
    }
    break;
  case QEvent::DragLeave:
  case QEvent::Drop:
    // No drop outline stays behind a drag that left or ended.
    if (watched == lmenu->viewport())
      lmenu->viewport()->update();
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::onLanguageClicked(QTreeWidgetItem *item) {
  if (!item)
    return;
  editor_.chooseLanguage(item->data(0, Qt::UserRole).toString().toStdString());
  refresh();
}

void MainWindow::onLanguageConfirmed() {
  const bool before = editor_.languageConfirmed();
  editor_.confirmLanguage();
  // The texts of the language chosen are loaded now.
  textsModel_->reload();
  refresh();
  // With the language confirmed the work goes on in the key tree; the focus goes there, not
  // to the next control of the tab order ("Сохранить").
  if (!before && editor_.languageConfirmed())
    lmenu->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::onKeyTreeKeyReleased(const QKeyEvent &event) {
  // Keys typed into the in-place editor reach the tree when the editor passes them on;
  // they belong to the text, not to the tree. A held key counts once.
  if (labelEditOpen_ || event.isAutoRepeat())
    return false;
  const KeyCommand command = keyCommandFor(event.key());
  if (command == KeyCommand::None)
    return false;
  editor_.pressKey(lmenuTarget(), command);
  refresh();
  return true;
}

void MainWindow::popupAtCurrentItem() {
  const QModelIndex index = lmenu->currentIndex();
  Node *node = TreeModel::nodeAt(index);
  if (!node)
    return;
  editor_.model.lmenu.select(node);
  refresh();
  const QRect row = lmenu->visualRect(index);
  mnuUpr->popup(lmenu->viewport()->mapToGlobal(QPoint(row.left() + 16, row.bottom())));
}

void MainWindow::onKeyTreeMouseReleased(const QPoint &pos, const QPoint &globalPos) {
  Node *node = TreeModel::nodeAt(lmenu->indexAt(pos));
  if (!node)
    return;
  if (isKeyNode(node)) {
    startLabelEdit(node);
    return;
  }
  // The popup's commands act on the selected node: the item under the pointer.
  editor_.model.lmenu.select(node);
  refresh();
  mnuUpr->popup(globalPos);
}

void MainWindow::startLabelEdit(Node *node) {
  if (!node) {
    editor_.rename(nullptr, {}); // says that nothing is selected
    refresh();
    return;
  }
  if (isKeyNode(node)) {
    // The title edit: the key is selected, the editor shows its title alone.
    lmenuModel_->setEditText(node, editor_.beginTitleEdit(*node));
  } else {
    lmenuModel_->clearEditText();
  }
  refresh();
  const QModelIndex index = lmenuModel_->indexOf(editor_.model.lmenu.selected());
  if (!index.isValid())
    return;
  lmenu->setFocus();
  lmenu->edit(index);
  // An editor that opened has the focus now, inside the tree.
  const QWidget *focus = focusWidget();
  labelEditOpen_ = focus != nullptr && focus != lmenu && lmenu->isAncestorOf(focus);
}

void MainWindow::onKeyTreeLabelEdited(Node &node, const std::string &typed) {
  // The edit ends on the node it was started on, whatever the selection did meanwhile.
  editor_.renameTyped(&node, typed);
  refresh();
}

void MainWindow::onResourceDoubleClicked(const QModelIndex &index) {
  // The resource double-clicked goes to the menu the key tree shows selected; beside the
  // rows nothing is double-clicked.
  const Node *resource = TreeModel::nodeAt(index);
  if (resource == nullptr)
    return;
  editor_.addResource(resource, lmenuTarget());
  refresh();
}

void MainWindow::onResourceTreeMouseMoved(const QPoint &pos) {
  editor_.hintTMenu(TreeModel::nodeAt(tMenu->indexAt(pos)), lmenuTarget());
}

void MainWindow::onSaveClicked() {
  if (editor_.analysing())
    return;
  editor_.save();
  refresh();
}

void MainWindow::onAnalysisClicked() {
  if (editor_.form.analysisButton == AnalysisButton::Analyse)
    editor_.analyse();
  else
    editor_.writeFoundMap();
  refresh();
}

void MainWindow::onInsideToggled(bool checked) {
  editor_.model.insideChecked = checked;
  refresh();
}

void MainWindow::onRename() { startLabelEdit(lmenuTarget()); }

void MainWindow::onEditAction(const EditAction &action) {
  if (action.verb == "rename") {
    onRename(); // the new name is typed in place
    return;
  }
  // Undo and redo not while the analysis fills the trees, nor while a title is being typed.
  if (action.target == EditTarget::None && (editor_.analysing() || labelEditOpen_))
    return;
  action.run(editor_, action.target == EditTarget::Key ? lmenuTarget() : nullptr, {});
  refresh();
}

} // namespace tirvol
