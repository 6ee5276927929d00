/*
 * A flat, read-only list built on a table model that pulls its row count and row texts through
 * callbacks. ParseCellRow splits a tagged text into cells and attribute numbers, and the model
 * keeps only the last parsed row. data() turns those numbers, looked up in the attribute table,
 * into an icon, a colour and a font. wCellBox shows the model as a tree view without branches and
 * hands Enter, Delete, space, double clicks and context menus to callbacks.
 */
#include "kit/ui/CellBox.h"

#include <QFont>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <algorithm>

#include "kit/ui/Mnemonics.h"

namespace kit::ui {

CellRow ParseCellRow(const std::string& text) {
  CellRow row;
  std::string cell;
  auto finish = [&] {
    row.cells.push_back(DisplayText(cell));
    cell.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backtick at the very end has no tag and is kept as plain text.
    if (text[i] != '`' || i + 1 >= text.size()) {
      cell += text[i];
      continue;
    }
    // Example: "a`Tb`A12`Rc" gives cells made from "a" and "bc" with attribute 12, because "`T"
    // closes a cell, "`A" reads the digits after it (none give 0), "`R" is dropped and any other
    // tag stays in the text.
    char tag = text[++i];
    if (tag == 'T') {
      finish();
    } else if (tag == 'A') {
      int n = 0;
      while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') n = n * 10 + (text[++i] - '0');
      row.attributes.push_back(n);
    } else if (tag != 'R') {
      cell += '`';
      cell += tag;
    }
  }
  // The last cell needs no closing tag, so even an empty text yields one empty cell.
  finish();
  return row;
}

CellBoxModel::CellBoxModel(QObject* parent) : QAbstractTableModel(parent) {}

void CellBoxModel::SetSource(RowCount count, RowText text) {
  m_count = std::move(count);
  m_text = std::move(text);
  Reload();
}

void CellBoxModel::SetColumnTitles(const std::string& titles) {
  beginResetModel();
  m_titles = ParseCellRow(titles);
  // Dropping the cached row keeps data() from serving a parse made before the change.
  m_cachedRow = -1;
  endResetModel();
}

void CellBoxModel::SetAttribute(int number, CellAttribute attribute) { m_attributes[number] = std::move(attribute); }

void CellBoxModel::Reload() {
  beginResetModel();
  m_rows = m_count ? m_count() : 0;
  m_cachedRow = -1;
  endResetModel();
}

void CellBoxModel::RowChanged(int row) {
  if (row < 0 || row >= m_rows) return;
  // Only a change to the cached row drops the cache; other rows are parsed afresh anyway.
  if (row == m_cachedRow) m_cachedRow = -1;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int CellBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int CellBoxModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_titles.cells.size());
}

const CellRow& CellBoxModel::Row(int row) const {
  // Asking again for the cached row returns the stored parse; any other row replaces it.
  if (row != m_cachedRow) {
    m_cached = m_text ? ParseCellRow(m_text(row)) : CellRow{};
    m_cachedRow = row;
  }
  return m_cached;
}

QVariant CellBoxModel::data(const QModelIndex& index, int role) const {
  // Rows at or beyond the count taken at the last Reload get no data.
  if (!index.isValid() || index.row() >= m_rows) return {};
  const CellRow& row = Row(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return index.column() < int(row.cells.size()) ? row.cells[index.column()] : QString();
    case Qt::DecorationRole:
      if (index.column() != 0) return {};
      // The first attribute that has an icon gives the icon, and only in column 0.
      for (int a : row.attributes)
        if (auto it = m_attributes.find(a); it != m_attributes.end() && !it->second.icon.isNull()) return it->second.icon;
      return {};
    case Qt::ForegroundRole: {
      QColor colour;
      for (int a : row.attributes)
        if (auto it = m_attributes.find(a); it != m_attributes.end() && it->second.colour.isValid())
          colour = it->second.colour;  // the last one wins: new arrivals over the status
      return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::FontRole: {
      // An emphasised row is bold italic, a row with a bold attribute is bold, any other row keeps
      // the default font.
      bool bold = emphasised && emphasised(index.row());
      for (int a : row.attributes)
        if (auto it = m_attributes.find(a); it != m_attributes.end()) bold = bold || it->second.bold;
      if (!bold) return {};
      QFont font;
      font.setBold(true);
      if (emphasised && emphasised(index.row())) font.setItalic(true);
      return font;
    }
    default:
      return {};
  }
}

QVariant CellBoxModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only column titles exist; rows have no header.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= int(m_titles.cells.size())) return {};
  return m_titles.cells[section];
}

wCellBox::wCellBox(QWidget* parent) : QTreeView(parent), m_model(new CellBoxModel(this)) {
  setModel(m_model);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);  // lets the view lay out a hundred thousand rows without asking each
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  header()->setStretchLastSection(true);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QModelIndex at = indexAt(pos);
    // A right click on an unselected row selects just that row first; on a selected row the
    // selection is kept.
    if (at.isValid() && !selectionModel()->isRowSelected(at.row(), {})) SelectOnly(at.row());
    if (onContextMenu) onContextMenu(viewport()->mapToGlobal(pos), at.isValid());
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
    if (onEnter) onEnter();
  });
}

void wCellBox::SetColumnWidths(const std::vector<int>& widths) {
  for (std::size_t i = 0; i < widths.size(); ++i) setColumnWidth(int(i), widths[i]);
}

// Ranges may overlap, so rows are sorted and duplicates removed.
std::vector<int> wCellBox::SelectedRows() const {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void wCellBox::SelectOnly(int row) {
  if (row < 0 || row >= m_model->rowCount()) return;
  QModelIndex at = m_model->index(row, 0);
  selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(at);
}

void wCellBox::SelectRows(const std::vector<int>& rows) {
  QItemSelection selection;
  int last = m_model->columnCount() - 1;
  std::vector<int> sorted(rows);
  std::sort(sorted.begin(), sorted.end());
  // Runs of neighbouring rows become one range: the view handles few ranges much faster than many.
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] <= sorted[j] + 1) ++j;
    // Each range is clipped to the existing rows; a run wholly outside them adds nothing.
    int top = std::max(0, sorted[i]), bottom = std::min(sorted[j], m_model->rowCount() - 1);
    if (top <= bottom) selection.select(m_model->index(top, 0), m_model->index(bottom, last));
    i = j + 1;
  }
  // Select adds to the present selection instead of replacing it.
  selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void wCellBox::SelectAllRows() { selectAll(); }

void wCellBox::UnselectAll() { clearSelection(); }

void wCellBox::keyPressEvent(QKeyEvent* event) {
  // Each key goes to its callback only when one is set; otherwise the view handles it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onEnter) return onEnter();
  if (event->key() == Qt::Key_Delete && onDelete) return onDelete();
  if (event->key() == Qt::Key_Space && onToggle) return onToggle();
  QTreeView::keyPressEvent(event);
}

}  // namespace kit::ui
