#pragma once
// A small window that shows the selected key's menu as the phone would list it: the title
// bar (the menu's title, or the key's name when the menu has none), the items numbered from 1
// in their order and the selected item highlighted. It follows the key tree through the
// tree's notifications, so every edit, undo and change of selection shows at once, whoever
// made it.
//
// The screen is drawn at the phone's size in logical pixels, not scaled to the window.

#include <QWidget>

#include "app/inspect.h"
#include "menus/Tree.h"

namespace tirvol {

class PreviewWindow : public QWidget, private TreeObserver {
  Q_OBJECT

public:
  static constexpr int kScreenWidth = 176;
  static constexpr int kScreenHeight = 220;

  // A tool window: it stays above its parent, the main window.
  explicit PreviewWindow(QWidget *parent = nullptr);
  ~PreviewWindow() override;
  PreviewWindow(const PreviewWindow &) = delete;
  PreviewWindow &operator=(const PreviewWindow &) = delete;

  // Follows model's key tree from now on (nullptr: none); the model must outlive the
  // observation.
  void observe(Model *model);

  // What the window draws now (brought up to date whenever it is visible).
  [[nodiscard]] const PhonePreview &shown() const { return shown_; }
  // Where item (0-based) is drawn; empty when it is scrolled out of the screen or absent.
  [[nodiscard]] QRect itemRect(int item) const;
  // Colours of the selected item's bar and of the title bar, for checks of the picture.
  [[nodiscard]] static QColor highlightColor();
  [[nodiscard]] static QColor titleColor();

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void inserted(const Node *node) override;
  void removed(const Node *parent, int row) override;
  void moved(const Node *node) override;
  void changed(const Node *node) override;
  void selectionChanged(const Node *node) override;
  void reset() override;

  void follow();
  [[nodiscard]] int rowHeight() const;
  [[nodiscard]] int visibleRows() const;
  [[nodiscard]] int firstShownItem() const;

  Model *model_ = nullptr;
  PhonePreview shown_;
};

} // namespace tirvol
