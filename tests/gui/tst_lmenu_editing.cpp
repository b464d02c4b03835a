// The key tree's commands as the user gives them: keys released in lmenu, the right-click
// title edit, the popup menu and the in-place rename.
#include <QAction>

#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <functional>

#include "TreeModel.h"
#include "WindowFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

using Keys = std::vector<std::string>;

// The key c opens a menu of three items.
const std::string kFirst = "m231904", kSecond = "m231936", kThird = "m231968";

// Mouse events go to the viewport, the child widget in which an item view receives them. The point
// has to be in the viewport's coordinates too.
void click(SampleWindow &w, const std::string &key, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(w.lmenu()->viewport(), button, {}, w.pointOf(w.lmenu(), key));
}

// Finds the in-place editor by looking, since the view makes it as a child of its viewport. A
// closed editor can linger there hidden until the event loop deletes it, so only a visible one
// counts; null means nothing is being edited.
QLineEdit *openEditor(const SampleWindow &w) {
  for (QLineEdit *edit : w.lmenu()->viewport()->findChildren<QLineEdit *>())
    if (edit->isVisible())
      return edit;
  return nullptr;
}

// The selection as the editor's model holds it, "" when nothing is selected. currentKey() asks the
// view instead; a test that compares both shows that the two agree after an edit.
std::string selectedKey(const SampleWindow &w) {
  const Node *s = w.window->editor().model.lmenu.selected();
  return s ? s->key : std::string();
}

// The texts of the rows a tree view draws, top to bottom, each found at its place.
QStringList shownRows(const QTreeView *view) {
  QStringList rows;
  for (int y = 0; y < view->viewport()->height();) {
    const QModelIndex i = view->indexAt(QPoint(view->viewport()->width() / 2, y));
    if (!i.isValid())
      break;
    rows << i.data().toString();
    y = view->visualRect(i).bottom() + 1;
  }
  return rows;
}

// The part of a widget painted while it is watched.
struct Painted : QObject {
  explicit Painted(QWidget *widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      region += static_cast<QPaintEvent *>(event)->region();
    return false;
  }
  QRegion region;
};

std::string currentKey(const SampleWindow &w) {
  const Node *n = TreeModel::nodeAt(w.lmenu()->currentIndex());
  return n ? n->key : std::string();
}

} // namespace

// Lets a Keys value travel in a QVariant, which addColumn<Keys> and QFETCH need. The macro
// specialises a Qt template, so it stands outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Keys)

class LmenuEditing : public QObject {
  Q_OBJECT

private slots:
  void keyReleaseOnMiddleItem_data();
  void keyReleaseOnMiddleItem();
  void moveReachesTheViewAsOneRowMoved();
  void deleteRefusesTheLastItem();
  void rightClickOnKeyEditsTitle_data();
  void rightClickOnKeyEditsTitle();
  void rightClickOnItemShowsPopup();
  void renameKeepsTypedTextAndIgnoresTreeKeys();
  void typedLettersThePhoneLacksAreWarned_data();
  void typedLettersThePhoneLacksAreWarned();
  void undoAndRedoKeys();
  void undoAndRedoInPopup();
};

// Each row is one key given to the middle item and the order expected under the key c. From first,
// second, third, moving up gives second, first, third and moving down gives first, third, second.
void LmenuEditing::keyReleaseOnMiddleItem_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<Keys>("order");
  const int keypad = Qt::KeypadModifier;
  const Keys up{kSecond, kFirst, kThird}, down{kFirst, kThird, kSecond},
      same{kFirst, kSecond, kThird};
  QTest::newRow("keypad +") << int(Qt::Key_Plus) << keypad << up;
  // Plus is tried as the keypad key, as a shifted key and as the plain = key, so moving up does
  // not depend on Shift.
  QTest::newRow("= key") << int(Qt::Key_Equal) << 0 << up;
  QTest::newRow("shifted + key") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << up;
  QTest::newRow("keypad -") << int(Qt::Key_Minus) << keypad << down;
  QTest::newRow("- key") << int(Qt::Key_Minus) << 0 << down;
  QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << Keys{kFirst, kThird};
  // A letter that is no command must leave the order alone; this row then passes through the same
  // checks as a moved item.
  QTest::newRow("other key") << int(Qt::Key_A) << 0 << same;
}

void LmenuEditing::keyReleaseOnMiddleItem() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(Keys, order);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  click(w, kSecond);
  QCOMPARE(selectedKey(w), kSecond);
  // A copy, not a pointer: the node's text and tag from before the key are compared with what the
  // tree holds after it.
  const Node before = *w.node(kSecond);

  QTest::keyClick(w.lmenu(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(w.childKeys("kc"), order);
  if (key == Qt::Key_Delete) {
    // What took the deleted item's place is selected, so a second Delete goes on.
    QCOMPARE(w.node(kSecond), nullptr);
    // With the second of three items gone, the third slides into its place. Both the view's
    // current item and the model's selection have to follow.
    QCOMPARE(currentKey(w), kThird);
    QCOMPARE(selectedKey(w), kThird);
    return;
  }
  // The moved item keeps its text and tag and stays selected, in the tree and the view.
  const Node *moved = w.node(kSecond);
  QVERIFY(moved);
  QCOMPARE(moved->text, before.text);
  QVERIFY(moved->tag == before.tag);
  QCOMPARE(selectedKey(w), kSecond);
  QCOMPARE(currentKey(w), kSecond);
}

void LmenuEditing::moveReachesTheViewAsOneRowMoved() {
  // A move of an item is one row moved past its neighbour, the node itself: no removal and
  // insertion, no reset or relayout of the whole tree (on a map of many keys every such
  // notification lays out each key's row again), and the key stays open. The view draws
  // again the two rows that changed hands, and nothing else of the tree.
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  QTreeView *view = w.lmenu();
  click(w, kSecond);
  const Node *item = w.node(kSecond);
  const QStringList resources = shownRows(w.tMenu());
  auto *tree = static_cast<TreeModel *>(view->model());
  QAbstractItemModel *model = tree;
  QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
  QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy layout(model, &QAbstractItemModel::layoutChanged);
  QSignalSpy reset(model, &QAbstractItemModel::modelReset);
  Painted painted(view->viewport());
  const int rowHeight = view->visualRect(view->currentIndex()).height();

  struct Step {
    const char *what;
    std::function<void()> act;
    Keys order;
  };
  const Step steps[] = {
      {"+", [&] { QTest::keyClick(view, Qt::Key_Plus); }, {kSecond, kFirst, kThird}},
      {"-", [&] { QTest::keyClick(view, Qt::Key_Minus); }, {kFirst, kSecond, kThird}},
      {"- again", [&] { QTest::keyClick(view, Qt::Key_Minus); }, {kFirst, kThird, kSecond}},
      {"Ctrl+Z",
       [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); },
       {kFirst, kSecond, kThird}},
      {"Ctrl+Shift+Z",
       [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
       {kFirst, kThird, kSecond}},
      {"Ctrl+Z again",
       [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); },
       {kFirst, kSecond, kThird}},
  };
  for (const Step &step : steps) {
    QCoreApplication::processEvents();
    painted.region = {};
    step.act();
    QCoreApplication::processEvents();
    QCOMPARE(w.childKeys("kc"), step.order);
    // Each item is drawn at its place under the open key, the moved one current.
    const QModelIndex key = tree->indexOf(w.node("kc"));
    QVERIFY(view->isExpanded(key));
    QCOMPARE(w.drawnChildKeys("kc"), step.order);
    QCOMPARE(currentKey(w), kSecond);
    QCOMPARE(selectedKey(w), kSecond);
    QCOMPARE(view->selectionModel()->selectedIndexes(), QModelIndexList{tree->indexOf(item)});
    // Only the rows of the key's items were drawn again, across the width of the view.
    const QRect items(0, view->visualRect(key).bottom() + 1, view->viewport()->width(),
                      3 * rowHeight);
    QVERIFY2(!painted.region.isEmpty() && items.contains(painted.region.boundingRect()), step.what);
  }
  QCOMPARE(moved.count(), 6);
  QCOMPARE(removed.count() + inserted.count() + layout.count() + reset.count(), 0);
  QCOMPARE(w.node(kSecond), item);
  // The resource tree shows what it showed.
  QCOMPARE(shownRows(w.tMenu()), resources);
}

// A key's menu may shrink to one item but not to none: two deletions go through silently, and the
// third is answered with a message.
void LmenuEditing::deleteRefusesTheLastItem() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  for (const std::string &key : {kFirst, kSecond}) {
    click(w, key);
    QTest::keyClick(w.lmenu(), Qt::Key_Delete);
  }
  QCOMPARE(w.childKeys("kc"), Keys{kThird});
  QVERIFY(w.host.messages.empty());

  // Selected afresh, so the refusal comes from the item being the last one and not from an empty
  // selection.
  click(w, kThird);
  QTest::keyClick(w.lmenu(), Qt::Key_Delete);
  QCOMPARE(w.childKeys("kc"), Keys{kThird});
  // The whole list is compared, so the refusal has to give exactly one message.
  QCOMPARE(w.host.texts(),
           std::vector<std::string>{"Перед удалением последнего пункта добавьте другой."});
  QCOMPARE(w.host.messages[0].caption, std::string());
  QVERIFY(w.host.messages[0].icon == Icon::None);
}

// A key node's text is its name, then " > " and the title. The editor opens with the title alone:
// "c > Напоминания" shows "Напоминания". An empty title takes the separator away with it and
// leaves "c"; a key that had none gains both.
void LmenuEditing::rightClickOnKeyEditsTitle_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("shown"); // what the editor opens with
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("result");
  QTest::newRow("new title") << "kc"
                             << "Напоминания"
                             << "Игры"
                             << "c > Игры";
  QTest::newRow("title removed") << "kc"
                                 << "Напоминания"
                                 << ""
                                 << "c";
  QTest::newRow("key without title") << "kвверх"
                                     << ""
                                     << "Игры"
                                     << "вверх > Игры";
}

void LmenuEditing::rightClickOnKeyEditsTitle() {
  QFETCH(QString, key);
  QFETCH(QString, shown);
  QFETCH(QString, typed);
  QFETCH(QString, result);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  // Node keys and texts are not in UTF-8, so the table's strings go through cp() before they are
  // looked up or compared.
  const std::string nodeKey = cp(key.toUtf8().constData());
  const std::string fullText = w.node(nodeKey)->text;
  click(w, kFirst); // another node is selected before the right-click

  click(w, nodeKey, Qt::RightButton);
  QLineEdit *edit = openEditor(w);
  QVERIFY(edit);
  QCOMPARE(edit->text(), shown);
  // The selection was on an item, so finding the key here shows that the right-click itself moved
  // it.
  QCOMPARE(selectedKey(w), nodeKey);
  // The tree keeps showing the full text while the title is edited.
  QCOMPARE(w.node(nodeKey)->text, fullText);
  // A right-click means two things: on a key it edits the title, on an item it opens the popup.
  // Each must leave the other out.
  QVERIFY(!w.widget<QMenu>("mnuUpr")->isVisible());

  edit->setText(typed);
  QTest::keyClick(edit, Qt::Key_Return); // the delegate commits from the event loop
  QTRY_COMPARE(w.node(nodeKey)->text, cp(result.toUtf8().constData()));
  QVERIFY(!openEditor(w));
}

void LmenuEditing::rightClickOnItemShowsPopup() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  auto *popup = w.widget<QMenu>("mnuUpr");
  QStringList entries;
  for (const QAction *a : popup->actions())
    entries << (a->isSeparator() ? QString("-") : a->objectName() + "=" + a->text());
  QCOMPARE(entries, QStringList({"actRename=Переименовать", "actDelete=Удалить", "-",
                                 "actUp=Переместить вверх", "actDown=Переместить вниз", "-",
                                 "undo=Отменить", "redo=Повторить"}));
  // The menu bar's "Правка" holds the same entries, undo and redo first: one action each,
  // so both menus grey and act alike.
  QList<QAction *> itemEntries, barEntries;
  for (QAction *a : popup->actions())
    if (!a->isSeparator())
      itemEntries << a;
  for (QAction *a : w.widget<QMenu>("menuEdit")->actions())
    if (!a->isSeparator())
      barEntries << a;
  QCOMPARE(barEntries, itemEntries.mid(4) + itemEntries.mid(0, 4));

  click(w, kFirst);
  click(w, kThird, Qt::RightButton);
  QVERIFY(popup->isVisible());
  QVERIFY(!openEditor(w));
  // The popup acts on the item that was right-clicked.
  QCOMPARE(selectedKey(w), kThird);
  w.widget<QAction>("actUp")->trigger();
  popup->close();
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kThird, kSecond}));
  QCOMPARE(selectedKey(w), kThird);

  w.widget<QAction>("actDelete")->trigger();
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond}));
}

void LmenuEditing::renameKeepsTypedTextAndIgnoresTreeKeys() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  click(w, kSecond);
  w.widget<QAction>("actRename")->trigger();
  QLineEdit *edit = openEditor(w);
  QVERIFY(edit);
  QCOMPARE(edit->text(), QString("Все напоминания"));

  // Keys typed into the editor are text: the tree neither moves nor deletes the item.
  edit->selectAll();
  for (Qt::Key key : {Qt::Key_Minus, Qt::Key_Plus, Qt::Key_Equal, Qt::Key_Delete})
    QTest::keyClick(edit, key);
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond, kThird}));

  edit->setText("  Мой пункт  ");
  QTest::keyClick(edit, Qt::Key_Return);
  QTRY_COMPARE(w.node(kSecond)->text, cp("  Мой пункт  "));
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond, kThird}));

  // Once the editor is closed the keys act on the tree again.
  QTest::keyClick(w.lmenu(), Qt::Key_Minus);
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kThird, kSecond}));
}

void LmenuEditing::typedLettersThePhoneLacksAreWarned_data() {
  QTest::addColumn<QString>("key"); // the node edited: a key's title (right-click) or an item
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("notice"); // part of the status bar's message, "" for none
  QTest::addColumn<QString>("result");
  const QString item = QString::fromStdString(kSecond);
  QTest::newRow("Japanese name") << item << "日本語"
                                 << "Буквы «日本語» телефон не покажет: они станут «?»."
                                 << "???";
  QTest::newRow("emoji in a title") << "kc"
                                    << "Мой 😀"
                                    << "Буквы «😀» телефон не покажет"
                                    << "c > Мой ?";
  // A different kind of warning: the euro sign is kept in the node as typed, though the notice
  // says the phone will read it otherwise.
  QTest::newRow("euro sign") << item << "5€"
                             << "Буквы «€» телефон прочтёт иначе"
                             << "5€";
  QTest::newRow("plain Cyrillic") << item << "Мои дела"
                                  << ""
                                  << "Мои дела";
}

void LmenuEditing::typedLettersThePhoneLacksAreWarned() {
  QFETCH(QString, key);
  QFETCH(QString, typed);
  QFETCH(QString, notice);
  QFETCH(QString, result);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const std::string nodeKey = key.toStdString();
  if (nodeKey == kSecond) {
    click(w, kSecond);
    w.widget<QAction>("actRename")->trigger();
  } else {
    click(w, nodeKey, Qt::RightButton);
  }
  QLineEdit *edit = openEditor(w);
  QVERIFY(edit);
  const int noticesBefore = w.window->editor().form.noticeCount;
  edit->selectAll();
  typeText(edit, typed);
  QCOMPARE(edit->text(), typed);
  QTest::keyClick(edit, Qt::Key_Return);
  QTRY_COMPARE(w.node(nodeKey)->text, cp(result.toUtf8().constData()));
  const QString shown = QString::fromStdString(w.statusMessage());
  if (notice.isEmpty())
    QVERIFY2(!shown.contains("Буквы"), qPrintable(shown));
  else
    QVERIFY2(shown.contains(notice), qPrintable(shown));
  // Said once: the rename's own check is the only one.
  QCOMPARE(w.window->editor().form.noticeCount - noticesBefore, notice.isEmpty() ? 0 : 1);
}

void LmenuEditing::undoAndRedoKeys() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  // Qt gives a window's shortcuts to the active window, so the test waits for that before it sends
  // Ctrl+Z.
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  click(w, kSecond);
  QTest::keyClick(w.lmenu(), Qt::Key_Delete);
  w.clickEmptySpace(w.lmenu());
  QTest::keyClick(w.lmenu(), Qt::Key_Plus, Qt::KeypadModifier); // nothing selected: no edit
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kThird}));

  // The + pressed with nothing selected must not enter the history: had it done so, this undo
  // would take back that step and the deleted item would stay away.
  QTest::keyClick(w.lmenu(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond, kThird}));
  QTest::keyClick(w.lmenu(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kThird}));

  // Ctrl+Y redoes as well.
  QTest::keyClick(w.lmenu(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond, kThird}));
  QTest::keyClick(w.lmenu(), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kThird}));
}

void LmenuEditing::undoAndRedoInPopup() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  auto *popup = w.widget<QMenu>("mnuUpr");
  auto *undo = w.widget<QAction>("undo");
  auto *redo = w.widget<QAction>("redo");
  const auto showPopupOn = [&](const std::string &key) {
    click(w, key, Qt::RightButton);
    QVERIFY(popup->isVisible());
  };

  // Nothing done yet: neither is enabled.
  showPopupOn(kSecond);
  QVERIFY(!undo->isEnabled());
  QVERIFY(!redo->isEnabled());
  w.widget<QAction>("actUp")->trigger();
  popup->close();
  QCOMPARE(w.childKeys("kc"), (Keys{kSecond, kFirst, kThird}));

  showPopupOn(kSecond);
  QVERIFY(undo->isEnabled());
  QVERIFY(!redo->isEnabled());
  undo->trigger();
  popup->close();
  QCOMPARE(w.childKeys("kc"), (Keys{kFirst, kSecond, kThird}));

  showPopupOn(kThird);
  QVERIFY(!undo->isEnabled());
  QVERIFY(redo->isEnabled());
  redo->trigger();
  popup->close();
  QCOMPARE(w.childKeys("kc"), (Keys{kSecond, kFirst, kThird}));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(LmenuEditing)
#include "tst_lmenu_editing.moc"
