// tirvolx100 [IMAGE]: the editor's window; IMAGE opens at start instead of the open dialog.
// --screenshot FILE.png IMAGE and --quit-when-loaded IMAGE run it unattended (Unattended.h);
// --preview opens the phone preview as well (and writes FILE-preview.png beside FILE.png).
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Application.h"
#include "MainWindow.h"
#include "MapFolders.h"
#include "Russian.h"
#include "Unattended.h"
#include "core/appversion.h"
#include "core/files.h"

namespace {

const char *const kHelp =
    "tirvolx100 — редактор меню кнопок прошивок X100\n"
    "Вызов: tirvolx100 [ПАРАМЕТРЫ] [IMAGE]\n"
    "\n"
    "Аргументы:\n"
    "  IMAGE                   Образ прошивки (*.bin), открывается сразу\n"
    "\n"
    "Параметры:\n"
    "  -h, --help              Показать справку\n"
    "  --version               Показать версию\n"
    "  --screenshot FILE.png   Снимок окна, когда деревья показаны (нужен IMAGE)\n"
    "  --quit-when-loaded      Выйти, когда деревья показаны (нужен IMAGE)\n"
    "  --preview               Открыть и окно телефона; с --screenshot также FILE-preview.png\n";

// --help and --version answer before the window's application starts, so they work without
// a display. Arguments after "--" are names, not options.
std::optional<int> answerWithoutDisplay(int argc, char *argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--")
      break;
    if (arg == "-h" || arg == "--help" || arg == "-?") {
      std::cout << kHelp;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "tirvolx100 " << tirvol::kProgramVersion << '\n';
      return 0;
    }
  }
  return std::nullopt;
}

// The platforms Qt would try, in order: -platform NAME among the arguments, else
// $QT_QPA_PLATFORM ("wayland;xcb" lists several), else the desktop's (X11, or Wayland).
std::vector<std::string> platformsAsked(int argc, char *argv[]) {
  std::string asked;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--")
      break;
    if (arg == "-platform" || arg == "--platform")
      asked = argv[i + 1];
  }
  if (asked.empty())
    if (const char *env = std::getenv("QT_QPA_PLATFORM"))
      asked = env;
#ifdef _WIN32
  if (asked.empty())
    asked = "windows"; // the desktop is always there
#else
  if (asked.empty())
    asked = "xcb;wayland";
#endif
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= asked.size()) {
    const std::size_t end = std::min(asked.find(';', start), asked.size());
    const std::string entry = asked.substr(start, end - start);
    names.push_back(entry.substr(0, entry.find(':'))); // "offscreen:size=…"
    start = end + 1;
  }
  return names;
}

bool setInEnvironment(const char *name) {
  const char *value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Without a display Qt cannot start a window and aborts with advice to reinstall. Said
// plainly instead: there is no display, and tirvol does the same work without one.
int noDisplay(const std::string &why) {
  std::cerr << "tirvolx100: " << why << ": окну негде открыться\n"
            << "tirvolx100: без дисплея ту же работу делает tirvol (tirvol --help)\n";
  return 2;
}

// Why no platform Qt would try can open a window; nothing when one can (or may: offscreen,
// a framebuffer, a VNC server need no display to be named).
std::optional<std::string> missingDisplay(const std::vector<std::string> &platforms) {
  for (const auto &name : platforms) {
    if (name == "xcb"                   ? setInEnvironment("DISPLAY")
        : name.rfind("wayland", 0) == 0 ? setInEnvironment("WAYLAND_DISPLAY")
                                        : true)
      return std::nullopt;
  }
  return std::string("нет дисплея (не задан DISPLAY)");
}

// While the application starts: a display that is named but cannot be reached (DISPLAY=:9
// with no server) makes Qt's platform plugin fail fatally. Its lines about the plugin are
// held, and the failure is told as a display that cannot be reached.
QtMessageHandler qtHandler = nullptr;
QList<std::pair<QtMsgType, QString>> heldAtStart;
void whileStarting(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (type == QtFatalMsg) {
    const char *display = std::getenv("DISPLAY");
    std::_Exit(noDisplay(std::string("дисплей ") + (display ? display : "") + " недоступен"));
  }
  if (context.category != nullptr && std::string_view(context.category).rfind("qt.qpa", 0) == 0) {
    heldAtStart.append({type, text});
    return;
  }
  qtHandler(type, context, text);
}

// Runs start once, as soon as window is exposed (or after a second, should that never come).
void whenOnScreen(QWidget &window, std::function<void()> start) {
  auto once = std::make_shared<std::function<void()>>(std::move(start));
  const auto run = [once] {
    if (*once)
      std::exchange(*once, nullptr)();
  };
  class Watch : public QObject {
  public:
    explicit Watch(std::function<void()> fire) : fire_(std::move(fire)) {}
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::Expose) {
        QTimer::singleShot(0, this, fire_);
        QTimer::singleShot(0, this, &QObject::deleteLater);
      }
      return false;
    }

  private:
    std::function<void()> fire_;
  };
  QWindow *handle = window.windowHandle();
  if (handle == nullptr) {
    QTimer::singleShot(0, &window, run);
    return;
  }
  auto *watch = new Watch(run);
  watch->setParent(&window);
  handle->installEventFilter(watch);
  QTimer::singleShot(1000, &window, run);
}

int usage(const std::string &what) {
  std::cerr << what << "\nСправка: tirvolx100 --help\n";
  return 2;
}

} // namespace

int main(int argc, char *argv[]) {
  if (const auto answered = answerWithoutDisplay(argc, argv))
    return *answered;
  if (const auto why = missingDisplay(platformsAsked(argc, argv)))
    return noDisplay(*why);
  qtHandler = qInstallMessageHandler(whileStarting);
  tirvol::Application app(argc, argv);
  qInstallMessageHandler(qtHandler);
  for (const auto &[type, text] : std::as_const(heldAtStart))
    qtHandler(type, QMessageLogContext(), text);
  tirvol::removeTemporariesOnSignals(); // a stopped save leaves no temporary
  QApplication::setApplicationName(QStringLiteral("TirvolX100"));
  QApplication::setOrganizationName(QStringLiteral("tirvol"));
  tirvol::installRussian(app);

  // The options Qt itself takes (-platform, -style…) are gone from the arguments by now.
  QCommandLineParser parser;
  const QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(),
                                      QStringLiteral("FILE.png"));
  const QCommandLineOption quitWhenLoaded(QStringLiteral("quit-when-loaded"), QString());
  const QCommandLineOption preview(QStringLiteral("preview"), QString());
  parser.addOptions({screenshot, quitWhenLoaded, preview});
  if (!parser.parse(QApplication::arguments())) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
      const std::string name = unknown.front().toStdString();
      return usage("неизвестный параметр «" + std::string(name.size() == 1 ? "-" : "--") + name +
                   "»");
    }
    return usage("не хватает значения параметра --screenshot");
  }

  const QStringList args = parser.positionalArguments();
  if (args.size() > 1)
    return usage("лишний аргумент «" + args[1].toStdString() + "»");
  std::optional<std::string> image;
  if (!args.isEmpty())
    image = args.front().toStdString();
  const std::string programDir = tirvol::programDirectory();

  if (parser.isSet(screenshot) || parser.isSet(quitWhenLoaded)) {
    if (!image)
      return usage("не хватает аргумента IMAGE");
    return tirvol::runUnattended(programDir, *image, parser.value(screenshot).toStdString(),
                                 parser.isSet(preview));
  }

  tirvol::MainWindow window(programDir);
  window.setMapFolders(tirvol::standardMapFolders());
  window.show();
  if (parser.isSet(preview))
    window.showPreview();
  // The start-up's first dialog or message is centred on the window: it waits until the
  // window is on the screen, where the window manager placed it.
  whenOnScreen(window, [&window, image] { window.startUp(image); });
  return QApplication::exec();
}
