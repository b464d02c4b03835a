#pragma once
// The editor's one window. It owns the Editor of the open image (the window's logic, in the
// core), shows the Editor's form state and trees, and forwards every user action to the
// Editor's handler of that name, repainting from the form state afterwards (refresh).
// Opening another image replaces the Editor with a fresh one: everything found in an image
// belongs to that image alone.
//
// Below the menu bar lies the form: the controls, placed in twips, the unit the window was
// designed in (1440 per inch, at the screen's logical DPI), following the resize rules in
// layOutForm. A handle between the two trees lets the user widen the key tree.

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QtHost.h"
#include "app/Editor.h"
#include "app/editactions.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QFileSystemWatcher;
class QMenuBar;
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
class FormSurface;
class PreviewWindow;
class TextsModel;
class TextsPanel;
class TreeSplitter;
class SelectionSync;
class TreeModel;

class MainWindow : public QWidget {
  Q_OBJECT

public:
  // programDir: where the maps named after firmware versions live. answers: a Host that
  // answers the file dialogs, messages and questions instead of real boxes (tests, the
  // unattended run); nullptr for the real ones.
  explicit MainWindow(std::string programDir, Host *answers = nullptr, QWidget *parent = nullptr);
  ~MainWindow() override;
  MainWindow(const MainWindow &) = delete;
  MainWindow &operator=(const MainWindow &) = delete;

  [[nodiscard]] Editor &editor() { return editor_; }
  [[nodiscard]] const Editor &editor() const { return editor_; }
  [[nodiscard]] QtHost &host() { return host_; }

  // The area below the menu bar that holds the controls (ScaleWidth × ScaleHeight).
  [[nodiscard]] QWidget *form() const;

  // The folders maps are looked for in before the program's own (none unless set), kept
  // for every image opened.
  void setMapFolders(MapFolders folders);

  // Start-up: path opens that image, otherwise the open dialog asks. A resource map (*.mnu)
  // given instead asks for the image and opens it with that map; a patch (*.dif) is said for
  // what it is, and an image is offered to open.
  void startUp(const std::optional<std::string> &path = std::nullopt);
  // "Открыть…": after the unsaved-changes question, the whole opening sequence on a fresh
  // Editor; path answers the open dialog when given. False when nothing changed.
  bool openImage(const std::optional<std::string> &path = std::nullopt);
  // The unsaved-changes question, when there are any: true when the caller may go on (the
  // changes were saved or the user let them go), false for "Отмена" or a save that did not
  // write.
  bool confirmDiscard();
  // Shows the Editor's form state and the model's check box state.
  void refresh();

  // The phone preview, a tool window above this one: F3 shows it or brings it back on top,
  // F3 in the preview closes it. Hidden until first opened.
  [[nodiscard]] PreviewWindow *preview() const { return preview_; }
  void showPreview();
  // «Тексты» (Ctrl+T, «Вид»): the chosen language's texts, a tool window beside this one,
  // brought up on the text of the selected tree item. Hidden until first opened.
  [[nodiscard]] TextsPanel *textsPanel() const { return texts_; }
  void showTexts();

  // The window's size at a first start, in twips: the sample image's trees whole.
  static constexpr double kFirstStartWidth = 9000;
  static constexpr double kFirstStartHeight = 7200;

  // Design units to pixels, horizontally and vertically.
  [[nodiscard]] int twipsX(double twips) const;
  [[nodiscard]] int twipsY(double twips) const;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // The image to open for a file handed to the window ("" for none); map gets the map to
  // open it with when the file was a map.
  std::string imageForGivenFile(const std::string &path, std::string &map);
  // Says in a box why path is no file to open (a folder, nothing there); false then.
  bool sayWhyNotAFile(const std::string &path);
  // The map folders after the image's own, in lookup order, as HTML list items.
  [[nodiscard]] QString mapFolderItems() const;
  void openStartImage(const std::optional<std::string> &path);
  void createMenuBar();
  void refreshActions();
  void refreshRecentFiles();
  void showAbout();
  // The models, selection links and preview over the Editor's trees, made anew for each
  // Editor and taken down before it goes.
  void attachEditor();
  void detachEditor();
  void watchImage();
  void restoreSettings();
  void saveSettings();
  void createControls();
  void createTrees();
  void createPopup();
  void createDragAndDrop();
  void connectControls();
  void trackMouse(QWidget *widget);

  void layOutForm();
  void placeProgressBar();
  void refreshLanguages();

  // The node the key tree's view shows selected; nullptr when it shows none.
  [[nodiscard]] Node *lmenuTarget() const;

  void onLanguageClicked(QTreeWidgetItem *item);
  void onLanguageConfirmed();
  bool onKeyTreeKeyReleased(const QKeyEvent &event);
  void onKeyTreeMouseReleased(const QPoint &pos, const QPoint &globalPos);
  void onKeyTreeLabelEdited(Node &node, const std::string &typed);
  void startLabelEdit(Node *node);
  // The popup from the keyboard (the Menu key, Shift+F10), below the current item.
  void popupAtCurrentItem();
  void onResourceDoubleClicked(const QModelIndex &index);
  void onResourceTreeMouseMoved(const QPoint &pos);
  void onSaveClicked();
  void onAnalysisClicked();
  void onInsideToggled(bool checked);
  void onRename();
  // An edit command's entry chosen (or its window-wide key typed).
  void onEditAction(const EditAction &action);
  // The window's edit entries of one kind, in the table's order and groups.
  void addEditEntries(QMenu *menu, EditTarget target);
  // The texts panel shows the text the selected item of the key tree was read from.
  void showSelectedText();
  // A node dropped on lmenu (TreeModel::DropFn): an item of lmenu moves within its key's
  // menu, a resource of tMenu is added to the key it lands on.
  bool onKeyTreeDrop(const void *source, const std::string &key, Node *target, int row, bool apply);
  bool dropItem(Node &item, const Node *target, int row, bool apply);
  bool dropResource(const Node &resource, Node *target, bool apply);

  QtHost host_;
  std::string programDir_;
  MapFolders mapFolders_;
  Editor editor_; // replaced in place by a fresh one for each image opened
  // Declared after editor_: the models stop observing the trees before the trees go.
  std::unique_ptr<TreeModel> lmenuModel_;
  std::unique_ptr<TreeModel> tMenuModel_;
  std::unique_ptr<TextsModel> textsModel_;

  QFileSystemWatcher *watcher_ = nullptr; // the open image's file
  QMenuBar *menuBar_ = nullptr;
  FormSurface *form_ = nullptr;
  TreeSplitter *treeSplitter_ = nullptr;
  QAction *actOpen_ = nullptr;
  QAction *actSave_ = nullptr;
  QAction *actSaveAs_ = nullptr;
  QAction *actPortMap_ = nullptr;
  QAction *actAnalysis_ = nullptr; // the analysis button's job: "Анализ" / "Сохранить mnu"
  QMenu *recentMenu_ = nullptr;
  QAction *actQuit_ = nullptr;
  QAction *actPreview_ = nullptr;
  QAction *actTexts_ = nullptr;
  QAction *actAbout_ = nullptr;

  QLabel *resourcesLabel_ = nullptr;
  QTreeWidget *lstLengv = nullptr;
  QTreeView *tMenu = nullptr;
  QTreeView *lmenu = nullptr;
  QPushButton *analysisButton_ = nullptr;
  QCheckBox *insideCheck_ = nullptr;
  QPushButton *saveButton_ = nullptr;
  QLabel *addedBlocksIndicator_ = nullptr;
  QStatusBar *st = nullptr;
  ElidedLabel *stPanel1 = nullptr;
  ElidedLabel *stPanel2 = nullptr;
  ElidedLabel *stDone = nullptr; // what the last save wrote
  QProgressBar *pb = nullptr;
  QMenu *mnuUpr = nullptr;
  // The edit commands' entries, one per row the window offers, in the table's order.
  std::vector<std::pair<const EditAction *, QAction *>> editActions_;
  PreviewWindow *preview_ = nullptr;
  TextsPanel *texts_ = nullptr;
  SelectionSync *lmenuSync_ = nullptr;
  SelectionSync *tMenuSync_ = nullptr;

  std::vector<LanguageEntry> shownLanguages_; // what lstLengv holds now
  bool rendering_ = false;                    // refresh is setting widgets, not the user
  bool labelEditOpen_ = false;                // lmenu's in-place editor is open
  bool previewPlaced_ = false;                // the preview was put beside the window once
  bool textsPlaced_ = false;                  // so was the texts panel
  int keyTreeWidth_ = 0;      // lmenu's width chosen with the handle, 0: as designed
  int dragStartWidth_ = 0;    // lmenu's width when the handle was taken
  int lmenuKeyDown_ = 0;      // the key last pressed in lmenu and not yet released
  quint32 lmenuScanDown_ = 0; // its scan code (0: the platform gives none)
  int shownNotices_ = 0;      // form.noticeCount when last shown
  static constexpr int kNoticeMilliseconds = 8000;
};

} // namespace tirvol
