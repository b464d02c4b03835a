#include "ScriptedHost.h"

namespace tirvol::test {

std::string ScriptedHost::fileDialog(FilePurpose purpose, const std::string &suggestedName) {
  if (beforeDialog)
    beforeDialog();
  dialogs.push_back({purpose, suggestedName, fileFilter(purpose), defaultExtension(purpose),
                     !savesFile(purpose)});
  if (dialogAnswers.empty())
    return {};
  std::string answer = dialogAnswers.front();
  dialogAnswers.pop_front();
  return answer;
}

void ScriptedHost::message(const std::string &text, const std::string &caption, Icon icon) {
  messages.push_back({text, caption, icon});
}

bool ScriptedHost::ask(const std::string &text, const std::string &caption) {
  // Text and caption are joined into one string, "text|caption", for comparison.
  questions.push_back(text + "|" + caption);
  if (askAnswers.empty())
    return false;
  const bool answer = askAnswers.front();
  askAnswers.pop_front();
  return answer;
}

bool ScriptedHost::offer(const std::string &text, const std::string &caption,
                         const std::string &action) {
  // One offer adds both a message without an icon and an action, so texts() includes it.
  message(text, caption, Icon::None);
  offers.push_back(action);
  if (offerAnswers.empty())
    return false;
  const bool answer = offerAnswers.front();
  offerAnswers.pop_front();
  return answer;
}

std::vector<std::string> ScriptedHost::texts() const {
  std::vector<std::string> out;
  for (const auto &m : messages)
    out.push_back(m.text);
  return out;
}

} // namespace tirvol::test
