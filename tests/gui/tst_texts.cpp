// The «Тексты» panel: the chosen language's texts beside the trees, a filter that narrows them
// as the user types, editing a text's words in place, undo and redo among the trees' edits,
// and the unsaved-work mark and question covering those edits. Real key and mouse events.
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "TextsModel.h"
#include "TextsPanel.h"
#include "WindowFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// Text 12 of the sample's Russian texts, "Органайзер", is what item m262784 of л.софт's
// menu was read from.
constexpr std::int32_t kShown = 12;
const std::string kItem = "m262784";

TextsPanel *openPanel(SampleWindow &w) {
  QTest::keyClick(w.window.get(), Qt::Key_T, Qt::ControlModifier);
  auto *panel = w.window->findChild<TextsPanel *>(QStringLiteral("textsPanel"));
  if (panel == nullptr || !panel->isVisible())
    return nullptr;
  return panel;
}

std::vector<std::int32_t> shownNumbers(const TextsPanel &panel) {
  std::vector<std::int32_t> out;
  const auto *model = static_cast<const TextsModel *>(panel.table()->model());
  for (int row = 0; row < model->rowCount(); ++row)
    out.push_back(model->numberAt(row));
  return out;
}

// Selects the row of text number (clicking it, as the user would) and returns its words cell.
QModelIndex clickRow(TextsPanel &panel, std::int32_t number) {
  const auto *model = static_cast<const TextsModel *>(panel.table()->model());
  const QModelIndex at = model->index(model->rowOf(number), TextsModel::Words);
  panel.table()->scrollTo(at);
  QTest::mouseClick(panel.table()->viewport(), Qt::LeftButton, {},
                    panel.table()->visualRect(at).center());
  return at;
}

QLineEdit *cellEditor(const TextsPanel &panel) {
  return panel.table()->viewport()->findChild<QLineEdit *>();
}

// Types words into the open cell editor and ends the edit with Enter.
void typeInto(TextsPanel &panel, const QString &words) {
  QLineEdit *edit = cellEditor(panel);
  QVERIFY(edit);
  edit->selectAll();
  typeText(edit, words);
  QTest::keyClick(edit, Qt::Key_Return);
}

QString cell(const TextsPanel &panel, std::int32_t number, int role = Qt::DisplayRole) {
  const auto *model = static_cast<const TextsModel *>(panel.table()->model());
  return model->index(model->rowOf(number), TextsModel::Words).data(role).toString();
}

bool bold(const TextsPanel &panel, std::int32_t number) {
  const auto *model = static_cast<const TextsModel *>(panel.table()->model());
  return model->index(model->rowOf(number), TextsModel::Words)
      .data(Qt::FontRole)
      .value<QFont>()
      .bold();
}

} // namespace

class Texts : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { isolateSettings(); }
  void theViewMenuOpensThePanelOnTheChosenLanguage();
  void theFilterNarrowsAsYouTypeInAnyCase();
  void eachWayOfEditingInPlaceGivesNewWords_data();
  void eachWayOfEditingInPlaceGivesNewWords();
  void undoAndRedoAreSharedWithTheTreesEdits();
  void aTreeItemShowsItsTextAndFollowsItsEdit();
  void aRefusedTextSaysWhyAndChangesNothing();
  void closingWithOnlyATextEditAsks();
};

void Texts::theViewMenuOpensThePanelOnTheChosenLanguage() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  auto *action = w.window->findChild<QAction *>(QStringLiteral("actTexts"));
  QVERIFY(action);
  QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
  action->trigger();
  auto *panel = w.window->findChild<TextsPanel *>(QStringLiteral("textsPanel"));
  QVERIFY(panel && panel->isVisible());
  QAbstractItemModelTester tester(panel->table()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
  QCOMPARE(panel->table()->model()->rowCount(), w.window->editor().textCount());
  QCOMPARE(cell(*panel, 1), QString("Да"));
  QCOMPARE(panel->windowTitle(), QString("Тексты"));
}

void Texts::theFilterNarrowsAsYouTypeInAnyCase() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  TextsPanel *panel = openPanel(w);
  QVERIFY(panel);
  QAbstractItemModelTester tester(panel->table()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
  QLineEdit *filter = panel->filterBox();
  typeText(filter, "МЕНЮ");
  QCOMPARE(shownNumbers(*panel), (std::vector<std::int32_t>{5, 18}));
  typeText(filter, " т");
  QCOMPARE(shownNumbers(*panel), (std::vector<std::int32_t>{18}));
  typeText(filter, "Ω"); // a letter no text of the phone holds
  QVERIFY(shownNumbers(*panel).empty());
  QTest::keyClick(filter, Qt::Key_Backspace);
  QCOMPARE(shownNumbers(*panel), (std::vector<std::int32_t>{18}));
  filter->selectAll();
  QTest::keyClick(filter, Qt::Key_Backspace);
  QCOMPARE(panel->table()->model()->rowCount(), w.window->editor().textCount());
  // Enter goes from the box to the list.
  typeText(filter, "error");
  QTest::keyClick(filter, Qt::Key_Return);
  QCOMPARE(panel->focusWidget(), panel->table());
  QCOMPARE(panel->currentNumber(), 0);
}

void Texts::eachWayOfEditingInPlaceGivesNewWords_data() {
  QTest::addColumn<QString>("way");
  QTest::newRow("F2") << "F2";
  QTest::newRow("double-click") << "double-click";
  QTest::newRow("Enter") << "Enter";
}

void Texts::eachWayOfEditingInPlaceGivesNewWords() {
  QFETCH(QString, way);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  TextsPanel *panel = openPanel(w);
  QVERIFY(panel);
  const QString clean = w.caption();
  const QModelIndex at = clickRow(*panel, 1);
  if (way == "F2")
    QTest::keyClick(panel->table(), Qt::Key_F2);
  else if (way == "Enter")
    QTest::keyClick(panel->table(), Qt::Key_Return);
  else
    QTest::mouseDClick(panel->table()->viewport(), Qt::LeftButton, {},
                       panel->table()->visualRect(at).center());
  QVERIFY(cellEditor(*panel));
  QCOMPARE(cellEditor(*panel)->text(), QString("Да"));
  typeInto(*panel, "Ага");
  QTRY_VERIFY(!cellEditor(*panel));
  QCOMPARE(w.window->editor().textWords(1), cp("Ага"));
  QCOMPARE(cell(*panel, 1), QString("Ага"));
  QVERIFY(bold(*panel, 1));
  QVERIFY(!bold(*panel, 2));
  QCOMPARE(cell(*panel, 1, Qt::ToolTipRole), QString("Изменён; в образе: «Да»"));
  QCOMPARE(w.caption(), clean + "*");
}

void Texts::undoAndRedoAreSharedWithTheTreesEdits() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  // A tree edit first: the item's rename.
  w.window->editor().renameTyped(w.node("m231904"), "Напомнить");
  w.window->refresh();
  TextsPanel *panel = openPanel(w);
  QVERIFY(panel);
  clickRow(*panel, 2);
  QTest::keyClick(panel->table(), Qt::Key_F2);
  typeInto(*panel, "Неа");
  QTRY_COMPARE(w.window->editor().textWords(2), cp("Неа"));

  // Ctrl+Z in the panel takes back its edit, the next one the tree's.
  QTest::keyClick(panel->table(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(cell(*panel, 2), QString("Нет"));
  QVERIFY(!bold(*panel, 2));
  QCOMPARE(w.node("m231904")->text, cp("Напомнить"));
  QTest::keyClick(panel->table(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w.node("m231904")->text, cp("Новое напоминание"));
  QVERIFY(!w.window->isWindowModified());
  // And again from the main window: both come back in order.
  QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(w.node("m231904")->text, cp("Напомнить"));
  QCOMPARE(cell(*panel, 2), QString("Нет"));
  QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(cell(*panel, 2), QString("Неа"));
  QVERIFY(bold(*panel, 2));
  QVERIFY(w.window->isWindowModified());
}

void Texts::aTreeItemShowsItsTextAndFollowsItsEdit() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  TextsPanel *panel = openPanel(w);
  QVERIFY(panel);
  typeText(panel->filterBox(), "java"); // hides text 12
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {}, w.pointOf(w.lmenu(), kItem));
  QCOMPARE(panel->currentNumber(), kShown);
  QVERIFY(panel->filterBox()->text().isEmpty());

  QTest::keyClick(panel->table(), Qt::Key_F2);
  typeInto(*panel, "Ежедневник");
  QTRY_COMPARE(w.node(kItem)->text, cp("Ежедневник"));
  const QModelIndex item = w.lmenu()->indexAt(w.pointOf(w.lmenu(), kItem));
  QCOMPARE(item.data().toString(), QString("Ежедневник"));
  QTest::keyClick(panel->table(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w.node(kItem)->text, cp("Органайзер"));
  QCOMPARE(cell(*panel, kShown), QString("Органайзер"));
}

void Texts::aRefusedTextSaysWhyAndChangesNothing() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  TextsPanel *panel = openPanel(w);
  QVERIFY(panel);
  clickRow(*panel, 3);
  QTest::keyClick(panel->table(), Qt::Key_F2);
  QLineEdit *edit = cellEditor(*panel);
  QVERIFY(edit);
  edit->setText(QString("На\tзад"));
  QTest::keyClick(edit, Qt::Key_Return);
  QTRY_VERIFY(!cellEditor(*panel));
  QCOMPARE(cell(*panel, 3), QString("Назад"));
  QCOMPARE(QString::fromStdString(w.statusMessage()),
           QString("Текст не изменён: управляющие символы (код 9) в нём недопустимы."));
  QVERIFY(!w.window->isWindowModified());
}

void Texts::closingWithOnlyATextEditAsks() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  TextsPanel *panel = openPanel(w);
  QVERIFY(panel);
  clickRow(*panel, 1);
  QTest::keyClick(panel->table(), Qt::Key_F2);
  typeInto(*panel, "Ага");
  QTRY_VERIFY(w.window->isWindowModified());

  QString asked;
  const auto answer = [&asked](const QString &button) {
    whenModal([&asked, button](QWidget *modal) {
      auto *box = qobject_cast<QMessageBox *>(modal);
      QVERIFY(box);
      asked = box->text();
      for (QAbstractButton *b : box->buttons())
        if (QString(b->text()).remove(QLatin1Char('&')) == button) // "&Отмена": its Alt key
          QTest::mouseClick(b, Qt::LeftButton);
    });
  };
  answer("Отмена");
  QVERIFY(!w.window->close());
  QCOMPARE(asked, QString("Сохранить изменения?"));
  QCOMPARE(w.window->editor().textWords(1), cp("Ага"));
  asked.clear();
  answer("Не сохранять");
  QVERIFY(w.window->close());
  QCOMPARE(asked, QString("Сохранить изменения?"));
}

QTEST_MAIN(Texts)
#include "tst_texts.moc"
