#pragma once
// The key tree's item delegate: the in-place editor is a framed line edit, so the title or
// name being typed stands out from the rows around it.

#include <QStyledItemDelegate>

namespace tirvol {

class FramedDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
};

} // namespace tirvol
