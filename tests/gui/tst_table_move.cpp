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
#include "menus/Tree.h"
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
  void theSavedImageReopenedIsSavedAgain();
};

namespace {

// The packed image beside the sample's map (same version), opened with Russian confirmed.
std::string openPacked(SampleWindow &w) {
  const std::string path = w.path("packed.bin");
  const auto bin = makeSampleImage(kSampleDefaultSize, SampleVersion::First, SampleTables::Packed);
  if (!writeFileAtomic(path, ByteView(bin.data(), bin.size())).ok())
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

// Answers the save dialog with path (whole: the dialog starts in the last folder of its kind).
std::function<void(QWidget *)> typeFileName(const std::string &path) {
  return [path](QWidget *modal) {
    auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(QString::fromStdString(path));
    QTest::keyClick(edit, Qt::Key_Return);
  };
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
  const std::string patch = w.path("moved.dif");
  const auto asked = saveAnswering(w, QStringLiteral("Да"), typeFileName(patch));
  QCOMPARE(asked.first, QString("Перенос таблицы текстов"));
  QCOMPARE(w.window->editor().lastSave().written,
           (std::vector<std::string>{patch, w.path("moved_cancel.dif")}));

  const auto original = readFileBytes(image);
  QVERIFY(original);
  const PatchBlocks dif = readDifFile(patch);
  QVERIFY2(dif.ok(), dif.text.c_str());
  Bytes patched = *original;
  QVERIFY(applyBlocks(patched, dif.blocks).ok());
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

// The moved image opened in a new window: its keys read their menus through the copy, as the
// first window had them, and a save asks again (the map's numbers reach past the copy) and
// moves the copy on.
void MoveQuestion::theSavedImageReopenedIsSavedAgain() {
  SampleWindow first;
  QVERIFY(first.ready());
  const std::string image = openPacked(first);
  QVERIFY(!image.empty());
  const std::string moved = first.path("moved.bin");
  (void)saveAnswering(first, QStringLiteral("Да"), typeFileName(moved));
  QCOMPARE(first.window->editor().lastSave().written, (std::vector<std::string>{moved}));

  SampleWindow second;
  QVERIFY(second.ready());
  const std::string reopened = second.path("moved.bin");
  std::filesystem::copy_file(moved, reopened);
  second.openAndConfirm(reopened);
  second.window->host().setAnswers(nullptr);
  const auto texts = [](SampleWindow &w) {
    std::vector<std::string> out;
    for (const Node *k : w.window->editor().model.lmenu.roots())
      for (const Node *c : k->children) {
        std::string t = c->text;
        while (!t.empty() && t.back() == ' ')
          t.pop_back();
        out.push_back(t);
      }
    return out;
  };
  QCOMPARE(texts(second), texts(first));
  const std::string target = second.path("again.dif");
  const auto asked = saveAnswering(second, QStringLiteral("Да"), typeFileName(target));
  QVERIFY2(asked.second.contains("по адресу 0x100010"), qPrintable(asked.second));
  QCOMPARE(second.window->editor().lastSave().written,
           (std::vector<std::string>{target, second.path("again_cancel.dif")}));
}

QTEST_MAIN(MoveQuestion)
#include "tst_table_move.moc"
