/*
 * Shows a multi-select pick list whose rows are copied once, when the form is built, from the
 * address book or the group manager while that store is locked. The base form keeps the rows as
 * two parallel vectors. The texts feed the cell box through callbacks that index m_rows, and
 * Joined reads the results for the selected rows. The destructor detaches those callbacks before
 * m_rows goes.
 */
#include "addressing/ui/PickListForms.h"

#include <QVBoxLayout>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "addressing/ui/FieldText.h"
#include "dialogs/ui/FormButtons.h"
#include "kit/ui/CellBox.h"

namespace addressing::ui {

PickListForm::PickListForm(QWidget* owner, std::string placementName, const char* title, const char* columns,
                           Rows rows)
    : BaseForm(owner, std::move(placementName)), m_rows(std::move(rows)) {
  setObjectName("789");
  setWindowTitle(title);
  auto* column = new QVBoxLayout(this);
  m_list = new kit::ui::wCellBox;
  m_list->setObjectName("790");
  m_list->Model()->SetColumnTitles(columns);
  // The callbacks capture this and read m_rows, which the initializer list has already filled; the
  // row count is the size of texts.
  m_list->Model()->SetSource([this] { return int(m_rows.texts.size()); },
                             [this](int row) { return m_rows.texts[std::size_t(row)]; });
  m_list->SetColumnWidths({90, 150});
  // Pressing Enter in the list accepts the dialog, as OK does.
  m_list->onEnter = [this] { accept(); };
  column->addWidget(m_list, 1);
  column->addWidget(dialogs::ui::MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                             dialogs::HelpTopic::AddressBook));
  resize(480, 320);
  FinishInitialisation();
}

// See ~ListMaintenanceForm: the rows must not be asked for once they are gone.
PickListForm::~PickListForm() { m_list->Model()->SetSource({}, {}); }

std::string PickListForm::Joined(std::size_t which) const {
  std::string joined;
  for (int row : m_list->SelectedRows()) {
    // A selected index outside results is skipped: with three rows, a selected row 5 adds nothing.
    if (row < 0 || std::size_t(row) >= m_rows.results.size()) continue;
    // Commas go only between values: no rows chosen gives "", and two rows give "a,b".
    if (!joined.empty()) joined += ',';
    joined += m_rows.results[std::size_t(row)][which];
  }
  return joined;
}

namespace {

PickListForm::Rows AddressRows(const AddressBook& book) {
  PickListForm::Rows rows;
  auto lock = book.Lock();
  for (const MailAddress& e : book) {
    rows.texts.push_back(CellRowText({e.Alias(), e.FullName(), e.Address()}));
    // Result 0 is the address and result 1 the alias, the indices that Addresses and Aliases pass
    // to Joined.
    rows.results.push_back({e.Address(), e.Alias()});
  }
  return rows;
}

PickListForm::Rows GroupRows(const AddressGroupManager& groups) {
  PickListForm::Rows rows;
  auto lock = groups.Lock();
  for (const AddressGroup& g : groups) {
    rows.texts.push_back(CellRowText({g.Tag(), g.ToLine()}));
    rows.results.push_back({g.Tag()});
  }
  return rows;
}

}  // namespace

PickAddressForm::PickAddressForm(QWidget* owner, const AddressBook& book)
    : PickListForm(owner, "PickAddr", "Address Book Pick List", "Tag`TName`TAddress", AddressRows(book)) {}

PickGroupForm::PickGroupForm(QWidget* owner, const AddressGroupManager& groups)
    : PickListForm(owner, "PickGroup", "Address Group Pick List", "Tag/Alias`TTo Line", GroupRows(groups)) {}

}  // namespace addressing::ui
