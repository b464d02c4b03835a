// The menu bar above the form, the unsaved-changes question, opening another image, and
// what the window remembers between runs.
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <memory>

#include "MainWindow.h"
#include "PreviewWindow.h"
#include "Settings.h"
#include "app/givenfile.h"
#include "core/files.h"

#ifndef TIRVOL_VERSION
#define TIRVOL_VERSION "0"
#endif

namespace tirvol {

namespace {

QString ui(const char *utf8) { return QString::fromUtf8(utf8); }

QAction *named(QAction *action, const char *name) {
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

} // namespace

void MainWindow::createMenuBar() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("menuBar"));

  QMenu *file = menuBar_->addMenu(ui("&Файл"));
  file->setObjectName(QStringLiteral("menuFile"));
  actOpen_ = named(file->addAction(ui("&Открыть…")), "actOpen");
  actOpen_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  actSave_ = named(file->addAction(ui("&Сохранить")), "actSave");
  actSave_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  actSaveAs_ = named(file->addAction(ui("Сохранить &как…")), "actSaveAs");
  actSaveAs_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  file->addSeparator();
  // Offered while the opened version has no map; the editor says when that is.
  actPortMap_ = named(file->addAction(QString::fromUtf8(kPortMapAction)), "actPortMap");
  connect(actPortMap_, &QAction::triggered, this, [this] {
    editor_.portMapFromOtherVersion();
    refresh();
  });
  // What the button below the trees does now: "Анализ", then "Сохранить mnu".
  actAnalysis_ = named(file->addAction(ui("Анализ")), "actAnalysis");
  actAnalysis_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(actAnalysis_, &QAction::triggered, this, [this] {
    if (analysisButton_->isEnabled())
      onAnalysisClicked();
  });
  file->addSeparator();
  recentMenu_ = file->addMenu(ui("Последние &файлы"));
  recentMenu_->setObjectName(QStringLiteral("menuRecent"));
  file->addSeparator();
  actQuit_ = named(file->addAction(ui("В&ыход")), "actQuit");
  actQuit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(actOpen_, &QAction::triggered, this, [this] { openImage(); });
  // Both write what "Сохранить" writes: the save dialog always asks where.
  connect(actSave_, &QAction::triggered, this, [this] { onSaveClicked(); });
  connect(actSaveAs_, &QAction::triggered, this, [this] { onSaveClicked(); });
  connect(actQuit_, &QAction::triggered, this, &QWidget::close);
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] { refreshRecentFiles(); });

  // The key tree's commands, the popup's entries: undo and redo, then those on the item.
  QMenu *edit = menuBar_->addMenu(ui("&Правка"));
  edit->setObjectName(QStringLiteral("menuEdit"));
  addEditEntries(edit, EditTarget::None);
  edit->addSeparator();
  addEditEntries(edit, EditTarget::Key);
  // What applies is worked out when the menu opens: the selection changes without a refresh.
  connect(edit, &QMenu::aboutToShow, this, [this] { refreshActions(); });

  QMenu *view = menuBar_->addMenu(ui("&Вид"));
  view->setObjectName(QStringLiteral("menuView"));
  view->addAction(actPreview_);
  view->addAction(actTexts_);

  QMenu *help = menuBar_->addMenu(ui("&Справка"));
  help->setObjectName(QStringLiteral("menuHelp"));
  actAbout_ = named(help->addAction(ui("&О программе")), "actAbout");
  connect(actAbout_, &QAction::triggered, this, [this] { showAbout(); });

  // The shortcuts work wherever the focus is in the window, menus open or not.
  for (QAction *a : {actOpen_, actSave_, actSaveAs_, actAnalysis_, actQuit_}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  refreshRecentFiles();
}

void MainWindow::refreshActions() {
  const bool busy = editor_.analysing();
  const bool canSave = editor_.canSave() && editor_.form.saveEnabled && !busy;
  actOpen_->setEnabled(!busy);
  actPortMap_->setEnabled(editor_.canPortMap());
  actAnalysis_->setText(analysisButton_->text());
  actAnalysis_->setEnabled(analysisButton_->isEnabled() && !busy);
  actSave_->setEnabled(canSave);
  actSaveAs_->setEnabled(canSave);
  // Offered only where they apply; the editor alone says what may be deleted or moved.
  // Renaming with nothing selected is greyed here; F2 in the tree says why.
  const Node *target = lmenuTarget();
  for (const auto &[row, action] : editActions_)
    action->setEnabled(!busy && (row->target != EditTarget::Key || target != nullptr) &&
                       row->can(editor_, target));
}

void MainWindow::refreshRecentFiles() {
  recentMenu_->clear();
  const QStringList recent = settings::recentFiles();
  for (qsizetype i = 0; i < recent.size(); ++i) {
    const QString &path = recent[i];
    QAction *a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
        QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"))));
    a->setToolTip(path);
    a->setStatusTip(path);
    a->setData(path);
    connect(a, &QAction::triggered, this, [this, path] { openImage(path.toStdString()); });
  }
  recentMenu_->setToolTipsVisible(true);
  if (recent.isEmpty())
    recentMenu_->addAction(ui("Список пуст"))->setEnabled(false);
}

QString MainWindow::mapFolderItems() const {
  // On Windows the user's folder is %APPDATA%\TirvolX100\maps.
  QString items;
  const auto item = [&items](const std::string &dir, const char *what) {
    items += QStringLiteral("<li>") + QString::fromStdString(dir).toHtmlEscaped() +
             QString::fromUtf8(what) + QStringLiteral("</li>");
  };
  if (!mapFolders_.user.empty())
    item(mapFolders_.user, " (ваши карты)");
  for (const std::string &dir : mapFolders_.system)
    item(dir, "");
  item(programDir_, " (папка программы)");
  return items;
}

void MainWindow::showAbout() {
  const QString text =
      ui("<b>TirvolX100 ") + QStringLiteral(TIRVOL_VERSION) +
      ui("</b><p>Редактор меню клавиш в образах прошивки телефонов X100. Показывает ресурсы "
         "прошивки и меню, назначенные клавишам; пункты меню можно переименовывать, удалять, "
         "переставлять и добавлять из ресурсов. Изменения сохраняются патчем (*.dif, с парным "
         "патчем отмены *_cancel.dif) или целым образом (*.bin).</p>"
         "<p>Карта ресурсов (*.mnu) называется по версии прошивки (ВЕРСИЯ.mnu; для образа "
         "без версии — по имени образа) и ищется по порядку: рядом с образом, в папке ваших "
         "карт, в папках карт системы, в папке программы. Не найдя карты, программа просит "
         "указать файл. Карту для новой прошивки делают кнопки «Анализ», затем «Сохранить "
         "mnu».</p><p>Папки карт, по порядку:</p><ol><li>папка образа</li>") +
      mapFolderItems() + ui("</ol>");
  QMessageBox box(QMessageBox::Information, ui("О программе"), text, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("aboutBox"));
  box.setTextFormat(Qt::RichText);
  centreOnWindow(box, *this);
  box.exec();
}

bool MainWindow::confirmDiscard() {
  if (!editor_.modified())
    return true;
  QMessageBox box(QMessageBox::Question, windowTitle().remove(QStringLiteral("[*]")),
                  ui("Сохранить изменения?"), QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("saveChangesBox"));
  box.setInformativeText(ui("Меню клавиш изменено и ещё не сохранено."));
  QPushButton *save = box.addButton(ui("&Сохранить"), QMessageBox::AcceptRole);
  QPushButton *discard = box.addButton(ui("&Не сохранять"), QMessageBox::DestructiveRole);
  QPushButton *cancel = box.addButton(ui("&Отмена"), QMessageBox::RejectRole);
  save->setObjectName(QStringLiteral("save"));
  discard->setObjectName(QStringLiteral("discard"));
  cancel->setObjectName(QStringLiteral("cancel"));
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  centreOnWindow(box, *this);
  box.exec();
  if (box.clickedButton() == discard)
    return true;
  if (box.clickedButton() != save)
    return false;
  onSaveClicked();
  // Only a save that wrote its files lets the work go.
  return !editor_.modified();
}

bool MainWindow::openImage(const std::optional<std::string> &path) {
  if (editor_.analysing() || labelEditOpen_ || !confirmDiscard())
    return false;
  const std::string given = path ? *path : host_.chooseImage();
  // A map or a patch chosen or handed over stands for an image still to choose.
  std::string map;
  const std::string chosen = given.empty() ? given : imageForGivenFile(given, map);
  if (chosen.empty())
    return false;
  if (!sayWhyNotAFile(chosen)) {
    settings::removeRecentFile(QString::fromStdString(chosen));
    return false;
  }
  // The new image's state starts from nothing: a fresh Editor in the old one's place, the
  // views and the preview over its trees.
  detachEditor();
  std::destroy_at(&editor_);
  std::construct_at(&editor_, host_, programDir_);
  editor_.mapImageFilesGuarded(); // as the first image: mapped; the old one's file let go
  editor_.model.mapFolders = mapFolders_;
  editor_.model.mapPath = map;
  attachEditor();
  openStartImage(chosen);
  return true;
}

bool MainWindow::sayWhyNotAFile(const std::string &path) {
  if (isFolder(path))
    host_.message(path + ": это папка, а не файл", "", Icon::Warning);
  else if (!fileExists(path))
    host_.message("Файл не найден: " + path, "", Icon::Warning);
  else
    return true;
  return false;
}

std::string MainWindow::imageForGivenFile(const std::string &path, std::string &map) {
  if (!fileExists(path))
    return path; // the opening says so
  switch (kindOfGivenFile(path)) {
  case GivenFile::Image:
    break;
  case GivenFile::Map:
    map = path;
    return host_.chooseImage();
  case GivenFile::Patch:
    if (!host_.ask(patchNote(path) + "\n\nОткрыть образ прошивки?", "Патч прошивки"))
      return {};
    return host_.chooseImage();
  }
  return path;
}

void MainWindow::closeEvent(QCloseEvent *event) {
  // The analysis runs inside this event's loop turns; the window stays until it ends.
  if (editor_.analysing() || !confirmDiscard()) {
    event->ignore();
    return;
  }
  saveSettings();
  preview_->hide();
  event->accept();
}

void MainWindow::watchImage() {
  if (!watcher_) {
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
      editor_.checkImageOnDisk();
      // A file replaced by a rename is no longer watched under its name: watch the new one.
      if (!watcher_->files().contains(path) && QFileInfo::exists(path))
        watcher_->addPath(path);
      refresh();
    });
  }
  if (!watcher_->files().isEmpty())
    watcher_->removePaths(watcher_->files());
  if (editor_.imageOpen())
    watcher_->addPath(QString::fromStdString(editor_.fw.binPath));
}

void MainWindow::restoreSettings() {
  const QByteArray geometry = settings::windowGeometry();
  if (geometry.isEmpty() || !restoreGeometry(geometry))
    // A first start: room for the sample's trees, unfolded as they open, without scrolling.
    resize(twipsX(kFirstStartWidth), twipsY(kFirstStartHeight));
  keyTreeWidth_ = settings::keyTreeWidth();
  if (const auto at = settings::previewPosition()) {
    preview_->move(*at);
    previewPlaced_ = true;
  }
}

void MainWindow::saveSettings() {
  settings::setWindowGeometry(saveGeometry());
  if (previewPlaced_)
    settings::setPreviewPosition(preview_->pos());
  if (keyTreeWidth_ > 0)
    settings::setKeyTreeWidth(keyTreeWidth_);
}

} // namespace tirvol
