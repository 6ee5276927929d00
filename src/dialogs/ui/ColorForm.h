#pragma once
// The colour dialog: a 2 × 8 table of colour cells, a choice of whether the table edits the
// foreground or the background colour, and a sample text in both colours.
#include <QDialog>
#include <cstdint>
#include <vector>

class QLabel;
class QRadioButton;
class QToolButton;

namespace dialogs::ui {

class ColorForm final : public QDialog {
 public:
  ColorForm(QWidget* owner, std::int32_t foreground, std::int32_t background);

  std::int32_t Foreground() const;
  std::int32_t Background() const;
  // The cell the table shows as selected (0–15), −1 for none (a colour the table does not hold).
  int SelectedCell() const { return m_selected; }
  // What a click on a cell does (selecting it; a double click also closes the dialog as OK).
  void SelectCell(int cell);
  void EnterCell(int cell);
  void ChooseForeground(bool foreground);

 private:
  void ShowSelection();
  void PaintSample();

  std::int32_t m_foreground;
  std::int32_t m_background;
  int m_foregroundCell;  // −1: the colour is not in the table
  int m_backgroundCell;
  int m_selected = 0;
  bool m_editingForeground = true;
  std::vector<QToolButton*> m_cells;
  QRadioButton* m_foregroundButton;
  QRadioButton* m_backgroundButton;
  QLabel* m_sample;
};

}  // namespace dialogs::ui
