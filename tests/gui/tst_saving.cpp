// "Сохранить" and "Анализ" / "Сохранить mnu" pressed in the window.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "WindowFixture.h"
#include "core/files.h"
#include "sample/sample.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {
std::string head(const std::string &path, std::size_t n) {
  const auto bytes = readFileBytes(path);
  if (!bytes)
    return {};
  return std::string(bytes->begin(),
                     bytes->begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes->size())));
}
} // namespace

class Saving : public QObject {
  Q_OBJECT

private slots:
  void saveWritesPatchAndUndo();
  void analyseThenSaveMap();
  void pressesDuringAnalysisAreIgnored();
  void cancelledSaveLeavesNoTrace();
  void uncarriedEditIsNamedWhenSaving();
};

void Saving::saveWritesPatchAndUndo() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const std::string patch = w.path("edited.dif");
  w.host.dialogAnswers.push_back(patch);
  auto *save = w.widget<QPushButton>("Command1");
  QTest::mouseClick(save, Qt::LeftButton);

  const DialogCall &dialog = w.host.dialogs.back();
  QCOMPARE(dialog.filter, std::string("Патчи|*.dif|Прошивки|*.bin|Все файлы|*.*"));
  QCOMPARE(dialog.defaultExt, std::string("dif"));
  QVERIFY(!dialog.openMode);
  QCOMPARE(head(patch, 24), std::string("SPFDSGHAPanelVoyagerX100"));
  QCOMPARE(head(w.path("edited_cancel.dif"), 24), std::string("SPFDSGHAPanelVoyagerX100"));
  QVERIFY(w.window->editor().lastSave().blocks > 0);
  QVERIFY(save->isEnabled());
  QCOMPARE(w.widget<QLabel>("stPanel1")->text(), QString("Комментарий"));
  QVERIFY(w.host.messages.empty());
}

void Saving::analyseThenSaveMap() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  auto *command2 = w.widget<QPushButton>("Command2");
  QCOMPARE(command2->text(), QString("Анализ"));
  QTest::mouseClick(command2, Qt::LeftButton);
  QCOMPARE(command2->text(), QString("Сохранить mnu"));
  QVERIFY(w.window->editor().model.tMenu.find("f"));
  QVERIFY(w.host.dialogs.size() == 1); // the analysis asks nothing

  // The version is known: the map goes to the program directory, over the one there.
  const std::string map = w.path(sampleVersion() + ".mnu");
  const auto before = readFileBytes(map);
  w.host.askAnswers.push_back(true);
  QTest::mouseClick(command2, Qt::LeftButton);
  QCOMPARE(w.window->editor().lastMapWritten(), map);
  QCOMPARE(w.host.questions.size(), std::size_t(1));
  QVERIFY(w.host.questions[0].starts_with(map + "\nФайл существует. Переписать?"));
  const auto after = readFileBytes(map);
  QVERIFY(after && !after->empty());
  QVERIFY(before != after);
  QCOMPARE(command2->text(), QString("Сохранить mnu"));
}

void Saving::pressesDuringAnalysisAreIgnored() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  auto *command1 = w.widget<QPushButton>("Command1");
  auto *command2 = w.widget<QPushButton>("Command2");
  // Both presses arrive through the event processing of the analysis' progress updates.
  bool saveEnabledMeanwhile = true;
  QTimer::singleShot(0, w.window.get(), [&] {
    saveEnabledMeanwhile = command1->isEnabled();
    command1->click();
    command2->click();
  });
  w.host.dialogAnswers.push_back(w.path("during.dif"));
  QTest::mouseClick(command2, Qt::LeftButton);

  QVERIFY(!saveEnabledMeanwhile);
  QCOMPARE(w.host.dialogs.size(), std::size_t(1)); // only the start-up dialog
  QVERIFY(!fileExists(w.path("during.dif")));
  QVERIFY(w.window->editor().lastMapWritten().empty());
  QCOMPARE(command2->text(), QString("Сохранить mnu"));
  QVERIFY(command1->isEnabled());
}

// The save dialog cancelled: the image in memory is the file on disk again, and the next
// save writes the very patch a single save writes (not every menu and text twice).
void Saving::cancelledSaveLeavesNoTrace() {
  const auto single = patchOfOneSave();
  QVERIFY(single && !single->empty());

  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const auto onDisk = readFileBytes(w.image());
  QVERIFY(onDisk);
  auto *save = w.widget<QPushButton>("Command1");
  w.host.dialogAnswers.push_back(""); // Cancel
  QTest::mouseClick(save, Qt::LeftButton);
  QVERIFY(w.window->editor().lastSave().status == Status::Cancelled);
  QVERIFY(w.window->editor().fw.bin == *onDisk);
  QVERIFY(save->isEnabled());

  w.host.dialogAnswers.push_back(w.path("after.dif"));
  QTest::mouseClick(save, Qt::LeftButton);
  QVERIFY(readFileBytes(w.path("after.dif")) == single);
  QVERIFY(w.window->editor().fw.bin == *onDisk);
}

QTEST_MAIN(Saving)
// A title typed on the key i, which opens its single item directly, is not written by the
// save: the patch is the one the save without it writes, and the status bar's last panel
// says that an edit was not carried, its tooltip which one and why.
void Saving::uncarriedEditIsNamedWhenSaving() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  auto *save = w.widget<QPushButton>("Command1");
  w.host.dialogAnswers.push_back(w.path("plain.dif"));
  QTest::mouseClick(save, Qt::LeftButton);
  QVERIFY(readFileBytes(w.path("plain.dif")));

  QTest::mouseClick(w.lmenu()->viewport(), Qt::RightButton, {}, w.pointOf(w.lmenu(), "ki"));
  QLineEdit *edit = nullptr;
  for (QLineEdit *e : w.lmenu()->viewport()->findChildren<QLineEdit *>())
    if (e->isVisible())
      edit = e;
  QVERIFY(edit);
  typeText(edit, QStringLiteral("Браузер"));
  QTest::keyClick(edit, Qt::Key_Return);
  QTRY_COMPARE(w.node("ki")->text, cp("i > Браузер"));

  w.host.dialogAnswers.push_back(w.path("titled.dif"));
  QTest::mouseClick(save, Qt::LeftButton);
  QCOMPARE(readFileBytes(w.path("titled.dif")), readFileBytes(w.path("plain.dif")));
  QCOMPARE(readFileBytes(w.path("titled_cancel.dif")), readFileBytes(w.path("plain_cancel.dif")));
  const auto *done = w.widget<QLabel>("stDone");
  QVERIFY2(done->text().endsWith("; не сохранится правок: 1"), qPrintable(done->text()));
  // The tooltip lists the files written, then each edit not carried with why.
  QVERIFY2(done->toolTip().contains("\nЗаголовок «Браузер» кнопки «i» не сохранится: у кнопки "
                                    "один пункт, она открывает его сразу"),
           qPrintable(done->toolTip()));
}

#include "tst_saving.moc"
