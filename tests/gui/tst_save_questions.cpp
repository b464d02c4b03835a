// "Сохранить" in the window when its targets exist or are the files the window has open:
// every existing file is asked about before the first is written, and the open image and
// its map are never written over, whatever the answers.
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

#include "WindowFixture.h"
#include "core/files.h"
#include "output/difread.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

class SaveQuestions : public QObject {
  Q_OBJECT

private slots:
  void noToTheUndoPatchKeepsBothFiles();
  void theMapIsNeverATarget();
  void theOpenImageIsReplacedOnlyAfterYesAndKeptAsBak();
  void everyPartOfASplitImageIsAskedAboutAndTheOpenImageNeverWritten();
};

void SaveQuestions::noToTheUndoPatchKeepsBothFiles() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const std::string patch = w.path("p.dif");
  const std::string undo = w.path("p_cancel.dif");
  QVERIFY(writeFileAtomic(patch, ByteView(reinterpret_cast<const std::uint8_t *>("old"), 3)).ok());
  QVERIFY(writeFileAtomic(undo, ByteView(reinterpret_cast<const std::uint8_t *>("undo"), 4)).ok());
  w.host.dialogAnswers.push_back(patch);
  w.host.askAnswers = {true, false};
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);

  QCOMPARE(w.host.questions,
           (std::vector<std::string>{patch + "\nФайл существует. Переписать?|Запись файла",
                                     undo + "\nФайл существует. Переписать?|Запись файла"}));
  QCOMPARE(readFileBytes(patch), std::optional(Bytes{'o', 'l', 'd'}));
  QCOMPARE(readFileBytes(undo), std::optional(Bytes{'u', 'n', 'd', 'o'}));
  QVERIFY(w.window->editor().lastSave().written.empty());
  QVERIFY(w.widget<QPushButton>("Command1")->isEnabled());
}

void SaveQuestions::theMapIsNeverATarget() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const std::string map = w.path(sampleVersion() + ".mnu");
  const auto image = readFileBytes(w.image());
  const auto mapBytes = readFileBytes(map);
  QVERIFY(image && mapBytes);
  w.host.dialogAnswers.push_back(map);
  w.host.askAnswers = {true, true};
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  QVERIFY(w.host.questions.empty()); // refused before anything is asked
  QCOMPARE(w.host.messages.size(), std::size_t(1));
  QVERIFY(w.host.messages[0].text.starts_with("Нельзя записать " + map));
  QCOMPARE(w.host.messages[0].icon, Icon::Critical);
  QCOMPARE(readFileBytes(w.image()), image);
  QCOMPARE(readFileBytes(map), mapBytes);
}

// The whole image saved over the opened image: asked like any existing file. Нет writes
// nothing; Да replaces it, keeps the old file as NAME.bak (said in the status bar), and the
// session goes on from the new file: the next patch holds only what differs from it.
void SaveQuestions::theOpenImageIsReplacedOnlyAfterYesAndKeptAsBak() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const std::string bak = w.image() + ".bak";
  const auto image = readFileBytes(w.image());
  QVERIFY(image);
  Editor &editor = w.window->editor();
  editor.rename(w.node("m231904"), w1251("Напомнить"));

  w.host.dialogAnswers.push_back(w.image());
  w.host.askAnswers = {false};
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  QCOMPARE(w.host.questions,
           (std::vector<std::string>{w.image() + "\nФайл существует. Переписать?|Запись файла"}));
  QCOMPARE(readFileBytes(w.image()), image);
  QVERIFY(!std::filesystem::exists(bak));

  w.host.questions.clear();
  w.host.dialogAnswers.push_back(w.image());
  w.host.askAnswers = {true};
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  QCOMPARE(editor.lastSave().written, (std::vector<std::string>{w.image()}));
  QCOMPARE(readFileBytes(bak), image);
  const auto saved = readFileBytes(w.image());
  QVERIFY(saved && *saved != *image);
  QVERIFY2(editor.form.done.find("прежний — x100.bin.bak") != std::string::npos,
           editor.form.done.c_str());
  QVERIFY(editor.form.hasAddedBlocks);

  // Another rename, saved as a patch: its undo patch holds the new file's bytes.
  editor.rename(w.node("m231936"), w1251("Все"));
  const std::string patch = w.path("next.dif");
  w.host.dialogAnswers.push_back(patch);
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  QCOMPARE(editor.lastSave().written, (std::vector<std::string>{patch, w.path("next_cancel.dif")}));
  const PatchBlocks undo = readDifFile(w.path("next_cancel.dif"));
  QVERIFY(undo.ok());
  for (const DifBlock &b : undo.blocks)
    for (std::size_t i = 0; i < b.data.size() && b.offset + i < saved->size(); ++i)
      QCOMPARE((*saved)[b.offset + i], b.data[i]);
  QCOMPARE(readFileBytes(bak), image); // one level: the second save kept no other backup
}

// A map that inserts a file at 0x900000: a whole-image save writes two parts, OUT.bin and
// OUT_2.bin. The open image named fw_2.bin is the second part of a save to fw.bin: refused
// before anything is asked (it was replaced by the 3008-byte part). An existing second part
// of another name is asked about, and a No writes no part.
void SaveQuestions::everyPartOfASplitImageIsAskedAboutAndTheOpenImageNeverWritten() {
  SampleWindow w;
  QVERIFY(w.ready());
  const std::string map = makeSampleMap();
  const std::string section = "[AddBin]\r\n";
  std::string withInsert = map;
  withInsert.insert(map.find(section) + section.size(), "extra.bin=900000\r\n");
  QVERIFY(writeFileAtomic(w.path(sampleVersion() + ".mnu"),
                          ByteView(reinterpret_cast<const std::uint8_t *>(withInsert.data()),
                                   withInsert.size()))
              .ok());
  const Bytes extra(3008, 0x5A);
  QVERIFY(writeFileAtomic(w.path("extra.bin"), extra).ok());
  const std::string opened = w.path("fw_2.bin");
  std::filesystem::copy_file(w.image(), opened);
  const auto image = readFileBytes(opened);

  w.host.dialogAnswers = {opened, w.path("extra.bin")};
  w.window->startUp();
  QTreeWidget *list = w.lstLengv();
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(10, list->viewport()->height() - 5));
  QCOMPARE(w.window->editor().fw.addBinPath.size(), std::size_t(2)); // the file was inserted

  w.host.dialogAnswers.push_back(w.path("fw.bin"));
  w.host.askAnswers = {true, true};
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  QVERIFY(w.host.questions.empty());
  QVERIFY(!w.host.messages.empty());
  QVERIFY2(w.host.messages.back().text.starts_with("Нельзя записать " + opened),
           w.host.messages.back().text.c_str());
  QCOMPARE(readFileBytes(opened), image);
  QVERIFY(!std::filesystem::exists(w.path("fw.bin")));

  const std::string second = w.path("out_2.bin");
  QVERIFY(
      writeFileAtomic(second, ByteView(reinterpret_cast<const std::uint8_t *>("part"), 4)).ok());
  w.host.dialogAnswers.push_back(w.path("out.bin"));
  w.host.askAnswers = {false};
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  QCOMPARE(w.host.questions.size(), std::size_t(1));
  QVERIFY2(w.host.questions[0].starts_with(second + "\nФайл существует. Переписать?"),
           w.host.questions[0].c_str());
  QCOMPARE(readFileBytes(second), std::optional(Bytes{'p', 'a', 'r', 't'}));
  QVERIFY(!std::filesystem::exists(w.path("out.bin")));
  QCOMPARE(readFileBytes(opened), image);
  QCOMPARE(readFileBytes(w.path("extra.bin")), std::optional(extra));
}

QTEST_MAIN(SaveQuestions)
#include "tst_save_questions.moc"
