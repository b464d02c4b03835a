#include "TextsPanel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "TextsModel.h"

namespace tirvol {

TextsPanel::TextsPanel(QWidget *parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("textsPanel"));
  setWindowTitle(QString::fromUtf8("Тексты"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("textsFilter"));
  filter_->setPlaceholderText(QString::fromUtf8("Найти: слово в любом регистре"));
  filter_->setClearButtonEnabled(true);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("textsTable"));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Rows of one height and a number column of fixed width: the view never measures the
  // tens of thousands of rows it does not show.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->installEventFilter(this);
  filter_->installEventFilter(this);
  layout->addWidget(filter_);
  layout->addWidget(table_);
  resize(360, 420);

  connect(filter_, &QLineEdit::textChanged, this, [this](const QString &word) {
    if (!model_)
      return;
    const std::int32_t current = currentNumber();
    model_->setFilter(word);
    selectNumber(current);
  });
}

void TextsPanel::setModel(TextsModel *model) {
  model_ = model;
  table_->setModel(model);
  if (!model)
    return;
  model->setFilter(filter_->text());
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  table_->setColumnWidth(0, fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8);
}

std::int32_t TextsPanel::currentNumber() const {
  const QModelIndex current = table_->currentIndex();
  return model_ && current.isValid() ? model_->numberAt(current.row()) : -1;
}

void TextsPanel::selectNumber(std::int32_t number) {
  const int row = model_ && number >= 0 ? model_->rowOf(number) : -1;
  if (row < 0)
    return;
  const QModelIndex at = model_->index(row, TextsModel::Words);
  table_->setCurrentIndex(at);
  table_->scrollTo(at, QAbstractItemView::PositionAtCenter);
}

void TextsPanel::showText(std::int32_t number) {
  if (!model_ || number < 0)
    return;
  if (model_->rowOf(number) < 0)
    filter_->clear();
  selectNumber(number);
}

bool TextsPanel::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter in the table edits the current row's words (not the Enter that an open cell
    // editor passes on once it has ended the edit); in the filter box it goes to the table,
    // as the Down key does.
    if (watched == table_ && enter && focusWidget() == table_ && table_->currentIndex().isValid()) {
      table_->edit(table_->currentIndex().siblingAtColumn(TextsModel::Words));
      return true;
    }
    if (watched == filter_ && (enter || key->key() == Qt::Key_Down)) {
      table_->setFocus();
      if (!table_->currentIndex().isValid() && model_ && model_->rowCount() > 0)
        table_->setCurrentIndex(model_->index(0, TextsModel::Words));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace tirvol
