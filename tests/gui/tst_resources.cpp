// Adding resources from tMenu with a double-click, and the hints over both trees.
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include "WindowFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {
using Keys = std::vector<std::string>;

// The click goes to the viewport, since that is the widget of an item view that receives mouse
// events.
void clickLmenu(SampleWindow &w, const std::string &key) {
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {}, w.pointOf(w.lmenu(), key));
}

// Sends a plain click and then the double-click, both at one point worked out beforehand, so they
// land on the same spot.
void doubleClickTMenu(SampleWindow &w, const std::string &key) {
  const QPoint p = w.pointOf(w.tMenu(), key);
  QTest::mouseClick(w.tMenu()->viewport(), Qt::LeftButton, {}, p);
  QTest::mouseDClick(w.tMenu()->viewport(), Qt::LeftButton, {}, p);
}

// Looks the label up on each call, so it gives the text left by the latest mouse move. The label
// must exist: the pointer is used unchecked.
QString hint(const SampleWindow &w) { return w.widget<QLabel>("stPanel2")->text(); }
} // namespace

class Resources : public QObject {
  Q_OBJECT

private slots:
  void doubleClickAddsToSelectedKey();
  // Qt Test pairs this slot with the test of the same name and runs that test once for each row.
  void doubleClickAddsNothing_data();
  void doubleClickAddsNothing();
  void hintsOverTrees();
};

void Resources::doubleClickAddsToSelectedKey() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const std::string up = cp("kвверх");
  clickLmenu(w, up);

  doubleClickTMenu(w, "p232352");
  // The new item goes after the existing one and swaps its prefix: p232352 in tMenu becomes
  // m232352 here.
  QCOMPARE(w.childKeys(up), (Keys{"p229376", "m232352"}));
  QCOMPARE(w.node("m232352")->text, cp("Тест дисплея"));
  // The selection stays on the key, so the repeated double-click below aims at the same menu.
  QCOMPARE(w.window->editor().model.lmenu.selected(), w.node(up));
  // The same resource a second time adds nothing.
  doubleClickTMenu(w, "p232352");
  QCOMPARE(w.childKeys(up), (Keys{"p229376", "m232352"}));

  // With an item selected, a submenu deep in tMenu goes to the end of the item's key, with
  // the resource's patch list.
  clickLmenu(w, "m231936");
  doubleClickTMenu(w, "m263152");
  doubleClickTMenu(w, "p232320");
  QCOMPARE(w.childKeys("kc"), (Keys{"m231904", "m231936", "m231968", "m263152", "m232320"}));
  QCOMPARE(w.node("m263152")->text, cp("Игры"));
  const std::string *patches = tagText(w.node("m232320")->tag);
  QVERIFY(patches && !patches->empty());
}

void Resources::doubleClickAddsNothing_data() {
  QTest::addColumn<QString>("lmenuKey"); // "" for nothing selected
  QTest::addColumn<QString>("resource");
  QTest::newRow("root of menus") << "kc"
                                 << "m";
  QTest::newRow("root of commands") << "kc"
                                    << "p";
  // doubleClickAddsToSelectedKey adds this same resource, so here only the missing selection can
  // stop it.
  QTest::newRow("nothing selected in lmenu") << ""
                                             << "p232352";
  QTest::newRow("item loaded already") << "kc"
                                       << "m262368";
}

void Resources::doubleClickAddsNothing() {
  QFETCH(QString, lmenuKey);
  QFETCH(QString, resource);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  if (!lmenuKey.isEmpty())
    clickLmenu(w, lmenuKey.toStdString());
  else
    w.clickEmptySpace(w.lmenu());
  // Counted after the selecting click and over the whole tree, so an item added under another key
  // would show too.
  const std::size_t before = w.window->editor().model.lmenu.size();
  doubleClickTMenu(w, resource.toStdString());
  QCOMPARE(w.window->editor().model.lmenu.size(), before);
}

void Resources::hintsOverTrees() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QTreeView *tMenu = w.tMenu();
  QTest::mouseMove(tMenu->viewport(), w.pointOf(tMenu, "p232352"));
  QCOMPARE(hint(w), QString("Это можно добавить в качестве пункта меню"));
  // A point three pixels above the viewport's bottom, which has to lie below the last row for the
  // hint to clear.
  QTest::mouseMove(tMenu->viewport(), QPoint(5, tMenu->viewport()->height() - 3));
  QCOMPARE(hint(w), QString());

  // Puts text back in the label, so the empty hint expected over the root m proves a change.
  QTest::mouseMove(w.lmenu()->viewport(), QPoint(5, 5));
  QCOMPARE(hint(w), QString("Исправьте, если необходимо названия пунктов"));
  // A root is not addable and clears the hint.
  QTest::mouseMove(tMenu->viewport(), w.pointOf(tMenu, "m"));
  QCOMPARE(hint(w), QString());
}

QTEST_MAIN(Resources)
#include "tst_resources.moc"
