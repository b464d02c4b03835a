// "Сохранить" in the window when its targets exist or are the files the window has open:
// every existing file is asked about before the first is written, and the open image and
// its map are never written over, whatever the answers.
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "core/files.h"
#include "sample/sample.h"

using namespace tirvol;
using namespace tirvol::test;

class SaveQuestions : public QObject {
  Q_OBJECT

private slots:
  void noToTheUndoPatchKeepsBothFiles();
  void theOpenImageAndItsMapAreNeverTargets();
};

void SaveQuestions::noToTheUndoPatchKeepsBothFiles() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const std::string patch = w.path("p.dif");
  const std::string undo = w.path("p_cancel.dif");
  QVERIFY(writeFileAtomic(patch, ByteView(reinterpret_cast<const std::uint8_t *>("old"), 3)).ok);
  QVERIFY(writeFileAtomic(undo, ByteView(reinterpret_cast<const std::uint8_t *>("undo"), 4)).ok);
  w.host.dialogAnswers.push_back(patch);
  w.host.askAnswers = {true, false};
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);

  QCOMPARE(w.host.questions,
           (std::vector<std::string>{"Файл существует. Переписать?|Запись файла",
                                     undo + "\nФайл существует. Переписать?|Запись файла"}));
  QCOMPARE(readFileBytes(patch), std::optional(Bytes{'o', 'l', 'd'}));
  QCOMPARE(readFileBytes(undo), std::optional(Bytes{'u', 'n', 'd', 'o'}));
  QVERIFY(w.window->editor().lastSave().written.empty());
  QVERIFY(w.widget<QPushButton>("Command1")->isEnabled());
}

void SaveQuestions::theOpenImageAndItsMapAreNeverTargets() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const std::string map = w.path(sampleVersion() + ".mnu");
  const auto image = readFileBytes(w.image());
  const auto mapBytes = readFileBytes(map);
  QVERIFY(image && mapBytes);
  for (const std::string &target : {w.image(), map}) {
    w.host.messages.clear();
    w.host.questions.clear();
    w.host.dialogAnswers.push_back(target);
    w.host.askAnswers = {true, true};
    QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
    QVERIFY(w.host.questions.empty()); // refused before anything is asked
    QCOMPARE(w.host.messages.size(), std::size_t(1));
    QVERIFY(w.host.messages[0].text.starts_with("Нельзя записать " + target));
    QCOMPARE(w.host.messages[0].icon, Icon::Critical);
    QCOMPARE(readFileBytes(w.image()), image);
    QCOMPARE(readFileBytes(map), mapBytes);
  }
}

QTEST_MAIN(SaveQuestions)
#include "tst_save_questions.moc"
