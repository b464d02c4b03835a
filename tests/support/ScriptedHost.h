#pragma once
// A Host for tests: dialogs and questions answer from queues, messages are recorded.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/Host.h"

namespace tirvol::test {

// A file dialog asked for: what for, the name it offered, and the filter, default extension
// and open or save that purpose gives it.
struct DialogCall {
  FilePurpose purpose = FilePurpose::OpenImage;
  std::string suggestedName;
  std::string filter;
  std::string defaultExt;
  bool openMode = true;
};

struct MessageCall {
  std::string text;
  std::string caption;
  Icon icon = Icon::None;
};

class ScriptedHost : public Host {
public:
  std::deque<std::string> dialogAnswers; // "" = cancel; an empty queue cancels too
  std::deque<bool> askAnswers;           // an empty queue answers No
  std::deque<bool> offerAnswers;         // an empty queue closes the message (OK)
  std::vector<DialogCall> dialogs;
  std::vector<MessageCall> messages;
  std::vector<std::string> questions;
  std::vector<std::string> notices;   // the status bar's passing notes, in order
  std::vector<std::string> offers;    // the actions offered beside a message, in order
  std::function<void()> beforeDialog; // runs as a file dialog is asked (it may throw)
  int redraws = 0;
  int yields = 0;

  std::string fileDialog(FilePurpose purpose, const std::string &suggestedName) override;
  void message(const std::string &text, const std::string &caption, Icon icon) override;
  bool ask(const std::string &text, const std::string &caption) override;
  void notice(const std::string &text) override { notices.push_back(text); }
  // Recorded as a message too: a message with an offer says what it always said.
  bool offer(const std::string &text, const std::string &caption,
             const std::string &action) override;
  void redraw() override { ++redraws; }
  void yieldEvents() override { ++yields; }

  // Message texts in order.
  [[nodiscard]] std::vector<std::string> texts() const;
};

} // namespace tirvol::test
