#include "addressing/ui/GroupListForm.h"

#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "addressing/AddressGroupManager.h"
#include "addressing/ui/FieldText.h"
#include "addressing/ui/GroupMtcForm.h"
#include "kit/DialogService.h"

namespace addressing::ui {
namespace {

std::string MemberLines(const AddressGroup& group) {
  std::string lines;
  for (const AddressGroupEntry& member : group) lines += member.MemberLine() + '\n';
  return lines;
}

}  // namespace

GroupListForm::GroupListForm(QWidget* owner, AddressGroupManager& groups, const AddressBook* book,
                             std::string fileName)
    : ListMaintenanceForm(owner, "GroupList",
                          {"Group Address Maintenance", "Tag/Alias`TTo Line`TCount",
                           "Group Maintenance Exit Confirmation", "address groups", dialogs::HelpTopic::AddressBook},
                          std::move(fileName)),
      m_groups(groups),
      m_book(book) {
  FillRows();
  FinishList({110, 300, 50});
}

void GroupListForm::FillRows() {
  auto lock = m_groups.Lock();
  m_rows.clear();
  for (AddressGroup& group : m_groups) m_rows.push_back(&group);
}

void GroupListForm::showEvent(QShowEvent* event) {
  ListMaintenanceForm::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  if (m_rows.empty()) QTimer::singleShot(0, this, [this] { New(); });
}

const AddressGroup* GroupListForm::GroupAt(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[std::size_t(row)] : nullptr;
}

std::string GroupListForm::RowText(int row) const {
  auto lock = m_groups.Lock();
  const AddressGroup& g = *m_rows[std::size_t(row)];
  return CellRowText({g.Tag(), g.ToLine(), std::to_string(g.MemberCount())});
}

bool GroupListForm::NewRow() {
  // The group line of a group with empty tag and to-line and the popup flag off. It joins the
  // manager at once, so that the group file written by the group dialog's Save includes it.
  AddressGroup* group = m_groups.Append(std::make_unique<AddressGroup>("\\\\N"));
  GroupMtcForm form(this, *group, m_groups, m_book);
  if (form.exec() != QDialog::Accepted) {
    m_groups.Remove(group);
    return false;
  }
  m_rows.push_back(group);
  return true;
}

bool GroupListForm::EditRow(int row) {
  AddressGroup& group = *m_rows[std::size_t(row)];
  const std::string membersBefore = MemberLines(group);
  GroupMtcForm form(this, group, m_groups, m_book);
  if (form.exec() != QDialog::Accepted) {
    // Members changed in the group dialog stay even when it is cancelled. They are changes like any
    // other: Done must write them, and Cancel must take them back.
    return MemberLines(group) != membersBefore;
  }
  FillRows();
  RowsChanged();
  return true;
}

bool GroupListForm::DeleteRow(int row) {
  AddressGroup* group = m_rows[std::size_t(row)];
  std::string toLine;
  {
    auto lock = m_groups.Lock();
    toLine = group->ToLine();
  }
  if (kit::ShowMessage("Address Group Delete Confirmation",
                       "Are you sure you want to delete the Address Group entry for " + toLine + "?",
                       kit::MessageButtons::OkCancel, kit::MessageIcon::Question, kit::HelpButton::Yes) != kit::MBID_OK)
    return false;
  m_rows.erase(m_rows.begin() + row);
  m_groups.Remove(group);
  return true;
}

int GroupListForm::SaveCollection(const std::string& fileName) {
  int error = 0;
  return m_groups.Save(fileName, &error) == 0 ? 0 : (error ? error : EIO);
}

void GroupListForm::ReloadCollection(const std::string& fileName) {
  m_rows.clear();
  RowsChanged();
  m_groups.Load(fileName, ClearFirst::Yes);
}

}  // namespace addressing::ui
