/*
 * Shows the filters as a list dialog built on CollectionListForm, each row pointing at a Filter in
 * the manager and displayed as its alias and description. New and Edit open FilterForm with the
 * shared context, whose filterAdded hook lets a filter made inside FilterForm join this list as a
 * row. Delete asks first, then takes the row and its entry away.
 */
#include "addressing/ui/FilterListForm.h"

#include <memory>

#include "addressing/ui/FieldText.h"

namespace addressing::ui {

FilterListForm::FilterListForm(QWidget* owner, FilterManager& filters, FilterFormContext context,
                               std::string fileName)
    : CollectionListForm(owner, "FilterList",
                         {"Filter Maintenance", "Tag/Alias`TName`TFilter`TPopup?",
                          "Filter Maintenance Exit Confirmation", "filters", dialogs::HelpTopic::Filters},
                         std::move(fileName), filters),
      m_context(std::move(context)) {
  // The filter dialog must work on the same manager this list shows.
  m_context.filters = &m_collection;
  // A filter made from inside the filter dialog (as a secondary filter) is a new row like any other.
  m_context.filterAdded = [this](Filter* added) {
    // This runs outside New, so it marks the change and reloads the list itself.
    m_rows.push_back(added);
    SetChanged();
    RowsChanged();
  };
  FinishList({90, 220, 120, 50});
}

std::string FilterListForm::RowText(int row) const {
  auto lock = m_collection.Lock();
  const Filter& f = *m_rows[std::size_t(row)];
  return CellRowText({f.alias, f.description});
}

bool FilterListForm::NewRow() {
  Filter made;
  FilterForm form(this, made, m_context);
  if (form.exec() != QDialog::Accepted) return false;
  // Only an accepted dialog gets here: the edited copy becomes a new Filter that Append takes, and
  // the returned pointer is the last row.
  m_rows.push_back(m_collection.Append(std::make_unique<Filter>(made)));
  return true;
}

bool FilterListForm::EditRow(int row) {
  FilterForm form(this, *m_rows[std::size_t(row)], m_context);
  // The filter is edited in place; it counts as a change only when accepted and the form reports a
  // modification.
  return form.exec() == QDialog::Accepted && form.Modified();
}

bool FilterListForm::DeleteRow(int row) {
  std::string description;
  {
    auto lock = m_collection.Lock();
    // The text is copied under the lock, which is released before the question is shown.
    description = m_rows[std::size_t(row)]->description.str();
  }
  return DeleteAfterAsking(row, "EMail Filter Delete Confirmation",
                           "Are you sure you want to delete the email Filter entry for " + description + "?");
}

}  // namespace addressing::ui
