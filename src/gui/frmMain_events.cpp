// The window's events, each handed to the Editor's handler of the same name and followed by
// a refresh.
#include "frmMain.h"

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
bool isKeyNode(const Node *node) { return node && !node->key.empty() && node->key[0] == 'k'; }
} // namespace

bool frmMain::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::MouseMove: {
    const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (watched == Check1)
      editor_.hintCheck1();
    else if (watched == Command1)
      editor_.hintCommand1();
    else if (watched == Image2)
      editor_.hintImage2();
    else if (watched == lmenu->viewport())
      editor_.hintLmenu();
    else if (watched == tMenu->viewport())
      tMenu_MouseMove(pos);
    else
      break;
    refresh();
    break;
  }
  case QEvent::MouseButtonRelease: {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (watched == lmenu->viewport() && mouse->button() == Qt::RightButton)
      lmenu_MouseUp(mouse->position().toPoint(), mouse->globalPosition().toPoint());
    break;
  }
  case QEvent::MouseButtonDblClick:
    // A double-click anywhere in the list confirms, on an entry or beside the entries.
    if (watched == lstLengv->viewport() &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
      lstLengv_DblClick();
    break;
  case QEvent::KeyPress:
    if (watched == lstLengv) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        lstLengv_DblClick();
        return true;
      }
    }
    break;
  case QEvent::KeyRelease:
    if (watched == lmenu && lmenu_KeyUp(*static_cast<QKeyEvent *>(event)))
      return true;
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

void frmMain::lstLengv_ItemClick(QTreeWidgetItem *item) {
  if (!item)
    return;
  editor_.lstLengv_ItemClick(item->data(0, Qt::UserRole).toString().toStdString());
  refresh();
}

void frmMain::lstLengv_DblClick() {
  editor_.lstLengv_DblClick();
  refresh();
}

bool frmMain::lmenu_KeyUp(const QKeyEvent &event) {
  // Keys typed into the in-place editor reach the tree when the editor passes them on;
  // they belong to the text, not to the tree. A held key counts once.
  if (labelEditOpen_ || event.isAutoRepeat())
    return false;
  const int code = virtualKeyCode(event.key(), event.modifiers());
  if (code == 0)
    return false;
  editor_.lmenu_KeyUp(code);
  refresh();
  return true;
}

void frmMain::lmenu_MouseUp(const QPoint &pos, const QPoint &globalPos) {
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
  if (editor_.lmenu_MouseUp(node))
    mnuUpr->popup(globalPos);
}

void frmMain::startLabelEdit(Node *node) {
  if (!node)
    return;
  if (isKeyNode(node)) {
    // The title edit: the key is selected, the editor shows its title alone.
    editor_.lmenu_MouseUp(node);
    lmenuModel_->setEditText(node, editor_.titleEditText());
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

void frmMain::lmenu_AfterLabelEdit(Node &node, const std::string &text) {
  // The edit ends on the node it was started on, whatever the selection did meanwhile.
  editor_.model.lmenu.select(&node);
  editor_.lmenu_AfterLabelEdit(text);
  refresh();
}

void frmMain::tMenu_DblClick(const QModelIndex &index) {
  if (Node *node = TreeModel::nodeAt(index))
    editor_.model.tMenu.select(node);
  editor_.tMenu_DblClick();
  refresh();
}

void frmMain::tMenu_MouseMove(const QPoint &pos) {
  editor_.hintTMenu(TreeModel::nodeAt(tMenu->indexAt(pos)));
}

void frmMain::Command1_Click() {
  if (editor_.analysing())
    return;
  editor_.Command1_Click();
  refresh();
}

void frmMain::Command2_Click() {
  editor_.Command2_Click();
  refresh();
}

void frmMain::Check1_Click(bool checked) {
  editor_.model.insideChecked = checked;
  refresh();
}

void frmMain::mnurename_Click() { startLabelEdit(editor_.model.lmenu.selected()); }

void frmMain::mnudel_Click() {
  editor_.mnuDel_Click();
  refresh();
}

void frmMain::mnuUp_Click() {
  editor_.mnuUp_Click();
  refresh();
}

void frmMain::mnuDown_Click() {
  editor_.mnuDown_Click();
  refresh();
}

void frmMain::Edit_Undo() {
  // Not while the analysis fills the trees, nor while a title is being typed.
  if (editor_.analysing() || labelEditOpen_)
    return;
  editor_.undo();
  refresh();
}

void frmMain::Edit_Redo() {
  if (editor_.analysing() || labelEditOpen_)
    return;
  editor_.redo();
  refresh();
}

} // namespace tirvol
