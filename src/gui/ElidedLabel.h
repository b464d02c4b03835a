#pragma once
// A status-bar panel or hint that never cuts a word in half: a text wider than the panel is
// drawn shortened with "…", and the whole text is its tooltip (before the panel's own tooltip,
// when it was given one). text() is always the whole text.

#include <QLabel>

namespace tirvol {

class ElidedLabel : public QLabel {
  Q_OBJECT

public:
  explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

  // The text as drawn now.
  [[nodiscard]] QString shownText() const;
  [[nodiscard]] QSize minimumSizeHint() const override;
  // What hovering the panel shows: its own tooltip, after the whole text when that is cut.
  [[nodiscard]] QString tipText() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool event(QEvent *event) override;
};

} // namespace tirvol
