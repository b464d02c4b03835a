#pragma once
// The handle in the gap between the resource tree and the key tree: dragged sideways, it
// widens one tree and narrows the other. The window's resize rules keep placing the trees;
// the handle only says by how much the user moved it.

#include <QWidget>

#include <functional>

namespace tirvol {

class TreeSplitter : public QWidget {
public:
  explicit TreeSplitter(QWidget *parent = nullptr);

  // A drag begins.
  std::function<void()> onDragStart;
  // During a drag: the pointer's offset from where the drag began, in pixels (right > 0).
  std::function<void(int)> onDrag;
  // The drag ended (the new widths are to be remembered).
  std::function<void()> onDragEnd;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  int pressX_ = 0;
  bool dragging_ = false;
};

} // namespace tirvol
