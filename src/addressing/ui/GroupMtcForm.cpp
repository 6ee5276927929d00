/*
 * Edits one address group: tag, to-line, description, popup flag and a member list drawn from the
 * group live through a cell-box source. The four fields are copied into the group only in accept,
 * which then saves the whole manager to the group file. The member actions work on the group
 * itself under the manager's lock, each followed by a full reload or a single-row refresh of the
 * list. The destructor detaches the row source so the list cannot read the group after the form is
 * gone.
 */
#include "addressing/ui/GroupMtcForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cstring>
#include <memory>

#include "addressing/AddressGroupManager.h"
#include "addressing/MemberResolution.h"
#include "addressing/ui/FieldText.h"
#include "addressing/ui/GroupAddressForm.h"
#include "dialogs/ui/FormButtons.h"
#include "kit/DialogService.h"
#include "kit/ui/CellBox.h"
#include "kit/ui/Mnemonics.h"

namespace addressing::ui {
namespace {

// Attribute numbers that RowText names with the "`A1" and "`A2" row prefixes, choosing each row's
// icon.
constexpr int kEnabledIcon = 1;
constexpr int kDisabledIcon = 2;

}  // namespace

GroupMtcForm::GroupMtcForm(QWidget* owner, AddressGroup& group, AddressGroupManager& groups, const AddressBook* book,
                           std::string fileName)
    : BaseForm(owner, "GroupMtc"), m_group(group), m_groups(groups), m_book(book), m_fileName(std::move(fileName)) {
  setObjectName("855");
  setWindowTitle("Distribution Group Maintenance");
  // Held until the constructor ends, so the group's fields and member count are read under the
  // lock.
  auto lock = m_groups.Lock();
  auto* column = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  m_tag = new QLineEdit(Shown(group.Tag()));
  m_tag->setObjectName("852");
  m_tag->setMaxLength(60);
  m_toLine = new QLineEdit(Shown(group.ToLine()));
  m_toLine->setObjectName("853");
  m_toLine->setMaxLength(80);
  // The description allows at most 12400 characters.
  m_description = new LimitedTextEdit(12400);
  m_description->setObjectName("791");
  m_description->setPlainText(Shown(group.Description()));
  m_description->setMaximumHeight(80);
  fields->addRow("Group tag:", m_tag);
  fields->addRow("To line:", m_toLine);
  fields->addRow("Description:", m_description);
  column->addLayout(fields);
  m_popup = new QCheckBox(kit::ui::MnemonicText("~List in RMB popup menu"));
  m_popup->setObjectName("855");
  m_popup->setChecked(group.PopupFlag() == Popup::On);
  column->addWidget(m_popup);

  auto* memberRow = new QHBoxLayout;
  m_members = new kit::ui::wCellBox;
  m_members->setObjectName("14001");
  m_members->Model()->SetColumnTitles("Address`TResolves to");
  QStyle* style = QApplication::style();
  m_members->Model()->SetAttribute(kEnabledIcon, {style->standardIcon(QStyle::SP_DialogApplyButton), {}, false});
  // Disabled members show the cancel icon and gray text.
  m_members->Model()->SetAttribute(kDisabledIcon,
                                   {style->standardIcon(QStyle::SP_DialogCancelButton), QColor(Qt::gray), false});
  // Both callbacks read the group on every redraw, so a reload shows member changes at once.
  m_members->Model()->SetSource([this] { return int(m_group.MemberCount()); },
                                [this](int row) { return RowText(row); });
  m_members->SetColumnWidths({200});
  m_members->setToolTip("Enter edits the member; the space bar switches it on or off.");
  m_members->onEnter = [this] { EditSelected(); };
  m_members->onDelete = [this] { DeleteSelected(); };
  m_members->onToggle = [this] { ToggleSelected(); };
  memberRow->addWidget(m_members, 1);
  auto* memberButtons = new QVBoxLayout;
  auto button = [&](const char* id, const char* label, void (GroupMtcForm::*act)()) {
    auto* b = new QPushButton(kit::ui::MnemonicText(label));
    b->setObjectName(id);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, act] { (this->*act)(); });
    memberButtons->addWidget(b);
  };
  button("8001", "~Add", &GroupMtcForm::Add);
  button("768", "~Edit", &GroupMtcForm::EditSelected);
  button("769", "~Delete", &GroupMtcForm::DeleteSelected);
  memberButtons->addStretch(1);
  memberRow->addLayout(memberButtons);
  column->addLayout(memberRow, 1);

  auto* buttons = dialogs::ui::MakeButtons(this, QDialogButtonBox::Save | QDialogButtonBox::Cancel,
                                           dialogs::HelpTopic::AddressBook);
  auto* save = buttons->button(QDialogButtonBox::Save);
  save->setText(kit::ui::MnemonicText("~Save"));
  save->setObjectName("1");
  column->addWidget(buttons);
  resize(560, 420);
  // The first member is selected only when there is one.
  if (m_group.MemberCount() > 0) m_members->SelectOnly(0);
  FinishInitialisation();
}

// See ~ListMaintenanceForm: the member rows must not be asked for once the form is going.
GroupMtcForm::~GroupMtcForm() { m_members->Model()->SetSource({}, {}); }

std::string GroupMtcForm::RowText(int row) const {
  auto lock = m_groups.Lock();
  const AddressGroupEntry* member = m_group.MemberAt(std::size_t(row));
  // MemberAt gives null for a row past the end; that row is drawn empty.
  if (!member) return {};
  std::string resolution = MemberResolution(member->Text(), m_book, &m_groups);
  // An enabled member, for example, gives "`A1" followed by the cells for its text and its
  // resolution.
  return (member->Enabled() ? "`A1" : "`A2") + CellRowText({member->Text(), resolution});
}

int GroupMtcForm::SelectedRow() const {
  auto rows = m_members->SelectedRows();
  // The first selected row wins; otherwise the current index; -1 when neither exists.
  if (!rows.empty()) return rows.front();
  QModelIndex current = m_members->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void GroupMtcForm::Refill() { m_members->Model()->Reload(); }

void GroupMtcForm::Add() {
  // Each accepted member dialog adds one member and opens another; a cancelled dialog ends the
  // loop and its unused member is freed.
  for (;;) {
    std::int32_t order;
    {
      auto lock = m_groups.Lock();
      // The order number is taken before the dialog, under the lock, and given to the new member.
      order = m_group.NextOrderNumber();
    }
    auto member = std::make_unique<AddressGroupEntry>(order, MemberState::Enabled, "");
    GroupAddressForm form(this, *member, m_book, &m_groups);
    if (form.exec() != QDialog::Accepted) return;
    {
      auto lock = m_groups.Lock();
      // Ownership passes to the group here; only an accepted member is inserted.
      m_group.InsertMember(std::move(member));
    }
    Refill();
    // After the reload the last row is selected.
    m_members->SelectOnly(int(m_group.MemberCount()) - 1);
  }
}

void GroupMtcForm::EditSelected() {
  int row = SelectedRow();
  AddressGroupEntry* member = row < 0 ? nullptr : m_group.MemberAt(std::size_t(row));
  if (!member) return kit::Dialogs().Alarm(kit::WA_WARNING);
  GroupAddressForm form(this, *member, m_book, &m_groups);
  // GroupAddressForm writes into the member on OK, so only an accepted dialog needs a reload.
  if (form.exec() == QDialog::Accepted) Refill();
}

void GroupMtcForm::ToggleSelected() {
  int row = SelectedRow();
  AddressGroupEntry* member = row < 0 ? nullptr : m_group.MemberAt(std::size_t(row));
  if (!member) return kit::Dialogs().Alarm(kit::WA_WARNING);
  {
    auto lock = m_groups.Lock();
    // Flips the state; only this row is redrawn, as the count has not changed.
    member->SetState(member->Enabled() ? MemberState::Disabled : MemberState::Enabled);
  }
  m_members->Model()->RowChanged(row);
}

void GroupMtcForm::DeleteSelected() {
  int row = SelectedRow();
  AddressGroupEntry* member = row < 0 ? nullptr : m_group.MemberAt(std::size_t(row));
  if (!member) return kit::Dialogs().Alarm(kit::WA_WARNING);
  if (kit::ShowMessage("Address Group Entry Delete Confirmation",
                       "Are you sure you want to delete the entry for " + member->Text() + "?",
                       kit::MessageButtons::OkCancel, kit::MessageIcon::Question, kit::HelpButton::Yes) != kit::MBID_OK)
    return;
  {
    auto lock = m_groups.Lock();
    // The member pointer must not be used after this.
    m_group.RemoveMember(member);
  }
  Refill();
  // The selection stays at the same index or moves to the new last row: deleting row 4 of 5 leaves
  // 4 members and selects min(4, 3) = 3.
  if (m_group.MemberCount() > 0) m_members->SelectOnly(std::min(row, int(m_group.MemberCount()) - 1));
}

void GroupMtcForm::accept() {
  // Both fields are checked before anything is written, so a refused entry leaves the group as it
  // was.
  const std::string tag = EditedLine(m_tag->text(), m_group.Tag());
  const std::string toLine = EditedLine(m_toLine->text(), m_group.ToLine());
  // The group line separates tag, to-line and flag with backslashes, and nothing escapes one.
  if (tag.find('\\') != std::string::npos || toLine.find('\\') != std::string::npos) {
    kit::ShowMessage("Distribution Group Maintenance", "A group tag or to-line cannot contain a backslash (\\).",
                     kit::MessageButtons::Ok, kit::MessageIcon::Warning);
    (tag.find('\\') != std::string::npos ? m_tag : m_toLine)->setFocus();
    return;
  }
  {
    // All four fields are written under one lock, so a reader sees none or all of them.
    auto lock = m_groups.Lock();
    m_group.SetTag(tag);
    m_group.SetToLine(toLine);
    m_group.SetDescription(Edited(m_description->toPlainText(), m_group.Description()));
    m_group.SetPopupFlag(m_popup->isChecked() ? Popup::On : Popup::Off);
  }
  int error = 0;
  // The whole manager is written; a failure that sets no error number is reported as EIO.
  if (m_groups.Save(m_fileName, &error) != 0)
    // The group keeps the new values in memory and the list dialog counts it as changed, so its
    // Done writes the file again.
    kit::ShowMessage("Distribution Group Maintenance",
                     "The address groups could not be written to " + m_fileName + " (" +
                         std::strerror(error ? error : EIO) +
                         "). The file keeps its previous contents; Done in the group list tries again.",
                     kit::MessageButtons::Ok, kit::MessageIcon::Error);
  // The dialog closes even after a failed write, with the new values kept in memory.
  BaseForm::accept();
}

}  // namespace addressing::ui
