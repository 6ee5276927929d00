/*
 * Builds the address-entry dialog from an entry's current values and, on OK, writes the edited
 * values back. Fields are filled through Shown and read back through Edited or EditedLine, so a
 * field left untouched keeps its stored bytes. accept first refuses a name or address holding a
 * backslash, leaving the dialog open. Otherwise, under the book's lock when a book is given, it
 * records whether anything changed, sets the fields and notes, and has the book reposition the
 * entry.
 */
#include "addressing/ui/AddressForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "addressing/AddressBook.h"
#include "addressing/ui/FieldText.h"
#include "dialogs/ui/FormButtons.h"
#include "kit/DialogService.h"

namespace addressing::ui {

AddressForm::AddressForm(QWidget* owner, MailAddress& entry, AddressBook* book)
    : BaseForm(owner), m_entry(entry), m_book(book) {
  setObjectName("851");
  setWindowTitle("Address Entry");
  auto* column = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  // Each one-line field shows the stored bytes decoded, and its maximum length caps what the user
  // can type or paste.
  auto line = [&](const char* id, int limit, const std::string& text) {
    auto* edit = new QLineEdit(Shown(text));
    edit->setObjectName(id);
    edit->setMaxLength(limit);
    return edit;
  };
  m_alias = line("862", 30, entry.Alias());
  m_fullName = line("852", 60, entry.FullName());
  m_address = line("853", 512, entry.Address());
  fields->addRow("Tag (Alias):", m_alias);
  fields->addRow("Full name:", m_fullName);
  fields->addRow("Email Address:", m_address);
  column->addLayout(fields);
  m_popup = new QCheckBox("Display in 'popup' menu (RMB in TO fields)");
  m_popup->setObjectName("855");
  m_popup->setChecked(entry.PopupFlag() == Popup::On);
  column->addWidget(m_popup);
  column->addWidget(new QLabel("Notes"));
  // The notes field cuts off anything past 12400 characters, typed or pasted alike.
  m_notes = new LimitedTextEdit(12400);
  m_notes->setObjectName("864");
  m_notes->setPlainText(Shown(entry.Notes()));
  // Stretch factor 1 gives the notes field any extra height when the dialog is resized.
  column->addWidget(m_notes, 1);
  column->addWidget(dialogs::ui::MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                             dialogs::HelpTopic::AddressBook));
  resize(460, 340);
  FinishInitialisation();
}

void AddressForm::accept() {
  // Name and address are read first because only they are checked; a refusal returns before the
  // entry is touched.
  const std::string fullName = EditedLine(m_fullName->text(), m_entry.FullName());
  const std::string address = EditedLine(m_address->text(), m_entry.Address());
  // The stored line separates the fields with backslashes, and nothing escapes one: a backslash in
  // the name or the address would move the later fields over by one on the next reading.
  if (fullName.find('\\') != std::string::npos || address.find('\\') != std::string::npos) {
    kit::ShowMessage("Address Entry", "A full name or e-mail address cannot contain a backslash (\\).",
                     kit::MessageButtons::Ok, kit::MessageIcon::Warning);
    (fullName.find('\\') != std::string::npos ? m_fullName : m_address)->setFocus();
    return;
  }
  const std::string alias = EditedLine(m_alias->text(), m_entry.Alias());
  const Popup popup = m_popup->isChecked() ? Popup::On : Popup::Off;
  const std::string notes = Edited(m_notes->toPlainText(), m_entry.Notes());
  {
    // A default-constructed lock owns no mutex, so with no book nothing is locked, and leaving the
    // block unlocks only a lock that was taken.
    std::unique_lock<std::recursive_mutex> lock;
    if (m_book) lock = m_book->Lock();
    // This must be worked out before SetFields, because afterwards the entry would compare equal
    // to itself. Bytes are compared, so an untouched field, which Edited returns as the original,
    // never counts as a change.
    m_modified = fullName != m_entry.FullName() || address != m_entry.Address() || alias != m_entry.Alias() ||
                 popup != m_entry.PopupFlag() || notes != m_entry.Notes();
    m_entry.SetFields(fullName, address, popup, alias);
    m_entry.SetNotes(notes);
    // The entry is repositioned inside the same lock and after its new fields are set, so its new
    // place is worked out from the new values.
    if (m_book) m_book->Reposition(&m_entry);
  }
  // The base accept runs only after the write-back, so the dialog ends as Accepted only once the
  // entry holds the edits.
  BaseForm::accept();
}

}  // namespace addressing::ui
