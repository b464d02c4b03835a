// The «Тексты» panel's filter on a language of 60 000 texts: one keystroke in the filter box
// is the model's pass over every text and the table view's reaction to the new rows, events
// processed, as the user waits for it (goal: 16 ms, one frame). The word is typed letter by
// letter and taken back again, so that keystrokes that narrow and that widen are both timed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <random>
#include <string>

#include "TextsModel.h"
#include "TextsPanel.h"
#include "app/Editor.h"
#include "offscreen_main.h"
#include "text/cp1251.h"

using namespace tirvol;

namespace {

class QuietHost : public Host {
public:
  std::string fileDialog(FilePurpose, const std::string &) override { return {}; }
  void message(const std::string &, const std::string &, Icon) override {}
  bool ask(const std::string &, const std::string &) override { return false; }
};

constexpr int kTexts = 60000;

// Texts of two to five words of a phone's vocabulary with a number now and then, the last
// entry the empty one a loaded language ends with.
void fillTexts(Firmware &fw) {
  const char *const words[] = {"Настройки", "дисплея",   "Сообщения",  "Входящие", "вызов",
                               "Телефон",   "книга",     "Мелодия",    "звонка",   "Будильник",
                               "Календарь", "Java",      "приложения", "Профили",  "Bluetooth",
                               "Удалить",   "все",       "Сохранить",  "Отмена",   "Назад",
                               "Новое",     "сообщение", "Интернет",   "Игры",     "Яркость"};
  std::mt19937 random(2027);
  fw.texts.assign(kTexts + 1, std::string());
  for (int n = 0; n < kTexts; ++n) {
    std::string text;
    const int count = 2 + static_cast<int>(random() % 4);
    for (int k = 0; k < count; ++k)
      text += (k ? " " : "") + std::string(words[random() % std::size(words)]);
    if (random() % 4 == 0)
      text += " " + std::to_string(random() % 1000);
    fw.texts[static_cast<std::size_t>(n)] = utf8ToCp1251(text);
  }
}

void BM_TextsFilterKeystroke(benchmark::State &state) {
  QuietHost host;
  Editor editor(host, {});
  fillTexts(editor.fw);
  TextsModel model(editor);
  TextsPanel panel;
  panel.setModel(&model);
  panel.show();
  QApplication::processEvents();
  QLineEdit *box = panel.filterBox();
  const QString word = QString::fromUtf8("сообщ");
  // The box's text through the word and back: с, со, …, сообщ, сооб, …, "".
  std::vector<QString> steps;
  for (int i = 1; i <= word.size(); ++i)
    steps.push_back(word.left(i));
  for (int i = static_cast<int>(word.size()) - 1; i >= 0; --i)
    steps.push_back(word.left(i));
  std::size_t step = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    box->setText(steps[step]);
    QApplication::processEvents();
    panel.table()->viewport()->repaint();
    rows += static_cast<std::size_t>(model.rowCount());
    step = (step + 1) % steps.size();
  }
  state.counters["texts"] = kTexts;
  state.counters["rows shown"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TextsFilterKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return tirvol::bench::runOffscreen(argc, argv); }
