// "Сохранить" on an image whose language tables hold exactly their texts: every number the
// key menus need lies past the chosen language's table. The window asks whether to move the
// table (the real question box, answered with a click): Нет keeps the refusal and writes
// nothing, Да writes the patch pair with the table moved and every old byte kept.
#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include "WindowFixture.h"
#include "core/bytes.h"
#include "core/files.h"
#include "output/difread.h"
#include "output/patch_apply.h"
#include "sample/sample.h"

using namespace tirvol;
using namespace tirvol::test;

class MoveQuestion : public QObject {
  Q_OBJECT

private slots:
  void noKeepsTheRefusalAndWritesNothing();
  void yesMovesTheTableAndKeepsEveryOldByte();
};

namespace {

// The packed image beside the sample's map (same version), opened with Russian confirmed.
std::string openPacked(SampleWindow &w) {
  const std::string path = w.path("packed.bin");
  const auto bin = makeSampleImage(kSampleDefaultSize, SampleVersion::First, SampleTables::Packed);
  if (!writeFileAtomic(path, ByteView(bin.data(), bin.size())).ok)
    return {};
  w.openAndConfirm(path);
  w.window->host().setAnswers(nullptr); // from here on the real dialogs
  return path;
}

// Clicks "Сохранить" and answers the move question with `answer`; then acts on the next
// modal dialog with `next`. Returns the question's caption and text.
std::pair<QString, QString> saveAnswering(SampleWindow &w, const QString &answer,
                                          std::function<void(QWidget *)> next) {
  std::pair<QString, QString> asked;
  whenModal([&](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    asked = {box->windowTitle(), box->text()};
    whenModal(next);
    QAbstractButton *b = buttonWithText(*box, answer);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
  });
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  return asked;
}

} // namespace

void MoveQuestion::noKeepsTheRefusalAndWritesNothing() {
  SampleWindow w;
  QVERIFY(w.ready());
  const std::string image = openPacked(w);
  QVERIFY(!image.empty());
  const auto before = readFileBytes(image);
  QString refusal;
  const auto asked = saveAnswering(w, QStringLiteral("Нет"), [&](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    refusal = box->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QCOMPARE(asked.first, QString("Перенос таблицы текстов"));
  QVERIFY2(asked.second.contains("нет места в таблице текстов языка «Русский» по адресу 0x23E10"),
           qPrintable(asked.second));
  QVERIFY(asked.second.contains("на 0x100010"));
  QVERIFY2(refusal.startsWith("Свободные номера текстов исчерпаны"), qPrintable(refusal));
  QVERIFY(w.window->editor().lastSave().written.empty());
  for (const auto &entry : std::filesystem::directory_iterator(w.dir()))
    QVERIFY2(entry.path().extension() != ".dif", qPrintable(entry.path().string().c_str()));
  QCOMPARE(readFileBytes(image), before);
  QVERIFY(w.widget<QPushButton>("Command1")->isEnabled());
}

void MoveQuestion::yesMovesTheTableAndKeepsEveryOldByte() {
  SampleWindow w;
  QVERIFY(w.ready());
  const std::string image = openPacked(w);
  QVERIFY(!image.empty());
  const auto asked = saveAnswering(w, QStringLiteral("Да"), [](QWidget *modal) {
    auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(QStringLiteral("moved.dif"));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  QCOMPARE(asked.first, QString("Перенос таблицы текстов"));
  const std::string patch = w.path("moved.dif");
  QCOMPARE(w.window->editor().lastSave().written,
           (std::vector<std::string>{patch, w.path("moved_cancel.dif")}));

  const auto original = readFileBytes(image);
  QVERIFY(original);
  const DifFile dif = readDifFile(patch);
  QVERIFY2(dif.blocks, dif.error.c_str());
  Bytes patched = *original;
  QVERIFY(applyBlocks(patched, *dif.blocks).ok);
  // Russian's entry in the language pointer table leads to the copy; the old tables and the
  // texts keep their bytes.
  constexpr std::int64_t kRussianEntry = 0x22150 + 4 * 3;
  QCOMPARE(*readBE32(patched, kRussianEntry), 0x100010);
  QCOMPARE(*readBE32(patched, 0x100000 + 8), static_cast<std::int32_t>(kRussianEntry));
  QCOMPARE(*readBE32(patched, 0x100000 + 12), 0x23E10);
  QVERIFY(std::equal(original->begin() + 0x23000, original->begin() + 0x38000,
                     patched.begin() + 0x23000));
  QVERIFY(std::equal(original->begin() + 0x23E10, original->begin() + 0x23E10 + 1200,
                     patched.begin() + 0x100010)); // the copy starts with the old pointers
}

QTEST_MAIN(MoveQuestion)
#include "tst_table_move.moc"
