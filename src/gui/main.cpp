// tirvolx100 [IMAGE]: the editor's window; IMAGE opens at start instead of the open dialog.
// --screenshot FILE.png IMAGE and --quit-when-loaded IMAGE run it unattended (Unattended.h);
// --preview opens the phone preview as well (and writes FILE-preview.png beside FILE.png).
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <iostream>
#include <optional>

#include "Russian.h"
#include "Unattended.h"
#include "core/files.h"
#include "frmMain.h"

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TirvolX100"));
  QApplication::setOrganizationName(QStringLiteral("tirvol"));
  tirvol::installRussian(app);

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("*.bin"));
  const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                      QStringLiteral("PNG of the loaded window"),
                                      QStringLiteral("FILE.png"));
  const QCommandLineOption quitWhenLoaded(QStringLiteral("quit-when-loaded"),
                                          QStringLiteral("exit once the trees are shown"));
  const QCommandLineOption preview(
      QStringLiteral("preview"),
      QStringLiteral("open the phone preview too; with --screenshot also FILE-preview.png"));
  parser.addOptions({screenshot, quitWhenLoaded, preview});
  parser.process(app);

  const QStringList args = parser.positionalArguments();
  if (args.size() > 1) {
    std::cerr << parser.helpText().toStdString();
    return 2;
  }
  std::optional<std::string> image;
  if (!args.isEmpty())
    image = args.front().toStdString();
  const std::string programDir = tirvol::programDirectory();

  if (parser.isSet(screenshot) || parser.isSet(quitWhenLoaded)) {
    if (!image) {
      std::cerr << parser.helpText().toStdString();
      return 2;
    }
    return tirvol::runUnattended(programDir, *image, parser.value(screenshot).toStdString(),
                                 parser.isSet(preview));
  }

  if (image && !tirvol::fileExists(*image))
    std::cerr << "Файл не найден: " << *image << '\n';
  tirvol::frmMain window(programDir);
  window.show();
  if (parser.isSet(preview))
    window.showPreview();
  QTimer::singleShot(0, &window, [&window, image] { window.startUp(image); });
  return QApplication::exec();
}
