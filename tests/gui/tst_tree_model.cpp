// The item model over a core Tree, the selection kept in step between tree and view, and the
// key tree's view redrawing a reorder among siblings in place.
#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "KeyTreeView.h"
#include "SelectionSync.h"
#include "TreeModel.h"
#include "text/cp1251.h"

using namespace tirvol;

namespace {

// The model shows exactly the tree: same nodes, same order, same parents.
bool mirrors(const TreeModel &model, const std::vector<Node *> &nodes, const QModelIndex &parent) {
  if (model.rowCount(parent) != static_cast<int>(nodes.size()))
    return false;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex i = model.index(row, 0, parent);
    const Node *n = nodes[static_cast<std::size_t>(row)];
    if (TreeModel::nodeAt(i) != n || model.parent(i) != parent || model.indexOf(n) != i ||
        i.data().toString() != QString::fromStdString(cp1251ToUtf8(n->text)) ||
        !mirrors(model, n->children, i))
      return false;
  }
  return true;
}

struct Fixture {
  Fixture() {
    tree.addRoot("ka", "a");
    tree.addRoot("kb", "b");
    for (const char *k : {"m1", "m2", "m3"})
      tree.addChild("ka", k, k);
    tree.addChild("kb", "m4", "m4");
    view.setModel(&model);
    new SelectionSync(view, model);
  }
  [[nodiscard]] const Node *current() const { return TreeModel::nodeAt(view.currentIndex()); }

  Tree tree;
  TreeModel model{tree};
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
  QTreeView view;
};

// The key tree's view, counting its layouts of the whole tree and keeping the part of the
// viewport it has painted.
struct LayoutCounting : KeyTreeView {
  int layouts = 0;
  QRegion painted;
  void doItemsLayout() override {
    ++layouts;
    KeyTreeView::doItemsLayout();
  }
  void paintEvent(QPaintEvent *event) override {
    painted += event->region();
    KeyTreeView::paintEvent(event);
  }
};

// A key tree of three levels in the key tree's view, shown, with the open submenu m2 current:
//   ka: m1, m2 (s1, s2 (t1)), m3;  kb: m4, m5.
struct ShownTree {
  ShownTree() {
    for (const char *k : {"ka", "kb"})
      tree.addRoot(k, k);
    for (const char *k : {"m1", "m2", "m3"})
      tree.addChild("ka", k, k);
    tree.addChild("m2", "s1", "s1");
    tree.addChild("m2", "s2", "s2");
    tree.addChild("s2", "t1", "t1");
    tree.addChild("kb", "m4", "m4");
    tree.addChild("kb", "m5", "m5");
    view.setModel(&model);
    new SelectionSync(view, model);
    view.setUniformRowHeights(true);
    view.resize(240, 320);
    view.show();
    view.expandAll();
  }
  [[nodiscard]] QModelIndex at(const char *key) const { return model.indexOf(tree.find(key)); }
  // The rows as the view draws them, top to bottom: each found at its place in the viewport,
  // indented by one space a level.
  [[nodiscard]] QStringList shown() const {
    QStringList rows;
    for (int y = 0; y < view.viewport()->height();) {
      const QModelIndex i = view.indexAt(QPoint(view.viewport()->width() / 2, y));
      if (!i.isValid())
        break;
      const QRect r = view.visualRect(i);
      rows << QString(r.left() / view.indentation() - 1, ' ') + i.data().toString();
      y = r.bottom() + 1;
    }
    return rows;
  }

  Tree tree;
  TreeModel model{tree};
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
  LayoutCounting view;
};

} // namespace

class TreeModelTest : public QObject {
  Q_OBJECT

private slots:
  void followsEveryChange();
  void selectionBothWays();
  void inPlaceEditText();
  void reorderInTheKeyTreesView_data();
  void reorderInTheKeyTreesView();
  void reorderKeepsWhatTheEditorHolds();
};

void TreeModelTest::followsEveryChange() {
  Fixture f;
  f.view.expandAll();
  QVERIFY(mirrors(f.model, f.tree.roots(), {}));

  f.tree.addBefore("m2", "m5", utf8ToCp1251("Меню"));
  QVERIFY(mirrors(f.model, f.tree.roots(), {}));
  QCOMPARE(f.model.index(1, 0, f.model.indexOf(f.tree.find("ka"))).data().toString(),
           QString("Меню"));

  f.tree.setText(*f.tree.find("m1"), "renamed");
  QCOMPARE(f.model.indexOf(f.tree.find("m1")).data().toString(), QString("renamed"));

  QVERIFY(f.tree.moveToLastChild("m1", "kb")); // to another parent
  QVERIFY(mirrors(f.model, f.tree.roots(), {}));
  QVERIFY(f.tree.moveToLastChild("m5", "ka")); // to the end of its own parent
  QVERIFY(mirrors(f.model, f.tree.roots(), {}));
  QVERIFY(f.tree.moveToLastChild("ka", "kb")); // a subtree under a root
  QVERIFY(mirrors(f.model, f.tree.roots(), {}));

  QVERIFY(f.tree.remove("ka")); // with its subtree
  QVERIFY(mirrors(f.model, f.tree.roots(), {}));
  f.tree.clear();
  QCOMPARE(f.model.rowCount(), 0);
  f.tree.addRoot("kc", "c");
  QVERIFY(mirrors(f.model, f.tree.roots(), {}));
}

void TreeModelTest::selectionBothWays() {
  Fixture f;
  f.tree.select(f.tree.find("m2"));
  QCOMPARE(f.current(), f.tree.find("m2"));

  // The user moves the current item: the tree selects it.
  f.view.setCurrentIndex(f.model.indexOf(f.tree.find("m3")));
  QCOMPARE(f.tree.selected(), f.tree.find("m3"));

  // Another node goes away: the selection stays where it was.
  f.tree.remove("m1");
  QCOMPARE(f.tree.selected(), f.tree.find("m3"));
  QCOMPARE(f.current(), f.tree.find("m3"));

  // A moved node stays current.
  QVERIFY(f.tree.moveToLastChild("m3", "kb"));
  QCOMPARE(f.current(), f.tree.find("m3"));

  // The selected node goes away: nothing is selected, Qt's neighbour is not taken up.
  f.tree.remove("m3");
  QCOMPARE(f.tree.selected(), nullptr);
  QCOMPARE(f.current(), nullptr);

  f.tree.select(f.tree.find("m4"));
  f.tree.clear();
  QCOMPARE(f.tree.selected(), nullptr);
  QCOMPARE(f.current(), nullptr);
}

void TreeModelTest::inPlaceEditText() {
  Fixture f;
  const QModelIndex a = f.model.indexOf(f.tree.find("ka"));
  QVERIFY(!(f.model.flags(a) & Qt::ItemIsEditable));
  QVERIFY(!f.model.setData(a, "x", Qt::EditRole));

  std::string committed;
  Node *committedNode = nullptr;
  f.model.setEditable([&](Node &n, const std::string &text) {
    committedNode = &n;
    committed = text;
  });
  QVERIFY(f.model.flags(a) & Qt::ItemIsEditable);
  f.model.setEditText(f.tree.find("ka"), utf8ToCp1251("Заголовок"));
  QCOMPARE(a.data(Qt::EditRole).toString(), QString("Заголовок"));
  QCOMPARE(a.data(Qt::DisplayRole).toString(), QString("a"));

  QVERIFY(f.model.setData(a, QString("Игры"), Qt::EditRole));
  QCOMPARE(committedNode, f.tree.find("ka"));
  QCOMPARE(committed, std::string("Игры"));                // as typed, UTF-8
  QCOMPARE(a.data(Qt::EditRole).toString(), QString("a")); // the override ends with the edit
}

void TreeModelTest::reorderInTheKeyTreesView_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<int>("row");
  QTest::addColumn<bool>("folded");  // ka folded during the move
  QTest::addColumn<bool>("inPlace"); // without a layout of the whole tree
  QTest::addColumn<QStringList>("rows");
  const QStringList m2Open{" m2", "  s1", "  s2", "   t1"};
  const QStringList kb{"kb", " m4", " m5"};
  QTest::newRow("a leaf down past an open submenu")
      << "m1"
      << "ka" << 1 << false << true << QStringList{"ka"} + m2Open + QStringList{" m1", " m3"} + kb;
  QTest::newRow("an open submenu up")
      << "m2"
      << "ka" << 0 << false << true << QStringList{"ka"} + m2Open + QStringList{" m1", " m3"} + kb;
  QTest::newRow("an open submenu down")
      << "m2"
      << "ka" << 2 << false << true << QStringList{"ka", " m1", " m3"} + m2Open + kb;
  QTest::newRow("a leaf two rows up")
      << "m3"
      << "ka" << 0 << false << true << QStringList{"ka", " m3", " m1"} + m2Open + kb;
  QTest::newRow("a leaf inside the open submenu")
      << "s1"
      << "m2" << 1 << false << true
      << QStringList{"ka", " m1", " m2", "  s2", "   t1", "  s1", " m3"} + kb;
  QTest::newRow("a leaf up past a leaf")
      << "m5"
      << "kb" << 0 << false << true
      << QStringList{"ka", " m1"} + m2Open + QStringList{" m3", "kb", " m5", " m4"};
  QTest::newRow("under a folded key")
      << "m2"
      << "ka" << 2 << true << true << QStringList{"ka", " m1", " m3"} + m2Open + kb;
  QTest::newRow("to another key") << "m1"
                                  << "kb" << 0 << false << false
                                  << QStringList{"ka"} + m2Open +
                                         QStringList{" m3", "kb", " m1", " m4", " m5"};
}

void TreeModelTest::reorderInTheKeyTreesView() {
  QFETCH(QString, key);
  QFETCH(QString, parent);
  QFETCH(int, row);
  QFETCH(bool, folded);
  QFETCH(bool, inPlace);
  QFETCH(QStringList, rows);
  ShownTree t;
  QVERIFY(QTest::qWaitForWindowExposed(&t.view));
  QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, t.view.visualRect(t.at("m2")).center());
  QCOMPARE(t.tree.selected(), t.tree.find("m2"));
  if (folded)
    t.view.collapse(t.at("ka"));
  QCoreApplication::processEvents();
  QSignalSpy expanded(&t.view, &QTreeView::expanded);
  QSignalSpy collapsed(&t.view, &QTreeView::collapsed);
  t.view.layouts = 0;
  t.view.painted = {};
  const int from = t.tree.rowOf(*t.tree.find(key.toStdString()));

  QVERIFY(t.tree.moveTo(key.toStdString(), parent.toStdString(), row));
  QCoreApplication::processEvents();
  // The move unfolds and folds nothing for the user.
  QCOMPARE(expanded.count() + collapsed.count(), 0);
  if (folded)
    t.view.expand(t.at("ka"));
  QCOMPARE(t.view.layouts == 0, inPlace);
  if (inPlace && !folded) {
    // Every row that changed hands is drawn again on the screen across the whole width: the
    // highlight of the selected row covers its branch marks too.
    const QModelIndex menu = t.at(parent.toUtf8().constData());
    for (int r = std::min(from, row); r <= std::max(from, row); ++r) {
      const QRect item = t.view.visualRect(t.model.index(r, 0, menu));
      const QRect rect(0, item.top(), t.view.viewport()->width(), item.height());
      QVERIFY2(t.view.painted.intersected(rect) == QRegion(rect), qPrintable(QString::number(r)));
    }
  }
  QCOMPARE(t.shown(), rows);
  // The selection stayed on its node, and every open node is still open.
  QCOMPARE(TreeModel::nodeAt(t.view.currentIndex()), t.tree.find("m2"));
  QCOMPARE(t.tree.selected(), t.tree.find("m2"));
  QCOMPARE(t.view.selectionModel()->selectedIndexes(), QModelIndexList{t.at("m2")});
  for (const char *open : {"ka", "m2", "s2", "kb"})
    QVERIFY2(t.view.isExpanded(t.at(open)), open);
  // What the view draws is what it draws once it has laid out the whole tree again: the
  // branch marks of rows that changed hands, the highlight, every text.
  const QImage drawn = t.view.grab().toImage();
  t.view.doItemsLayout();
  QCOMPARE(drawn, t.view.grab().toImage());
}

void TreeModelTest::reorderKeepsWhatTheEditorHolds() {
  // Another item moves past the one being renamed (an undo, say): the editor stays on its
  // node with what the user typed.
  ShownTree t;
  t.model.setEditable([](Node &, const std::string &) {});
  QVERIFY(QTest::qWaitForWindowActive(&t.view));
  QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, t.view.visualRect(t.at("m1")).center());
  QTest::keyClick(&t.view, Qt::Key_F2);
  auto *editor = t.view.viewport()->findChild<QLineEdit *>();
  QVERIFY(editor);
  editor->selectAll();
  QTest::keyClicks(editor, "typed");
  QVERIFY(t.tree.moveTo("m3", "ka", 0));
  QCoreApplication::processEvents();
  QCOMPARE(editor->text(), QString("typed"));
  QCOMPARE(t.view.visualRect(t.at("m1")).center().y(), editor->geometry().center().y());
  QCOMPARE(t.shown().mid(0, 3), (QStringList{"ka", " m3", " m1"}));
}

QTEST_MAIN(TreeModelTest)
#include "tst_tree_model.moc"
