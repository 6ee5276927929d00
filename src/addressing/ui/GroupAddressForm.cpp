/*
 * Edits one group member: a line edit for its text, an Enabled check box, and a label showing what
 * the text resolves to against the optional address book and groups. Three buttons fill the text
 * from an address-book pick, a group pick or a list file's path, each passing through TakeChoice,
 * which checks the length and then sets the text and resolves it again. The member itself changes
 * only in accept, which writes text and state, under the groups' lock when there is a manager.
 */
#include "addressing/ui/GroupAddressForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "addressing/AddressGroupManager.h"
#include "addressing/MemberResolution.h"
#include "addressing/ui/FieldText.h"
#include "addressing/ui/PickListForms.h"
#include "dialogs/ui/FormButtons.h"
#include "kit/DialogService.h"
#include "kit/ui/Mnemonics.h"

namespace addressing::ui {

GroupAddressForm::GroupAddressForm(QWidget* owner, AddressGroupEntry& member, const AddressBook* book,
                                   AddressGroupManager* groups)
    : BaseForm(owner), m_member(member), m_book(book), m_groups(groups) {
  setObjectName("257");
  setWindowTitle("Edit Group Address Entry");
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  m_address = new QLineEdit(Shown(member.Text()));
  m_address->setObjectName("853");
  // The field holds at most kMaxMemberText (80) characters.
  m_address->setMaxLength(kMaxMemberText);
  m_address->setMinimumWidth(320);
  grid->addWidget(new QLabel("Address:"), 0, 0);
  grid->addWidget(m_address, 0, 1);
  auto* resolvesLabel = new QLabel("Resolves to:");
  resolvesLabel->setObjectName("307");
  m_resolution = new QLabel;
  m_resolution->setTextFormat(Qt::PlainText);
  m_resolution->setObjectName("3070");
  grid->addWidget(resolvesLabel, 1, 0);
  grid->addWidget(m_resolution, 1, 1);
  column->addLayout(grid);
  m_enabled = new QCheckBox("Enabled");
  m_enabled->setObjectName("351");
  m_enabled->setChecked(member.Enabled());
  column->addWidget(m_enabled);

  auto* choices = new QHBoxLayout;
  auto button = [&](const char* id, const char* label, void (GroupAddressForm::*act)()) {
    auto* b = new QPushButton(kit::ui::MnemonicText(label));
    b->setObjectName(id);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, act] { (this->*act)(); });
    choices->addWidget(b);
  };
  button("451", "Select from ~Address Book", &GroupAddressForm::SelectFromAddressBook);
  button("452", "Select from ~Groups", &GroupAddressForm::SelectFromGroups);
  button("453", "Find an Address ~File", &GroupAddressForm::FindAddressFile);
  column->addLayout(choices);
  column->addWidget(dialogs::ui::MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                             dialogs::HelpTopic::AddressBook));
  // The resolution follows the field when editing finishes, not on each keystroke; the call below
  // fills the label before the form is shown.
  connect(m_address, &QLineEdit::editingFinished, this, [this] { Resolve(); });
  Resolve();
  FinishInitialisation();
}

QString GroupAddressForm::ResolvesTo() const { return m_resolution->text(); }

void GroupAddressForm::Resolve() {
  // The field's text, passed through EditedLine with the member's current text, is what gets
  // resolved, so the label matches what accept would store.
  m_resolution->setText(Shown(MemberResolution(EditedLine(m_address->text(), m_member.Text()), m_book, m_groups)));
}

void GroupAddressForm::SelectFromAddressBook() {
  // With no address book there is nothing to pick from, so only a warning sounds.
  if (!m_book) return kit::Dialogs().Alarm(kit::WA_WARNING);
  PickAddressForm pick(this, *m_book);
  if (pick.exec() != QDialog::Accepted) return;
  // Several chosen aliases can exceed the limit together; TakeChoice then refuses them.
  TakeChoice(Shown(pick.Aliases()), "aliases of the chosen entries");
}

void GroupAddressForm::SelectFromGroups() {
  if (!m_groups) return kit::Dialogs().Alarm(kit::WA_WARNING);
  PickGroupForm pick(this, *m_groups);
  if (pick.exec() != QDialog::Accepted) return;
  TakeChoice(Shown(pick.Tags()), "tags of the chosen groups");
}

void GroupAddressForm::FindAddressFile() {
  QString chosen = QFileDialog::getOpenFileName(this, "Find an Address File", {}, "Address lists (*.lst)");
  if (chosen.isEmpty()) return;
  // A path cut to the field's length would name no file at all.
  QString path = PathWithin(chosen, kMaxMemberText - 1);
  QString member = "$" + (path.isEmpty() ? chosen : path);
  TakeChoice(member, "path of this list file");
}

void GroupAddressForm::TakeChoice(const QString& text, const char* what) {
  // Cut to the field's length, the last name would be cut in two and name someone else, or no one.
  if (text.size() > kMaxMemberText) {
    // On overflow the field keeps its previous text; only the warning appears.
    kit::ShowMessage("Edit Group Address Entry",
                     std::string("The ") + what + " would be longer than a group member can hold (" +
                         std::to_string(kMaxMemberText) + " characters).",
                     kit::MessageButtons::Ok, kit::MessageIcon::Warning);
    return;
  }
  m_address->setText(text);
  Resolve();
}

void GroupAddressForm::accept() {
  const std::string text = EditedLine(m_address->text(), m_member.Text());
  // Empty text is refused with an alarm and the dialog stays open.
  if (text.empty()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  {
    // Starts with no mutex; without a groups manager nothing is locked.
    std::unique_lock<std::recursive_mutex> lock;
    if (m_groups) lock = m_groups->Lock();
    m_member.SetText(text);
    m_member.SetState(m_enabled->isChecked() ? MemberState::Enabled : MemberState::Disabled);
  }
  BaseForm::accept();
}

}  // namespace addressing::ui
