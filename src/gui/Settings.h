#pragma once
// What the window remembers between runs (QSettings, the user's configuration folder): the
// window's geometry, where the phone preview stood, the key tree's width, the last folder
// used for each kind of file and the recently opened images.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace tirvol::settings {

inline constexpr int kMaxRecentFiles = 8;

[[nodiscard]] QByteArray windowGeometry();
void setWindowGeometry(const QByteArray &geometry);

[[nodiscard]] std::optional<QPoint> previewPosition();
void setPreviewPosition(QPoint position);

// 0 when never set.
[[nodiscard]] int keyTreeWidth();
void setKeyTreeWidth(int pixels);

// kind names a kind of file ("images", "patches", "maps"...); "" when none was used yet.
[[nodiscard]] QString lastFolder(const QString &kind);
void setLastFolder(const QString &kind, const QString &folder);

// The recently opened images, newest first, at most kMaxRecentFiles; files that no longer
// exist are dropped (and forgotten).
[[nodiscard]] QStringList recentFiles();
void addRecentFile(const QString &path);
// A file that did not open as an image is not offered again.
void removeRecentFile(const QString &path);

} // namespace tirvol::settings
