// The real dialogs of the window: Qt's Russian texts, the file dialogs' titles, suggested
// names, folders and suffixes, message boxes over the window, and what the window remembers.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <functional>

#include "ElidedLabel.h"
#include "Settings.h"
#include "WindowFixture.h"
#include "core/files.h"
#include "sample/sample.h"

Q_DECLARE_METATYPE(tirvol::FilePurpose)

using namespace tirvol;
using namespace tirvol::test;

class Dialogs : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { isolateSettings(); }
  void questionButtonsAreRussian();
  void aboutNamesTheUsersMapFolder();
  void messageBoxIsCentredOnWindow_data();
  void messageBoxIsCentredOnWindow();
  void saveDialogSuggestsPatchBesideImage();
  void fileTypeDecidesSuffix();
  void mapDialogTitles_data();
  void mapDialogTitles();
  void failedOpeningInOneBox();
  void missingMapDialogNamesVersionThenHint();
  void settingsReadBack();
  void recentFilesKeepEightThatExist();
  void statusPanelElidesWithTooltip();
};

// «О программе» says where the user's own maps are (on Windows in %APPDATA%\TirvolX100\maps).
void Dialogs::aboutNamesTheUsersMapFolder() {
  SampleWindow w;
  QVERIFY(w.ready());
  const std::string folder = "C:\\Users\\Иван\\AppData\\Roaming\\TirvolX100\\maps";
  w.window->setMapFolders(MapFolders{folder, {}, {}});
  QString text;
  whenModal([&](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    text = box->text();
    box->accept();
  });
  w.window->findChild<QAction *>(QStringLiteral("actAbout"))->trigger();
  QVERIFY2(text.contains("<li>" + QString::fromStdString(folder) + " (ваши карты)</li>"),
           qPrintable(text));
}

void Dialogs::questionButtonsAreRussian() {
  SampleWindow w;
  QVERIFY(w.ready());
  // Takes away the scripted host the fixture gave the window: from here on questions come up as
  // real modal boxes.
  w.window->host().setAnswers(nullptr);
  QStringList texts;
  QString title;
  // The watch is set before ask(), which does not return until the box is closed; the timer fires
  // in the box's own event loop.
  whenModal([&](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    title = box->windowTitle();
    for (QAbstractButton *b : box->buttons())
      texts << b->text().remove(QLatin1Char('&'));
    QTest::mouseClick(buttonWithText(*box, QStringLiteral("Нет")), Qt::LeftButton);
  });
  // The click on "Нет" ends the box, and ask() reports it as false. The locals filled in by the
  // callback can be read from here on.
  const bool yes = w.window->host().ask("Файл существует. Переписать?", "Запись");
  QVERIFY(!yes);
  QCOMPARE(title, QString("Запись"));
  // The order of buttons in a box depends on the platform's style, so only the set of texts is
  // compared.
  texts.sort();
  QCOMPARE(texts, QStringList({"Да", "Нет"}));
}

// One text that fits on a line and one with line breaks that has to wrap, so the box is measured
// at two quite different sizes.
void Dialogs::messageBoxIsCentredOnWindow_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("short") << "Файл ресурсов не найден.";
  // Laid out as it is shown, narrower and taller than before: centred for that size.
  QTest::newRow("long, wrapped") << QString(
      "Файл fw.dif — патч прошивки X100, а не образ: в нём только байты, изменённые правкой "
      "(2 блока, смещения 0x38A60–0x3901F).\nОн накладывается на тот образ, из которого "
      "сохранён (файл, открытый в редакторе при сохранении).\n\nОткрыть образ прошивки?");
}

void Dialogs::messageBoxIsCentredOnWindow() {
  QFETCH(QString, text);
  SampleWindow w;
  QVERIFY(w.ready());
  w.window->move(300, 200);
  w.window->host().setAnswers(nullptr);
  QPoint centre;
  QString ok;
  whenModal([&](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    // Taken while the box is still on the screen, at the size it was laid out with.
    centre = box->geometry().center();
    ok = box->buttons().front()->text().remove(QLatin1Char('&'));
    // Return presses the default button, which closes the box and lets message() return.
    QTest::keyClick(box, Qt::Key_Return);
  });
  w.window->host().message(text.toStdString(), "", Icon::None);
  QCOMPARE(ok, QString("OK"));
  const QPoint windowCentre = w.window->frameGeometry().center();
  // manhattanLength adds both distances: 3 and 4 pixels off make 7 and pass, 4 and 4 make 8 and
  // fail. The slack is needed because the box is measured without its frame and the window with
  // it.
  QVERIFY2((centre - windowCentre).manhattanLength() < 8,
           qPrintable(QString("box at %1,%2, window centre %3,%4")
                          .arg(centre.x())
                          .arg(centre.y())
                          .arg(windowCentre.x())
                          .arg(windowCentre.y())));
}

void Dialogs::saveDialogSuggestsPatchBesideImage() {
  SampleWindow w;
  QVERIFY(w.ready());
  // The opening still relies on the scripted answer, so the host is taken away only after it.
  w.openAndConfirm();
  w.window->host().setAnswers(nullptr);
  QString title, name, folder;
  whenModal([&](QWidget *modal) {
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    QVERIFY(dialog);
    title = dialog->windowTitle();
    folder = dialog->directory().absolutePath();
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    name = edit->text();
    // Return accepts the suggested name unchanged, so the file written below proves the suggestion
    // is usable as it stands.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  // The click does not return until the dialog is closed and the save is done, so the checks below
  // need no waiting.
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  QCOMPARE(title, QString("Сохранить патч"));
  QCOMPARE(name, QString("x100.dif"));
  QCOMPARE(folder, QString::fromStdString(w.dir()));
  const std::string patch = w.path("x100.dif");
  // Only the first name is compared: a patch save also writes a companion file after it.
  QCOMPARE(w.window->editor().lastSave().written.front(), patch);
  // The next patch dialog starts where this one ended.
  QCOMPARE(settings::lastFolder(QStringLiteral("patches")), QString::fromStdString(w.dir()));
}

// The chosen file type, not the typed name, decides what is saved: "whole" typed under "Прошивки
// (*.bin)" has to end as whole.bin holding the full image.
void Dialogs::fileTypeDecidesSuffix() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  w.window->host().setAnswers(nullptr);
  QPointer<QTimer> guard;
  whenModal([&](QWidget *modal) {
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    QVERIFY(dialog);
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    // Entry 1 is checked because a single Key_Down from the first entry lands on it.
    QCOMPARE(types->itemText(1), QString("Прошивки (*.bin)"));
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down); // "Патчи" → "Прошивки"
    // The dialog lists the folder in the background and, once it has, selects the suggested
    // file and writes its name into the name field: type the name only after that, as a
    // person would, or a slow machine replaces it with "x100.bin".
    auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    QVERIFY(list);
    // The folder holds at least the sample image, so zero rows means the listing has not arrived
    // yet. The wait keeps the event loop running, which the listing needs.
    QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 0);
    // Gives the selection that follows the listing time to write its name into the field.
    QTest::qWait(50);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("whole"));
    // Confirms that nothing replaced the typed name before Return is pressed.
    QCOMPARE(edit->text(), QString("whole"));
    // Should the save still refuse, its message box fails the test instead of waiting forever.
    guard = whenModal([](QWidget *box) { box->close(); });
    QTest::keyClick(edit, Qt::Key_Return);
  });
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  // If no box came up, the watch is still polling and would close the first box of a later test.
  // If it has fired and been deleted, the QPointer is null.
  if (guard)
    guard->deleteLater();
  const auto &written = w.window->editor().lastSave().written;
  // A whole image is written as a single file, unlike a patch.
  QCOMPARE(written.size(), std::size_t(1));
  QCOMPARE(written.front(), w.path("whole.bin"));
  // Equal sizes show that the complete image was written and not just the changed bytes.
  QCOMPARE(fileSize(w.path("whole.bin")), fileSize(w.image()));
}

void Dialogs::mapDialogTitles_data() {
  QTest::addColumn<FilePurpose>("purpose");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<bool>("save");
  QTest::newRow("map written") << FilePurpose::WriteMap << "phone.mnu"
                               << "Сохранить карту ресурсов"
                               << "mnu" << true;
  QTest::newRow("map looked for") << FilePurpose::FindMap << "X100_v7_1.mnu"
                                  << "Карта ресурсов для X100_v7_1 не найдена — укажите файл *.mnu"
                                  << "" << false;
  QTest::newRow("whole image") << FilePurpose::SaveImage << "phone_new.bin"
                               << "Сохранить образ прошивки"
                               << "bin" << true;
  QTest::newRow("patch") << FilePurpose::SavePatch << "phone.dif"
                         << "Сохранить патч"
                         << "dif" << true;
  QTest::newRow("file to insert") << FilePurpose::InsertFile << ""
                                  << "Файл для вставки в образ"
                                  << "" << false;
}

// The dialog's look follows from what it is for, whatever its filter's words.
void Dialogs::mapDialogTitles() {
  QFETCH(FilePurpose, purpose);
  QFETCH(QString, name);
  QFETCH(QString, title);
  QFETCH(QString, suffix);
  QFETCH(bool, save);
  const FileDialogPlan plan =
      planFileDialog({purpose, name.toStdString(), "/nowhere/phone.fw.bin", "/nowhere/prog"});
  QCOMPARE(plan.title, title);
  QCOMPARE(plan.suggestedName, name);
  QCOMPARE(plan.defaultSuffix, suffix);
  QCOMPARE(plan.save, save);
}

void Dialogs::failedOpeningInOneBox() {
  SampleWindow w;
  QVERIFY(w.ready());
  const std::string junk = w.path("program.exe");
  const std::uint8_t bytes[] = {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0};
  QVERIFY(writeFileAtomic(junk, ByteView(bytes, sizeof bytes)).ok());
  w.window->host().setAnswers(nullptr);
  int boxes = 0;
  QString text, informative;
  QPoint centre;
  QPointer<QTimer> watch;
  std::function<void(QWidget *)> answer = [&](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    ++boxes;
    text = box->text();
    informative = box->informativeText();
    centre = box->geometry().center();
    QTest::keyClick(box, Qt::Key_Return);
    watch = whenModal(answer); // a second box would be answered too, and counted
  };
  watch = whenModal(answer);
  w.window->openImage(junk);
  QTest::qWait(100);
  QCOMPARE(boxes, 1);
  // The texts of the opening, in their order, as tirvol prints them.
  QCOMPARE(text, QString("Тип прошивки не удалось определить\nТаблица описания языков не "
                         "найдена\nСтроковые реcурсы не найдены"));
  QCOMPARE(informative,
           QString("Файл program.exe — не образ прошивки X100: в нём не найдены языки и строки "
                   "телефона."));
  QVERIFY((centre - w.window->frameGeometry().center()).manhattanLength() < 8);
  QVERIFY(!w.widget<QPushButton>("Command1")->isEnabled());
  // Nothing else is waiting to be answered.
  QVERIFY(!QApplication::activeModalWidget());
  delete watch.data();
}

void Dialogs::missingMapDialogNamesVersionThenHint() {
  SampleWindow sample;
  QVERIFY(sample.ready());
  // Neither the image's folder nor the program folder holds a map for the image's version;
  // the window's own dialogs ask.
  QTemporaryDir program;
  QVERIFY(program.isValid());
  const QString version = QString::fromStdString(sampleVersion());
  QVERIFY(QFile::remove(QString::fromStdString(sample.path(sampleVersion() + ".mnu"))));
  MainWindow window(program.path().toStdString());
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QString title, suggested;
  std::vector<QString> boxes;
  QPointer<QTimer> watch;
  std::function<void(QWidget *)> answer = [&](QWidget *modal) {
    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
      title = dialog->windowTitle();
      suggested = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
      QTest::keyClick(dialog, Qt::Key_Escape); // no map to give
    } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      boxes.push_back(box->text());
      QTest::keyClick(box, Qt::Key_Return);
    }
    watch = whenModal(answer); // a second dialog or box is answered too, and recorded
  };
  watch = whenModal(answer);
  window.startUp(sample.image());
  QTreeWidget *list = window.findChild<QTreeWidget *>("lstLengv");
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(10, list->viewport()->height() - 5));
  QTRY_VERIFY(!QApplication::activeModalWidget());
  // The one dialog of the opening says what it asks for, for which version, and suggests the
  // name looked for; then the opening's own message, as it stands.
  QCOMPARE(title, "Карта ресурсов для " + version + " не найдена — укажите файл *.mnu");
  QCOMPARE(suggested, version + ".mnu");
  QCOMPARE(boxes, std::vector<QString>{"Файл ресурсов не найден."});
  const auto *done = window.findChild<ElidedLabel *>("stDone");
  QCOMPARE(done->text(), QString("Карты ресурсов нет: нажмите «Анализ», затем «Сохранить mnu»"));
  QCOMPARE(done->toolTip(), "Искали: " + program.path() + "/" + version + ".mnu");
  QCOMPARE(done->shownText(), done->text()); // whole, at the window's first size
  delete watch.data();
}

void Dialogs::settingsReadBack() {
  const QByteArray geometry("\x01\x02geometry", 10);
  settings::setWindowGeometry(geometry);
  settings::setPreviewPosition(QPoint(640, 12));
  settings::setKeyTreeWidth(333);
  settings::setLastFolder(QStringLiteral("maps"), QStringLiteral("/tmp"));
  // Read back through a store of its own, as the next run would.
  QSettings store(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("tirvol"),
                  QStringLiteral("tirvolx100"));
  QVERIFY(store.fileName().startsWith(QDir::tempPath()));
  QCOMPARE(store.value("window/geometry").toByteArray(), geometry);
  QCOMPARE(settings::windowGeometry(), geometry);
  QCOMPARE(settings::previewPosition(), std::optional<QPoint>(QPoint(640, 12)));
  QCOMPARE(settings::keyTreeWidth(), 333);
  QCOMPARE(settings::lastFolder(QStringLiteral("maps")), QString("/tmp"));
  QCOMPARE(settings::lastFolder(QStringLiteral("nothing")), QString());
}

// Adding f0 to f9 leaves f9 down to f2, newest first. Adding f5 again gives f5, f9, f8, f7, f6,
// f4, f3, f2: still eight, with f0 and f1 pushed out.
void Dialogs::recentFilesKeepEightThatExist() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QStringList paths;
  for (int i = 0; i < 10; ++i) {
    paths << dir.filePath(QString("f%1.bin").arg(i));
    QFile f(paths.back());
    // The files have to exist on disk, since the list leaves out paths whose file is missing.
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  for (const QString &p : paths)
    settings::addRecentFile(p);
  settings::addRecentFile(paths[5]); // again: to the top, not twice
  QStringList recent = settings::recentFiles();
  QCOMPARE(recent.size(), settings::kMaxRecentFiles);
  QCOMPARE(recent.front(), paths[5]);
  QCOMPARE(recent.count(paths[5]), 1);
  QVERIFY(!recent.contains(paths[0]) && !recent.contains(paths[1]));
  QFile::remove(paths[9]);
  // No settings call follows the removal: the list drops the missing file when it is read, and f0
  // or f1 does not come back to fill the gap.
  recent = settings::recentFiles();
  QVERIFY(!recent.contains(paths[9]));
  QCOMPARE(recent.size(), settings::kMaxRecentFiles - 1);
}

void Dialogs::statusPanelElidesWithTooltip() {
  ElidedLabel panel;
  // Sixty pixels are far too few for the text, so the label has to cut it.
  panel.resize(60, 20);
  const QString text = QStringLiteral("Комментарий о записанных файлах");
  panel.setText(text);
  panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&panel));
  // U+2026 is the single ellipsis character that marks the cut; text() still returns the full
  // string.
  QVERIFY(panel.shownText().endsWith(QChar(0x2026)));
  QCOMPARE(panel.text(), text);
  // The help event is sent directly instead of hovering, which would depend on the pointer and the
  // tooltip delay.
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), panel.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&panel, &help);
  QTRY_COMPARE(QToolTip::text(), text);
  panel.resize(600, 20);
  // The shown text is worked out again on a resize, without a new setText.
  QCOMPARE(panel.shownText(), text);
}

QTEST_MAIN(Dialogs)
#include "tst_dialogs.moc"
