#include "MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTreeView>
#include <QTreeWidget>

#include "Application.h"
#include "ElidedLabel.h"
#include "FormSurface.h"
#include "FramedDelegate.h"
#include "Indicator.h"
#include "KeyTreeView.h"
#include "PreviewWindow.h"
#include "SelectionSync.h"
#include "Settings.h"
#include "TextsModel.h"
#include "TextsPanel.h"
#include "TreeModel.h"
#include "TreeSplitter.h"
#include "app/inspect.h"
#include "core/files.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

QString ui(const char *utf8) { return QString::fromUtf8(utf8); }
QString ui(const std::string &utf8) { return QString::fromStdString(utf8); }

bool sameLanguages(const std::vector<LanguageEntry> &a, const std::vector<LanguageEntry> &b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || a[i].text != b[i].text || a[i].tag != b[i].tag)
      return false;
  return true;
}

// The object names are the controls' names as first designed: tests and the unattended run
// find the controls by them.
template <class W> W *named(W *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

} // namespace

MainWindow::MainWindow(std::string programDir, Host *answers, QWidget *parent)
    : QWidget(parent), host_(*this, answers), programDir_(std::move(programDir)),
      editor_(host_, programDir_) {
  // The image opens as tirvol opens it: mapped from its file, copy-on-write, guarded.
  editor_.mapImageFilesGuarded();
  setObjectName(QStringLiteral("MainWindow"));
  // A job abandoned at the application's edge (memory ran out in it) is shown as it left the
  // editor: the buttons enabled again, the image as it was.
  if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
    connect(app, &Application::abandoned, this, &MainWindow::refresh, Qt::QueuedConnection);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  form_ = new FormSurface(this);
  form_->onResize = [this] { layOutForm(); };
  form_->onBareMouseMove = [this] {
    editor_.hint(Control::Background);
    refresh();
  };
  createControls();
  createTrees();
  createPopup();
  createMenuBar();
  connectControls();
  // Tab goes the way the form reads: the list (while it is there), the resources, the keys,
  // "Анализ", the check box, "Сохранить".
  setTabOrder(lstLengv, tMenu);
  setTabOrder(tMenu, lmenu);
  setTabOrder(lmenu, analysisButton_);
  setTabOrder(analysisButton_, insideCheck_);
  setTabOrder(insideCheck_, saveButton_);
  attachEditor();

  resize(twipsX(6705), twipsY(4920));
  restoreSettings();
  refresh();
}

QWidget *MainWindow::form() const { return form_; }

void MainWindow::attachEditor() {
  lmenuModel_ = std::make_unique<TreeModel>(editor_.model.lmenu);
  tMenuModel_ = std::make_unique<TreeModel>(editor_.model.tMenu);
  tMenu->setModel(tMenuModel_.get());
  lmenu->setModel(lmenuModel_.get());
  tMenuSync_ = new SelectionSync(*tMenu, *tMenuModel_);
  lmenuSync_ = new SelectionSync(*lmenu, *lmenuModel_);
  // What the commands apply to follows the selection.
  connect(lmenu->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    refreshActions();
    showSelectedText();
  });
  lmenuModel_->setEditable(
      [this](Node &node, const std::string &text) { onKeyTreeLabelEdited(node, text); });
  // Both trees tell what lies behind a node: its address, what is there and its first bytes.
  const auto tooltip = [this](const Node &node) {
    return nodeTooltip(editor_.fw, editor_.model, node);
  };
  // An edit the next save cannot carry is greyed in the key tree, and its tooltip says why
  // before what lies behind the node.
  lmenuModel_->setTooltips([this, tooltip](const Node &node) {
    const auto why = editor_.uncarriedEdit(node);
    const std::string behind = tooltip(node);
    return why ? *why + (behind.empty() ? "" : "\n" + behind) : behind;
  });
  lmenuModel_->setGreyed(
      [this](const Node &node) { return editor_.uncarriedEdit(node).has_value(); });
  tMenuModel_->setTooltips(tooltip);
  createDragAndDrop();
  preview_->observe(&editor_.model);
  // The texts panel edits through the Editor and hears of every change of a text's words
  // (its own edits, undo and redo from anywhere in the window).
  textsModel_ = std::make_unique<TextsModel>(editor_);
  textsModel_->setOnEdited([this] { refresh(); });
  editor_.onTextChanged([this](std::int32_t number) { textsModel_->textChanged(number); });
  texts_->setModel(textsModel_.get());
  // The list shows the new image's languages only: a file that has none shows none.
  shownLanguages_.clear();
  lstLengv->clear();
}

void MainWindow::detachEditor() {
  // In the order they lean on each other: the views, the links, the preview, the models.
  lmenu->setModel(nullptr);
  tMenu->setModel(nullptr);
  delete lmenuSync_;
  delete tMenuSync_;
  lmenuSync_ = tMenuSync_ = nullptr;
  preview_->observe(nullptr);
  texts_->setModel(nullptr);
  editor_.onTextChanged({});
  lmenuModel_.reset();
  tMenuModel_.reset();
  textsModel_.reset();
}

MainWindow::~MainWindow() {
  // The child widgets outlive this object's members; nothing they emit while they are torn
  // down may reach the Editor or the models any more, and the preview stops observing the
  // key tree before the tree goes.
  delete preview_;
  delete texts_;
  editor_.onTextChanged({});
  delete lmenuSync_;
  delete tMenuSync_;
  for (QObject *child : findChildren<QObject *>())
    child->disconnect(this);
}

void MainWindow::createControls() {
  resourcesLabel_ = named(new QLabel(ui("Ресурсы"), form_), "Label2");
  QFont labelFont(QStringLiteral("Arial"));
  labelFont.setPointSizeF(9.75);
  labelFont.setBold(true);
  resourcesLabel_->setFont(labelFont);
  resourcesLabel_->setGeometry(twipsX(30), twipsY(30), twipsX(4215), twipsY(225));

  lstLengv = named(new QTreeWidget(form_), "lstLengv");
  lstLengv->setColumnCount(1);
  lstLengv->setHeaderLabels({ui("Доступные языки")});
  lstLengv->setRootIsDecorated(false);
  lstLengv->setUniformRowHeights(true);
  lstLengv->header()->setStretchLastSection(false);
  lstLengv->setGeometry(twipsX(60), twipsY(300), twipsX(6645), twipsY(2355));

  analysisButton_ = named(new QPushButton(ui("Анализ"), form_), "Command2");
  analysisButton_->setGeometry(twipsX(90), twipsY(4230), twipsX(1815), twipsY(345));

  insideCheck_ = named(new QCheckBox(ui("Размещать меню внутри"), form_), "Check1");
  // The design width fits the caption in the design font; a wider font keeps it whole.
  insideCheck_->setGeometry(twipsX(2010), twipsY(4290),
                            std::max(twipsX(2535), insideCheck_->sizeHint().width()), twipsY(225));
  insideCheck_->setEnabled(false);

  saveButton_ = named(new QPushButton(ui("Сохранить"), form_), "Command1");
  saveButton_->setGeometry(twipsX(5400), twipsY(4230), twipsX(1215), twipsY(345));

  addedBlocksIndicator_ = named(new QLabel(form_), "Image2");
  addedBlocksIndicator_->setGeometry(twipsX(6420), 0, twipsX(300), twipsY(270));
  addedBlocksIndicator_->setScaledContents(true);
  addedBlocksIndicator_->setPixmap(addedBlockIndicator(addedBlocksIndicator_->size() * 2));
  addedBlocksIndicator_->hide();

  st = named(new QStatusBar(form_), "st");
  st->setSizeGripEnabled(false);
  stPanel1 = named(new ElidedLabel(ui("Комментарий"), st), "stPanel1");
  stPanel2 = named(new ElidedLabel({}, st), "stPanel2");
  stDone = named(new ElidedLabel({}, st), "stDone");
  stPanel1->setMinimumWidth(twipsX(1100));
  st->addWidget(stPanel1);
  st->addWidget(stPanel2, 1);
  // Not a permanent widget: a passing message is drawn where the panels it hides were, and a
  // permanent panel that stretches would leave it no room at all.
  st->addWidget(stDone, 1);
  // What was written stays at the right end, however much room the hint takes.
  stDone->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The passing message gone, the panels are shown as the form says again.
  connect(st, &QStatusBar::messageChanged, this, [this](const QString &message) {
    if (message.isEmpty())
      refresh();
  });
  st->setFixedHeight(std::max(twipsY(255), st->sizeHint().height()));

  pb = named(new QProgressBar(form_), "pb");
  pb->setRange(0, kProgressMax);
  pb->setValue(0);
  pb->setGeometry(twipsX(1200), twipsY(4650), twipsX(5235), twipsY(285));
  pb->hide();

  for (QWidget *w : {static_cast<QWidget *>(insideCheck_), static_cast<QWidget *>(saveButton_),
                     static_cast<QWidget *>(addedBlocksIndicator_)})
    trackMouse(w);
  lstLengv->viewport()->installEventFilter(this);
  lstLengv->installEventFilter(this);
}

void MainWindow::createTrees() {
  tMenu = named(new QTreeView(form_), "tMenu");
  tMenu->setHeaderHidden(true);
  tMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tMenu->setGeometry(0, twipsY(300), twipsX(3645), twipsY(3825));
  tMenu->hide();
  trackMouse(tMenu->viewport());
  tMenu->installEventFilter(this); // Enter and Insert add the resource

  lmenu = named(new KeyTreeView(form_), "lmenu");
  lmenu->setHeaderHidden(true);
  // In-place edits start only from the rename command and the title edit, which prepare
  // what the editor shows; Qt's own triggers would open a key node's full text.
  lmenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lmenu->setContextMenuPolicy(Qt::PreventContextMenu);
  lmenu->setGeometry(twipsX(3660), twipsY(300), twipsX(3045), twipsY(3825));
  lmenu->installEventFilter(this);
  trackMouse(lmenu->viewport());
  lmenu->setItemDelegate(new FramedDelegate(lmenu));

  // Every row is one line of text in the tree's font: with the heights said to be the same,
  // the view places a row by multiplying instead of measuring the text of every row above it
  // after each change of rows (on a map of many keys, each move of an item took that long).
  for (QTreeView *tree : {tMenu, lmenu})
    tree->setUniformRowHeights(true);
  // The tree with the keyboard focus shows it in its frame.
  for (QTreeView *tree : {tMenu, lmenu})
    tree->setStyleSheet(
        QStringLiteral("QTreeView { border: 1px solid palette(mid); }"
                       "QTreeView:focus { border: 2px solid palette(highlight); }"));

  // The handle in the gap between the trees: the key tree's width follows it.
  treeSplitter_ = new TreeSplitter(form_);
  treeSplitter_->hide();
  treeSplitter_->onDragStart = [this] { dragStartWidth_ = lmenu->width(); };
  treeSplitter_->onDrag = [this](int dx) {
    keyTreeWidth_ = dragStartWidth_ - dx;
    layOutForm();
  };
  treeSplitter_->onDragEnd = [this] { settings::setKeyTreeWidth(lmenu->width()); };

  // The key tree as the phone lists it, in a tool window of its own above this one (F3).
  preview_ = new PreviewWindow(this);
  texts_ = new TextsPanel(this);
}

void MainWindow::createPopup() {
  mnuUpr = named(new QMenu(this), "mnuUpr");
  // One entry per edit command the window offers, shared by this popup and the menu bar.
  for (const EditAction &row : editActions()) {
    if (*row.label == '\0')
      continue;
    auto *a = named(new QAction(ui(row.label), this), row.objectName);
    a->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(row.shortcut),
                                                 QKeySequence::PortableText));
    if (row.target == EditTarget::Key) {
      // The tree's own keys, named in the menus: typed in the tree they act as its entries
      // do (F2 renames, as in any tree that edits labels). The tree takes them itself, not
      // as shortcuts: a shortcut of the tree would act behind an open menu, which has the keys.
      a->setShortcutContext(Qt::WidgetShortcut);
    } else {
      // Undo and redo of the key tree's edits work anywhere in the window.
      a->setShortcutContext(Qt::WindowShortcut);
      addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, &row] { onEditAction(row); });
    editActions_.emplace_back(&row, a);
  }
  // The commands on the item, then undo and redo.
  addEditEntries(mnuUpr, EditTarget::Key);
  mnuUpr->addSeparator();
  addEditEntries(mnuUpr, EditTarget::None);
  // What does not apply to the item is offered greyed.
  connect(mnuUpr, &QMenu::aboutToShow, this, [this] { refreshActions(); });

  auto *previewShow = actPreview_ =
      named(new QAction(ui("Меню на телефоне"), this), "previewToggle");
  previewShow->setShortcut(QKeySequence(Qt::Key_F3));
  actTexts_ = named(new QAction(ui("&Тексты"), this), "actTexts");
  actTexts_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  for (QAction *a : {previewShow, actTexts_}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  connect(previewShow, &QAction::triggered, this, [this] { showPreview(); });
  connect(actTexts_, &QAction::triggered, this, [this] { showTexts(); });
}

void MainWindow::addEditEntries(QMenu *menu, EditTarget target) {
  bool first = true;
  for (const auto &[row, action] : editActions_) {
    if (row->target != target)
      continue;
    if (row->startsGroup && !first)
      menu->addSeparator();
    menu->addAction(action);
    first = false;
  }
}

void MainWindow::connectControls() {
  connect(lstLengv, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem *item) { onLanguageClicked(item); });
  // Arrow keys choose as a click does, so the highlighted entry is the one confirmed.
  connect(lstLengv, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
    if (!rendering_ && item)
      onLanguageClicked(item);
  });
  connect(tMenu, &QTreeView::doubleClicked, this,
          [this](const QModelIndex &index) { onResourceDoubleClicked(index); });
  connect(lmenu->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    labelEditOpen_ = false;
    lmenuModel_->clearEditText();
  });
  connect(saveButton_, &QPushButton::clicked, this, [this] { onSaveClicked(); });
  connect(analysisButton_, &QPushButton::clicked, this, [this] { onAnalysisClicked(); });
  connect(insideCheck_, &QCheckBox::clicked, this,
          [this](bool checked) { onInsideToggled(checked); });
}

void MainWindow::trackMouse(QWidget *widget) {
  widget->setMouseTracking(true);
  widget->installEventFilter(this);
}

void MainWindow::setMapFolders(MapFolders folders) {
  mapFolders_ = std::move(folders);
  editor_.model.mapFolders = mapFolders_;
}

void MainWindow::startUp(const std::optional<std::string> &path) {
  if (!path) {
    openStartImage(std::nullopt);
    return;
  }
  if (!sayWhyNotAFile(*path)) {
    openStartImage(std::string()); // the window stays empty, ready for File → Open
    return;
  }
  std::string map;
  const std::string image = imageForGivenFile(*path, map);
  if (!map.empty())
    editor_.model.mapPath = map; // else looked up by the image's version
  openStartImage(image);         // "": none chosen, the window stays empty
}

void MainWindow::openStartImage(const std::optional<std::string> &path) {
  lstLengv->setColumnWidth(0, std::max(0, lstLengv->width() - twipsX(30)));
  // The messages of a failed opening come in one box, with a plain word on the file.
  host_.beginMessageBatch();
  editor_.startUp(path);
  std::string informative;
  if (editor_.imageOpen() && !editor_.canSave())
    informative = "Файл " + fileNameOf(editor_.fw.binPath) +
                  " — не образ прошивки X100: в нём не найдены языки и строки телефона.";
  host_.endMessageBatch(informative);
  watchImage();
  // Only an image that opened is offered again; one that did not is forgotten.
  if (editor_.imageOpen() && editor_.canSave())
    settings::addRecentFile(QString::fromStdString(editor_.fw.binPath));
  else if (path && !path->empty())
    settings::removeRecentFile(QString::fromStdString(*path));
  refresh();
  // The next step is the language: Return confirms it, however the image came (the
  // command line, File → Open, a recent file, a drop).
  if (lstLengv->isVisible() && lstLengv->isEnabled())
    lstLengv->setFocus(Qt::OtherFocusReason);
}

void MainWindow::refresh() {
  const FormState &form = editor_.form;
  const Model &model = editor_.model;
  rendering_ = true;

  // Qt's mark of unsaved work: "*" where "[*]" stands while the key tree is modified.
  setWindowTitle(ui(form.caption) + QStringLiteral("[*]"));
  setWindowModified(editor_.modified());
  resourcesLabel_->setText(ui(form.label));
  refreshLanguages();
  lstLengv->setEnabled(form.languagesEnabled);
  if (!form.languagesVisible && lstLengv->isVisible()) {
    // Withdrawn for the rest of the image's time: hidden and moved out of view.
    lstLengv->hide();
    lstLengv->move(form_->width(), lstLengv->y());
  } else if (form.languagesVisible && lstLengv->isHidden()) {
    // Another image opened: the list is back where it was designed.
    lstLengv->move(twipsX(60), lstLengv->y());
    lstLengv->show();
  }
  lmenu->setVisible(form.lmenuVisible);
  tMenu->setVisible(form.tMenuVisible);
  tMenu->setEnabled(form.tMenuVisible);
  treeSplitter_->setVisible(form.tMenuVisible);

  analysisButton_->setText(ui(form.analysisCaption()));
  analysisButton_->setEnabled(editor_.canAnalyse());
  // Saving while the analysis runs would grow the image under the scan.
  saveButton_->setEnabled(form.saveEnabled && editor_.canSave() && !editor_.analysing());
  insideCheck_->setEnabled(model.insideEnabled);
  insideCheck_->setChecked(model.insideChecked);
  addedBlocksIndicator_->setVisible(form.hasAddedBlocks);

  stPanel1->setText(ui(form.status[0]));
  stPanel1->setToolTip(ui(form.statusTooltip));
  stPanel2->setText(ui(form.status[1]));
  stDone->setText(ui(form.done));
  stDone->setToolTip(ui(form.doneTooltip));
  // An empty panel gives its room to the other (the progress bar lies over the hint's). The
  // panels are left alone while a passing message covers them.
  if (st->currentMessage().isEmpty()) {
    stPanel2->setVisible(!form.status[1].empty() || form.progress.visible);
    stDone->setVisible(!form.done.empty());
  }
  if (form.noticeCount != shownNotices_) {
    // Why the last command did nothing: over the panels for a while, as status bars do.
    shownNotices_ = form.noticeCount;
    st->showMessage(ui(form.notice), kNoticeMilliseconds);
  }
  refreshActions();
  pb->setValue(form.progress.percent);
  if (form.progress.visible) {
    placeProgressBar();
    pb->show();
    pb->raise();
  } else {
    pb->hide();
  }
  rendering_ = false;
}

void MainWindow::showTexts() {
  if (!textsPlaced_) {
    // The first time beside the window's left edge, the trees' side away from the preview;
    // with no room there, over the resource tree.
    QPoint at =
        frameGeometry().topLeft() - QPoint(texts_->frameGeometry().width() + twipsX(120), 0);
    if (const QScreen *s = screen()) {
      const QRect area = s->availableGeometry();
      if (at.x() < area.left())
        at = tMenu->mapToGlobal(QPoint(0, 0));
      at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - texts_->height())));
    }
    texts_->move(at);
    textsPlaced_ = true;
  }
  texts_->show();
  texts_->raise();
  texts_->activateWindow();
  texts_->filterBox()->setFocus(Qt::ShortcutFocusReason);
  showSelectedText();
}

void MainWindow::showSelectedText() {
  if (!texts_->isVisible())
    return;
  if (const Node *node = lmenuTarget())
    if (const auto number = editor_.textNumberOf(*node))
      texts_->showText(*number);
}

void MainWindow::showPreview() {
  if (!previewPlaced_) {
    // The first time beside the window's right edge, kept on the window's screen. With no
    // room there (a maximised window) over the resource tree, beside the key tree: never
    // over the keys it shows.
    QPoint at = frameGeometry().topRight() + QPoint(twipsX(120), 0);
    if (const QScreen *s = screen()) {
      const QRect area = s->availableGeometry();
      if (at.x() + preview_->frameGeometry().width() > area.right() + 1) {
        const QPoint keys = lmenu->mapToGlobal(QPoint(0, 0));
        at = QPoint(keys.x() - preview_->frameGeometry().width() - twipsX(120), keys.y());
      }
      at.setX(std::max(area.left(), std::min(at.x(), area.right() - preview_->width())));
      at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - preview_->height())));
    }
    preview_->move(at);
    previewPlaced_ = true;
  }
  // Shown, or brought back above the window when it is open already.
  preview_->show();
  preview_->raise();
}

void MainWindow::refreshLanguages() {
  const FormState &form = editor_.form;
  if (!sameLanguages(shownLanguages_, form.languages)) {
    lstLengv->clear();
    for (const LanguageEntry &entry : form.languages) {
      auto *item = new QTreeWidgetItem(lstLengv, {ui(cp1251ToUtf8(entry.text))});
      item->setData(0, Qt::UserRole, ui(entry.key));
      if (editor_.isLanguageTerminator(
              static_cast<std::size_t>(lstLengv->topLevelItemCount() - 1))) {
        // Kept in the list as the table has it, but shown for what it is.
        item->setForeground(0, lstLengv->palette().brush(QPalette::Disabled, QPalette::Text));
        item->setToolTip(0, ui(Editor::kTerminatorNote));
      }
    }
    shownLanguages_ = form.languages;
  }
  const int row = form.selectedLanguage;
  QTreeWidgetItem *wanted =
      row >= 0 && row < lstLengv->topLevelItemCount() ? lstLengv->topLevelItem(row) : nullptr;
  if (lstLengv->currentItem() != wanted) {
    if (wanted)
      lstLengv->setCurrentItem(wanted);
    else
      lstLengv->setCurrentItem(nullptr);
  }
}

} // namespace tirvol
