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

QString ElidedLabel::tipText() const {
  // A panel's own tooltip tells more about its text (where a map was looked for, the lines
  // skipped); when the text is cut the whole of it comes first, so nothing said is lost.
  QString own = toolTip();
  if (shownText() == text() || own.startsWith(text()))
    return own;
  return own.isEmpty() ? text() : text() + QLatin1Char('\n') + own;
}

bool ElidedLabel::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    if (const QString tip = tipText(); !tip.isEmpty())
      QToolTip::showText(help->globalPos(), tip, this);
    else
      QToolTip::hideText();
    return true;
  }
  return QLabel::event(event);
}

} // namespace tirvol
