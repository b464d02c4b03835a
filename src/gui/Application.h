#pragma once
// The window's application: every event goes through notify, which is the window's edge as
// tirvol's main is the command line's. What a handler throws ends there, not the program: a
// job that ran out of memory (a huge image, a crafted map) is abandoned, the user is told, and
// the window goes on with the image it holds.

#include <QApplication>

#include <functional>

namespace tirvol {

class Application : public QApplication {
  Q_OBJECT

public:
  Application(int &argc, char **argv);

  bool notify(QObject *receiver, QEvent *event) override;

  // How an abandoned job is told (UTF-8): a message box over the active window by default.
  void setReport(std::function<void(const std::string &)> report) { report_ = std::move(report); }

signals:
  // A job was abandoned and told: the windows show their state again (queued, after it).
  void abandoned();

private:
  void tell(const std::string &text) noexcept;

  std::function<void(const std::string &)> report_;
  bool telling_ = false; // a report's own events are not reported again
};

} // namespace tirvol
