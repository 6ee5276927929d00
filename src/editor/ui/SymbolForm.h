#pragma once
// "ASCII Symbol Selection": a 16 × 16 table of the character codes 1 to 255 and 0 (the last cell),
// from which the user picks one character to insert. It opens on "A".
#include <QDialog>

class QTableWidget;

namespace editor::ui {

class SymbolForm final : public QDialog {
 public:
  explicit SymbolForm(QWidget* owner);

  // The chosen character code (0 to 255).
  int Symbol() const { return m_symbol; }
  // What selecting a cell and entering it (Enter, a double click) do; entering closes as OK.
  void SelectCell(int row, int column);
  void EnterCell(int row, int column);
  // The code a cell stands for (row and column counted from 0).
  static int CodeOf(int row, int column) { return (row * 16 + column + 1) % 256; }

 private:
  QTableWidget* m_table;
  int m_symbol = 'A';
};

}  // namespace editor::ui
