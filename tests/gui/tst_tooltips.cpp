// Tooltips: what lies behind a node of either tree, and the map lines the load skipped on the
// first status panel.
#include <QBrush>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include "TreeModel.h"
#include "WindowFixture.h"
#include "app/inspect.h"
#include "core/files.h"
#include "sample/sample.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// The cast is unchecked, so a view passed here must hold a TreeModel directly, with no proxy model
// in between.
TreeModel &modelOf(QTreeView *view) { return *static_cast<TreeModel *>(view->model()); }

// An index with no tooltip gives an invalid QVariant, which toString() turns into an empty string.
// A caller that must tell "none" from "empty" has to query the role itself.
QString tooltipOf(QTreeView *view, const std::string &key) {
  TreeModel &model = modelOf(view);
  return model.indexOf(model.tree().find(key)).data(Qt::ToolTipRole).toString();
}

} // namespace

class Tooltips : public QObject {
  Q_OBJECT

private slots:
  void nodeTooltips_data();
  void nodeTooltips();
  void shownOverTheTree();
  void statusPanelListsSkippedMapLines();
  void uncarriedEditIsGreyedWithItsReason();
};

void Tooltips::nodeTooltips_data() {
  QTest::addColumn<bool>("inLmenu");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QStringList>("parts"); // empty: no tooltip
  // The number in the key is the address in decimal: 262368 is 0x400E0, the address expected in
  // the tip.
  QTest::newRow("item opening a menu")
      << true << "m262368" << QStringList{"Адрес: 0x400E0", "Меню, пунктов: ", "C8 00 00 00"};
  QTest::newRow("command in tMenu") << false << "p229632" << QStringList{"Команда"};
  // The same key exists in both trees, so inLmenu decides which node the row tests.
  QTest::newRow("command item of a key") << true << "p229632" << QStringList{"Команда"};
  QTest::newRow("key node") << true << "kл.софт"
                            << QStringList{"Слот кнопки: 0x20030", "Адрес: 0x40000"};
  QTest::newRow("menu in tMenu") << false << "m263152" << QStringList{"Меню, пунктов: "};
  QTest::newRow("root of tMenu") << false << "m" << QStringList{};
}

void Tooltips::nodeTooltips() {
  QFETCH(bool, inLmenu);
  QFETCH(QString, key);
  QFETCH(QStringList, parts);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QTreeView *view = inLmenu ? w.lmenu() : w.tMenu();
  // The tree is searched by the bytes cp() produces, which matters for a key with Cyrillic letters
  // such as "kл.софт".
  const std::string nodeKey = cp(key.toUtf8().constData());
  const Node *node = modelOf(view).tree().find(nodeKey);
  QVERIFY(node);

  const QString tip = tooltipOf(view, nodeKey);
  if (parts.isEmpty()) {
    // tip would be empty for an empty string as well, so the raw QVariant is checked: no tooltip
    // must mean no data at all.
    QVERIFY(!modelOf(view).indexOf(node).data(Qt::ToolTipRole).isValid());
    return;
  }
  const Editor &editor = w.window->editor();
  // The comparison shows that the model passes on nodeTooltip() unchanged. The fragments below
  // then pin the content, which a comparison of the two alone would leave open.
  QCOMPARE(tip, QString::fromStdString(nodeTooltip(editor.fw, editor.model, *node)));
  for (const QString &part : parts)
    QVERIFY2(tip.contains(part), qPrintable(tip));
}

void Tooltips::shownOverTheTree() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QTreeView *lmenu = w.lmenu();
  const QPoint at = w.pointOf(lmenu, "m231936");
  // An item view gets its help events through the viewport, so the event carries viewport
  // coordinates for finding the item and global ones for placing the tip.
  QHelpEvent help(QEvent::ToolTip, at, lmenu->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(lmenu->viewport(), &help);
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), tooltipOf(lmenu, "m231936"));
  QVERIFY(QToolTip::text().startsWith("Адрес: 0x"));
  // QToolTip is shared by the whole application, so the tip is taken down before another test
  // runs.
  QToolTip::hideText();
}

void Tooltips::statusPanelListsSkippedMapLines() {
  SampleWindow w;
  QVERIFY(w.ready());
  const std::string map = makeSampleMap() + cp("\r\n[keys]\r\nбез равенства\r\nнуль=0\r\n");
  QVERIFY(writeFileAtomic(w.path(sampleVersion() + ".mnu"),
                          ByteView(reinterpret_cast<const std::uint8_t *>(map.data()), map.size()))
              .ok());
  auto *panel = w.widget<QLabel>("stPanel1");
  QVERIFY(panel->toolTip().isEmpty());
  w.openAndConfirm();

  QCOMPARE(panel->text(), QString("Пропущено строк карты: 2"));
  const QStringList lines = panel->toolTip().split('\n');
  QCOMPARE(lines.size(), 2);
  QVERIFY2(lines[0].contains("без равенства"), qPrintable(lines[0]));
  QCOMPARE(panel->toolTip(), QString::fromStdString(w.window->editor().form.statusTooltip));
}

// main() can precede the last test's body because the class above already declares that slot.
QTEST_MAIN(Tooltips)
void Tooltips::uncarriedEditIsGreyedWithItsReason() {
  // Key "i" opens its single item directly, so a title given to it is never written: the key
  // tree greys the key and its tooltip says why, until a second item gives the key a menu.
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  Editor &editor = w.window->editor();
  Node *key = w.node("ki");
  QVERIFY(key);
  QCOMPARE(key->children.size(), std::size_t(1));
  TreeModel &model = modelOf(w.lmenu());
  QVERIFY(!model.indexOf(key).data(Qt::ForegroundRole).isValid());

  editor.setTitle(key, cp("Браузер"));
  const QVariant grey = model.indexOf(key).data(Qt::ForegroundRole);
  QVERIFY(grey.isValid());
  // The grey is the palette's own disabled text brush, so it follows the theme and no fixed colour
  // may replace it.
  QCOMPARE(grey.value<QBrush>(),
           QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text));
  const QString tip = model.indexOf(key).data(Qt::ToolTipRole).toString();
  QVERIFY2(tip.startsWith(QString::fromStdString(*editor.uncarriedEdit(*key))), qPrintable(tip));
  QVERIFY2(tip.contains("второй пункт даст ей меню"), qPrintable(tip));

  // The second child removes the reason, and the foreground must become invalid again while the
  // title stays as edited.
  QVERIFY(editor.addResource(editor.model.tMenu.find("p232384"), key));
  QVERIFY(!model.indexOf(key).data(Qt::ForegroundRole).isValid());
}

#include "tst_tooltips.moc"
