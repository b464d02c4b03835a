// The phone preview: F3 opens or raises it (and closes it from its own window), it lists the
// selected key's menu in order with the selected item highlighted, and it follows every edit of the
// key tree.
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include "PreviewWindow.h"
#include "WindowFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

using Items = std::vector<std::string>;

const std::string kSecond = "m231936";

void click(SampleWindow &w, const std::string &key) {
  QTest::mouseClick(w.lmenu()->viewport(), Qt::LeftButton, {}, w.pointOf(w.lmenu(), key));
}

PreviewWindow *openPreview(SampleWindow &w) {
  QTest::keyClick(w.lmenu(), Qt::Key_F3);
  auto *preview = w.widget<PreviewWindow>("phonePreview");
  return preview && preview->isVisible() ? preview : nullptr;
}

// The colour in the middle of the left margin of a row, where no text is drawn.
QColor rowColour(const QImage &picture, const QRect &row) {
  return picture.pixelColor(row.left() + 1, row.center().y());
}

} // namespace

class Preview : public QObject {
  Q_OBJECT

private slots:
  void f3OpensAndCloses();
  void showsSelectedKeysMenuAndFollowsEdits();
  void drawsTheSelectedItemHighlighted();
  void catchesUpWhenReopened();
  void placedBesideTheKeyTree_data();
  void placedBesideTheKeyTree();
};

void Preview::f3OpensAndCloses() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  auto *preview = w.widget<PreviewWindow>("phonePreview");
  QVERIFY(preview);
  QVERIFY(!preview->isVisible());

  QVERIFY(openPreview(w));
  QVERIFY(preview->isWindow());
  QCOMPARE(preview->size(), QSize(176, 220));
  // The main window keeps the keys: "+" still moves the item in lmenu.
  QVERIFY(w.window->isActiveWindow());
  w.clickEmptySpace(w.lmenu());
  QVERIFY(!preview->shown().valid); // nothing selected

  // Again in the main window: it stays, raised above the window; F3 in its own window
  // closes it.
  QTest::keyClick(w.lmenu(), Qt::Key_F3);
  QVERIFY(preview->isVisible());
  QVERIFY(preview->windowFlags().testFlag(Qt::Tool));
  preview->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(preview));
  QTest::keyClick(preview, Qt::Key_F3);
  QVERIFY(!preview->isVisible());
}

void Preview::showsSelectedKeysMenuAndFollowsEdits() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  PreviewWindow *preview = openPreview(w);
  QVERIFY(preview);

  click(w, kSecond);
  PhonePreview p = preview->shown();
  QVERIFY(p.valid);
  QCOMPARE(p.keyName, std::string("c"));
  QCOMPARE(p.title, std::string("Напоминания"));
  QCOMPARE(p.items, (Items{"Новое напоминание", "Все напоминания", "Удалить все"}));
  QCOMPARE(p.selected, 1);

  // "+" on the item: it goes up in the preview and stays highlighted.
  QTest::keyClick(w.lmenu(), Qt::Key_Plus, Qt::KeypadModifier);
  p = preview->shown();
  QCOMPARE(p.items, (Items{"Все напоминания", "Новое напоминание", "Удалить все"}));
  QCOMPARE(p.selected, 0);
  QTest::keyClick(w.lmenu(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(preview->shown().items[0], std::string("Новое напоминание"));

  // A resource added to the menu while the selection stays put.
  const QPoint resource = w.pointOf(w.tMenu(), "p232352");
  QTest::mouseClick(w.tMenu()->viewport(), Qt::LeftButton, {}, resource);
  QTest::mouseDClick(w.tMenu()->viewport(), Qt::LeftButton, {}, resource);
  p = preview->shown();
  QCOMPARE(p.items.size(), std::size_t(4));
  QCOMPARE(p.items.back(), std::string("Тест дисплея"));
  QCOMPARE(p.selected, 1);

  // A key without a title, selected itself: its name heads the screen, nothing highlighted.
  click(w, "ki");
  p = preview->shown();
  QCOMPARE(p.keyName, std::string("i"));
  QCOMPARE(p.title, std::string());
  QCOMPARE(p.items, Items{"Wap браузер"});
  QCOMPARE(p.selected, -1);
}

void Preview::drawsTheSelectedItemHighlighted() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  PreviewWindow *preview = openPreview(w);
  QVERIFY(preview);

  click(w, kSecond);
  QImage picture = preview->grab().toImage();
  QCOMPARE(picture.pixelColor(1, 1), PreviewWindow::titleColor());
  QCOMPARE(rowColour(picture, preview->itemRect(1)), PreviewWindow::highlightColor());
  QVERIFY(rowColour(picture, preview->itemRect(0)) != PreviewWindow::highlightColor());
  QVERIFY(rowColour(picture, preview->itemRect(2)) != PreviewWindow::highlightColor());
  QVERIFY(preview->itemRect(3).isEmpty());

  // The soft key's menu has ten items, more than the screen holds: selecting the last one
  // scrolls it into view, and the first one goes off the top.
  const std::string soft = cp("kл.софт");
  const std::string last = w.node(soft)->children.back()->key;
  click(w, last);
  QCOMPARE(preview->shown().items.size(), std::size_t(10));
  QCOMPARE(preview->shown().selected, 9);
  const QRect lastRow = preview->itemRect(9);
  QVERIFY(!lastRow.isEmpty());
  QVERIFY(lastRow.bottom() < preview->height());
  QVERIFY(preview->itemRect(0).isEmpty());
  picture = preview->grab().toImage();
  QCOMPARE(rowColour(picture, lastRow), PreviewWindow::highlightColor());
}

void Preview::catchesUpWhenReopened() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  PreviewWindow *preview = openPreview(w);
  QVERIFY(preview);
  preview->close(); // closed again, from its title bar
  QVERIFY(!preview->isVisible());

  click(w, kSecond);
  QTest::keyClick(w.lmenu(), Qt::Key_Minus, Qt::KeypadModifier);
  QVERIFY(openPreview(w));
  QCOMPARE(preview->shown().items, (Items{"Новое напоминание", "Удалить все", "Все напоминания"}));
  QCOMPARE(preview->shown().selected, 2);
}

void Preview::placedBesideTheKeyTree_data() {
  QTest::addColumn<bool>("maximised");
  QTest::newRow("room beside the window") << false;
  QTest::newRow("maximised") << true;
}

// The first time it opens, the preview goes beside the window, or (no room there) over the
// resource tree beside the key tree: never over the keys it shows, always on the screen.
void Preview::placedBesideTheKeyTree() {
  QFETCH(bool, maximised);
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const QRect area = w.window->screen()->availableGeometry();
  if (maximised) {
    w.window->showMaximized();
    QTRY_COMPARE(w.window->frameGeometry().width(), area.width());
  } else {
    w.window->move(area.topLeft());
    QTRY_COMPARE(w.window->frameGeometry().topLeft(), area.topLeft());
  }
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  PreviewWindow *preview = openPreview(w);
  QVERIFY(preview);
  const QRect keys(w.lmenu()->mapToGlobal(QPoint(0, 0)), w.lmenu()->size());
  const QRect placed = preview->frameGeometry();
  QVERIFY(!placed.intersects(keys));
  QVERIFY(area.contains(placed));
  if (!maximised)
    QVERIFY(placed.left() >= w.window->frameGeometry().right());
}

QTEST_MAIN(Preview)
#include "tst_preview.moc"
