#include "FormSurface.h"

#include <QMouseEvent>

namespace tirvol {

FormSurface::FormSurface(QWidget *parent) : QWidget(parent) {
  // The window's white shows through.
  setObjectName(QStringLiteral("form"));
  setMouseTracking(true);
}

void FormSurface::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (onResize)
    onResize();
}

void FormSurface::mouseMoveEvent(QMouseEvent *event) {
  // Moves over the controls that give no hint of their own arrive here too; only the bare
  // background clears the hint.
  if (childAt(event->position().toPoint()) == nullptr && onBareMouseMove)
    onBareMouseMove();
  QWidget::mouseMoveEvent(event);
}

} // namespace tirvol
