// Opening the sample through the start-up dialog and confirming a language in the list.
#include <QLabel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "sample/sample.h"

using namespace tirvol;
using namespace tirvol::test;

class WindowOpen : public QObject {
  Q_OBJECT

private slots:
  void startUpAsksAndListsLanguages();
  void confirmLoadsClickedLanguage_data();
  void confirmLoadsClickedLanguage();
  void cancelledDialogLeavesDesignState();
};

void WindowOpen::startUpAsksAndListsLanguages() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.open();

  QCOMPARE(w.host.dialogs.size(), std::size_t(1));
  QCOMPARE(w.host.dialogs[0].filter, std::string("Прошивки|*.bin|Все файлы|*.*"));
  QVERIFY(w.host.dialogs[0].openMode);
  QVERIFY(w.host.messages.empty());
  QVERIFY(w.caption().endsWith(QString::fromStdString(" (" + sampleVersion() + ")")));
  QCOMPARE(w.widget<QLabel>("Label2")->text(), QString("С каким языком будем работать?"));

  QTreeWidget *list = w.lstLengv();
  QVERIFY(list->isVisible());
  QCOMPARE(list->topLevelItemCount(), 6);
  // More than three entries: the fourth is the default.
  QCOMPARE(list->currentItem(), list->topLevelItem(3));
  QCOMPARE(list->currentItem()->text(0), QString("Русский"));
  QVERIFY(!w.tMenu()->isVisible());
}

void WindowOpen::confirmLoadsClickedLanguage_data() {
  QTest::addColumn<int>("clicked"); // -1: no click before the double-click
  QTest::addColumn<int>("loaded");
  QTest::newRow("default entry") << -1 << 3;
  QTest::newRow("clicked b1") << 1 << 1;
  QTest::newRow("clicked b0") << 0 << 0;
}

void WindowOpen::confirmLoadsClickedLanguage() {
  QFETCH(int, clicked);
  QFETCH(int, loaded);
  SampleWindow w;
  QVERIFY(w.ready());
  w.open();
  QTreeWidget *list = w.lstLengv();
  if (clicked >= 0) {
    const QRect r = list->visualItemRect(list->topLevelItem(clicked));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
  } else {
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       QPoint(10, list->viewport()->height() - 5));
  }

  Editor &editor = w.window->editor();
  QCOMPARE(int(editor.fw.langIndex), loaded);
  QVERIFY(!editor.fw.texts.empty());
  QVERIFY(!list->isVisible());
  QVERIFY(!list->isEnabled());
  QVERIFY(w.tMenu()->isVisible());
  QCOMPARE(w.widget<QLabel>("Label2")->text(), QString("Ресурсы прошивки"));
  QCOMPARE(w.widget<QLabel>("stPanel1")->text(), QString("Комментарий"));

  // Both trees shown from the map and the image: eight keys, the two resource roots.
  QCOMPARE(w.lmenu()->model()->rowCount(), 8);
  QCOMPARE(w.tMenu()->model()->rowCount(), 2);
  const QModelIndex first = w.tMenu()->model()->index(0, 0);
  QCOMPARE(first.data().toString(), QString("Меню и их пункты"));
  QVERIFY(w.tMenu()->model()->rowCount(first) > 0);
  QCOMPARE(w.childKeys("kc").size(), std::size_t(3));

  // Confirmed once per run: the list takes no second choice.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QCOMPARE(int(editor.fw.langIndex), loaded);
}

void WindowOpen::cancelledDialogLeavesDesignState() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.window->startUp(); // no answer queued: the dialog is cancelled
  QCOMPARE(w.caption(), QString("Моё меню"));
  QCOMPARE(w.widget<QLabel>("Label2")->text(), QString("Ресурсы"));
  QCOMPARE(w.lstLengv()->topLevelItemCount(), 0);
  // A double-click on the empty list does nothing.
  QTest::mouseDClick(w.lstLengv()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QVERIFY(w.lstLengv()->isVisible());
  QVERIFY(w.host.messages.empty());
}

QTEST_MAIN(WindowOpen)
#include "tst_window_open.moc"
