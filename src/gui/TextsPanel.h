#pragma once
// «Тексты»: the chosen language's texts in a tool window beside the main window's trees. A
// filter box narrows the list as the user types (any case); a row's words are edited in
// place (F2, a double-click or Enter). The main window's shortcuts reach it, so Ctrl+Z and
// Ctrl+Shift+Z take back and redo its edits among the trees' edits.

#include <QWidget>

#include <cstdint>

class QLineEdit;
class QTableView;

namespace tirvol {

class TextsModel;

class TextsPanel : public QWidget {
  Q_OBJECT

public:
  explicit TextsPanel(QWidget *parent = nullptr);

  // The texts shown (nullptr: none, while the Editor is replaced).
  void setModel(TextsModel *model);
  [[nodiscard]] QLineEdit *filterBox() const { return filter_; }
  [[nodiscard]] QTableView *table() const { return table_; }
  // Selects text number and scrolls to it; a filter that hides it is cleared.
  void showText(std::int32_t number);
  // The number of the text the table's current row shows, -1 for none.
  [[nodiscard]] std::int32_t currentNumber() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void selectNumber(std::int32_t number);

  QLineEdit *filter_ = nullptr;
  QTableView *table_ = nullptr;
  TextsModel *model_ = nullptr;
};

} // namespace tirvol
