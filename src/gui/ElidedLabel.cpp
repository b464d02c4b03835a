/*
 * Paints a shortened copy of the label's text, and both painting and the tooltip use shownText(),
 * so they agree on whether anything is hidden.
 */
#include "ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace tirvol {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
  // Shortening rich text could cut through its markup.
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
  // As narrow as the layout needs: the text is shortened, never cut.
  return {std::max(minimumWidth(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2),
          QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  style()->drawItemText(&p, contentsRect(), static_cast<int>(alignment()) | Qt::AlignVCenter,
                        palette(), isEnabled(), shownText(), foregroundRole());
}

bool ElidedLabel::event(QEvent *event) {
  // A tooltip set on the label goes to QLabel instead.
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    auto *help = static_cast<QHelpEvent *>(event);
    if (shownText() != text())
      QToolTip::showText(help->globalPos(), text(), this);
    else
      QToolTip::hideText();
    // Returning true keeps QLabel from handling the event again.
    return true;
  }
  return QLabel::event(event);
}

} // namespace tirvol
