#include "QtHost.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <algorithm>

#include "FileDialogs.h"
#include "MainWindow.h"
#include "Settings.h"
#include "core/files.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

QString fromUtf8(const std::string &s) { return QString::fromStdString(s); }

QString titleFor(const std::string &caption) {
  return caption.empty() ? QString::fromUtf8(kAppTitle) : fromUtf8(caption);
}

QMessageBox::Icon qtIcon(Icon icon) {
  switch (icon) {
  case Icon::Information:
    return QMessageBox::Information;
  case Icon::Question:
    return QMessageBox::Question;
  case Icon::Warning:
    return QMessageBox::Warning;
  case Icon::Critical:
    return QMessageBox::Critical;
  case Icon::None:
    break;
  }
  return QMessageBox::NoIcon;
}

QStringList filterList(const std::string &filter) {
  const QStringList items = fromUtf8(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
    const QString desc = items[i].trimmed();
    QString patterns = items[i + 1].trimmed();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (patterns.isEmpty())
      continue;
    const QString suffix = QStringLiteral("(") + patterns + QStringLiteral(")");
    if (desc.endsWith(suffix))
      out << desc;
    else
      out << (desc.isEmpty() ? suffix : desc + QLatin1Char(' ') + suffix);
  }
  return out;
}

void placeCentred(QWidget &dialog, const QWidget &window) {
  const QRect frame = window.isVisible() ? window.frameGeometry() : window.geometry();
  QPoint at = frame.center() - dialog.rect().center();
  if (const QScreen *screen = window.screen()) {
    const QRect area = screen->availableGeometry();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - dialog.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - dialog.height())));
  }
  dialog.move(at);
}

// A message box lays its text out only as it is shown, and takes another size then: placed
// again for that size, before it is on the screen.
class PlaceWhenSized : public QObject {
public:
  PlaceWhenSized(QWidget &dialog, const QWidget &window) : QObject(&dialog), window_(&window) {}

  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *dialog = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Resize && window_ && !dialog->testAttribute(Qt::WA_Mapped))
      placeCentred(*dialog, *window_);
    return false;
  }

private:
  QPointer<const QWidget> window_;
};

} // namespace

void centreOnWindow(QWidget &dialog, const QWidget &window) {
  // Placed before it is shown, so Qt keeps the place: over the middle of the window as the
  // window manager framed it, whether or not the window was ever placed on the screen yet.
  dialog.adjustSize();
  placeCentred(dialog, window);
  const char *const watched = "tirvolPlacedWhenSized";
  if (!dialog.property(watched).toBool()) {
    dialog.setProperty(watched, true);
    dialog.installEventFilter(new PlaceWhenSized(dialog, window));
  }
}

QString qtFileFilter(const std::string &filter) {
  return filterList(filter).join(QStringLiteral(";;"));
}

std::string withDefaultExtension(const std::string &path, const std::string &ext) {
  if (path.empty() || ext.empty())
    return path;
  if (fileNameOf(path).find('.') != std::string::npos)
    return path;
  return path + "." + ext;
}

std::string QtHost::fileDialog(FilePurpose purpose, const std::string &suggestedName) {
  flushMessages();
  const Editor &editor = window_.editor();
  lastPlan_ = planFileDialog({purpose, suggestedName, editor.fw.binPath, editor.model.programDir});
  std::string chosen;
  if (answers_) {
    chosen = answers_->fileDialog(purpose, suggestedName);
  } else {
    chosen = runFileDialog(lastPlan_, fileFilter(purpose), defaultExtension(purpose));
  }
  // The next dialog for this kind of file starts where this one ended.
  if (!chosen.empty())
    settings::setLastFolder(lastPlan_.folderKind,
                            QFileInfo(QString::fromStdString(chosen)).absolutePath());
  return chosen;
}

std::string QtHost::chooseImage() { return fileDialog(FilePurpose::OpenImage, ""); }

std::string QtHost::runFileDialog(const FileDialogPlan &plan, const std::string &filter,
                                  const std::string &defaultExt) {
  QFileDialog dialog(&window_, plan.title, plan.startFolder);
  dialog.setObjectName(QStringLiteral("fileDialog"));
  // Qt's own dialog: Russian from Qt's translation whatever the desktop, and the same
  // everywhere.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(plan.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The open dialog also takes a name that does not exist yet: the callers test for
  // existence themselves.
  dialog.setFileMode(QFileDialog::AnyFile);
  // The save dialog never asks before overwriting: the caller asks its own question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QStringList filters = filterList(filter);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty())
    dialog.selectNameFilter(filters.front());
  // A name typed without a suffix gets the one of the chosen file type ("Прошивки (*.bin)"
  // writes name.bin, the whole image), under "Все файлы" the caller's default.
  const QString fallback = plan.defaultSuffix.isEmpty() ? fromUtf8(defaultExt) : plan.defaultSuffix;
  const auto suffixFor = [fallback](const QString &nameFilter) {
    return suffixForFilter(nameFilter, fallback);
  };
  dialog.setDefaultSuffix(suffixFor(dialog.selectedNameFilter()));
  QObject::connect(
      &dialog, &QFileDialog::filterSelected, &dialog,
      [&dialog, suffixFor](const QString &f) { dialog.setDefaultSuffix(suffixFor(f)); });
  if (!plan.suggestedName.isEmpty())
    dialog.selectFile(plan.suggestedName);
  centreOnWindow(dialog, window_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return withDefaultExtension(dialog.selectedFiles().front().toStdString(),
                              suffixFor(dialog.selectedNameFilter()).toStdString());
}

void QtHost::beginMessageBatch() { batching_ = true; }

void QtHost::endMessageBatch(const std::string &informative) {
  batching_ = false;
  flushMessages(informative);
}

void QtHost::flushMessages(const std::string &informative) {
  if (pending_.empty())
    return;
  std::vector<Pending> shown;
  shown.swap(pending_);
  // One box: the texts in their order, the gravest icon, the first caption given.
  std::string text;
  std::string caption;
  Icon icon = Icon::None;
  for (const Pending &p : shown) {
    text += (text.empty() ? "" : "\n") + p.text;
    if (caption.empty())
      caption = p.caption;
    if (static_cast<int>(p.icon) > static_cast<int>(icon))
      icon = p.icon;
  }
  QMessageBox box(qtIcon(icon), titleFor(caption), fromUtf8(text), QMessageBox::Ok, &window_);
  box.setObjectName(QStringLiteral("messageBox"));
  if (!informative.empty())
    box.setInformativeText(fromUtf8(informative));
  centreOnWindow(box, window_);
  box.exec();
}

void QtHost::message(const std::string &text, const std::string &caption, Icon icon) {
  if (answers_) {
    answers_->message(text, caption, icon);
    return;
  }
  if (batching_) {
    pending_.push_back({text, caption, icon});
    return;
  }
  QMessageBox box(qtIcon(icon), titleFor(caption), fromUtf8(text), QMessageBox::Ok, &window_);
  centreOnWindow(box, window_);
  box.exec();
}

bool QtHost::offer(const std::string &text, const std::string &caption, const std::string &action) {
  flushMessages();
  if (answers_)
    return answers_->offer(text, caption, action);
  // The message as it always was (OK, Enter and Escape close it), with the next step beside.
  QMessageBox box(QMessageBox::NoIcon, titleFor(caption), fromUtf8(text), QMessageBox::Ok,
                  &window_);
  box.setObjectName(QStringLiteral("messageBox"));
  QPushButton *next = box.addButton(fromUtf8(action), QMessageBox::ActionRole);
  next->setObjectName(QStringLiteral("offeredAction"));
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  centreOnWindow(box, window_);
  box.exec();
  return box.clickedButton() == next;
}

bool QtHost::ask(const std::string &text, const std::string &caption) {
  flushMessages();
  if (answers_)
    return answers_->ask(text, caption);
  QMessageBox box(QMessageBox::Question, titleFor(caption), fromUtf8(text),
                  QMessageBox::Yes | QMessageBox::No, &window_);
  centreOnWindow(box, window_);
  return box.exec() == QMessageBox::Yes;
}

void QtHost::redraw() {
  window_.refresh();
  window_.repaint();
}

void QtHost::yieldEvents() {
  window_.refresh();
  QCoreApplication::processEvents();
}

} // namespace tirvol
