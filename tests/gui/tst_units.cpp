// The window's small translations: Qt keys to virtual-key codes, dialog filters, default
// extensions, the preview's picture name beside a screenshot.
#include <QTest>

#include "KeyCodes.h"
#include "QtHost.h"
#include "Unattended.h"

using namespace tirvol;

// QtTest runs a slot once for each row of the slot with the same name plus "_data", and QFETCH
// reads the columns by name, so the names and types must match in both.
class Units : public QObject {
  Q_OBJECT

private slots:
  void keyCodes_data();
  void keyCodes();
  void fileFilter_data();
  void fileFilter();
  void defaultExtension_data();
  void defaultExtension();
  void previewScreenshotPath_data();
  void previewScreenshotPath();
};

void Units::keyCodes_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("command");
  // Keys and commands travel as int, which spares both enums a metatype declaration.
  const int del = int(KeyCommand::Delete), up = int(KeyCommand::Up), down = int(KeyCommand::Down);
  QTest::newRow("delete") << int(Qt::Key_Delete) << del;
  QTest::newRow("+") << int(Qt::Key_Plus) << up;
  // On a US layout "+" is Shift with "=" and "_" is Shift with "-", so both keys of a pair give
  // the same command whether or not Shift is held.
  QTest::newRow("=") << int(Qt::Key_Equal) << up;
  QTest::newRow("-") << int(Qt::Key_Minus) << down;
  QTest::newRow("_") << int(Qt::Key_Underscore) << down;
  QTest::newRow("*") << int(Qt::Key_Asterisk) << int(KeyCommand::None);
  QTest::newRow("letter") << int(Qt::Key_A) << int(KeyCommand::None);
}

void Units::keyCodes() {
  QFETCH(int, key);
  QFETCH(int, command);
  QCOMPARE(int(keyCommandFor(key)), command);
}

void Units::fileFilter_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("qt");
  // Each description and pattern pair becomes "description (pattern)", and the pairs are joined
  // with ";;" as Qt expects.
  QTest::newRow("images") << "Прошивки|*.bin|Все файлы|*.*"
                          << "Прошивки (*.bin);;Все файлы (*.*)";
  QTest::newRow("three pairs") << "Патчи|*.dif|Прошивки|*.bin|Все файлы|*.*"
                               << "Патчи (*.dif);;Прошивки (*.bin);;Все файлы (*.*)";
  // A pattern already present in the description must not be added a second time.
  QTest::newRow("pattern in description") << "Файл ресурсов (*.mnu)|*.mnu|Все файлы|*.*"
                                          << "Файл ресурсов (*.mnu);;Все файлы (*.*)";
  // Qt separates the patterns of one filter by spaces, so the semicolon has to go.
  QTest::newRow("pattern list") << "Прошивки|*.bin;*.fls"
                                << "Прошивки (*.bin *.fls)";
  // Three fields make one full pair, and the leftover description is dropped.
  QTest::newRow("dangling description") << "Прошивки|*.bin|Все"
                                        << "Прошивки (*.bin)";
  QTest::newRow("empty") << ""
                         << "";
}

void Units::fileFilter() {
  QFETCH(QString, filter);
  QFETCH(QString, qt);
  QCOMPARE(qtFileFilter(filter.toStdString()), qt);
}

void Units::defaultExtension_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("ext");
  QTest::addColumn<QString>("result");
  QTest::newRow("no extension") << "/tmp/fw"
                                << "dif"
                                << "/tmp/fw.dif";
  // An existing extension wins even when it differs from the default.
  QTest::newRow("has one") << "/tmp/fw.bin"
                           << "dif"
                           << "/tmp/fw.bin";
  // Only the last path component counts: the dot in "a.b" does not make "fw" a name with an
  // extension.
  QTest::newRow("dot in folder only") << "/tmp/a.b/fw"
                                      << "dif"
                                      << "/tmp/a.b/fw.dif";
  QTest::newRow("no default") << "/tmp/fw"
                              << ""
                              << "/tmp/fw";
  // An empty path has to stay empty; as ".dif" it would pass for a chosen file.
  QTest::newRow("cancelled") << ""
                             << "dif"
                             << "";
}

void Units::defaultExtension() {
  QFETCH(QString, path);
  QFETCH(QString, ext);
  QFETCH(QString, result);
  QCOMPARE(QString::fromStdString(withDefaultExtension(path.toStdString(), ext.toStdString())),
           result);
}

void Units::previewScreenshotPath_data() {
  QTest::addColumn<QString>("screenshot");
  QTest::addColumn<QString>("preview");
  QTest::newRow("png") << "out/shot.png"
                       << "out/shot-preview.png";
  // The extension is recognised in either case but written back in lower case.
  QTest::newRow("upper-case extension") << "SHOT.PNG"
                                        << "SHOT-preview.png";
  QTest::newRow("no extension") << "shot"
                                << "shot-preview.png";
  // Only a trailing ".png" is removed, so the folder name stays whole.
  QTest::newRow("png only in the folder") << "a.png/shot"
                                          << "a.png/shot-preview.png";
  QTest::newRow("just the extension") << ".png"
                                      << "-preview.png";
}

void Units::previewScreenshotPath() {
  QFETCH(QString, screenshot);
  QFETCH(QString, preview);
  // The qualifier is needed because the slot of the same name hides the free function inside this
  // class.
  QCOMPARE(QString::fromStdString(tirvol::previewScreenshotPath(screenshot.toStdString())),
           preview);
}

QTEST_MAIN(Units)
#include "tst_units.moc"
