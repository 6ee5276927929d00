#include "addressing/ui/FilterListForm.h"

#include <cerrno>
#include <memory>

#include "addressing/FilterManager.h"
#include "addressing/ui/FieldText.h"
#include "kit/DialogService.h"

namespace addressing::ui {

FilterListForm::FilterListForm(QWidget* owner, FilterManager& filters, FilterFormContext context,
                               std::string fileName)
    : ListMaintenanceForm(owner, "FilterList",
                          {"Filter Maintenance", "Tag/Alias`TName`TFilter`TPopup?",
                           "Filter Maintenance Exit Confirmation", "filters", dialogs::HelpTopic::Filters},
                          std::move(fileName)),
      m_filters(filters),
      m_context(std::move(context)) {
  m_context.filters = &m_filters;
  // A filter made from inside the filter dialog (as a secondary filter) is a new row like any other.
  m_context.filterAdded = [this](Filter* added) {
    m_rows.push_back(added);
    SetChanged();
    RowsChanged();
  };
  {
    auto lock = m_filters.Lock();
    m_rows.reserve(m_filters.Count());
    for (Filter& filter : m_filters) m_rows.push_back(&filter);
  }
  FinishList({90, 220, 120, 50});
}

const Filter* FilterListForm::FilterAt(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[std::size_t(row)] : nullptr;
}

std::string FilterListForm::RowText(int row) const {
  auto lock = m_filters.Lock();
  const Filter& f = *m_rows[std::size_t(row)];
  return CellRowText({f.alias, f.description});
}

bool FilterListForm::NewRow() {
  Filter made;
  FilterForm form(this, made, m_context);
  if (form.exec() != QDialog::Accepted) return false;
  m_rows.push_back(m_filters.Append(std::make_unique<Filter>(made)));
  return true;
}

bool FilterListForm::EditRow(int row) {
  FilterForm form(this, *m_rows[std::size_t(row)], m_context);
  return form.exec() == QDialog::Accepted && form.Modified();
}

bool FilterListForm::DeleteRow(int row) {
  Filter* filter = m_rows[std::size_t(row)];
  std::string description;
  {
    auto lock = m_filters.Lock();
    description = filter->description.str();
  }
  if (kit::ShowMessage("EMail Filter Delete Confirmation",
                       "Are you sure you want to delete the email Filter entry for " + description + "?",
                       kit::MessageButtons::OkCancel, kit::MessageIcon::Question, kit::HelpButton::Yes) != kit::MBID_OK)
    return false;
  m_rows.erase(m_rows.begin() + row);
  m_filters.Remove(filter);
  return true;
}

int FilterListForm::SaveCollection(const std::string& fileName) {
  int error = 0;
  return m_filters.Save(fileName, &error) == 0 ? 0 : (error ? error : EIO);
}

void FilterListForm::ReloadCollection(const std::string& fileName) {
  m_rows.clear();
  RowsChanged();
  m_filters.Load(fileName, ClearFirst::Yes);
}

}  // namespace addressing::ui
