#include "Unattended.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <iostream>

#include "MainWindow.h"
#include "MapFolders.h"
#include "PreviewWindow.h"
#include "core/files.h"

namespace tirvol {

namespace {

class QuietHost : public Host {
public:
  std::string fileDialog(FilePurpose, const std::string &) override { return {}; }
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

// Gives the preview something to show: the second item of the first key whose menu has
// several items (else the first item of the first key that has one).
void selectFirstItem(Model &model) {
  if (model.lmenu.selected())
    return;
  for (Node *key : model.lmenu.roots()) {
    if (key->children.size() > 1) {
      model.lmenu.select(key->children[1]);
      return;
    }
  }
  for (Node *key : model.lmenu.roots()) {
    if (!key->children.empty()) {
      model.lmenu.select(key->children.front());
      return;
    }
  }
}

bool savePng(QWidget &widget, const std::string &path) {
  if (widget.grab().save(QString::fromStdString(path), "PNG"))
    return true;
  std::cerr << "Не удалось записать " << path << '\n';
  return false;
}

} // namespace

std::string previewScreenshotPath(const std::string &screenshot) {
  const std::string ext = ".png";
  std::string base = screenshot;
  if (base.size() >= ext.size()) {
    std::string tail = base.substr(base.size() - ext.size());
    for (char &c : tail)
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ext)
      base.resize(base.size() - ext.size());
  }
  return base + "-preview.png";
}

int runUnattended(const std::string &programDir, const std::string &image,
                  const std::string &screenshot, bool preview) {
  if (!fileExists(image)) {
    std::cerr << "Файл не найден: " << image << '\n';
    return 3;
  }
  QuietHost quiet;
  MainWindow window(programDir, &quiet);
  window.setMapFolders(standardMapFolders());
  window.show();
  window.startUp(image);
  Editor &editor = window.editor();
  if (!editor.imageOpen())
    return 3;
  if (editor.form.languages.empty())
    return 1;
  editor.confirmLanguage();
  if (preview)
    selectFirstItem(editor.model);
  window.refresh();
  waitUntilShown(window);
  if (preview) {
    window.showPreview();
    // Beside the main window, as a user would place it.
    window.preview()->move(window.frameGeometry().right() + 16, window.frameGeometry().top());
    waitUntilShown(*window.preview());
  }
  if (screenshot.empty())
    return 0;
  if (!savePng(window, screenshot))
    return 3;
  if (preview && !savePng(*window.preview(), previewScreenshotPath(screenshot)))
    return 3;
  if (preview) {
    // The whole screen with both windows, for the picture of the editor at work.
    const QRect both = window.frameGeometry().united(window.preview()->frameGeometry());
    QScreen *screen = window.screen();
    const QPixmap desk =
        screen ? screen->grabWindow(0, both.x(), both.y(), both.width(), both.height()) : QPixmap();
    std::string desktop = previewScreenshotPath(screenshot);
    desktop.replace(desktop.size() - std::string("-preview.png").size(), std::string::npos,
                    "-desktop.png");
    if (desk.isNull() || !desk.save(QString::fromStdString(desktop), "PNG"))
      return 3;
  }
  return 0;
}

} // namespace tirvol
