#include "FramedDelegate.h"

#include <QLineEdit>

#include <algorithm>

namespace tirvol {

QWidget *FramedDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const {
  QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto *line = qobject_cast<QLineEdit *>(editor)) {
    line->setFrame(true);
    line->setObjectName(QStringLiteral("labelEditor"));
  }
  return editor;
}

void FramedDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const {
  QStyledItemDelegate::updateEditorGeometry(editor, option, index);
  // A frame needs a little more height than a row: as tall as the editor wants, centred on it.
  QRect r = editor->geometry();
  const int h = std::max(r.height(), editor->sizeHint().height());
  r.setTop(r.center().y() - h / 2);
  r.setHeight(h);
  editor->setGeometry(r);
}

} // namespace tirvol
