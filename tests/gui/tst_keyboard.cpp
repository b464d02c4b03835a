// The window from the keyboard and what it offers: the popup from the Menu key and Shift+F10
// with only the entries that apply, the resource tree adding with Enter and Insert, the Tab
// order, the framed title editor.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "TreeModel.h"
#include "WindowFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

const std::string kFirst = "m231904", kSecond = "m231936";

void select(SampleWindow &w, const std::string &key) {
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {}, w.pointOf(w.lmenu(), key));
}

// An item of the key tree the editor lets neither move nor delete, if the sample has one.
Node *fixedItem(SampleWindow &w) {
  for (Node *key : w.window->editor().model.lmenu.roots())
    for (Node *item : key->children)
      if (!w.window->editor().canDelete(item) && !w.window->editor().canMove(item))
        return item;
  return nullptr;
}

QMenu *popup(SampleWindow &w) { return w.widget<QMenu>("mnuUpr"); }

} // namespace

class Keyboard : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { isolateSettings(); }
  void menuKeyOpensPopupWithWhatApplies();
  void shiftF10OpensPopup();
  void keyReleasedAfterPopupIsNotTheTrees();
  void editKeysInAnOpenMenuLeaveTheTree_data();
  void editKeysInAnOpenMenuLeaveTheTree();
  void enterAndInsertAddResource();
  void tabGoesResourcesKeysButtons();
  void titleEditorFramedWithCurrentText();
};

void Keyboard::menuKeyOpensPopupWithWhatApplies() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  select(w, kSecond);
  QTest::keyClick(w.lmenu(), Qt::Key_Menu);
  QTRY_VERIFY(popup(w)->isVisible());
  QVERIFY(w.widget<QAction>("actDelete")->isEnabled());
  QVERIFY(w.widget<QAction>("actUp")->isEnabled());
  // The popup names the keys of its entries.
  QCOMPARE(w.widget<QAction>("actDelete")->shortcut().toString(), QString("Del"));
  QCOMPARE(w.widget<QAction>("actUp")->shortcut().toString(), QString("+"));
  QCOMPARE(w.widget<QAction>("actDown")->shortcut().toString(), QString("-"));
  QTest::keyClick(popup(w), Qt::Key_Escape);
  QTRY_VERIFY(!popup(w)->isVisible());

  Node *fixed = fixedItem(w);
  if (!fixed)
    QSKIP("the sample has no item that may neither move nor be deleted");
  select(w, fixed->key);
  QTest::keyClick(w.lmenu(), Qt::Key_Menu);
  QTRY_VERIFY(popup(w)->isVisible());
  QVERIFY(!w.widget<QAction>("actDelete")->isEnabled());
  QVERIFY(!w.widget<QAction>("actUp")->isEnabled());
  QVERIFY(!w.widget<QAction>("actDown")->isEnabled());
  QVERIFY(w.widget<QAction>("actRename")->isEnabled());
  QTest::keyClick(popup(w), Qt::Key_Escape);
}

void Keyboard::shiftF10OpensPopup() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  select(w, kFirst);
  QTest::keyClick(w.lmenu(), Qt::Key_F10, Qt::ShiftModifier);
  QTRY_VERIFY(popup(w)->isVisible());
  // Below the current item, not wherever the pointer is.
  const QRect row = w.lmenu()->visualRect(w.lmenu()->currentIndex());
  const QPoint below = w.lmenu()->viewport()->mapToGlobal(row.bottomLeft());
  QVERIFY(std::abs(popup(w)->y() - below.y()) < 4);
  QTest::keyClick(popup(w), Qt::Key_Escape);
}

void Keyboard::keyReleasedAfterPopupIsNotTheTrees() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const auto before = w.childKeys("kc");
  QVERIFY(before.size() >= 3);
  select(w, kSecond);
  QTest::keyClick(w.lmenu(), Qt::Key_Menu);
  QTRY_VERIFY(popup(w)->isVisible());
  // Pressed while the popup was open, released in the tree once it closed: the release is
  // not the tree's key.
  QTest::keyPress(popup(w), Qt::Key_Delete);
  popup(w)->close();
  QTRY_VERIFY(!popup(w)->isVisible());
  QTest::keyRelease(w.lmenu(), Qt::Key_Delete);
  QCOMPARE(w.childKeys("kc"), before);
  // Pressed and released in the tree: one item goes.
  QTest::keyClick(w.lmenu(), Qt::Key_Delete);
  QCOMPARE(w.childKeys("kc").size(), before.size() - 1);
  QVERIFY(!w.node(kSecond));
}

void Keyboard::editKeysInAnOpenMenuLeaveTheTree_data() {
  QTest::addColumn<bool>("menuBar"); // the Edit menu of the menu bar, else the tree's popup
  QTest::newRow("popup") << false;
  QTest::newRow("Edit menu") << true;
}

// While a menu is open the keys are the menu's: the tree's edit keys, typed there, change
// nothing; only the entry chosen in the menu acts, on the item the menu was opened for.
void Keyboard::editKeysInAnOpenMenuLeaveTheTree() {
  QFETCH(bool, menuBar);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  const auto before = w.childKeys("kc");
  QVERIFY(before.size() >= 3);
  const std::string text = w.node(kSecond)->text;
  select(w, kSecond);
  QMenu *menu = nullptr;
  if (menuBar) {
    auto *bar = w.widget<QMenuBar>("menuBar");
    QMenu *edit = w.widget<QMenu>("menuEdit");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
    menu = edit;
  } else {
    QTest::mouseClick(w.lmenu()->viewport(), Qt::RightButton, {}, w.pointOf(w.lmenu(), kSecond));
    menu = popup(w);
  }
  QTRY_VERIFY(menu->isVisible());
  QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(menu));

  const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
      {Qt::Key_Delete, {}},
      {Qt::Key_Plus, {}},
      {Qt::Key_Minus, {}},
      {Qt::Key_Plus, Qt::KeypadModifier},
      {Qt::Key_Minus, Qt::KeypadModifier},
      {Qt::Key_F2, {}},
      {Qt::Key_Insert, {}},
      {Qt::Key_Backspace, {}},
      {Qt::Key_Z, Qt::ControlModifier},
      {Qt::Key_Y, Qt::ControlModifier}};
  for (const auto &[key, modifiers] : keys) {
    // Where the platform delivers keys while a menu is open: to the menu.
    QTest::keyClick(QApplication::activePopupWidget(), key, modifiers);
    QCOMPARE(w.childKeys("kc"), before);
    QCOMPARE(w.node(kSecond)->text, text);
    QVERIFY(!w.window->editor().modified());
    QString typed;
    QVERIFY2(!w.editorText(typed), "a rename opened behind the menu");
    QVERIFY(menu->isVisible());
  }
  // The entry the menu's focus is on does what it says: down to "Удалить", Enter.
  QAction *del = w.widget<QAction>("actDelete"); // one entry, in both menus
  while (menu->activeAction() != del) {
    const QAction *was = menu->activeAction();
    QTest::keyClick(menu, Qt::Key_Down);
    QVERIFY(menu->activeAction() != was);
  }
  QTest::keyClick(menu, Qt::Key_Return);
  QTRY_VERIFY(!menu->isVisible());
  auto expected = before;
  expected.erase(std::find(expected.begin(), expected.end(), kSecond));
  QCOMPARE(w.childKeys("kc"), expected);
  // The Enter's release lands in the tree, which did not see it pressed: nothing more.
  QTest::keyRelease(w.lmenu(), Qt::Key_Return);
  QCOMPARE(w.childKeys("kc"), expected);
}

void Keyboard::enterAndInsertAddResource() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  select(w, kSecond); // the key "c" receives what is added
  QTreeView *resources = w.tMenu();
  auto *model = static_cast<TreeModel *>(resources->model());
  const auto current = [&](const std::string &key) {
    (void)w.pointOf(resources, key);
    resources->setCurrentIndex(model->indexOf(model->tree().find(key)));
    resources->setFocus();
  };
  current("m263152");
  QTest::keyClick(resources, Qt::Key_Return);
  current("p232320");
  QTest::keyClick(resources, Qt::Key_Insert);
  QCOMPARE(w.childKeys("kc"),
           (std::vector<std::string>{"m231904", "m231936", "m231968", "m263152", "m232320"}));
}

void Keyboard::tabGoesResourcesKeysButtons() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  w.tMenu()->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.tMenu()));
  auto *check = w.widget<QCheckBox>("Check1");
  std::vector<QWidget *> expected{w.lmenu(), w.widget<QPushButton>("Command2")};
  if (check->isEnabled())
    expected.push_back(check);
  expected.push_back(w.widget<QPushButton>("Command1"));
  for (QWidget *next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  // The tree with the focus shows it in its frame.
  QVERIFY(w.lmenu()->styleSheet().contains(":focus"));
}

void Keyboard::titleEditorFramedWithCurrentText() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QTest::mouseClick(w.lmenu()->viewport(), Qt::RightButton, {}, w.pointOf(w.lmenu(), "kc"));
  QLineEdit *edit = nullptr;
  for (QLineEdit *e : w.lmenu()->viewport()->findChildren<QLineEdit *>())
    if (e->isVisible())
      edit = e;
  QVERIFY(edit);
  QCOMPARE(edit->text(), QString("Напоминания"));
  QVERIFY(edit->hasFrame());
  QVERIFY(edit->height() >= edit->sizeHint().height());
  QTest::keyClick(edit, Qt::Key_Escape);
}

QTEST_MAIN(Keyboard)
#include "tst_keyboard.moc"
