#include "QtHost.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "core/files.h"
#include "frmMain.h"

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

} // namespace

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

std::string QtHost::fileDialog(const std::string &filter, const std::string &defaultExt,
                               bool openMode) {
  if (answers_)
    return answers_->fileDialog(filter, defaultExt, openMode);
  QFileDialog dialog(&window_);
  dialog.setAcceptMode(openMode ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // The open dialog also takes a name that does not exist yet: the map writer asks for the
  // file to write through it, and the callers test for existence themselves.
  dialog.setFileMode(QFileDialog::AnyFile);
  // The save dialog never asks before overwriting: the caller asks its own question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QStringList filters = filterList(filter);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty())
    dialog.selectNameFilter(filters.front());
  dialog.setDefaultSuffix(fromUtf8(defaultExt));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return withDefaultExtension(dialog.selectedFiles().front().toStdString(), defaultExt);
}

void QtHost::message(const std::string &text, const std::string &caption, Icon icon) {
  if (answers_) {
    answers_->message(text, caption, icon);
    return;
  }
  QMessageBox box(qtIcon(icon), titleFor(caption), fromUtf8(text), QMessageBox::Ok, &window_);
  box.exec();
}

bool QtHost::ask(const std::string &text, const std::string &caption) {
  if (answers_)
    return answers_->ask(text, caption);
  QMessageBox box(QMessageBox::Question, titleFor(caption), fromUtf8(text),
                  QMessageBox::Yes | QMessageBox::No, &window_);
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
