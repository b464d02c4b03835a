/*
 * Shows the Editor's texts as a flat table of two columns, filtered by a word. The model holds no
 * text of its own: fill() stores the numbers of the matching texts in rows_, and data() turns a
 * row into its number and asks the Editor for the words at that moment. A new filter or reload()
 * rebuilds rows_ inside a model reset, while a single changed text only has its row announced.
 * Edits go the other way, from setData() to the Editor, and then to the window's callback.
 */
#include "TextsModel.h"

#include <QFont>

#include <algorithm>

#include "text/cp1251.h"
#include "text/search.h"

namespace tirvol {

namespace {
QString ui(const std::string &w1251) { return QString::fromStdString(cp1251ToUtf8(w1251)); }
} // namespace

TextsModel::TextsModel(Editor &editor, QObject *parent)
    : QAbstractTableModel(parent), editor_(editor) {
  fill();
}

// Fills rows_ in ascending order of number, which rowOf() needs for its binary search. When
// searchWord() gives no word at all the table is left empty, while an empty word lets every text
// through without reading any of them.
void TextsModel::fill() {
  rows_.clear();
  const std::int32_t count = editor_.textCount();
  const auto word = searchWord(filter_.toStdString());
  if (!word)
    return; // a letter no text of the phone can hold
  if (word->empty()) {
    rows_.resize(static_cast<std::size_t>(count));
    for (std::int32_t n = 0; n < count; ++n)
      rows_[static_cast<std::size_t>(n)] = n;
    return;
  }
  for (std::int32_t n = 0; n < count; ++n)
    if (holdsWord(editor_.textWords(n), *word))
      rows_.push_back(n);
}

void TextsModel::reload() {
  // rows_ may change only between these two calls: a reset makes the view drop its indexes,
  // current item included, so a caller that wants to keep the selection must restore it.
  beginResetModel();
  fill();
  endResetModel();
}

void TextsModel::setFilter(const QString &word) {
  if (word == filter_)
    return;
  filter_ = word;
  reload();
}

void TextsModel::textChanged(std::int32_t number) {
  // The filter is not run again: a row edited out of what it shows stays until the next
  // keystroke, as the user is looking at it.
  if (const int row = rowOf(number); row >= 0)
    emit dataChanged(index(row, Number), index(row, Words));
}

// With rows_ holding 2, 5 and 9, number 5 gives row 1; for 6 the search stops at 9, which differs,
// so the answer is -1.
int TextsModel::rowOf(std::int32_t number) const {
  const auto it = std::lower_bound(rows_.begin(), rows_.end(), number);
  return it != rows_.end() && *it == number ? static_cast<int>(it - rows_.begin()) : -1;
}

int TextsModel::rowCount(const QModelIndex &parent) const {
  // The table is flat: only the invalid root index has rows, a cell has none.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TextsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant TextsModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  const std::int32_t n = numberAt(index.row());
  // rows_ is a snapshot, so until the next reload() it may name numbers beyond a text count that
  // has since shrunk.
  if (n >= editor_.textCount())
    return {};
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return index.column() == Number ? QVariant(n) : QVariant(ui(editor_.textWords(n)));
  case Qt::TextAlignmentRole:
    return index.column() == Number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  case Qt::FontRole:
    if (editor_.textChanged(n)) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  case Qt::ToolTipRole:
    // The map's value is shown as the text in the image, while the cell itself shows the edited
    // words.
    if (const auto it = editor_.model.changedTexts.find(n); it != editor_.model.changedTexts.end())
      return QString::fromUtf8("Изменён; в образе: «") + ui(it->second) + QString::fromUtf8("»");
    return {};
  default:
    return {};
  }
}

QVariant TextsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  return section == Number ? QString::fromUtf8("№") : QString::fromUtf8("Текст");
}

Qt::ItemFlags TextsModel::flags(const QModelIndex &index) const {
  const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Not while the analysis refills the key tree (it lets the window's events run), as the
  // tree's own edits wait for it.
  const bool editable = index.isValid() && index.column() == Words && !editor_.analysing();
  return editable ? flags | Qt::ItemIsEditable : flags;
}

bool TextsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != Words ||
      index.row() >= rowCount())
    return false;
  const bool changed = editor_.setTextTyped(numberAt(index.row()), value.toString().toStdString());
  // Called for a refused edit too, so the window can show the reason; the result still tells the
  // view whether the text changed.
  if (onEdited_)
    onEdited_();
  return changed;
}

} // namespace tirvol
