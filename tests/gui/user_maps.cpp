// Maps in the user's folder, with the program in a folder nobody may write to (as /usr/bin
// is): "Анализ", then "Сохранить mnu" write the version's map into
// $XDG_DATA_HOME/tirvolx100/maps and the status bar says where; the next window opened on the
// image finds the map there and asks for none. Run as a user for whom the program's folder is
// really read-only (as root, under setpriv as nobody: see CMakeLists.txt).
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include "ElidedLabel.h"
#include "MapFolders.h"
#include "WindowFixture.h"
#include "core/files.h"
#include "sample/sample.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

void confirmLanguage(MainWindow &window) {
  auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lstLengv"));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(10, list->viewport()->height() - 5));
}

bool said(const ScriptedHost &host, const std::string &text) {
  for (const std::string &t : host.texts())
    if (t == text)
      return true;
  return false;
}

} // namespace

class UserMaps : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { isolateSettings(); }
  void mapWrittenToUserFolderAndFoundNextTime();
};

void UserMaps::mapWrittenToUserFolderAndFoundNextTime() {
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const QString program = root.filePath(QStringLiteral("program"));
  const QString data = root.filePath(QStringLiteral("data"));
  QVERIFY(QDir().mkpath(program) && QDir().mkpath(root.filePath(QStringLiteral("image"))));
  QVERIFY(::chmod(program.toLocal8Bit().constData(), 0555) == 0);
  QVERIFY2(::access(program.toLocal8Bit().constData(), W_OK) != 0,
           "the program's folder is writable for this user: run the test as another (setpriv)");
  qputenv("XDG_DATA_HOME", data.toLocal8Bit());
  qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("system")).toLocal8Bit());

  const std::string image = root.filePath(QStringLiteral("image/x100.bin")).toStdString();
  const auto bin = makeSampleImage();
  QVERIFY(writeFileAtomic(image, ByteView(bin.data(), bin.size())).ok());
  const std::string userMap =
      joinPath(joinPath(data.toStdString(), "tirvolx100/maps"), sampleVersion() + ".mnu");

  std::size_t resourcesWithoutMap = 0;
  {
    // No map anywhere yet: the map dialog is cancelled, the opening says none was found.
    ScriptedHost host;
    MainWindow window(program.toStdString(), &host);
    window.setMapFolders(standardMapFolders());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.startUp(image);
    confirmLanguage(window);
    QVERIFY(said(host, "Файл ресурсов не найден."));
    resourcesWithoutMap = window.editor().model.tMenu.size();
    auto *command2 = window.findChild<QPushButton *>(QStringLiteral("Command2"));
    QTest::mouseClick(command2, Qt::LeftButton); // "Анализ"
    QCOMPARE(command2->text(), QString("Сохранить mnu"));
    const std::size_t dialogs = host.dialogs.size();
    QTest::mouseClick(command2, Qt::LeftButton); // "Сохранить mnu"
    QCOMPARE(host.dialogs.size(), dialogs);      // the version names the map: nothing asked

    QCOMPARE(window.editor().lastMapWritten(), userMap);
    QVERIFY(fileExists(userMap));
    QVERIFY(QDir(program).isEmpty());
    // The status bar names the folder it went to, the tooltip the whole path.
    const auto *done = window.findChild<ElidedLabel *>(QStringLiteral("stDone"));
    QVERIFY2(done->text().contains(QString::fromStdString(sampleVersion() + ".mnu")),
             qPrintable(done->text()));
    QVERIFY2(done->text().contains(data + "/tirvolx100/maps"), qPrintable(done->text()));
    QVERIFY(done->toolTip().contains(QString::fromStdString(userMap)));
  }

  // The next window on the image finds the map there: no dialog, no message, full trees.
  ScriptedHost host;
  MainWindow window(program.toStdString(), &host);
  window.setMapFolders(standardMapFolders());
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  window.startUp(image);
  confirmLanguage(window);
  QVERIFY(host.dialogs.empty());
  QVERIFY(!said(host, "Файл ресурсов не найден."));
  QCOMPARE(window.editor().model.mapPath, userMap);
  QVERIFY(window.editor().model.tMenu.size() > resourcesWithoutMap);
  QVERIFY(::chmod(program.toLocal8Bit().constData(), 0755) == 0);
}

QTEST_MAIN(UserMaps)
#include "user_maps.moc"
