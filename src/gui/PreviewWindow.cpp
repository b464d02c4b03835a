#include "PreviewWindow.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace tirvol {

namespace {

constexpr int kTitleHeight = 24;
constexpr int kMargin = 4;
constexpr int kScrollBarWidth = 3;

QString ui(const std::string &utf8) { return QString::fromStdString(utf8); }

QFont screenFont(bool bold) {
  QFont font;
  font.setPixelSize(12);
  font.setBold(bold);
  return font;
}

} // namespace

PreviewWindow::PreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("phonePreview"));
  // Short enough to stand whole in the title bar of a window as narrow as the phone.
  setWindowTitle(QString::fromUtf8("Телефон"));
  setFixedSize(kScreenWidth, kScreenHeight);
  // Opened beside the main window while the user edits there: the keys stay with the tree.
  setAttribute(Qt::WA_ShowWithoutActivating);
}

PreviewWindow::~PreviewWindow() { observe(nullptr); }

void PreviewWindow::observe(Model *model) {
  if (model_)
    model_->lmenu.removeObserver(this);
  model_ = model;
  shown_ = PhonePreview{};
  if (model_)
    model_->lmenu.addObserver(this);
  follow();
  update();
}

QColor PreviewWindow::highlightColor() { return {0x2f, 0x6f, 0xc0}; }
QColor PreviewWindow::titleColor() { return {0x20, 0x30, 0x50}; }

// Every notification after a change; the ones before it find the tree half-changed.
void PreviewWindow::inserted(const Node *) { follow(); }
void PreviewWindow::removed(const Node *, int) { follow(); }
void PreviewWindow::moved(const Node *) { follow(); }
void PreviewWindow::changed(const Node *) { follow(); }
void PreviewWindow::selectionChanged(const Node *) { follow(); }
void PreviewWindow::reset() { follow(); }

bool PreviewWindow::event(QEvent *event) {
  // F3 is the main window's shortcut, which reaches its tool windows too; typed here it is
  // this window's own key.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void PreviewWindow::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PreviewWindow::showEvent(QShowEvent *event) {
  // Hidden, the window does not follow (a map load adds thousands of nodes); it catches up
  // here.
  follow();
  QWidget::showEvent(event);
}

void PreviewWindow::follow() {
  if (!isVisible() || !model_)
    return;
  shown_ = phonePreview(*model_);
  update();
}

int PreviewWindow::rowHeight() const { return QFontMetrics(screenFont(false)).height() + 6; }

int PreviewWindow::visibleRows() const {
  return std::max(1, (kScreenHeight - kTitleHeight - kMargin) / rowHeight());
}

int PreviewWindow::firstShownItem() const {
  // The phone scrolls just far enough to keep the selected item on the screen.
  const int rows = visibleRows();
  const int count = static_cast<int>(shown_.items.size());
  if (count <= rows || shown_.selected < rows)
    return 0;
  return std::min(shown_.selected - rows + 1, count - rows);
}

QRect PreviewWindow::itemRect(int item) const {
  const int first = firstShownItem();
  if (item < first || item >= static_cast<int>(shown_.items.size()) ||
      item - first >= visibleRows())
    return {};
  const int top = kTitleHeight + kMargin / 2 + (item - first) * rowHeight();
  return {0, top, kScreenWidth - kScrollBarWidth - 1, rowHeight()};
}

void PreviewWindow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);

  const QRect titleBar(0, 0, kScreenWidth, kTitleHeight);
  p.fillRect(titleBar, titleColor());
  if (!shown_.valid) {
    p.setFont(screenFont(false));
    p.setPen(Qt::gray);
    p.drawText(rect().adjusted(kMargin, kTitleHeight, -kMargin, 0),
               Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8("Выберите кнопку в дереве"));
    return;
  }

  const QFont titleFont = screenFont(true);
  p.setFont(titleFont);
  p.setPen(Qt::white);
  const QString title = ui(shown_.title.empty() ? shown_.keyName : shown_.title);
  p.drawText(
      titleBar.adjusted(kMargin, 0, -kMargin, 0), Qt::AlignCenter,
      QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleBar.width() - 2 * kMargin));

  const QFont itemFont = screenFont(false);
  const QFontMetrics metrics(itemFont);
  p.setFont(itemFont);
  const int count = static_cast<int>(shown_.items.size());
  for (int i = firstShownItem(); i < count; ++i) {
    const QRect row = itemRect(i);
    if (row.isEmpty())
      break;
    const bool selected = i == shown_.selected;
    if (selected)
      p.fillRect(row, highlightColor());
    p.setPen(selected ? Qt::white : Qt::black);
    const QString text = QString::number(i + 1) + QStringLiteral(" ") +
                         ui(shown_.items[static_cast<std::size_t>(i)]);
    const QRect textRect = row.adjusted(kMargin, 0, -kMargin, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               metrics.elidedText(text, Qt::ElideRight, textRect.width()));
  }

  // A thin bar at the right edge shows where the screen is in a longer menu.
  const int rows = visibleRows();
  if (count > rows) {
    const int track = kScreenHeight - kTitleHeight;
    const int length = std::max(8, track * rows / count);
    const int top = kTitleHeight + (track - length) * firstShownItem() / (count - rows);
    p.fillRect(QRect(kScreenWidth - kScrollBarWidth, top, kScrollBarWidth, length), Qt::gray);
  }
}

} // namespace tirvol
