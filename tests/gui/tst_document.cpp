// The window as a document editor: unsaved work marked and protected, the menu bar, opening
// another image, what a save says, the handle between the trees and what is remembered.
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ElidedLabel.h"
#include "Settings.h"
#include "WindowFixture.h"
#include "core/files.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// The node whose children the edits reorder.
const std::string kKey = "kc";
// The child at index 1 of that node. It has a sibling below it, which moving it down requires.
const std::string kSecond = "m231936";

// Answers the unsaved-changes question with the button of this text, noting what it asked.
struct Answer {
  QString asked;
  QStringList buttons;
  // Tells a question that was not asked from one that was asked with an empty text.
  bool shown = false;
};

void answerQuestion(Answer &answer, const QString &button) {
  whenModal([&answer, button](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    answer.shown = true;
    answer.asked = box->text();
    QAbstractButton *chosen = nullptr;
    for (QAbstractButton *b : box->buttons()) {
      answer.buttons << b->text();
      if (QString(b->text()).remove(QLatin1Char('&')) == button)
        chosen = b;
    }
    QVERIFY(chosen);
    QTest::mouseClick(chosen, Qt::LeftButton);
  });
}

// An edit: the second item of key "c" moves down ("-"), through the tree's own keys.
void edit(SampleWindow &w) {
  // The click selects the item and puts the focus in the tree, so that the keypad minus acts on
  // this item.
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {}, w.pointOf(w.lmenu(), kSecond));
  QTest::keyClick(w.lmenu(), Qt::Key_Minus, Qt::KeypadModifier);
}

bool copyFile(const std::string &from, const std::string &to) {
  const auto bytes = readFileBytes(from);
  return bytes && writeFileAtomic(to, ByteView(*bytes)).ok();
}

// The status panel that reports the outcome of the last action; most tests here read the result of
// a save from it.
QString done(const SampleWindow &w) { return w.widget<ElidedLabel>("stDone")->text(); }

} // namespace

class Document : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { isolateSettings(); }
  void firstStartShowsWholeTrees(); // first: nothing remembered yet
  void editMarksCaptionUndoClears();
  void closeWithChangesAsks();
  void saveFromQuestionWritesThenCloses();
  void saveSaysWhatWasWritten();
  void ctrlOOpensSecondImageClean();
  void ctrlOCancelledKeepsImage();
  void menusAndShortcuts();
  void saveDisabledUntilImageIdentified();
  void analysisDisabledWithoutAnImage();
  void handleWidensKeyTreeAndIsRemembered();
  void recentFilesMenuOpens();
  void imageChangedOnDiskRefusesPatch();
  void languagesTerminatorGreyed();
};

void Document::firstStartShowsWholeTrees() {
  QVERIFY(settings::windowGeometry().isEmpty());
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QTest::mouseClick(w.widget<QPushButton>("Command2"), Qt::LeftButton); // all resources
  QCOMPARE(w.window->width(), w.window->twipsX(MainWindow::kFirstStartWidth));
  for (QTreeView *tree : {w.lmenu(), w.tMenu()}) {
    QVERIFY2(tree->verticalScrollBar()->maximum() == 0, qPrintable(tree->objectName()));
    QVERIFY2(tree->horizontalScrollBar()->maximum() == 0, qPrintable(tree->objectName()));
  }
}

void Document::editMarksCaptionUndoClears() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(!w.window->isWindowModified());
  // Kept from before the edit, so that the check can ask for the same caption plus "*" without
  // knowing its wording.
  const QString clean = w.caption();
  QVERIFY(!clean.endsWith('*'));
  edit(w);
  QVERIFY(w.window->isWindowModified());
  QCOMPARE(w.caption(), clean + "*");
  QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(!w.window->isWindowModified()); // back at the opened tree
  QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  // Redo leaves the opened tree again. The mark follows the position in the history, not merely
  // whether an edit was ever made.
  QVERIFY(w.window->isWindowModified());
}

void Document::closeWithChangesAsks() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  edit(w);
  const auto edited = w.childKeys(kKey);

  Answer answer;
  answerQuestion(answer, "Отмена");
  QTest::keyClick(w.window.get(), Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(answer.shown);
  QCOMPARE(answer.asked, QString("Сохранить изменения?"));
  answer.buttons.sort();
  // Each with its mnemonic: Alt+С, Alt+Н, Alt+О.
  QCOMPARE(answer.buttons, QStringList({"&Не сохранять", "&Отмена", "&Сохранить"}));
  QVERIFY(w.window->isVisible());
  QCOMPARE(w.childKeys(kKey), edited);
  QVERIFY(w.window->isWindowModified());
  QVERIFY(w.host.dialogs.size() == 1); // nothing was saved

  Answer second;
  answerQuestion(second, "Не сохранять");
  QVERIFY(w.window->close());
  QVERIFY(second.shown);
  QVERIFY(!w.window->isVisible());
}

void Document::saveFromQuestionWritesThenCloses() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  edit(w);
  const std::string patch = w.path("asked.dif");
  // The save runs inside close(), after the question, so the answer to its file dialog has to be
  // queued beforehand.
  w.host.dialogAnswers.push_back(patch);
  Answer answer;
  answerQuestion(answer, "Сохранить");
  QVERIFY(w.window->close());
  QVERIFY(fileExists(patch));
  QVERIFY(!w.window->isWindowModified());

  // A save that writes nothing (its dialog cancelled) keeps the window.
  SampleWindow v;
  QVERIFY(v.ready());
  v.openAndConfirm();
  edit(v);
  Answer again;
  answerQuestion(again, "Сохранить");
  // No path was queued for this window, so the file dialog counts as cancelled, nothing is written
  // and close() is refused.
  QVERIFY(!v.window->close());
  QVERIFY(v.window->isVisible());
  QVERIFY(v.window->isWindowModified());
}

void Document::saveSaysWhatWasWritten() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  edit(w);
  // One path is given and two files come out: the second takes the name of the first with
  // "_cancel" before the suffix.
  w.host.dialogAnswers.push_back(w.path("edited.dif"));
  QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(done(w), QString("Записано: edited.dif, edited_cancel.dif"));
  QCOMPARE(w.widget<ElidedLabel>("stDone")->toolTip(),
           QString::fromStdString(w.path("edited.dif") + "\n" + w.path("edited_cancel.dif")));
  // A save clears the mark although the edits are still in the tree: the saved state is now the
  // reference.
  QVERIFY(!w.window->isWindowModified());
  QCOMPARE(w.widget<QLabel>("stPanel1")->text(), QString("Комментарий"));

  // The dialog cancelled: nothing written, and the status bar says so.
  QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(done(w), QString("Сохранение отменено, ничего не записано"));
}

void Document::ctrlOOpensSecondImageClean() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  edit(w);
  QTest::mouseClick(w.widget<QPushButton>("Command2"), Qt::LeftButton); // the analysis
  QVERIFY(w.window->editor().model.tMenu.find("f"));
  QVERIFY(w.window->editor().fw.bin.mapped());
  const std::string second = w.path("second.bin");
  QVERIFY(copyFile(w.image(), second));

  w.host.dialogAnswers.push_back(second);
  Answer answer;
  answerQuestion(answer, "Не сохранять");
  QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
  QVERIFY(answer.shown);
  const Editor &e = w.window->editor();
  QCOMPARE(e.fw.binPath, second);
  // Opened as the first one was, mapped from its file; the first image's file is let go
  // (Windows would refuse to replace it while it was mapped).
  QVERIFY(e.fw.bin.mapped());
  QVERIFY(writeFileAtomic(w.image(), ByteView(e.fw.bin)).ok());
  QVERIFY(w.caption().contains("second.bin"));
  QVERIFY(!w.window->isWindowModified());
  QVERIFY(!e.canUndo());
  QVERIFY(!e.languageConfirmed());
  QVERIFY(!e.model.tMenu.find("f"));
  QVERIFY(e.model.lmenu.roots().empty());
  QVERIFY(w.lstLengv()->isVisible());
  QVERIFY(!w.tMenu()->isVisible());
  QCOMPARE(w.widget<QPushButton>("Command2")->text(), QString("Анализ"));

  // The new image goes the whole way: its language, its map, its edits.
  QTest::mouseDClick(w.lstLengv()->viewport(), Qt::LeftButton, {},
                     QPoint(10, w.lstLengv()->viewport()->height() - 5));
  QVERIFY(w.tMenu()->isVisible());
  QVERIFY(w.node(kSecond));
  edit(w);
  QVERIFY(w.window->isWindowModified());
  QCOMPARE(settings::recentFiles().front(), QString::fromStdString(second));
}

void Document::ctrlOCancelledKeepsImage() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  edit(w);
  const auto edited = w.childKeys(kKey);
  // Counted after the opening, so the checks below look only at dialogs that came later.
  const std::size_t dialogs = w.host.dialogs.size();
  Answer answer;
  answerQuestion(answer, "Отмена");
  QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
  QVERIFY(answer.shown);
  QCOMPARE(w.host.dialogs.size(), dialogs); // no open dialog after "Отмена"
  QCOMPARE(w.window->editor().fw.binPath, w.image());
  QCOMPARE(w.childKeys(kKey), edited);

  // The open dialog cancelled: the image stays too (nothing to ask, it is saved).
  w.window->activateWindow();
  // The message box took the activation away, and the window's shortcuts work only while it is the
  // active window.
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  w.host.dialogAnswers.push_back(w.path("edited.dif"));
  QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
  // Two more than before: the save dialog, answered with edited.dif, and the open dialog, which
  // found no answer queued and so was cancelled.
  QCOMPARE(w.host.dialogs.size(), dialogs + 2);
  QCOMPARE(w.window->editor().fw.binPath, w.image());
  QCOMPARE(w.childKeys(kKey), edited);
}

void Document::menusAndShortcuts() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  auto *bar = w.widget<QMenuBar>("menuBar");
  QVERIFY(bar && bar->isVisible());
  QStringList titles;
  for (QAction *a : bar->actions())
    titles << a->text();
  QCOMPARE(titles, QStringList({"&Файл", "&Правка", "&Вид", "&Справка"}));
  const auto shortcut = [&](const char *name) {
    return w.window->findChild<QAction *>(name)->shortcut().toString();
  };
  QCOMPARE(shortcut("actOpen"), QString("Ctrl+O"));
  QCOMPARE(shortcut("actSave"), QString("Ctrl+S"));
  QCOMPARE(shortcut("actSaveAs"), QString("Ctrl+Shift+S"));
  QCOMPARE(shortcut("actQuit"), QString("Ctrl+Q"));
  QCOMPARE(shortcut("undo"), QString("Ctrl+Z"));
  QCOMPARE(shortcut("previewToggle"), QString("F3"));
  // The popup names its keys too.
  QCOMPARE(shortcut("actRename"), QString("F2"));

  // The File menu opened with the mouse lists its entries.
  auto *file = w.widget<QMenu>("menuFile");
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
  QTRY_VERIFY(file->isVisible());
  QStringList entries;
  for (QAction *a : file->actions())
    if (!a->isSeparator())
      entries << a->text();
  QCOMPARE(entries,
           QStringList({"&Открыть…", "&Сохранить", "Сохранить &как…",
                        "Перенести карту другой версии…", "Анализ", "Последние &файлы", "В&ыход"}));
  // The sample's version has its map: nothing to carry over.
  QVERIFY(!w.window->findChild<QAction *>("actPortMap")->isEnabled());
  QTest::keyClick(file, Qt::Key_Escape);
  QTRY_VERIFY(!file->isVisible());

  // Правка acts as the keys do: "Переместить вниз" on the selected item.
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {}, w.pointOf(w.lmenu(), kSecond));
  const auto before = w.childKeys(kKey);
  auto *editMenu = w.widget<QMenu>("menuEdit");
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[1]).center());
  QTRY_VERIFY(editMenu->isVisible());
  auto *down = w.window->findChild<QAction *>("actDown");
  QVERIFY(down->isEnabled());
  QTest::mouseClick(editMenu, Qt::LeftButton, {}, editMenu->actionGeometry(down).center());
  const auto after = w.childKeys(kKey);
  QCOMPARE(after[2], before[1]);
  QCOMPARE(after[1], before[2]);
}

void Document::saveDisabledUntilImageIdentified() {
  SampleWindow w;
  QVERIFY(w.ready());
  auto *save = w.widget<QPushButton>("Command1");
  auto *actSave = w.window->findChild<QAction *>("actSave");
  QVERIFY(!save->isEnabled());
  QVERIFY(!actSave->isEnabled());
  // Not an X100 image: still nothing to save.
  const std::string junk = w.path("junk.bin");
  const std::uint8_t bytes[] = {1, 2, 3, 4};
  QVERIFY(writeFileAtomic(junk, ByteView(bytes, sizeof bytes)).ok());
  w.open(junk);
  QVERIFY(!save->isEnabled());
  QVERIFY(!actSave->isEnabled());

  SampleWindow v;
  QVERIFY(v.ready());
  v.open();
  QVERIFY(v.widget<QPushButton>("Command1")->isEnabled());
}

// With no image open "Анализ" is disabled like "Сохранить": before, a press said "Ресурсы
// кнопок не найдены.", turned it into "Сохранить mnu", and that wrote a hidden, empty ".mnu".
void Document::analysisDisabledWithoutAnImage() {
  SampleWindow w;
  QVERIFY(w.ready());
  auto *analysis = w.widget<QPushButton>("Command2");
  QVERIFY(!analysis->isEnabled());
  w.window->editor().analyse(); // as a press that got through would
  QVERIFY(w.window->editor().form.analysisButton == AnalysisButton::Analyse);
  QVERIFY(w.window->editor().form.done.empty());
  w.open();
  QVERIFY(analysis->isEnabled());
}

void Document::handleWidensKeyTreeAndIsRemembered() {
  // Lives outside the block, because the first window must be closed and destroyed before the
  // second one reads the stored width.
  int widened = 0;
  {
    SampleWindow w;
    QVERIFY(w.ready());
    w.openAndConfirm();
    auto *handle = w.window->findChild<QWidget *>("treeSplitter");
    QVERIFY(handle && handle->isVisible());
    QTreeView *lmenu = w.lmenu(), *tMenu = w.tMenu();
    // The resource tree, the handle and the key tree stand side by side without gaps, in that
    // order from left to right.
    QCOMPARE(handle->x(), tMenu->x() + tMenu->width());
    QCOMPARE(handle->x() + handle->width(), lmenu->x());
    const int keyWidth = lmenu->width(), resourceWidth = tMenu->width();
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    // Forty pixels to the left: the key tree on the right gains 40 and the resource tree loses 40,
    // so their sum stays the same.
    QTest::mouseMove(handle, middle - QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle - QPoint(40, 0));
    QCOMPARE(lmenu->width(), keyWidth + 40);
    QCOMPARE(tMenu->width(), resourceWidth - 40);
    // QRect::right() is x + width - 1, so one is added to get the edge: x 10 and width 5 give 14,
    // and the edge is 15.
    QCOMPARE(lmenu->geometry().right() + 1, w.window->form()->width());
    // The width stays through a resize, and is remembered.
    w.window->resize(w.window->width() + 100, w.window->height());
    // The window is 100 pixels wider, but the key tree keeps the width set by hand.
    QCOMPARE(lmenu->width(), keyWidth + 40);
    QCOMPARE(settings::keyTreeWidth(), keyWidth + 40);
    widened = keyWidth + 40;
    QVERIFY(w.window->close());
  }
  SampleWindow next;
  QVERIFY(next.ready());
  next.openAndConfirm();
  QCOMPARE(next.lmenu()->width(), widened);
}

void Document::recentFilesMenuOpens() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QCOMPARE(settings::recentFiles().front(), QString::fromStdString(w.image()));
  const std::string other = w.path("other.bin");
  // The copy has to exist before it is added, as missing files are left out of the list.
  QVERIFY(copyFile(w.image(), other));
  settings::addRecentFile(QString::fromStdString(other));
  auto *recent = w.widget<QMenu>("menuRecent");
  // The signal is raised by hand, so the menu brings its entries up to date without being opened
  // on the screen.
  QMetaObject::invokeMethod(recent, "aboutToShow");
  QVERIFY(recent->actions().size() >= 2);
  // The newest file stands first, with its number as the shortcut letter and without its folder.
  QCOMPARE(recent->actions()[0]->text(), QString("&1 other.bin"));
  // Nothing has been edited, so the other image opens without a question.
  recent->actions()[0]->trigger();
  QCOMPARE(w.window->editor().fw.binPath, other);
}

// Another program changes the image the window holds: by replacing the file as editors save
// (POSIX systems only: Windows refuses to replace a file the window maps), or by writing a
// byte in place (a hex editor; both). The save is refused while the file differs from what
// was opened, and goes ahead once it is put back as it was.
void Document::imageChangedOnDiskRefusesPatch() {
  enum class Change { Replaced, WrittenInPlace };
#ifdef _WIN32
  const Change changes[] = {Change::WrittenInPlace};
#else
  const Change changes[] = {Change::Replaced, Change::WrittenInPlace};
#endif
  for (const Change change : changes) {
    SampleWindow w;
    QVERIFY(w.ready());
    w.openAndConfirm();
    edit(w);
    auto bytes = readFileBytes(w.image());
    QVERIFY(bytes);
    const std::size_t at = bytes->size() / 2;
    const auto changeFile = [&] {
      (*bytes)[at] ^= 0x5a;
      if (change == Change::Replaced)
        return writeFileAtomic(w.image(), ByteView(*bytes)).ok();
      std::fstream file(std::filesystem::path(w.image()),
                        std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(at));
      file.put(static_cast<char>((*bytes)[at]));
      file.close();
      return !file.fail();
    };
    QVERIFY(changeFile());
    QTRY_VERIFY(done(w).startsWith("Внимание: файл "));
    QVERIFY(done(w).contains("изменён на диске после открытия"));

    const std::size_t dialogs = w.host.dialogs.size();
    QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.host.dialogs.size(), dialogs); // not even asked where
    QVERIFY(w.host.texts().back().starts_with("Сохранение отменено: файл "));
    QVERIFY(w.window->editor().lastSave().written.empty());
    QVERIFY(w.window->isWindowModified());

    // The file as it was opened again: the save goes ahead.
    QVERIFY(changeFile());
    QTRY_VERIFY(!done(w).startsWith("Внимание"));
    w.host.dialogAnswers.push_back(w.path("after.dif"));
    QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.window->editor().lastSave().written.size(), std::size_t(2));
  }
}

void Document::languagesTerminatorGreyed() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.open();
  QTreeWidget *list = w.lstLengv();
  // More than one row, so that the first and the last are different items.
  QVERIFY(list->topLevelItemCount() > 1);
  QTreeWidgetItem *last = list->topLevelItem(list->topLevelItemCount() - 1);
  QTreeWidgetItem *first = list->topLevelItem(0);
  QCOMPARE(last->toolTip(0), QString("Последняя строка — конец таблицы языков: текстов в ней нет"));
  QVERIFY(first->toolTip(0).isEmpty());
  // Compared with the palette's disabled colour and not a fixed grey, so the check holds under any
  // theme.
  QCOMPARE(last->foreground(0).color(), list->palette().color(QPalette::Disabled, QPalette::Text));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(last).center());
  QCOMPARE(done(w), QString("Последняя строка — конец таблицы языков: текстов в ней нет"));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(first).center());
  // Choosing an ordinary language clears the explanation, so it does not linger next to a row it
  // does not describe.
  QCOMPARE(done(w), QString());
}

QTEST_MAIN(Document)
#include "tst_document.moc"
