// The window as designed, its resize rules and the hints of the controls that have one.
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "ElidedLabel.h"
#include "WindowFixture.h"
#include "core/files.h"

using namespace tirvol;
using namespace tirvol::test;

class Layout : public QObject {
  Q_OBJECT

private slots:
  void designState();
  void neverSmallerThanMinimum();
  void resizeRules_data();
  void resizeRules();
  void hints();
  void passingMessageIsDrawnOverThePanels();
};

void Layout::designState() {
  SampleWindow w;
  QVERIFY(w.ready());
  MainWindow &f = *w.window;
  QCOMPARE(f.objectName(), QString("MainWindow"));
  QCOMPARE(w.caption(), QString("Моё меню"));
  QCOMPARE(f.palette().color(QPalette::Window), QColor(Qt::white));

  const QFont font = w.widget<QLabel>("Label2")->font();
  QCOMPARE(font.family(), QString("Arial"));
  QCOMPARE(font.pointSizeF(), 9.75);
  QVERIFY(font.bold());
  QCOMPARE(w.widget<QLabel>("Label2")->text(), QString("Ресурсы"));

  QTreeWidget *list = w.lstLengv();
  QCOMPARE(list->headerItem()->text(0), QString("Доступные языки"));
  QCOMPARE(list->columnWidth(0), list->width() - f.twipsX(30));

  QVERIFY(!w.tMenu()->isVisible());
  QVERIFY(!w.lmenu()->isVisible()); // empty until a language is confirmed
  QCOMPARE(w.widget<QPushButton>("Command2")->text(), QString("Анализ"));
  QCOMPARE(w.widget<QPushButton>("Command1")->text(), QString("Сохранить"));
  auto *check = w.widget<QCheckBox>("Check1");
  QCOMPARE(check->text(), QString("Размещать меню внутри"));
  QVERIFY(!check->isEnabled());
  QVERIFY(!w.widget<QLabel>("Image2")->isVisible());
  QCOMPARE(w.widget<QLabel>("stPanel1")->text(), QString("Комментарий"));
  QCOMPARE(w.widget<QLabel>("stPanel2")->text(), QString());
  auto *bar = w.widget<QProgressBar>("pb");
  QCOMPARE(bar->maximum(), 100);
  QVERIFY(!bar->isVisible());

  // After opening: the check box follows the map's free area.
  w.openAndConfirm();
  QVERIFY(w.lmenu()->isVisible());
  QVERIFY(check->isEnabled());
  QTest::mouseClick(check, Qt::LeftButton);
  QVERIFY(w.window->editor().model.insideChecked);
}

void Layout::neverSmallerThanMinimum() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.window->resize(50, 50);
  QTest::qWait(0);
  QVERIFY(w.window->frameGeometry().width() >= w.window->twipsX(6500));
  QVERIFY(w.window->frameGeometry().height() >= w.window->twipsY(4000));
}

void Layout::resizeRules_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("confirmed");
  QTest::newRow("wide") << QSize(1100, 500) << false;
  QTest::newRow("tall") << QSize(500, 900) << false;
  QTest::newRow("list withdrawn") << QSize(800, 600) << true;
  QTest::newRow("below minimum") << QSize(10, 10) << true;
}

void Layout::resizeRules() {
  QFETCH(QSize, size);
  QFETCH(bool, confirmed);
  SampleWindow w;
  QVERIFY(w.ready());
  if (confirmed)
    w.openAndConfirm();
  MainWindow &f = *w.window;
  f.resize(size);
  QTest::qWait(0);

  // The form below the menu bar: ScaleWidth × ScaleHeight.
  const int sw = f.form()->width(), sh = f.form()->height();
  QCOMPARE(sw, f.width());
  QTreeWidget *list = w.lstLengv();
  QTreeView *lmenu = w.lmenu(), *tMenu = w.tMenu();
  auto *command1 = w.widget<QPushButton>("Command1");
  auto *command2 = w.widget<QPushButton>("Command2");
  auto *st = w.widget<QStatusBar>("st");

  // Right edges on the inner right edge; tMenu ends 30 twips left of lmenu.
  QCOMPARE(list->geometry().right() + 1, sw);
  QCOMPARE(list->x(), f.twipsX(60));
  QCOMPARE(lmenu->geometry().right() + 1, sw);
  QCOMPARE(w.widget<QLabel>("Image2")->geometry().right() + 1, sw);
  QCOMPARE(tMenu->x(), 0);
  QCOMPARE(tMenu->x() + tMenu->width(), lmenu->x() - f.twipsX(30));
  QCOMPARE(tMenu->y(), lmenu->y());
  QCOMPARE(tMenu->height(), lmenu->height());
  QVERIFY(!confirmed || !list->isVisible());

  // Heights down to the status bar, the buttons below the trees.
  QCOMPARE(st->geometry().bottom() + 1, sh);
  QCOMPARE(list->geometry().bottom() + 1, st->y());
  QCOMPARE(lmenu->height(), list->height() - f.twipsY(600));
  QCOMPARE(command2->y(), lmenu->y() + lmenu->height() + f.twipsY(127.5));
  QCOMPARE(w.widget<QCheckBox>("Check1")->y(), command2->y() + f.twipsY(60));
  QCOMPARE(command1->y(), command2->y());
  QCOMPARE(sw - (command1->x() + command1->width()), command2->x());
}

void Layout::hints() {
  SampleWindow w;
  QVERIFY(w.ready());
  // An image that holds a block added before shows the indicator; the map's free area
  // enables Check1 (a disabled control gets no mouse moves).
  auto bin = readFileBytes(w.image());
  QVERIFY(bin);
  const std::uint8_t mblk[] = {'M', 'B', 'L', 'K', 0};
  std::copy(std::begin(mblk), std::end(mblk), bin->end() - 64);
  const std::string marked = w.path("marked.bin");
  QVERIFY(writeFileAtomic(marked, ByteView(*bin)).ok());
  w.openAndConfirm(marked);
  auto *panel = w.widget<QLabel>("stPanel2");
  auto *check = w.widget<QCheckBox>("Check1");
  auto *command1 = w.widget<QPushButton>("Command1");

  QTest::mouseMove(check, QPoint(5, 5));
  QCOMPARE(panel->text(),
           QString("Позволяет разместить меню внутри бина, т.е. сделать универсальный патч"));
  // Nothing written yet: the hint has the room, and shows whole.
  QCOMPARE(static_cast<ElidedLabel *>(panel)->shownText(), panel->text());
  // Label2 and Command2 give no hint: the last one stays.
  QTest::mouseMove(w.widget<QLabel>("Label2"), QPoint(5, 5));
  QTest::mouseMove(w.widget<QPushButton>("Command2"), QPoint(5, 5));
  QVERIFY(panel->text().startsWith("Позволяет"));
  // The bare background clears it: the strip between the trees and the buttons.
  const QPoint gap(command1->x() - 5, w.lmenu()->geometry().bottom() + 3);
  QVERIFY(!w.window->form()->childAt(gap));
  QTest::mouseMove(w.window->form(), gap);
  QCOMPARE(panel->text(), QString());

  QTest::mouseMove(command1, QPoint(5, 5));
  QCOMPARE(panel->text(), QString("Сохранение вашего меню в формате Dif файла или всего бина."));
  auto *image2 = w.widget<QLabel>("Image2");
  QVERIFY(image2->isVisible());
  QTest::mouseMove(image2, QPoint(2, 2));
  QCOMPARE(panel->text(), QString("В прошивке есть код изменённый в Quillan или этой программой"));
}

// A passing message (why a command did nothing, what a typed name will not keep) is drawn
// where the panels it hides were: the left part of the status bar holds its letters. The
// save's panel once stretched over the whole bar as a permanent panel and left the message
// no room: the bar stayed blank in the real window.
void Layout::passingMessageIsDrawnOverThePanels() {
  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
  // A save first: the panel that says what was written has its text.
  w.host.dialogAnswers.push_back(w.path("p.dif"));
  QTest::mouseClick(w.widget<QPushButton>("Command1"), Qt::LeftButton);
  QVERIFY(!w.window->editor().form.done.empty());
  w.clickEmptySpace(w.lmenu());
  QTest::keyClick(w.lmenu(), Qt::Key_F2); // nothing selected: nothing to rename
  QCOMPARE(w.statusMessage(), std::string("Выберите пункт или кнопку, которые переименовать"));
  auto *bar = w.widget<QStatusBar>("st");
  QTest::qWait(100); // the bar lays its panels out again once the events have run
  const QImage shot = bar->grab().toImage();
  const QRgb background = shot.pixel(1, 1);
  int letters = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width() / 3; ++x)
      letters += shot.pixel(x, y) != background ? 1 : 0;
  QVERIFY2(letters > 50, qPrintable(QString::number(letters)));

  // The message gone, the panels are back, the save's word among them.
  bar->clearMessage();
  QVERIFY(w.widget<QWidget>("stDone")->isVisible());
  QVERIFY(w.widget<QWidget>("stPanel1")->isVisible());
}

QTEST_MAIN(Layout)
#include "tst_layout.moc"
