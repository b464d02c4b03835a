#include "FileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "Settings.h"

namespace tirvol {

namespace {

QString ui(const std::string &utf8) { return QString::fromStdString(utf8); }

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
  plan.purpose = r.purpose;
  plan.save = savesFile(r.purpose);
  plan.defaultSuffix = ui(defaultExtension(r.purpose));
  plan.suggestedName = ui(r.suggestedName);
  switch (r.purpose) {
  case FilePurpose::OpenImage:
    plan.title = QStringLiteral("Открыть образ прошивки");
    plan.folderKind = QStringLiteral("images");
    break;
  case FilePurpose::InsertFile:
    plan.title = QStringLiteral("Файл для вставки в образ");
    plan.folderKind = QStringLiteral("images");
    break;
  case FilePurpose::WriteMap:
    plan.title = QStringLiteral("Сохранить карту ресурсов");
    plan.folderKind = QStringLiteral("maps");
    plan.defaultSuffix = QStringLiteral("mnu");
    break;
  case FilePurpose::FindMap: {
    // The name suggested is the one looked for: the title names it without its suffix.
    QString lookedFor = plan.suggestedName;
    if (lookedFor.endsWith(QStringLiteral(".mnu")))
      lookedFor.chop(4);
    plan.title = QStringLiteral("Карта ресурсов для ") + lookedFor +
                 QStringLiteral(" не найдена — укажите файл *.mnu");
    plan.folderKind = QStringLiteral("maps");
    break;
  }
  case FilePurpose::SavePatch:
    plan.title = QStringLiteral("Сохранить патч");
    plan.folderKind = QStringLiteral("patches");
    break;
  case FilePurpose::SaveImage:
    plan.title = QStringLiteral("Сохранить образ прошивки");
    plan.folderKind = QStringLiteral("images");
    plan.defaultSuffix = QStringLiteral("bin");
    break;
  case FilePurpose::PortImage:
    plan.title = QStringLiteral("Перенос карты: образ другой версии, у которой есть карта");
    plan.folderKind = QStringLiteral("images");
    break;
  case FilePurpose::PortMap:
    plan.title = QStringLiteral("Перенос карты: карта ресурсов той версии (*.mnu)");
    plan.folderKind = QStringLiteral("maps");
    break;
  }
  plan.startFolder = existingFolder(settings::lastFolder(plan.folderKind));
  if (plan.startFolder.isEmpty() && !r.imagePath.empty())
    plan.startFolder = existingFolder(QFileInfo(ui(r.imagePath)).absolutePath());
  if (plan.startFolder.isEmpty() && r.purpose == FilePurpose::FindMap)
    plan.startFolder = existingFolder(ui(r.programDir));
  return plan;
}

} // namespace tirvol
