#include "Unattended.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWindow>

#include <iostream>

#include "core/files.h"
#include "frmMain.h"

namespace tirvol {

namespace {

class QuietHost : public Host {
public:
  std::string fileDialog(const std::string &, const std::string &, bool) override { return {}; }
  void message(const std::string &text, const std::string &, Icon) override {
    std::cerr << text << '\n';
  }
  bool ask(const std::string &text, const std::string &) override {
    std::cerr << text << '\n';
    return false;
  }
};

// Lets the window be mapped and painted; an X server without a window manager maps at once,
// the wait is bounded for one that does not.
void waitUntilShown(QWidget &window) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (window.windowHandle() && window.windowHandle()->isExposed())
      break;
  }
  QCoreApplication::processEvents();
}

} // namespace

int runUnattended(const std::string &programDir, const std::string &image,
                  const std::string &screenshot) {
  if (!fileExists(image)) {
    std::cerr << "Файл не найден: " << image << '\n';
    return 3;
  }
  QuietHost quiet;
  frmMain window(programDir, &quiet);
  window.show();
  window.startUp(image);
  Editor &editor = window.editor();
  if (!editor.imageOpen())
    return 3;
  if (editor.form.languages.empty())
    return 1;
  editor.lstLengv_DblClick();
  window.refresh();
  waitUntilShown(window);
  if (!screenshot.empty() && !window.grab().save(QString::fromStdString(screenshot), "PNG")) {
    std::cerr << "Не удалось записать " << screenshot << '\n';
    return 3;
  }
  return 0;
}

} // namespace tirvol
