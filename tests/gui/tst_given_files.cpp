// A resource map or a patch handed to the window instead of an image (the desktop offers the
// editor for both): the map is opened with the image the user then chooses; the patch is
// said for what it is, with the image it belongs with and how it is applied, and an image is
// offered to open. Through the window's real dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "WindowFixture.h"
#include "core/files.h"
#include "sample/sample.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// Answers the window's dialogs as a user would, recording what they said: a file dialog gets
// `file` typed in (Esc when empty), a message box or question the button `button` (its text).
struct User {
  QString file;
  QString button;
  std::vector<QString> fileTitles;
  std::vector<QString> boxTexts;
  QPointer<QTimer> watch;

  void watchDialogs() {
    watch = whenModal([this](QWidget *modal) {
      if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        fileTitles.push_back(dialog->windowTitle());
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (file.isEmpty()) {
          QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
          // Set whole, not typed: the completer's popup would take the first Enter.
          edit->setFocus();
          edit->setText(file);
          QTest::keyClick(edit, Qt::Key_Return);
        }
      } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        boxTexts.push_back(box->text());
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *b : box->buttons())
          if (b->text().remove(QLatin1Char('&')) == button)
            chosen = b;
        if (chosen)
          QTest::mouseClick(chosen, Qt::LeftButton);
        else
          box->reject();
      }
      watchDialogs(); // the next one too
    });
  }
  ~User() { delete watch.data(); }
};

void confirmLanguage(MainWindow &window) {
  auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lstLengv"));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(10, list->viewport()->height() - 5));
}

} // namespace

class GivenFiles : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { isolateSettings(); }
  void mapAsksForTheImageAndOpensItWithTheMap();
  void patchSaysWhatItIsAndOffersAnImage_data();
  void patchSaysWhatItIsAndOffersAnImage();
};

void GivenFiles::mapAsksForTheImageAndOpensItWithTheMap() {
  SampleWindow sample;
  QVERIFY(sample.ready());
  // The map under a name of its own, in a folder of its own; the program's folder has none.
  QTemporaryDir elsewhere, program;
  QVERIFY(elsewhere.isValid() && program.isValid());
  const std::string map = joinPath(elsewhere.path().toStdString(), "phone.MNU");
  QVERIFY(QFile::copy(QString::fromStdString(sample.path(sampleVersion() + ".mnu")),
                      QString::fromStdString(map)));
  MainWindow window(program.path().toStdString());
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  User user;
  user.file = QString::fromStdString(sample.image());
  user.watchDialogs();
  window.startUp(map);
  confirmLanguage(window);
  QTRY_VERIFY(!QApplication::activeModalWidget());

  // One dialog, for the image; then no word of a missing map: the given one is used.
  QCOMPARE(user.fileTitles, std::vector<QString>{"Открыть образ прошивки"});
  QCOMPARE(user.boxTexts, std::vector<QString>{});
  QCOMPARE(window.editor().fw.binPath, sample.image());
  QCOMPARE(window.editor().model.mapPath, map);
  QVERIFY(window.editor().model.tMenu.find("p232352")); // a resource the map names
  QVERIFY(window.editor().canSave());
}

void GivenFiles::patchSaysWhatItIsAndOffersAnImage_data() {
  QTest::addColumn<bool>("undo"); // the undo patch is the one given
  QTest::addColumn<bool>("open"); // the user takes the offer
  QTest::newRow("patch, an image opened") << false << true;
  QTest::newRow("patch, nothing opened") << false << false;
  QTest::newRow("undo patch") << true << false;
}

void GivenFiles::patchSaysWhatItIsAndOffersAnImage() {
  QFETCH(bool, undo);
  QFETCH(bool, open);
  // A patch of one deleted item, saved from the sample as a user saves it.
  SampleWindow sample;
  QVERIFY(sample.ready());
  sample.openAndConfirm();
  QTest::mouseClick(sample.lmenu()->viewport(), Qt::LeftButton, {},
                    sample.pointOf(sample.lmenu(), "m231936"));
  QTest::keyClick(sample.lmenu(), Qt::Key_Delete);
  sample.host.dialogAnswers.push_back(sample.path("edit.dif"));
  QTest::mouseClick(sample.widget<QPushButton>("Command1"), Qt::LeftButton);
  QVERIFY(fileExists(sample.path("edit.dif")) && fileExists(sample.path("edit_cancel.dif")));
  const std::string given = sample.path(undo ? "edit_cancel.dif" : "edit.dif");

  MainWindow window(sample.dir());
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  User user;
  user.file = QString::fromStdString(sample.image());
  user.button = open ? "Да" : "Нет";
  user.watchDialogs();
  window.startUp(given);
  QTRY_VERIFY(!QApplication::activeModalWidget());

  QCOMPARE(user.boxTexts.size(), std::size_t(1));
  const QString note = user.boxTexts.front();
  const QString name = QString::fromStdString(fileNameOf(given));
  QVERIFY2(note.startsWith("Файл " + name + " — патч прошивки X100, а не образ"), qPrintable(note));
  QVERIFY2(note.contains(QRegularExpression("\\d+ блок")), qPrintable(note));
  if (undo) {
    QVERIFY2(note.contains("патч отмены") && note.contains("edit.dif"), qPrintable(note));
  } else {
    QVERIFY2(note.contains("tirvol apply ОБРАЗ.bin edit.dif -o НОВЫЙ.bin"), qPrintable(note));
    QVERIFY2(note.contains("Патч отмены edit_cancel.dif рядом"), qPrintable(note));
  }
  QVERIFY2(note.endsWith("Открыть образ прошивки?"), qPrintable(note));
  if (!open) {
    // Nothing opened, nothing taken for an image.
    QVERIFY(user.fileTitles.empty());
    QVERIFY(!window.editor().imageOpen());
    return;
  }
  QCOMPARE(user.fileTitles, std::vector<QString>{"Открыть образ прошивки"});
  QCOMPARE(window.editor().fw.binPath, sample.image());
  QVERIFY(window.editor().canSave());
}

QTEST_MAIN(GivenFiles)
#include "tst_given_files.moc"
