// The window's edge: what a handler throws ends in the application's notify, is told, and the
// window goes on with its image and edits.
#include <QPushButton>
#include <QTest>

#include <new>

#include "Application.h"
#include "WindowFixture.h"
#include "core/files.h"

using namespace tirvol;
using namespace tirvol::test;

class Edge : public QObject {
  Q_OBJECT

private slots:
  void memoryRunningOutInASaveIsToldAndTheWindowGoesOn();
};

void Edge::memoryRunningOutInASaveIsToldAndTheWindowGoesOn() {
  auto *app = static_cast<Application *>(QCoreApplication::instance());
  std::vector<std::string> told;
  app->setReport([&told](const std::string &text) { told.push_back(text); });

  const auto single = patchOfOneSave();
  QVERIFY(single && !single->empty());

  SampleWindow w;
  QVERIFY(w.ready());
  w.openAndConfirm();
  const auto onDisk = readFileBytes(w.image());
  QVERIFY(onDisk);
  auto *save = w.widget<QPushButton>("Command1");
  // The menus are encoded into the image, then the save dialog cannot be made.
  w.host.beforeDialog = [] { throw std::bad_alloc(); };
  QTest::mouseClick(save, Qt::LeftButton);
  QCOMPARE(told, std::vector<std::string>{
                     "Недостаточно памяти: действие не выполнено, правки остаются в окне"});
  QVERIFY(w.window->isVisible());
  QVERIFY(w.window->editor().fw.bin == *onDisk); // the encoder's bytes were taken back
  QTRY_VERIFY(save->isEnabled());

  w.host.beforeDialog = nullptr;
  w.host.dialogAnswers.push_back(w.path("after.dif"));
  QTest::mouseClick(save, Qt::LeftButton);
  QVERIFY(readFileBytes(w.path("after.dif")) == single);
  QCOMPARE(told.size(), std::size_t(1));
}

int main(int argc, char **argv) {
  Application app(argc, argv);
  Edge test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_edge.moc"
