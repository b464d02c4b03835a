#pragma once
// The chosen language's texts as a table for the window: the number and the words of each
// text the filter lets through. One row per text, made by the view as it scrolls: tens of
// thousands of texts cost a vector of their numbers, rebuilt by one pass at each keystroke
// of the filter. Editing a row's words is the Editor's text edit; the rows given new words
// are bold, their tooltip says what the image holds.

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Editor.h"

namespace tirvol {

class TextsModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column { Number = 0, Words = 1 };

  explicit TextsModel(Editor &editor, QObject *parent = nullptr);

  // The Editor's texts were loaded anew (a language confirmed, another image): every row.
  void reload();
  // Only the texts that hold word (as typed), in any case; "" for all of them.
  void setFilter(const QString &word);
  [[nodiscard]] const QString &filter() const { return filter_; }
  // A text's words changed (an edit, an undo, a redo): its row is shown again.
  void textChanged(std::int32_t number);
  // The row of text number (-1 when the filter hides it) and the number of a row.
  [[nodiscard]] int rowOf(std::int32_t number) const;
  [[nodiscard]] std::int32_t numberAt(int row) const {
    return rows_[static_cast<std::size_t>(row)];
  }
  // Called after every edit made through the table (accepted or refused), for the window to
  // show what the Editor says.
  void setOnEdited(std::function<void()> onEdited) { onEdited_ = std::move(onEdited); }

  [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
  void fill();

  Editor &editor_;
  QString filter_;
  std::vector<std::int32_t> rows_; // the numbers shown, in order
  std::function<void()> onEdited_;
};

} // namespace tirvol
