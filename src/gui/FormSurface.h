#pragma once
// The window's design surface below its menu bar: the area that holds the controls.
// It tells the window when its size changes (the resize rules run then) and when the mouse
// moves over its bare background (which clears the hint).

#include <QWidget>

#include <functional>

namespace tirvol {

class FormSurface : public QWidget {
public:
  explicit FormSurface(QWidget *parent = nullptr);

  std::function<void()> onResize;
  std::function<void()> onBareMouseMove;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace tirvol
