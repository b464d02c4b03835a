// A map carried from another version in the window: offered by the missing map's message and
// in the File menu, the real dialogs answered with keys and clicks; and the map's findings
// against the image in the first status panel's tooltip.
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

#include "ElidedLabel.h"
#include "WindowFixture.h"
#include "core/files.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

QString q(const std::string &s) { return QString::fromStdString(s); }

// Types a path into the file dialog's name field once the dialog has listed its folder (it
// writes a name of its own there when it has), and accepts it.
void typePath(QFileDialog *dialog, const std::string &path) {
  auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
  if (list)
    QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 0);
  QTest::qWait(50);
  auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, q(path));
  QTest::keyClick(edit, Qt::Key_Return);
}

std::string fileText(const std::string &path) {
  const auto bytes = readFileBytes(path, 1 << 20);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

} // namespace

class PortMap : public QObject {
  Q_OBJECT

private slots:
  void offeredByTheMissingMapMessage();
  void fromTheFileMenuThenSavedWithTheButton();
  void findingsFollowTheSkippedLines();
};

// The next version opened with no map of its own: the message offers the port, the two
// dialogs ask for the first version's image and map, the question offers to write the result.
void PortMap::offeredByTheMissingMapMessage() {
  SampleWindow sample; // x100.bin and the first version's map, in the program folder
  QVERIFY(sample.ready());
  const std::string next = sample.path("next.bin");
  const auto bin = makeSampleImage(kSampleDefaultSize, SampleVersion::Next);
  QVERIFY(writeFileAtomic(next, ByteView(bin.data(), bin.size())).ok());
  sample.window->host().setAnswers(nullptr); // the real dialogs from here on

  QStringList titles;
  QString offered;
  QPointer<QTimer> watch;
  std::function<void(QWidget *)> answer = [&](QWidget *modal) {
    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
      titles << dialog->windowTitle();
      if (titles.size() == 1)
        QTest::keyClick(dialog, Qt::Key_Escape); // no map of this version to give
      else
        typePath(dialog,
                 titles.size() == 3 ? sample.image() : sample.path(sampleVersion() + ".mnu"));
    } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      titles << box->text();
      if (auto *action = box->findChild<QPushButton *>(QStringLiteral("offeredAction"))) {
        offered = action->text();
        QTest::mouseClick(action, Qt::LeftButton);
      } else if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
        QTest::mouseClick(yes, Qt::LeftButton);
      } else {
        QTest::keyClick(box, Qt::Key_Return);
      }
    }
    watch = whenModal(answer);
  };
  watch = whenModal(answer);
  sample.window->startUp(next);
  QTreeWidget *list = sample.lstLengv();
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(10, list->viewport()->height() - 5));
  QTRY_VERIFY(!QApplication::activeModalWidget());
  delete watch.data();

  const QString v2 = q(sampleVersion(SampleVersion::Next));
  QCOMPARE(offered, QString("Перенести карту другой версии…"));
  QCOMPARE(titles, QStringList({"Карта ресурсов для " + v2 + " не найдена — укажите файл *.mnu",
                                "Файл ресурсов не найден.",
                                "Перенос карты: образ другой версии, у которой есть карта",
                                "Перенос карты: карта ресурсов той версии (*.mnu)",
                                "Карта перенесена: записей 37, отброшено 1.\nЗаписать её как "
                                "карту этой версии («Сохранить mnu»)?"}));
  const Editor &e = sample.window->editor();
  QVERIFY(e.lastPort());
  const auto *panel = sample.widget<ElidedLabel>("stPanel1");
  QCOMPARE(panel->text(), "Из " + q(sampleVersion()) + ".mnu перенесено 37, отброшено 1");
  QVERIFY(panel->toolTip().contains("отброшена строка 28: в новом образе не найдено:  Игры"));
  QCOMPARE(sample.widget<ElidedLabel>("stDone")->text(),
           "Записана карта: " + v2 + ".mnu в " + QString::fromStdString(sample.dir()));
  QCOMPARE(fileText(sample.path(v2.toStdString() + ".mnu")), e.lastPort()->text);
  // The key tree shows the carried keys at the next version's slots.
  QCOMPARE(sample.lmenu()->model()->rowCount(), 8);
  QCOMPARE(*tagNumber(e.model.lmenu.roots().front()->tag), 0x20100);
  QVERIFY(!sample.window->findChild<QAction *>("actPortMap")->isEnabled());
}

// Declined in the message, the port is in the File menu; the scripted host answers its
// dialogs and "not now" to writing, and "Сохранить mnu" writes it later.
void PortMap::fromTheFileMenuThenSavedWithTheButton() {
  SampleWindow w;
  QVERIFY(w.ready());
  const std::string next = w.path("next.bin");
  const auto bin = makeSampleImage(kSampleDefaultSize, SampleVersion::Next);
  QVERIFY(writeFileAtomic(next, ByteView(bin.data(), bin.size())).ok());
  auto *port = w.window->findChild<QAction *>("actPortMap");
  w.openAndConfirm(next); // the map dialog cancelled, the message closed with OK
  QCOMPARE(w.host.offers, std::vector<std::string>{"Перенести карту другой версии…"});
  QVERIFY(!w.window->editor().lastPort());

  w.host.dialogAnswers = {w.image(), w.path(sampleVersion() + ".mnu")};
  w.host.askAnswers = {false};
  auto *bar = w.widget<QMenuBar>("menuBar");
  auto *file = w.widget<QMenu>("menuFile");
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
  QTRY_VERIFY(file->isVisible());
  QVERIFY(port->isEnabled());
  QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(port).center());
  QTRY_VERIFY(w.window->editor().lastPort().has_value());
  QCOMPARE(w.host.dialogs.back().filter, std::string("Карта другой версии|*.mnu|Все файлы|*.*"));
  QCOMPARE(w.host.questions.size(), std::size_t(1));
  const std::string v2map = w.path(sampleVersion(SampleVersion::Next) + ".mnu");
  QVERIFY(!fileExists(v2map));
  auto *button = w.widget<QPushButton>("Command2");
  QCOMPARE(button->text(), QString("Сохранить mnu"));
  QVERIFY(!port->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(fileText(v2map), w.window->editor().lastPort()->text);
  QCOMPARE(w.widget<ElidedLabel>("stDone")->text(),
           "Записана карта: " + q(sampleVersion(SampleVersion::Next)) + ".mnu в " +
               QString::fromStdString(w.dir()));
}

// A map line that reads well but names no menu in the image: the panel counts it after the
// skipped line and its tooltip lists it, with its line number and reason, below them.
void PortMap::findingsFollowTheSkippedLines() {
  SampleWindow w;
  QVERIFY(w.ready());
  const std::string map = makeSampleMap() + cp("\r\n[menu]\r\nбез равенства\r\nМимо=0x400E4\r\n");
  QVERIFY(writeFileAtomic(w.path(sampleVersion() + ".mnu"),
                          ByteView(reinterpret_cast<const std::uint8_t *>(map.data()), map.size()))
              .ok());
  w.openAndConfirm();
  const auto *panel = w.widget<ElidedLabel>("stPanel1");
  QCOMPARE(panel->text(), QString("Пропущено строк карты: 1, замечаний по образу: 1"));
  const QStringList tip = panel->toolTip().split(QLatin1Char('\n'));
  QCOMPARE(tip.size(), 3);
  QCOMPARE(tip[0], QString("54: нет знака «=»: без равенства"));
  QCOMPARE(tip[1], QString("Проверка по образу:"));
  QCOMPARE(tip[2], QString("55: по адресу 0x400E4 не начинается меню: байт 00, а запись "
                           "открытия — C8: Мимо=0x400E4"));
  // The skipped lines are what they always were.
  QCOMPARE(w.window->editor().mapSkipped().size(), std::size_t(1));
}

QTEST_MAIN(PortMap)
#include "tst_port_map.moc"
