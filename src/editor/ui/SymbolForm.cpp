/*
 * Shows the 256 character codes in a 16 by 16 table; CodeOf maps each cell to its code and
 * CellText sets what the cell displays. Moving the current cell records that cell's code as the
 * symbol. Enter or a double click records it and accepts the dialog, and the owner then reads
 * Symbol().
 */
#include "editor/ui/SymbolForm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialogs/ui/FormButtons.h"

namespace editor::ui {
namespace {

// What a cell shows: the character itself, or the control picture of a control code.
QString CellText(int code) {
  // Control codes show as their control pictures, so code 9 shows as U+2409 and the last cell's
  // code 0 as U+2400; 127 shows as U+2421, and 128 to 159 show as their hex value, so 155 shows as
  // "9B".
  if (code < 32) return QString(QChar(char16_t(0x2400 + code)));
  if (code == 127) return QString(QChar(char16_t(0x2421)));
  if (code >= 128 && code < 160) return QString::number(code, 16).toUpper();
  return QString(QChar(char16_t(code)));
}

// The table reports Enter on a cell as entering it.
class SymbolTable final : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  std::function<void(int, int)> onEnter;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Return and Enter go to onEnter in place of the table's own handling; other keys, and a table
    // without onEnter, keep the default behaviour.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onEnter) {
      onEnter(currentRow(), currentColumn());
      return;
    }
    QTableWidget::keyPressEvent(event);
  }
};

}  // namespace

SymbolForm::SymbolForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("ASCII Symbol Selection"));
  auto* table = new SymbolTable(16, 16);
  m_table = table;
  m_table->setObjectName(QStringLiteral("symbols"));
  m_table->horizontalHeader()->hide();
  m_table->verticalHeader()->hide();
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->horizontalHeader()->setDefaultSectionSize(24);
  m_table->verticalHeader()->setDefaultSectionSize(22);
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 16; ++column) {
      auto* item = new QTableWidgetItem(CellText(CodeOf(row, column)));
      item->setTextAlignment(Qt::AlignCenter);
      m_table->setItem(row, column, item);
    }
  m_table->setMinimumSize(16 * 24 + 4, 16 * 22 + 4);
  connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row, int column) { SelectCell(row, column); });
  connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) { EnterCell(row, column); });
  table->onEnter = [this](int row, int column) { EnterCell(row, column); };
  // Code 65 is 'A', and CodeOf adds one to the cell index, so the cell is index 64: row 4, column
  // 0.
  int a = 'A' - 1;
  m_table->setCurrentCell(a / 16, a % 16);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_table);
  layout->addWidget(dialogs::ui::MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialogs::HelpTopic::Dialogs));
}

void SymbolForm::SelectCell(int row, int column) {
  // currentCellChanged reports -1 for row and column when no cell is current, and in that case the
  // symbol stays as it was.
  if (row < 0 || column < 0) return;
  m_symbol = CodeOf(row, column);
  if (m_table->currentRow() != row || m_table->currentColumn() != column) m_table->setCurrentCell(row, column);
}

void SymbolForm::EnterCell(int row, int column) {
  SelectCell(row, column);
  accept();
}

}  // namespace editor::ui
