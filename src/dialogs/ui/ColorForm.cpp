/*
 * Builds the colour dialog and keeps its state in step. Each of the 16 cells calls SelectCell on a
 * click and EnterCell on a double click; SelectCell writes the cell and its colour into whichever
 * side, foreground or background, is being edited, then refreshes the checked cell and the sample.
 * ChooseForeground switches the edited side and moves the selection to that side's cell. The radio
 * buttons, m_selected and m_editingForeground have to agree, so ChooseForeground also sets the
 * buttons when it is called directly.
 */
#include "dialogs/ui/ColorForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/ColorTable.h"

namespace dialogs::ui {
namespace {

// Indexes the table does not know come out black, through ColorValue.
QColor ToQColor(std::int32_t index) {
  Rgb c = ColorValue(index);
  return QColor(c.r, c.g, c.b);
}

// A cell that reports a double click as "enter".
class CellButton final : public QToolButton {
 public:
  // Left empty unless the dialog sets it, in which case a double click does nothing more than the
  // button's own handling.
  std::function<void()> onEnter;

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (onEnter) onEnter();
  }
};

}  // namespace

ColorForm::ColorForm(QWidget* owner, std::int32_t foreground, std::int32_t background) : QDialog(owner) {
  setWindowTitle("Colors");
  // A colour the table does not hold selects no cell and stays as it is until a cell is picked.
  m_foreground = foreground;
  m_background = background;
  m_foregroundCell = CellOfColor(foreground);
  m_backgroundCell = CellOfColor(background);
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Cells fill two rows of eight in kColorCells order: cell 9 lands at row 1, column 1.
  for (int i = 0; i < 16; ++i) {
    auto* cell = new CellButton;
    cell->setCheckable(true);
    cell->setFixedSize(28, 22);
    cell->setStyleSheet(QString("QToolButton { background: %1; border: 1px solid gray; }"
                                "QToolButton:checked { border: 3px solid palette(highlight); }")
                            .arg(ToQColor(kColorCells[std::size_t(i)]).name()));
    // The index is captured by value, so each lambda keeps its own cell.
    connect(cell, &QToolButton::clicked, this, [this, i] { SelectCell(i); });
    cell->onEnter = [this, i] { EnterCell(i); };
    grid->addWidget(cell, i / 8, i % 8);
    m_cells.push_back(cell);
  }
  column->addLayout(grid);
  auto* choice = new QHBoxLayout;
  m_foregroundButton = new QRadioButton("&Foreground");
  m_backgroundButton = new QRadioButton("&Background");
  choice->addWidget(m_foregroundButton);
  choice->addWidget(m_backgroundButton);
  column->addLayout(choice);
  m_sample = new QLabel("Sample text");
  m_sample->setAutoFillBackground(true);
  m_sample->setAlignment(Qt::AlignCenter);
  m_sample->setMinimumHeight(32);
  column->addWidget(m_sample);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  // Only the foreground button is connected: checking background unchecks foreground, so both
  // directions arrive here with `on` false or true.
  connect(m_foregroundButton, &QRadioButton::toggled, this, [this](bool on) { ChooseForeground(on); });
  // Editing already starts on the foreground, so the handler returns early here and m_selected is
  // set by hand next.
  m_foregroundButton->setChecked(true);
  m_selected = m_foregroundCell;
  ShowSelection();
  PaintSample();
}

std::int32_t ColorForm::Foreground() const { return m_foreground; }
std::int32_t ColorForm::Background() const { return m_background; }

void ColorForm::SelectCell(int cell) {
  // Numbers outside 0–15 are ignored.
  if (cell < 0 || cell >= 16) return;
  m_selected = cell;
  (m_editingForeground ? m_foregroundCell : m_backgroundCell) = cell;
  (m_editingForeground ? m_foreground : m_background) = kColorCells[std::size_t(cell)];
  ShowSelection();
  PaintSample();
}

void ColorForm::EnterCell(int cell) {
  SelectCell(cell);
  // Selecting first means accept returns the colour of the cell that was double-clicked.
  accept();
}

void ColorForm::ChooseForeground(bool foreground) {
  // Repeated calls for the same side change nothing and keep the toggled signal from looping back.
  if (foreground == m_editingForeground) return;
  m_editingForeground = foreground;
  if (m_foregroundButton->isChecked() != foreground) m_foregroundButton->setChecked(foreground);
  if (m_backgroundButton->isChecked() == foreground) m_backgroundButton->setChecked(!foreground);
  // Either side's cell may be -1, and then no cell shows as checked.
  m_selected = foreground ? m_foregroundCell : m_backgroundCell;
  ShowSelection();
}

void ColorForm::ShowSelection() {
  // Also re-checks a selected cell that a click had just toggled off, since the cells are
  // checkable.
  for (int i = 0; i < int(m_cells.size()); ++i) m_cells[std::size_t(i)]->setChecked(i == m_selected);
}

void ColorForm::PaintSample() {
  QPalette p = m_sample->palette();
  // Reads the stored indexes rather than the cells, so colours the table does not hold are still
  // painted.
  p.setColor(QPalette::WindowText, ToQColor(Foreground()));
  p.setColor(QPalette::Window, ToQColor(Background()));
  m_sample->setPalette(p);
}

}  // namespace dialogs::ui
