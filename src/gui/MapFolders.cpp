// The window's map folders on Linux and other POSIX systems (Windows: MapFolders_windows.cpp).
#ifndef _WIN32

#include "MapFolders.h"

#include <QStandardPaths>
#include <QString>

namespace tirvol {

MapFolders standardMapFolders() {
  const QString maps = QStringLiteral("/tirvolx100/maps");
  MapFolders folders;
  const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // An empty location would give /tirvolx100/maps at the root.
  if (!user.isEmpty())
    folders.user = QString(user + maps).toStdString();
  // Qt's list includes the writable folder, skipped here as a duplicate.
  for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    if (dir != user)
      folders.system.push_back(QString(dir + maps).toStdString());
  return folders;
}

} // namespace tirvol

#endif
