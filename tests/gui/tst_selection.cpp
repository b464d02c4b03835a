// What the user sees selected is what the commands act on: a click beside the rows leaves
// nothing to act on, a delete selects what took the item's place, a refused add says why,
// Enter in the languages list hands the keys to the key tree, and the empty trees do not
// hide the languages before one is confirmed.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "TreeModel.h"
#include "WindowFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

using Keys = std::vector<std::string>;

// The key c opens a menu of three items.
const std::string kFirst = "m231904", kSecond = "m231936", kThird = "m231968";

void click(SampleWindow &w, const std::string &key) {
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {}, w.pointOf(w.lmenu(), key));
}

void doubleClickTMenu(SampleWindow &w, const std::string &key) {
  // Apart from the clicks before, so that they make no double-click of their own.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  const QPoint p = w.pointOf(w.tMenu(), key);
  QTest::mouseClick(w.tMenu()->viewport(), Qt::LeftButton, {}, p);
  QTest::mouseDClick(w.tMenu()->viewport(), Qt::LeftButton, {}, p);
}

std::string selectedKey(const SampleWindow &w) {
  const Node *s = w.window->editor().model.lmenu.selected();
  return s ? s->key : std::string();
}

bool editorOpen(const SampleWindow &w) {
  for (QLineEdit *edit : w.lmenu()->viewport()->findChildren<QLineEdit *>())
    if (edit->isVisible())
      return true;
  return false;
}

QString hint(const SampleWindow &w) {
  return w.widget<QWidget>("stPanel2")->property("text").toString();
}

} // namespace

class Selection : public QObject {
  Q_OBJECT

private slots:
  void clickBesideTheRowsLeavesNothingToActOn();
  void deleteSelectsWhatTookTheItemsPlace();
  void refusedAddsSayWhyAndTheHintPromisesNothingElse();
  void enterInTheLanguagesListGivesTheKeyTreeTheFocus();
  void emptyTreesDoNotCoverTheLanguages();
};

void Selection::clickBesideTheRowsLeavesNothingToActOn() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  const std::size_t nodes = w.window->editor().model.lmenu.size();
  const std::string upText = w.node(cp("kвверх"))->children.front()->text;
  click(w, kSecond);
  QCOMPARE(selectedKey(w), kSecond);

  w.clickEmptySpace(w.lmenu());
  QVERIFY(!w.lmenu()->selectionModel()->hasSelection());
  QCOMPARE(selectedKey(w), std::string()); // the core sees what the view shows

  for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Plus, Qt::Key_Minus}) {
    QTest::keyClick(w.lmenu(), key);
    QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond, kThird}));
    QCOMPARE(w.statusMessage(), std::string("Выберите пункт меню кнопки"));
  }
  QTest::keyClick(w.lmenu(), Qt::Key_F2);
  QVERIFY(!editorOpen(w));
  QCOMPARE(w.statusMessage(), std::string("Выберите пункт или кнопку, которые переименовать"));

  doubleClickTMenu(w, "p232352");
  QCOMPARE(w.window->editor().model.lmenu.size(), nodes);
  QCOMPARE(w.statusMessage(), std::string("Выберите кнопку или пункт, в меню которой добавить"));
  QCOMPARE(w.node(cp("kвверх"))->children.front()->text, upText);
  QVERIFY(w.host.messages.empty()); // no new message box
}

void Selection::deleteSelectsWhatTookTheItemsPlace() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  // The last item: the one above takes the selection.
  click(w, kThird);
  QTest::keyClick(w.lmenu(), Qt::Key_Delete);
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond}));
  QCOMPARE(selectedKey(w), kSecond);
  QVERIFY(w.lmenu()->selectionModel()->isSelected(w.lmenu()->currentIndex()));
  QCOMPARE(TreeModel::nodeAt(w.lmenu()->currentIndex())->key, kSecond);

  // The first item: the next one moves up into its place, and a second Delete goes on.
  QTest::keyClick(w.lmenu(), Qt::Key_Z, Qt::ControlModifier);
  click(w, kFirst);
  QTest::keyClick(w.lmenu(), Qt::Key_Delete);
  QCOMPARE(selectedKey(w), kSecond);
  QTest::keyClick(w.lmenu(), Qt::Key_Delete);
  QCOMPARE(w.childKeys("kc"), (Keys{kThird}));
  QCOMPARE(selectedKey(w), kThird);
  QVERIFY(w.host.messages.empty());
  QTest::keyClick(w.lmenu(), Qt::Key_Delete); // the last one stays, the box says why
  QCOMPARE(w.childKeys("kc"), (Keys{kThird}));
  QCOMPARE(w.host.texts(),
           std::vector<std::string>{"Перед удалением последнего пункта добавьте другой."});
}

void Selection::refusedAddsSayWhyAndTheHintPromisesNothingElse() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QTreeView *tMenu = w.tMenu();
  const std::size_t nodes = w.window->editor().model.lmenu.size();
  const auto hintOver = [&](const std::string &key) {
    // A pointer moving with no button held (QTest's own move would carry the button of the
    // double-click before and start a drag).
    const QPoint at = w.pointOf(tMenu, key);
    QMouseEvent move(QEvent::MouseMove, at, tMenu->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tMenu->viewport(), &move);
    return hint(w);
  };

  // A menu another key lists already.
  click(w, "ki");
  doubleClickTMenu(w, "m262640");
  QCOMPARE(w.window->editor().model.lmenu.size(), nodes);
  QCOMPARE(w.statusMessage(), std::string("«Вызовы» уже есть в меню кнопки «л.софт»"));
  QCOMPARE(hintOver("m262640"), QString("«Вызовы» уже есть в меню кнопки «л.софт»"));

  // The command the key's menu leads to already, under another prefix: not twice.
  const std::string up = cp("kвверх");
  click(w, up);
  doubleClickTMenu(w, "p229376");
  QCOMPARE(w.childKeys(up), (Keys{"p229376"}));
  QCOMPARE(w.statusMessage(), std::string("«Календарь» уже есть в меню кнопки «вверх»"));
  QCOMPARE(hintOver("p229376"), QString("«Календарь» уже есть в меню кнопки «вверх»"));

  // What can be added is still promised, and added.
  QCOMPARE(hintOver("p232352"), QString("Это можно добавить в качестве пункта меню"));
  click(w, up);
  doubleClickTMenu(w, "p232352");
  QCOMPARE(w.childKeys(up), (Keys{"p229376", "m232352"}));
  QVERIFY(w.host.messages.empty());
}

void Selection::enterInTheLanguagesListGivesTheKeyTreeTheFocus() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.open();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  QTreeWidget *list = w.lstLengv();
  list->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
  QTest::keyClick(list, Qt::Key_Return);
  QVERIFY(w.window->editor().languageConfirmed());
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.lmenu()));
  // The next Space belongs to the key tree: no save dialog opens.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QVERIFY(w.host.dialogs.size() == 1); // the open dialog alone
}

void Selection::emptyTreesDoNotCoverTheLanguages() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.open();
  QTreeWidget *list = w.lstLengv();
  QVERIFY(list->isVisible());
  QVERIFY(list->topLevelItemCount() > 0);
  QVERIFY(!w.lmenu()->isVisible());
  QVERIFY(!w.tMenu()->isVisible());
  // Every language's name is the list's own at its right end, where the key tree will lie.
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QRect row = list->visualItemRect(list->topLevelItem(i));
    const QPoint right(row.right() - 5, row.center().y());
    const QWidget *at = w.window->childAt(list->viewport()->mapTo(w.window.get(), right));
    QVERIFY2(at == list->viewport() || list->isAncestorOf(at), qPrintable(QString::number(i)));
  }

  // Confirmed: the list withdraws and the trees take their places.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QVERIFY(w.lmenu()->isVisible());
  QVERIFY(w.tMenu()->isVisible());
  QVERIFY(!list->isVisible());
  QCOMPARE(w.lmenu()->geometry().right() + 1, w.window->form()->width());
}

QTEST_MAIN(Selection)
#include "tst_selection.moc"
