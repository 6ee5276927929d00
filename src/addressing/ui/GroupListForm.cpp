#include "addressing/ui/GroupListForm.h"

#include <QTimer>
#include <memory>

#include "addressing/ui/FieldText.h"
#include "addressing/ui/GroupMtcForm.h"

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
    : CollectionListForm(owner, "GroupList",
                         {"Group Address Maintenance", "Tag/Alias`TTo Line`TCount",
                          "Group Maintenance Exit Confirmation", "address groups", dialogs::HelpTopic::AddressBook},
                         std::move(fileName), groups),
      m_book(book) {
  FinishList({110, 300, 50});
}

void GroupListForm::showEvent(QShowEvent* event) {
  CollectionListForm::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  if (m_rows.empty()) QTimer::singleShot(0, this, [this] { New(); });
}

std::string GroupListForm::RowText(int row) const {
  auto lock = m_collection.Lock();
  const AddressGroup& g = *m_rows[std::size_t(row)];
  return CellRowText({g.Tag(), g.ToLine(), std::to_string(g.MemberCount())});
}

bool GroupListForm::NewRow() {
  // The group line of a group with empty tag and to-line and the popup flag off. It joins the
  // manager at once, so that the group file written by the group dialog's Save includes it.
  AddressGroup* group = m_collection.Append(std::make_unique<AddressGroup>("\\\\N"));
  GroupMtcForm form(this, *group, m_collection, m_book);
  if (form.exec() != QDialog::Accepted) {
    m_collection.Remove(group);
    return false;
  }
  m_rows.push_back(group);
  return true;
}

bool GroupListForm::EditRow(int row) {
  AddressGroup& group = *m_rows[std::size_t(row)];
  const std::string membersBefore = MemberLines(group);
  GroupMtcForm form(this, group, m_collection, m_book);
  if (form.exec() != QDialog::Accepted) {
    // Members changed in the group dialog stay even when it is cancelled. They are changes like any
    // other: Done must write them, and Cancel must take them back.
    return MemberLines(group) != membersBefore;
  }
  RowsChanged();
  return true;
}

bool GroupListForm::DeleteRow(int row) {
  std::string toLine;
  {
    auto lock = m_collection.Lock();
    toLine = m_rows[std::size_t(row)]->ToLine();
  }
  return DeleteAfterAsking(row, "Address Group Delete Confirmation",
                           "Are you sure you want to delete the Address Group entry for " + toLine + "?");
}

}  // namespace addressing::ui
