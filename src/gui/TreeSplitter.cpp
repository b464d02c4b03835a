/*
 * Draws a splitter handle and turns a left-button drag into callbacks: onDragStart at the press,
 * onDrag for the moves, onDragEnd at the release. An unset callback is skipped.
 */
#include "TreeSplitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace tirvol {

TreeSplitter::TreeSplitter(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("treeSplitter"));
  setCursor(Qt::SplitHCursor);
  setToolTip(QStringLiteral("Перетащите, чтобы изменить ширину деревьев"));
}

void TreeSplitter::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QStyleOption option;
  option.initFrom(this);
  option.state |= QStyle::State_Horizontal;
  if (dragging_)
    option.state |= QStyle::State_Sunken;
  style()->drawControl(QStyle::CE_Splitter, &option, &p, this);
}

void TreeSplitter::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  // Screen coordinates stay steady even if the handle itself is moved during the drag. Pressed at
  // 500 and now at 470, onDrag gets -30.
  pressX_ = qRound(event->globalPosition().x());
  dragging_ = true;
  if (onDragStart)
    onDragStart();
  update();
}

void TreeSplitter::mouseMoveEvent(QMouseEvent *event) {
  if (dragging_ && onDrag)
    onDrag(qRound(event->globalPosition().x()) - pressX_);
}

void TreeSplitter::mouseReleaseEvent(QMouseEvent *event) {
  // Releasing another button leaves the drag running.
  if (!dragging_ || event->button() != Qt::LeftButton)
    return;
  dragging_ = false;
  update();
  if (onDragEnd)
    onDragEnd();
}

} // namespace tirvol
