#pragma once
// The multi-column list of the index views. Rows are tagged texts ("`T" next column, "`A<n>"
// attribute n, "`R" row start) fetched on demand from the owner's list through a callback, so the
// model holds nothing per row: a hundred thousand rows cost one reset, and painting parses only the
// rows on screen.
#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QTreeView>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kit::ui {

// One row text split into its cells and attributes.
struct CellRow {
  std::vector<QString> cells;
  std::vector<int> attributes;
};
CellRow ParseCellRow(const std::string& text);

struct CellAttribute {
  QIcon icon;
  QColor colour;  // invalid: the default text colour
  bool bold = false;
};

class CellBoxModel final : public QAbstractTableModel {
 public:
  using RowCount = std::function<int()>;
  using RowText = std::function<std::string(int row)>;

  explicit CellBoxModel(QObject* parent = nullptr);

  void SetSource(RowCount count, RowText text);
  void SetColumnTitles(const std::string& titles);
  void SetAttribute(int number, CellAttribute attribute);
  // The owner's rows changed: all of them, or one.
  void Reload();
  void RowChanged(int row);
  // A row's emphasis ("open") on top of its attributes.
  std::function<bool(int row)> emphasised;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const CellRow& Row(int row) const;

 private:
  RowCount m_count;
  RowText m_text;
  CellRow m_titles;
  int m_rows = 0;
  std::map<int, CellAttribute> m_attributes;
  // Painting asks for every cell and role of a row in turn; parsing it once serves them all.
  mutable int m_cachedRow = -1;
  mutable CellRow m_cached;
};

class wCellBox final : public QTreeView {
 public:
  explicit wCellBox(QWidget* parent = nullptr);

  CellBoxModel* Model() const { return m_model; }
  void SetColumnWidths(const std::vector<int>& widths);

  std::vector<int> SelectedRows() const;  // ascending
  void SelectOnly(int row);
  void SelectRows(const std::vector<int>& rows);
  void SelectAllRows();
  void UnselectAll();

  std::function<void()> onEnter;
  std::function<void()> onDelete;
  // The space bar on a row: lists whose rows switch between two states (a member on or off).
  std::function<void()> onToggle;
  std::function<void(QPoint globalPos, bool onRow)> onContextMenu;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CellBoxModel* m_model;
};

}  // namespace kit::ui
