#pragma once
// A status-bar panel or hint that never cuts a word in half: a text wider than the panel is
// drawn shortened with "…", and the whole text is its tooltip (unless the panel was given a
// tooltip of its own). text() is always the whole text.

#include <QLabel>

namespace tirvol {

class ElidedLabel : public QLabel {
  Q_OBJECT

public:
  explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

  // The text as drawn now.
  [[nodiscard]] QString shownText() const;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool event(QEvent *event) override;
};

} // namespace tirvol
