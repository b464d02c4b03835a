// Drag and drop on the trees: items dragged within their key's menu, resources dragged from
// tMenu onto lmenu. The drag events go to the views as the platform delivers them, carrying
// the dragging model's own data, so the views' drop logic, the model and the window all take
// part; Ctrl+Z takes each drop back.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "TreeModel.h"
#include "WindowFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

using Keys = std::vector<std::string>;

// The key c opens a menu of three items; влево one of four.
const std::string kFirst = "m231904", kSecond = "m231936", kThird = "m231968";
const std::string kLeftFirst = "m232096";

enum class Where { Above, On, Below };

TreeModel &modelOf(QTreeView *view) { return *static_cast<TreeModel *>(view->model()); }

// Where over the row of key the pointer is to be for the drop indicator to say `where`.
QPoint pointAt(const SampleWindow &w, QTreeView *view, const std::string &key, Where where) {
  (void)w.pointOf(view, key); // expands and scrolls to it
  const QRect r = view->visualRect(modelOf(view).indexOf(modelOf(view).tree().find(key)));
  switch (where) {
  case Where::Above:
    return {r.center().x(), r.top() + 1};
  case Where::Below:
    return {r.center().x(), r.bottom() - 1};
  case Where::On:
    break;
  }
  return r.center();
}

struct DropResult {
  bool dragged = false; // the source gave data for the node
  bool moveOk = false;  // the pointer showed the drop as possible
  bool dropped = false; // the drop was taken
};

// Drags the node key out of `from` and drops it on `to` at point.
DropResult dragAndDrop(QTreeView *from, const std::string &key, QTreeView *to, QPoint point) {
  DropResult result;
  TreeModel &source = modelOf(from);
  const QModelIndex index = source.indexOf(source.tree().find(key));
  std::unique_ptr<QMimeData> data(source.mimeData({index}));
  if (!data || !(source.flags(index) & Qt::ItemIsDragEnabled))
    return result;
  result.dragged = true;
  const Qt::DropActions actions = source.supportedDragActions();
  QDragEnterEvent enter(point, actions, data.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(to->viewport(), &enter);
  QDragMoveEvent move(point, actions, data.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(to->viewport(), &move);
  result.moveOk = move.isAccepted();
  QDropEvent drop(QPointF(point), actions, data.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(to->viewport(), &drop);
  result.dropped = drop.isAccepted();
  return result;
}

void undo(SampleWindow &w) { QTest::keyClick(w.lmenu(), Qt::Key_Z, Qt::ControlModifier); }

} // namespace

Q_DECLARE_METATYPE(Keys)
Q_DECLARE_METATYPE(Where)

class DragDrop : public QObject {
  Q_OBJECT

private slots:
  void dragWithinMenu_data();
  void dragWithinMenu();
  void dragToTopEqualsRepeatedPlus();
  void dropResource_data();
  void dropResource();
  void whatCanBeDragged();
  void cancelledDragLeavesNoOutline_data();
  void cancelledDragLeavesNoOutline();
};

void DragDrop::dragWithinMenu_data() {
  QTest::addColumn<QString>("dragged");
  QTest::addColumn<QString>("target");
  QTest::addColumn<Where>("where");
  QTest::addColumn<Keys>("order"); // empty: refused, nothing changes
  const Keys refused;
  QTest::newRow("last above the first")
      << kThird.c_str() << kFirst.c_str() << Where::Above << Keys{kThird, kFirst, kSecond};
  QTest::newRow("last onto the key node")
      << kThird.c_str() << "kc" << Where::On << Keys{kThird, kFirst, kSecond};
  QTest::newRow("first below the last")
      << kFirst.c_str() << kThird.c_str() << Where::Below << Keys{kSecond, kThird, kFirst};
  QTest::newRow("first onto the last")
      << kFirst.c_str() << kThird.c_str() << Where::On << Keys{kSecond, kThird, kFirst};
  QTest::newRow("first above the last")
      << kFirst.c_str() << kThird.c_str() << Where::Above << Keys{kSecond, kFirst, kThird};
  QTest::newRow("last onto the middle")
      << kThird.c_str() << kSecond.c_str() << Where::On << Keys{kFirst, kThird, kSecond};
  QTest::newRow("just above itself")
      << kSecond.c_str() << kSecond.c_str() << Where::Above << refused;
  QTest::newRow("just below the one before")
      << kSecond.c_str() << kFirst.c_str() << Where::Below << refused;
  QTest::newRow("into another key's menu")
      << kFirst.c_str() << kLeftFirst.c_str() << Where::On << refused;
  QTest::newRow("onto another key") << kFirst.c_str() << "ki" << Where::On << refused;
  QTest::newRow("between two keys") << kFirst.c_str() << "kc" << Where::Above << refused;
}

void DragDrop::dragWithinMenu() {
  QFETCH(QString, dragged);
  QFETCH(QString, target);
  QFETCH(Where, where);
  QFETCH(Keys, order);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  const Keys before = w.childKeys("kc");
  const Keys leftBefore = w.childKeys(cp("kвлево"));
  const std::string key = dragged.toStdString();
  const std::string text = w.node(key)->text;

  const QPoint at = pointAt(w, w.lmenu(), cp(target.toUtf8().constData()), where);
  const DropResult r = dragAndDrop(w.lmenu(), key, w.lmenu(), at);
  QVERIFY(r.dragged);
  QCOMPARE(r.moveOk, !order.empty());
  QCOMPARE(r.dropped, !order.empty());
  QCOMPARE(w.childKeys(cp("kвлево")), leftBefore);
  if (order.empty()) {
    QCOMPARE(w.childKeys("kc"), before);
    return;
  }
  QCOMPARE(w.childKeys("kc"), order);
  QCOMPARE(w.drawnChildKeys("kc"), order);
  // The moved item keeps its text and stays selected; Qt's clean-up after a move removes
  // nothing.
  QCOMPARE(w.node(key)->text, text);
  QCOMPARE(w.window->editor().model.lmenu.selected(), w.node(key));
  TreeModel &model = modelOf(w.lmenu());
  QVERIFY(!model.removeRows(model.indexOf(w.node(key)).row(), 1, model.indexOf(w.node("kc"))));
  QCOMPARE(w.childKeys("kc"), order);

  undo(w);
  QCOMPARE(w.childKeys("kc"), before);
  QCOMPARE(w.drawnChildKeys("kc"), before);
}

void DragDrop::dragToTopEqualsRepeatedPlus() {
  // Four items: the last dragged above the first, against three "+" on it in another window.
  const std::string left = cp("kвлево");
  const std::string last = "m232192";
  SampleWindow dragged, keyed;
  QVERIFY(dragged.ready() && keyed.ready());
  dragged.openAndConfirm();
  keyed.openAndConfirm();
  const Keys before = dragged.childKeys(left);

  QVERIFY(dragAndDrop(dragged.lmenu(), last, dragged.lmenu(),
                      pointAt(dragged, dragged.lmenu(), kLeftFirst, Where::Above))
              .dropped);
  QTest::mouseClick(keyed.lmenu()->viewport(), Qt::LeftButton, {},
                    keyed.pointOf(keyed.lmenu(), last));
  for (int i = 0; i < 3; ++i)
    QTest::keyClick(keyed.lmenu(), Qt::Key_Plus, Qt::KeypadModifier);

  QCOMPARE(dragged.childKeys(left), keyed.childKeys(left));
  QCOMPARE(dragged.childKeys(left).front(), last);
  for (const std::string &key : before) {
    QCOMPARE(dragged.node(key)->text, keyed.node(key)->text);
    QVERIFY(dragged.node(key)->tag == keyed.node(key)->tag);
  }
  // The whole drag is one change.
  dragged.window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(dragged.window.get()));
  undo(dragged);
  QCOMPARE(dragged.childKeys(left), before);
}

void DragDrop::dropResource_data() {
  QTest::addColumn<QString>("resource");
  QTest::addColumn<QString>("target");
  QTest::addColumn<Where>("where");
  QTest::addColumn<QString>("key");   // the key whose menu gets it
  QTest::addColumn<QString>("added"); // "" when refused
  QTest::newRow("command onto a key node") << "p232352"
                                           << "kвверх" << Where::On << "kвверх"
                                           << "m232352";
  QTest::newRow("command onto an item") << "p232352" << kSecond.c_str() << Where::On << "kc"
                                        << "m232352";
  QTest::newRow("command between items") << "p232352" << kSecond.c_str() << Where::Above << "kc"
                                         << "m232352";
  QTest::newRow("submenu onto a key node") << "m263152"
                                           << "kc" << Where::On << "kc"
                                           << "m263152";
  QTest::newRow("in the key tree already") << "m262368"
                                           << "kc" << Where::On << "kc"
                                           << "";
  QTest::newRow("between two keys") << "p232352"
                                    << "kc" << Where::Above << "kc"
                                    << "";
}

void DragDrop::dropResource() {
  QFETCH(QString, resource);
  QFETCH(QString, target);
  QFETCH(Where, where);
  QFETCH(QString, key);
  QFETCH(QString, added);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  const std::string menuKey = cp(key.toUtf8().constData());
  const Keys before = w.childKeys(menuKey);
  const std::size_t size = w.window->editor().model.lmenu.size();
  const Node *source = w.window->editor().model.tMenu.find(resource.toStdString());
  QVERIFY(source);

  const QPoint at = pointAt(w, w.lmenu(), cp(target.toUtf8().constData()), where);
  const DropResult r = dragAndDrop(w.tMenu(), resource.toStdString(), w.lmenu(), at);
  QVERIFY(r.dragged);
  QCOMPARE(r.dropped, !added.isEmpty());
  QCOMPARE(r.moveOk, !added.isEmpty());
  if (added.isEmpty()) {
    QCOMPARE(w.window->editor().model.lmenu.size(), size);
    return;
  }
  // At the end of the key's menu, with the resource's text and tag; tMenu keeps it.
  Keys expected = before;
  expected.push_back(added.toStdString());
  QCOMPARE(w.childKeys(menuKey), expected);
  QCOMPARE(w.node(added.toStdString())->text, source->text);
  QVERIFY(w.node(added.toStdString())->tag == source->tag);
  QVERIFY(w.window->editor().model.tMenu.find(resource.toStdString()));

  undo(w);
  QCOMPARE(w.childKeys(menuKey), before);
  QCOMPARE(w.window->editor().model.lmenu.size(), size);
}

void DragDrop::whatCanBeDragged() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const auto draggable = [](QTreeView *view, const std::string &key) {
    TreeModel &model = modelOf(view);
    return bool(model.flags(model.indexOf(model.tree().find(key))) & Qt::ItemIsDragEnabled);
  };
  // Items the keys move; not key nodes, nor commands loaded from a key slot.
  QVERIFY(draggable(w.lmenu(), kFirst));
  QVERIFY(!draggable(w.lmenu(), "kc"));
  QVERIFY(!draggable(w.lmenu(), "p229376"));
  // Resources below the roots; not the roots.
  QVERIFY(draggable(w.tMenu(), "p232352"));
  QVERIFY(draggable(w.tMenu(), "m263152"));
  QVERIFY(!draggable(w.tMenu(), "m"));
  QVERIFY(!draggable(w.tMenu(), "p"));
  // tMenu gives its nodes away but takes none.
  QVERIFY(!dragAndDrop(w.lmenu(), kFirst, w.tMenu(), pointAt(w, w.tMenu(), "p232352", Where::On))
               .dropped);
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond, kThird}));

  // Data that names a node but did not come from this window's trees is refused: another
  // process, another model, no owner at all.
  const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
  TreeModel &model = modelOf(w.lmenu());
  const QModelIndex kc = model.indexOf(w.node("kc"));
  for (const QByteArray &payload :
       {QByteArray::number(QCoreApplication::applicationPid() + 1) + " " +
            QByteArray::number(reinterpret_cast<quintptr>(&modelOf(w.tMenu())), 16) + "\np232352",
        pid + " 1\np232352", QByteArray("p232352")}) {
    QMimeData foreign;
    foreign.setData(TreeModel::kNodeMimeType, payload);
    QVERIFY2(!model.canDropMimeData(&foreign, Qt::CopyAction, -1, 0, kc), payload.constData());
    QVERIFY(!model.dropMimeData(&foreign, Qt::CopyAction, -1, 0, kc));
  }
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond, kThird}));
}

namespace {
// What the key tree shows, as drawn now.
QImage drawn(QTreeView *view) {
  view->viewport()->repaint();
  return view->viewport()->grab().toImage();
}
} // namespace

void DragDrop::cancelledDragLeavesNoOutline_data() {
  QTest::addColumn<QString>("over"); // where the pointer is when the drag ends
  QTest::addColumn<Where>("where");
  QTest::addColumn<bool>("taken"); // a drop there would be taken
  QTest::newRow("between items") << kFirst.c_str() << Where::Above << true;
  QTest::newRow("on an item") << kThird.c_str() << Where::On << true;
  QTest::newRow("on the key") << "kc" << Where::On << true;
  QTest::newRow("on another key") << "ki" << Where::On << false;
  QTest::newRow("above itself") << kSecond.c_str() << Where::Above << false;
  QTest::newRow("between two keys") << "kc" << Where::Above << false;
}

// While a drag passes over the key tree, the drop line or outline marks only a place the
// pointer is on that takes the drop. A drag the user gives up (Esc, or let go outside the
// window) changes nothing and leaves nothing drawn: the tree as before.
void DragDrop::cancelledDragLeavesNoOutline() {
  QFETCH(QString, over);
  QFETCH(Where, where);
  QFETCH(bool, taken);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  QTreeView *tree = w.lmenu();
  QWidget *viewport = tree->viewport();
  const Keys before = w.childKeys("kc");
  const QPoint start = w.pointOf(tree, kSecond);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, start);
  QTest::qWait(QApplication::doubleClickInterval() + 50); // the next press is no double-click
  const QImage idle = drawn(tree);

  // The drag starts with real presses and moves past the drag distance; the offscreen
  // platform ends every drag at once, as an Esc would.
  QTest::mousePress(viewport, Qt::LeftButton, {}, start);
  const int step = QApplication::startDragDistance() + 2;
  QTest::mouseMove(viewport, start + QPoint(0, step / 2));
  QTest::mouseMove(viewport, start + QPoint(0, step));
  QVERIFY2(tree->findChild<QDrag *>(), "no drag started");
  // Let go where it started. (A release elsewhere would select the row there: the
  // platform's drag, over here at once, leaves the button held; a real one takes the release.)
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
  QCOMPARE(drawn(tree), idle);

  // The pointer over the tree as a platform's drag brings it, then the drag given up: the
  // tree hears it left (Esc, or the pointer went out of the window and was let go there).
  TreeModel &model = modelOf(tree);
  std::unique_ptr<QMimeData> data(model.mimeData({model.indexOf(w.node(kSecond))}));
  const auto moveTo = [&](QPoint at) {
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    return move.isAccepted();
  };
  const QPoint onThird = pointAt(w, tree, kThird, Where::On);
  QDragEnterEvent enter(onThird, Qt::MoveAction, data.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(viewport, &enter);
  QVERIFY(moveTo(onThird));
  QVERIFY2(drawn(tree) != idle, "the drop place is not shown while dragging");
  // On to the place of the row: marked where a drop would be taken, and nowhere where it
  // would not (no mark left behind on the last place that took it).
  QCOMPARE(moveTo(pointAt(w, tree, cp(over.toUtf8().constData()), where)), taken);
  if (taken)
    QVERIFY(drawn(tree) != idle);
  else
    QCOMPARE(drawn(tree), idle);
  QTest::keyClick(tree, Qt::Key_Escape);
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(viewport, &leave);
  QCOMPARE(drawn(tree), idle);
  QCOMPARE(w.childKeys("kc"), before);
  QVERIFY(!w.window->editor().modified());
  QVERIFY(!w.window->editor().canUndo());
}

QTEST_MAIN(DragDrop)
#include "tst_drag_drop.moc"
