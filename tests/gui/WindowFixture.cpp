#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include "Russian.h"
#include "TreeModel.h"
#include "core/files.h"
#include "sample/sample.h"
#include "text/cp1251.h"

namespace tirvol::test {

void typeText(QWidget *widget, const QString &text) {
  for (const char32_t c : text.toUcs4()) {
    // One code point at a time: a character above U+FFFF becomes a string of two UTF-16 units but
    // stays one key event.
    const QString one = QString::fromUcs4(&c, 1);
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, one, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, one, Qt::NoModifier);
  }
}

std::string cp(const char *utf8) { return utf8ToCp1251(utf8); }

QTimer *whenModal(std::function<void(QWidget *)> act) {
  auto *timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
      return;
    // Stopped before act runs, because act may enter an event loop of its own, where a running
    // timer would call it again.
    timer->stop();
    timer->deleteLater();
    act(modal);
  });
  timer->start();
  return timer;
}

QAbstractButton *buttonWithText(QMessageBox &box, const QString &text) {
  for (QAbstractButton *b : box.buttons())
    if (b->text().remove(QLatin1Char('&')) == text)
      return b;
  return nullptr;
}

std::optional<Bytes> patchOfOneSave() {
  SampleWindow once;
  if (!once.ready())
    return std::nullopt;
  once.openAndConfirm();
  once.host.dialogAnswers.push_back(once.path("once.dif"));
  QTest::mouseClick(once.widget<QPushButton>("Command1"), Qt::LeftButton);
  return readFileBytes(once.path("once.dif"));
}

void isolateSettings() {
  // What the window remembers goes to a folder of the test run's own, never the user's.
  static QTemporaryDir folder;
  static bool done = false;
  if (done || !folder.isValid())
    return;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  // On Windows the native store is the registry, which no path moves: shared with the user's
  // own window and with the other test programs running at the same time. A file it is.
  QSettings::setDefaultFormat(QSettings::IniFormat);
  // As the program starts: Qt's own texts in Russian.
  if (auto *app = QCoreApplication::instance())
    installRussian(*app);
  done = true;
}

SampleWindow::~SampleWindow() {
  lmenuTester_.reset();
  tMenuTester_.reset();
  window.reset();
}

SampleWindow::SampleWindow() {
  isolateSettings();
  if (!dir_.isValid())
    return;
  image_ = path("x100.bin");
  const auto bin = makeSampleImage();
  const std::string map = makeSampleMap();
  written_ =
      writeFileAtomic(image_, ByteView(bin.data(), bin.size())).ok() &&
      writeFileAtomic(path(sampleVersion() + ".mnu"),
                      ByteView(reinterpret_cast<const std::uint8_t *>(map.data()), map.size()))
          .ok();
  window = std::make_unique<MainWindow>(dir(), &host);
  lmenuTester_ = std::make_unique<QAbstractItemModelTester>(
      lmenu()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  tMenuTester_ = std::make_unique<QAbstractItemModelTester>(
      tMenu()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  window->show();
  (void)QTest::qWaitForWindowExposed(window.get());
}

std::string SampleWindow::path(const std::string &name) const { return joinPath(dir(), name); }

void SampleWindow::open(const std::string &imagePath) {
  // Queued before startUp, which asks for the file while it runs.
  host.dialogAnswers.push_back(imagePath.empty() ? image_ : imagePath);
  window->startUp();
}

void SampleWindow::openAndConfirm(const std::string &imagePath) {
  open(imagePath);
  QTreeWidget *list = lstLengv();
  // Below the last entry: the list confirms wherever it is double-clicked.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(10, list->viewport()->height() - 5));
}

QTreeView *SampleWindow::lmenu() const { return widget<QTreeView>("lmenu"); }
QTreeView *SampleWindow::tMenu() const { return widget<QTreeView>("tMenu"); }
QTreeWidget *SampleWindow::lstLengv() const { return widget<QTreeWidget>("lstLengv"); }

// The point is in viewport coordinates; an unknown key gives (-1, -1), which lies outside the
// viewport.
QPoint SampleWindow::pointOf(QTreeView *view, const std::string &key) const {
  auto *model = static_cast<TreeModel *>(view->model());
  const Node *n = model->tree().find(key);
  if (!n)
    return {-1, -1};
  for (const Node *p = n->parent; p; p = p->parent)
    view->expand(model->indexOf(p));
  const QModelIndex index = model->indexOf(n);
  // Scrolling comes before visualRect, whose result depends on the scroll position.
  view->scrollTo(index);
  return view->visualRect(index).center();
}

Node *SampleWindow::node(const std::string &lmenuKey) const {
  return window->editor().model.lmenu.find(lmenuKey);
}

// An unknown key gives an empty list, just as a node without children does.
std::vector<std::string> SampleWindow::childKeys(const std::string &lmenuKey) const {
  std::vector<std::string> keys;
  if (const Node *n = node(lmenuKey))
    for (const Node *c : n->children)
      keys.push_back(c->key);
  return keys;
}

std::vector<std::string> SampleWindow::drawnChildKeys(const std::string &lmenuKey) const {
  QTreeView *view = lmenu();
  std::vector<std::string> keys;
  if (pointOf(view, lmenuKey).x() < 0)
    return keys;
  const QModelIndex parent = static_cast<TreeModel *>(view->model())->indexOf(node(lmenuKey));
  view->expand(parent);
  for (int y = view->visualRect(parent).bottom() + 1; y < view->viewport()->height();) {
    const QModelIndex i = view->indexAt(QPoint(view->viewport()->width() / 2, y));
    if (!i.isValid() || i.parent() != parent)
      break;
    keys.push_back(TreeModel::nodeAt(i)->key);
    y = view->visualRect(i).bottom() + 1;
  }
  return keys;
}

QString SampleWindow::caption() const {
  QString title = window->windowTitle();
  return title.replace(QStringLiteral("[*]"),
                       window->isWindowModified() ? QStringLiteral("*") : QString());
}

void SampleWindow::clickEmptySpace(QTreeView *view) const {
  const QPoint below(view->viewport()->width() / 2, view->viewport()->height() - 3);
  if (view->indexAt(below).isValid())
    qWarning("clickEmptySpace: the view has rows down to its bottom");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
}

std::string SampleWindow::statusMessage() const {
  const auto *bar = widget<QStatusBar>("st");
  return bar ? bar->currentMessage().toStdString() : std::string();
}

bool SampleWindow::editorText(QString &text) const {
  text.clear();
  // Open editors are children of the viewport; a hidden one still waiting there counts as closed.
  for (QLineEdit *edit : lmenu()->viewport()->findChildren<QLineEdit *>()) {
    if (edit->isVisible()) {
      text = edit->text();
      return true;
    }
  }
  return false;
}

} // namespace tirvol::test
