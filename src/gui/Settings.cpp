/*
 * Keeps small values between runs in one QSettings store, each under its own text key such as
 * "window/geometry" or "folders/" plus a kind. Each function opens the store anew through store(),
 * and nothing is cached here, so a value written by one call is what the next call reads. The list
 * of recent files is more than a plain value: reading it also tidies it and may write it back, and
 * adding or removing a path starts from that tidied list.
 */
#include "Settings.h"

#include <QFileInfo>
#include <QSettings>

namespace tirvol::settings {

namespace {

// One store for the program, in the default format: the system's own (a file on Linux, the
// registry on Windows) unless a test chooses a file in a folder of its own.
QSettings store() {
  // QSettings can be neither copied nor moved; this return works because C++17 builds the object
  // directly in the caller.
  return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("tirvol"),
                   QStringLiteral("tirvolx100"));
}

} // namespace

QByteArray windowGeometry() {
  return store().value(QStringLiteral("window/geometry")).toByteArray();
}

void setWindowGeometry(const QByteArray &geometry) {
  store().setValue(QStringLiteral("window/geometry"), geometry);
}

std::optional<QPoint> previewPosition() {
  const QVariant v = store().value(QStringLiteral("preview/position"));
  // An invalid value means nothing was stored, which keeps "never set" apart from a real position
  // of (0, 0).
  if (!v.isValid())
    return std::nullopt;
  return v.toPoint();
}

void setPreviewPosition(QPoint position) {
  store().setValue(QStringLiteral("preview/position"), position);
}

int keyTreeWidth() {
  // A stored value that is negative or not a number comes out as 0, the same as never set.
  return std::max(0, store().value(QStringLiteral("window/keyTreeWidth"), 0).toInt());
}

void setKeyTreeWidth(int pixels) {
  store().setValue(QStringLiteral("window/keyTreeWidth"), pixels);
}

QString lastFolder(const QString &kind) {
  return store().value(QStringLiteral("folders/") + kind).toString();
}

void setLastFolder(const QString &kind, const QString &folder) {
  // An empty folder is ignored, so it cannot wipe out the last one remembered.
  if (!kind.isEmpty() && !folder.isEmpty())
    store().setValue(QStringLiteral("folders/") + kind, folder);
}

QStringList recentFiles() {
  QSettings s = store();
  const QStringList stored = s.value(QStringLiteral("recent/files")).toStringList();
  QStringList kept;
  // The limit counts only paths that are kept: of ten distinct stored paths whose third is gone,
  // numbers 1, 2 and 4 to 9 stay and the tenth is dropped.
  for (const QString &path : stored)
    if (kept.size() < kMaxRecentFiles && !kept.contains(path) && QFileInfo(path).isFile())
      kept << path;
  if (kept != stored)
    s.setValue(QStringLiteral("recent/files"), kept);
  return kept;
}

void addRecentFile(const QString &path) {
  // Entries are compared as text, so the path is made absolute first; otherwise one file could be
  // listed twice.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList list = recentFiles();
  list.removeAll(absolute);
  list.prepend(absolute);
  while (list.size() > kMaxRecentFiles)
    list.removeLast();
  store().setValue(QStringLiteral("recent/files"), list);
}

void removeRecentFile(const QString &path) {
  QStringList list = recentFiles();
  if (list.removeAll(QFileInfo(path).absoluteFilePath()) > 0)
    store().setValue(QStringLiteral("recent/files"), list);
}

} // namespace tirvol::settings
