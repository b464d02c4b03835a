// The item model over a core Tree, and the selection kept in step between tree and view.
#include <QAbstractItemModelTester>
#include <QTest>
#include <QTreeView>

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

} // namespace

class TreeModelTest : public QObject {
  Q_OBJECT

private slots:
  void followsEveryChange();
  void selectionBothWays();
  void inPlaceEditText();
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

QTEST_MAIN(TreeModelTest)
#include "tst_tree_model.moc"
