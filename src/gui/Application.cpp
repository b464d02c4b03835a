#include "Application.h"

#include <QMessageBox>

#include <new>
#include <stdexcept>

#include "QtHost.h"

namespace tirvol {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
  report_ = [](const std::string &text) {
    QMessageBox::critical(QApplication::activeWindow(), QString::fromUtf8(kAppTitle),
                          QString::fromStdString(text));
  };
}

bool Application::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc &) {
    tell("Недостаточно памяти: действие не выполнено, правки остаются в окне");
  } catch (const std::exception &e) {
    tell(std::string("Ошибка: ") + e.what() + ": действие не выполнено, правки остаются в окне");
  }
  return false;
}

void Application::tell(const std::string &text) noexcept {
  if (telling_)
    return;
  telling_ = true;
  try {
    report_(text);
  } catch (...) {
    // Not even the message could be shown: the window goes on without it.
  }
  telling_ = false;
  emit abandoned();
}

} // namespace tirvol
