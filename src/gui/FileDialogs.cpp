#include "FileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "Settings.h"

namespace tirvol {

namespace {

QString ui(const std::string &utf8) { return QString::fromStdString(utf8); }

bool offersPatches(const std::string &filter) { return filter.find("*.dif") != std::string::npos; }
bool offersMaps(const std::string &filter) { return filter.find("*.mnu") != std::string::npos; }

// The image's file name up to its first ".", as the map loader names a map after an image.
QString imageStem(const std::string &imagePath) {
  const QString name = QFileInfo(ui(imagePath)).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

FileDialogKind kindOf(const FileDialogRequest &r) {
  if (r.filter.starts_with("Образ другой версии|"))
    return FileDialogKind::PortImage;
  if (r.filter.starts_with("Карта другой версии|"))
    return FileDialogKind::PortMap;
  if (!r.openMode)
    return offersPatches(r.filter) ? FileDialogKind::SavePatch : FileDialogKind::SaveImage;
  if (offersMaps(r.filter))
    // The analysis asks for the map to write under "Ресурсы"; the loader for the one to read.
    return r.filter.starts_with("Ресурсы|") ? FileDialogKind::WriteMap : FileDialogKind::FindMap;
  if (r.filter.find("*.bin") != std::string::npos)
    return r.imageOpen ? FileDialogKind::InsertFile : FileDialogKind::OpenImage;
  return FileDialogKind::Other;
}

QString existingFolder(const QString &folder) {
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

QString suffixForFilter(const QString &nameFilter, const QString &fallback) {
  static const QRegularExpression onePattern(QStringLiteral("\\(\\s*\\*\\.(\\w+)\\s*\\)$"));
  const QRegularExpressionMatch m = onePattern.match(nameFilter.trimmed());
  return m.hasMatch() ? m.captured(1) : fallback;
}

FileDialogPlan planFileDialog(const FileDialogRequest &r) {
  FileDialogPlan plan;
  plan.kind = kindOf(r);
  plan.defaultSuffix = ui(r.defaultExt);
  const QString stem = imageStem(r.imagePath);
  // A version names a file as the map loader names it: no folder separators.
  QString version = ui(r.version);
  version.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  switch (plan.kind) {
  case FileDialogKind::OpenImage:
    plan.title = QStringLiteral("Открыть образ прошивки");
    plan.folderKind = QStringLiteral("images");
    break;
  case FileDialogKind::InsertFile:
    plan.title = QStringLiteral("Файл для вставки в образ");
    plan.folderKind = QStringLiteral("images");
    break;
  case FileDialogKind::WriteMap:
    // Written, not read: the save dialog, with the map's suffix.
    plan.title = QStringLiteral("Сохранить карту ресурсов");
    plan.save = true;
    plan.folderKind = QStringLiteral("maps");
    plan.defaultSuffix = QStringLiteral("mnu");
    plan.suggestedName = (version.isEmpty() ? stem : version) + QStringLiteral(".mnu");
    break;
  case FileDialogKind::FindMap: {
    // The name looked for: the version's map, or the one named after the image.
    const QString lookedFor = version.isEmpty() ? stem : version;
    plan.title = QStringLiteral("Карта ресурсов для ") + lookedFor +
                 QStringLiteral(" не найдена — укажите файл *.mnu");
    plan.folderKind = QStringLiteral("maps");
    plan.suggestedName = lookedFor + QStringLiteral(".mnu");
    break;
  }
  case FileDialogKind::SavePatch:
    plan.title = QStringLiteral("Сохранить патч");
    plan.save = true;
    plan.folderKind = QStringLiteral("patches");
    plan.suggestedName = stem + QStringLiteral(".dif");
    break;
  case FileDialogKind::SaveImage:
    plan.title = QStringLiteral("Сохранить образ прошивки");
    plan.save = true;
    plan.folderKind = QStringLiteral("images");
    plan.defaultSuffix = QStringLiteral("bin");
    // Never the opened image's own name: the save does not write over its input.
    plan.suggestedName = stem + QStringLiteral("_new.bin");
    break;
  case FileDialogKind::PortImage:
    plan.title = QStringLiteral("Перенос карты: образ другой версии, у которой есть карта");
    plan.folderKind = QStringLiteral("images");
    break;
  case FileDialogKind::PortMap:
    plan.title = QStringLiteral("Перенос карты: карта ресурсов той версии (*.mnu)");
    plan.folderKind = QStringLiteral("maps");
    break;
  case FileDialogKind::Other:
    plan.save = !r.openMode;
    break;
  }
  if (stem.isEmpty() && plan.kind != FileDialogKind::WriteMap &&
      plan.kind != FileDialogKind::FindMap)
    plan.suggestedName.clear();
  plan.startFolder = existingFolder(settings::lastFolder(plan.folderKind));
  if (plan.startFolder.isEmpty() && !r.imagePath.empty())
    plan.startFolder = existingFolder(QFileInfo(ui(r.imagePath)).absolutePath());
  if (plan.startFolder.isEmpty() && plan.kind == FileDialogKind::FindMap)
    plan.startFolder = existingFolder(ui(r.programDir));
  return plan;
}

} // namespace tirvol
