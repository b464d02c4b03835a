#pragma once
// The editor's one window. It owns the Editor (the window's logic, in the core), shows the
// Editor's form state and trees, and forwards every user action to the Editor's handler of
// that name, repainting from the form state afterwards (refresh).
//
// Controls are placed in twips, the unit the window was designed in (1440 per inch, at the
// screen's logical DPI), and follow the resize rules in Form_Resize.

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QtHost.h"
#include "app/Editor.h"

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace tirvol {

class ElidedLabel;
class PreviewWindow;
class SelectionSync;
class TreeModel;

class frmMain : public QWidget {
  Q_OBJECT

public:
  // programDir: where the maps named after firmware versions live. answers: a Host that
  // answers the file dialogs, messages and questions instead of real boxes (tests, the
  // unattended run); nullptr for the real ones.
  explicit frmMain(std::string programDir, Host *answers = nullptr, QWidget *parent = nullptr);
  ~frmMain() override;
  frmMain(const frmMain &) = delete;
  frmMain &operator=(const frmMain &) = delete;

  [[nodiscard]] Editor &editor() { return editor_; }
  [[nodiscard]] const Editor &editor() const { return editor_; }
  [[nodiscard]] QtHost &host() { return host_; }

  // Start-up: path opens that image, otherwise the open dialog asks.
  void startUp(const std::optional<std::string> &path = std::nullopt);
  // Shows the Editor's form state and the model's check box state.
  void refresh();

  // The phone preview (F3 opens and closes it); hidden until first opened.
  [[nodiscard]] PreviewWindow *preview() const { return preview_; }
  void togglePreview();

  // Design units to pixels, horizontally and vertically.
  [[nodiscard]] int twipsX(double twips) const;
  [[nodiscard]] int twipsY(double twips) const;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void createControls();
  void createTrees();
  void createPopup();
  void createDragAndDrop();
  void connectControls();
  void trackMouse(QWidget *widget);

  void Form_Resize();
  void placeProgressBar();
  void refreshLanguages();

  void lstLengv_ItemClick(QTreeWidgetItem *item);
  void lstLengv_DblClick();
  bool lmenu_KeyUp(const QKeyEvent &event);
  void lmenu_MouseUp(const QPoint &pos, const QPoint &globalPos);
  void lmenu_AfterLabelEdit(Node &node, const std::string &text);
  void startLabelEdit(Node *node);
  void tMenu_DblClick(const QModelIndex &index);
  void tMenu_MouseMove(const QPoint &pos);
  void Command1_Click();
  void Command2_Click();
  void Check1_Click(bool checked);
  void mnurename_Click();
  void mnudel_Click();
  void mnuUp_Click();
  void mnuDown_Click();
  void Edit_Undo();
  void Edit_Redo();
  // A node dropped on lmenu (TreeModel::DropFn): an item of lmenu moves within its key's
  // menu, a resource of tMenu is added to the key it lands on.
  bool lmenu_Drop(const void *source, const std::string &key, Node *target, int row, bool apply);
  bool dropItem(Node &item, const Node *target, int row, bool apply);
  bool dropResource(const Node &resource, const Node *target, bool apply);

  QtHost host_;
  Editor editor_;
  // Declared after editor_: the models stop observing the trees before the trees go.
  std::unique_ptr<TreeModel> lmenuModel_;
  std::unique_ptr<TreeModel> tMenuModel_;

  QLabel *Label2 = nullptr;
  QTreeWidget *lstLengv = nullptr;
  QTreeView *tMenu = nullptr;
  QTreeView *lmenu = nullptr;
  QPushButton *Command2 = nullptr;
  QCheckBox *Check1 = nullptr;
  QPushButton *Command1 = nullptr;
  QLabel *Image2 = nullptr;
  QStatusBar *st = nullptr;
  ElidedLabel *stPanel1 = nullptr;
  ElidedLabel *stPanel2 = nullptr;
  QProgressBar *pb = nullptr;
  QMenu *mnuUpr = nullptr;
  QAction *mnurename = nullptr;
  QAction *mnudel = nullptr;
  QAction *mnuUp = nullptr;
  QAction *mnuDown = nullptr;
  QAction *mnuUndo = nullptr;
  QAction *mnuRedo = nullptr;
  PreviewWindow *preview_ = nullptr;
  SelectionSync *lmenuSync_ = nullptr;
  SelectionSync *tMenuSync_ = nullptr;

  std::vector<LanguageEntry> shownLanguages_; // what lstLengv holds now
  bool rendering_ = false;                    // refresh is setting widgets, not the user
  bool labelEditOpen_ = false;                // lmenu's in-place editor is open
  bool previewPlaced_ = false;                // the preview was put beside the window once
};

} // namespace tirvol
