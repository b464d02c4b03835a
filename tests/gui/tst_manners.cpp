// What a newcomer expects of the window on the sample image, through real key and mouse
// events: a bad file named at start is said in a box, F2 and the "Правка" entries act only
// on what is shown selected, the focus is where the next step is, the keys shown in the menus
// work as typed, failed files stay out of the recent list, and what was written is said whole.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

#include "ElidedLabel.h"
#include "Settings.h"
#include "WindowFixture.h"
#include "core/files.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

QAction *action(const SampleWindow &w, const char *name) {
  return w.window->findChild<QAction *>(QString::fromLatin1(name));
}

// The entries of a menu bar menu as the user sees them once it opened.
void openMenu(const SampleWindow &w, const char *name) {
  auto *menu = w.window->findChild<QMenu *>(QString::fromLatin1(name));
  QVERIFY(menu);
  emit menu->aboutToShow();
}

} // namespace

class Manners : public QObject {
  Q_OBJECT

private slots:
  void badFileOnTheCommandLineIsSaidInABox();
  void renameActsOnlyOnTheSelection();
  void languagesTakeTheFocusAfterOpen();
  void plusReleasedAfterShiftStillMovesUp();
  void menusAndButtonsHaveTheirKeys();
  void failedFilesStayOutOfTheRecentList();
  void writtenFilesAreNamedWhole();
  void noMapHintGoesOnceTheAnalysisRan();
  void doubleClickOnAnItemRenamesIt();
  void doubleClickOnAKeyEditsItsTitle();
  void cutStatusTextsAreWholeInTheirTooltips();
  void aboutSaysWhereMapsAreLookedFor();
};

void Manners::badFileOnTheCommandLineIsSaidInABox() {
  const struct {
    const char *name;
    bool folder;
    const char *said; // after the path
  } rows[] = {
      {"folder.bin", true, ": это папка, а не файл"},
      {"missing.bin", false, ""},
  };
  for (const auto &row : rows) {
    SampleWindow w;
    QVERIFY(w.ready());
    const std::string path = w.path(row.name);
    if (row.folder)
      QVERIFY(QDir().mkdir(QString::fromStdString(path)));
    w.window->startUp(path);
    QCOMPARE(w.host.messages.size(), std::size_t{1});
    const std::string expected = row.folder ? path + row.said : "Файл не найден: " + path;
    QCOMPARE(w.host.messages.front().text, expected);
    QCOMPARE(w.host.messages.front().icon, Icon::Warning);
    QVERIFY(!w.window->editor().imageOpen());
    QVERIFY(w.host.dialogs.empty()); // no open dialog pops up behind the box
  }
}

void Manners::renameActsOnlyOnTheSelection() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  w.clickEmptySpace(w.lmenu());
  QVERIFY(!w.lmenu()->selectionModel()->hasSelection());
  QTest::keyClick(w.lmenu(), Qt::Key_F2);
  QString text;
  QVERIFY(!w.editorText(text));
  openMenu(w, "menuEdit");
  for (const char *name : {"actRename", "actDelete", "actUp", "actDown"})
    QVERIFY2(!action(w, name)->isEnabled(), name);
  // An item selected: the same entries apply.
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {},
                    w.pointOf(w.lmenu(), w.childKeys(cp("kc")).at(1)));
  openMenu(w, "menuEdit");
  for (const char *name : {"actRename", "actDelete", "actUp", "actDown"})
    QVERIFY2(action(w, name)->isEnabled(), name);
}

void Manners::languagesTakeTheFocusAfterOpen() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  QTRY_VERIFY(w.lmenu()->hasFocus());
  // File → Open on another copy of the image: Return alone confirms the language.
  const std::string second = w.path("second.bin");
  QVERIFY(QFile::copy(QString::fromStdString(w.image()), QString::fromStdString(second)));
  w.host.dialogAnswers.push_back(second);
  QTest::keyClick(w.window.get(), Qt::Key_O, Qt::ControlModifier);
  QTRY_VERIFY(w.lstLengv()->hasFocus());
  QVERIFY(!w.window->editor().languageConfirmed());
  QTest::keyClick(w.lstLengv(), Qt::Key_Return);
  QVERIFY(w.window->editor().languageConfirmed());
}

void Manners::plusReleasedAfterShiftStillMovesUp() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  const auto before = w.childKeys(cp("kc"));
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {}, w.pointOf(w.lmenu(), before.at(1)));
  // Shift+= on the main keyboard: "+" pressed; Shift let go first, so "=" is released. The
  // scan code is the one key's.
  constexpr quint32 kEqualsKey = 21;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier, kEqualsKey, 0, 0,
                  QStringLiteral("+"));
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 50, 0, 0);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Equal, Qt::NoModifier, kEqualsKey, 0, 0,
                    QStringLiteral("="));
  for (QKeyEvent *event : {&press, &shiftUp, &release})
    QApplication::sendEvent(w.lmenu(), event);
  const auto after = w.childKeys(cp("kc"));
  QCOMPARE(after.at(0), before.at(1));
  QCOMPARE(after.at(1), before.at(0));
}

void Manners::menusAndButtonsHaveTheirKeys() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  // Every menu of the bar has a mnemonic.
  for (QAction *menu : w.window->findChild<QMenuBar *>("menuBar")->actions())
    QVERIFY2(menu->text().contains(QLatin1Char('&')), qPrintable(menu->text()));
  // The analysis button's job is in the File menu with a shortcut, named as the button is.
  QAction *analysis = action(w, "actAnalysis");
  QVERIFY(analysis);
  QCOMPARE(analysis->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
  QCOMPARE(analysis->text(), QString("Анализ"));
  QTest::keyClick(w.window.get(), Qt::Key_R, Qt::ControlModifier);
  QTRY_COMPARE(w.window->findChild<QPushButton *>("Command2")->text(), QString("Сохранить mnu"));
  openMenu(w, "menuFile");
  QCOMPARE(analysis->text(), QString("Сохранить mnu"));
}

void Manners::failedFilesStayOutOfTheRecentList() {
  SampleWindow w;
  QVERIFY(w.ready());
  const std::string text = w.path("notes.txt");
  QVERIFY(
      writeFileAtomic(text, ByteView(reinterpret_cast<const std::uint8_t *>("not an image"), 12))
          .ok());
  const std::string cut = w.path("cut.bin");
  {
    const auto bytes = readFileBytes(w.image(), 1 << 30);
    QVERIFY(bytes);
    QVERIFY(writeFileAtomic(cut, ByteView(bytes->data(), 4096)).ok());
  }
  w.open();
  QCOMPARE(settings::recentFiles().value(0).toStdString(), w.image());
  for (const std::string &bad : {text, cut}) {
    w.host.dialogAnswers.push_back(bad);
    QVERIFY(w.window->openImage());
    QVERIFY2(!settings::recentFiles().contains(QString::fromStdString(bad)), bad.c_str());
    // Nothing of the image before is shown for the file that failed.
    QCOMPARE(w.lstLengv()->topLevelItemCount(), 0);
  }
  QCOMPARE(settings::recentFiles(), QStringList{QString::fromStdString(w.image())});
}

void Manners::writtenFilesAreNamedWhole() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  // The first overwrite question names its file, as the second does.
  const std::string patch = w.path("p.dif");
  QVERIFY(writeFileAtomic(patch, ByteView(reinterpret_cast<const std::uint8_t *>("x"), 1)).ok());
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {},
                    w.pointOf(w.lmenu(), w.childKeys(cp("kc")).at(1)));
  QTest::keyClick(w.lmenu(), Qt::Key_Delete); // an edit to save
  w.host.dialogAnswers.push_back(patch);
  w.host.askAnswers = {false};
  QTest::mouseClick(w.window->findChild<QPushButton *>("Command1"), Qt::LeftButton);
  QCOMPARE(w.host.questions.size(), std::size_t{1});
  QCOMPARE(w.host.questions.front(), patch + "\nФайл существует. Переписать?|Запись файла");
}

void Manners::noMapHintGoesOnceTheAnalysisRan() {
  SampleWindow w;
  QVERIFY(w.ready());
  QVERIFY(QFile::remove(QString::fromStdString(w.path(sampleVersion() + ".mnu"))));
  w.openAndConfirm();
  QTRY_VERIFY(!QApplication::activeModalWidget());
  auto *done = w.window->findChild<ElidedLabel *>("stDone");
  QCOMPARE(done->text(), QString("Карты ресурсов нет: нажмите «Анализ», затем «Сохранить mnu»"));
  QTest::mouseClick(w.window->findChild<QPushButton *>("Command2"), Qt::LeftButton);
  QTRY_VERIFY(!done->text().startsWith(QString("Карты ресурсов нет")));
  // "Сохранить mnu": the status bar names the file and its folder.
  w.host.askAnswers = {true};
  QTest::mouseClick(w.window->findChild<QPushButton *>("Command2"), Qt::LeftButton);
  const QString written = QString::fromStdString(w.dir());
  QVERIFY2(done->text().contains(QString::fromStdString(sampleVersion() + ".mnu")) &&
               done->text().contains(" в " + written),
           qPrintable(done->text()));
  // The preview is a tool window with a title and a close button, nothing to maximise.
  auto *preview = w.window->findChild<QWidget *>("phonePreview");
  QVERIFY(preview);
  // The flags are the window manager's hints only with CustomizeWindowHint; a fixed size
  // leaves it nothing to maximise even where it draws the button anyway.
  const Qt::WindowFlags flags = preview->windowFlags();
  QCOMPARE(preview->windowType(), Qt::Tool);
  QVERIFY(flags & Qt::CustomizeWindowHint);
  QVERIFY(flags & Qt::WindowTitleHint);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint |
                     Qt::WindowFullscreenButtonHint)));
  QCOMPARE(preview->minimumSize(), preview->maximumSize());
}

void Manners::doubleClickOnAnItemRenamesIt() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  const std::string item = w.childKeys(cp("kc")).at(1);
  QTest::mouseDClick(w.lmenu()->viewport(), Qt::LeftButton, {}, w.pointOf(w.lmenu(), item));
  QString text;
  QVERIFY(w.editorText(text));
  QCOMPARE(text, QString::fromStdString(cp1251ToUtf8(w.node(item)->text)));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QTRY_VERIFY(!w.editorText(text));
}

void Manners::doubleClickOnAKeyEditsItsTitle() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  // As F2 on a key: its title is edited, the key's name stays; the key neither folds nor
  // unfolds meanwhile.
  const std::string key = cp("kc");
  const QPoint at = w.pointOf(w.lmenu(), key);
  const QModelIndex index = w.lmenu()->indexAt(at);
  const bool expanded = w.lmenu()->isExpanded(index);
  const std::string before = cp1251ToUtf8(w.node(key)->text);
  const auto arrow = before.find(" > ");
  QVERIFY(arrow != std::string::npos);
  QTest::mouseDClick(w.lmenu()->viewport(), Qt::LeftButton, {}, at);
  QString text;
  QVERIFY(w.editorText(text));
  QCOMPARE(text, QString::fromStdString(before.substr(arrow + 3)));
  QCOMPARE(w.lmenu()->isExpanded(index), expanded);
  QLineEdit *edit = w.lmenu()->viewport()->findChild<QLineEdit *>();
  QVERIFY(edit);
  edit->selectAll();
  typeText(edit, QString::fromUtf8("Игры"));
  QTest::keyClick(edit, Qt::Key_Return);
  QTRY_VERIFY(!w.editorText(text));
  QCOMPARE(cp1251ToUtf8(w.node(key)->text), before.substr(0, arrow) + " > Игры");
  // Beside the rows nothing is renamed.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  w.clickEmptySpace(w.lmenu());
  const QPoint below(at.x(), w.lmenu()->viewport()->height() - 5);
  QVERIFY(!w.lmenu()->indexAt(below).isValid());
  QTest::mouseDClick(w.lmenu()->viewport(), Qt::LeftButton, {}, below);
  QVERIFY(!w.editorText(text));
}

void Manners::cutStatusTextsAreWholeInTheirTooltips() {
  // At the first-run size a long hint and a note beside it share the status bar: what does
  // not fit is shortened, and hovering it tells it whole (before the note's own tooltip).
  SampleWindow w;
  QVERIFY(w.ready());
  QVERIFY(QFile::remove(QString::fromStdString(w.path(sampleVersion() + ".mnu"))));
  w.openAndConfirm();
  QTRY_VERIFY(!QApplication::activeModalWidget());
  QCOMPARE(w.window->size(), QSize(600, 480));
  QTest::mouseMove(w.window->findChild<QWidget *>("Check1"), QPoint(5, 5));
  auto *done = w.window->findChild<ElidedLabel *>("stDone");
  auto *hint = w.window->findChild<ElidedLabel *>("stPanel2");
  QVERIFY(done && hint);
  QVERIFY(!done->toolTip().isEmpty());
  QVERIFY2(done->shownText() != done->text(), qPrintable(done->shownText()));
  for (ElidedLabel *panel : {done, hint}) {
    const QPoint at(panel->width() / 2, panel->height() / 2);
    QTest::mouseMove(panel, at);
    QHelpEvent help(QEvent::ToolTip, at, panel->mapToGlobal(at));
    QApplication::sendEvent(panel, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    const QString expected = panel->shownText() == panel->text() ? panel->toolTip()
                             : panel->toolTip().isEmpty()        ? panel->text()
                                                          : panel->text() + "\n" + panel->toolTip();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(QToolTip::text(), expected);
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
  }
}

void Manners::aboutSaysWhereMapsAreLookedFor() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.window->setMapFolders(MapFolders{"/home/u/maps", {"/usr/share/tirvolx100/maps"}, ""});
  QString text;
  QPointer<QTimer> watch = whenModal([&text](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    text = box->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  action(w, "actAbout")->trigger();
  // The image's folder first, then the user's, the system's and the program's, in that order.
  const qsizetype image = text.indexOf("папка образа"), user = text.indexOf("/home/u/maps"),
                  system = text.indexOf("/usr/share/tirvolx100/maps"),
                  program = text.indexOf(QString::fromStdString(w.dir()));
  QVERIFY2(image > 0 && image < user && user < system && system < program, qPrintable(text));
  QVERIFY(text.contains("рядом с образом"));
  delete watch.data();
}

QTEST_MAIN(Manners)
#include "tst_manners.moc"
