/*
 * Builds and runs two modal forms. EditHeaderForm edits the To, CC, BCC and subject lines, the
 * send flags and the template of a message, starting from InitialHeaderValues, and hands back a
 * HeaderValues through Values(), which ApplyHeaderDialog writes into a message. Its three address
 * lines are watched by eventFilter: leaving one expands aliases, and a right click offers the
 * pop-up entries of the registered address book and group manager. accept() expands aliases,
 * stores the send flags, checks the To and subject lines and only then closes. ReplyAddressForm
 * lets the user choose between a message's Reply-to and From addresses, closing as soon as one is
 * pressed.
 */
#include "compose/ui/EditHeaderForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "addressing/HeaderAliases.h"
#include "addressing/MailAddress.h"
#include "addressing/ui/FieldText.h"
#include "addressing/ui/PickListForms.h"
#include "compose/TemplateStore.h"
#include "compose/ui/WritingSettings.h"
#include "dialogs/ui/FormButtons.h"
#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"
#include "kit/ui/Mnemonics.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "store/HeaderFields.h"
#include "store/StoreLayout.h"

namespace compose::ui {
namespace {

// Menu items carry these bases plus a running index, so addresses and groups never share a data
// value as long as there are fewer than 1000 address items.
constexpr int kAddressItemBase = 2000;
// The first pop-up group gets 3000, the next 3001, whatever the number of address items before
// them.
constexpr int kGroupItemBase = 3000;

// The last choice of "Forward as attachment" in this run.
bool s_forwardWhole = false;

// Shown by FillTemplates in forward mode when DefaultForwardSection finds no section.
const char kNoForwardTemplate[] =
    "A default FORWARD message template could not be found.  Please select a template that properly formats the "
    "message for forwarding.  Ostrail looks for the first template section starting with the text \"Forward\" and "
    "sets that as the default.  No such section was found.";

}  // namespace

EditHeaderForm::EditHeaderForm(QWidget* owner, store::MailMessage* message, HeaderMode mode)
    : BaseForm(owner), m_message(message), m_mode(mode) {
  setObjectName("305");
  setWindowTitle("Message Header");
  // The starting values, kept whole: Values() copies them, so fields the form never shows (such as
  // inReplyTo) pass through unchanged.
  m_initial = InitialHeaderValues(message, mode, HeaderDefaultsOf(shell::CurrentSettings()));

  auto* column = new QVBoxLayout(this);
  auto* data = new QGroupBox("Message Header Data");
  auto* form = new QFormLayout(data);
  // Each line starts with its initial text, is named by its number so FieldOf can find it, and is
  // capped at `limit` characters.
  auto line = [&](int id, int limit, const std::string& text) {
    auto* edit = new QLineEdit(addressing::ui::Shown(text));
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(limit);
    return edit;
  };
  // Puts a "?" button after the field that opens the address picker for that same field;
  // autoDefault is off so Enter in a line does not press it.
  auto withPick = [&](QLineEdit* field, int pickId) {
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    auto* pick = new QPushButton("?");
    pick->setObjectName(QString::number(pickId));
    pick->setAutoDefault(false);
    pick->setFixedWidth(28);
    connect(pick, &QPushButton::clicked, this, [this, field] { PickAddresses(field); });
    row->addWidget(pick);
    return row;
  };
  m_to = line(307, 512, m_initial.to);
  m_cc = line(308, 512, m_initial.cc);
  m_bcc = line(309, 512, m_initial.bcc);
  m_subject = line(310, 119, m_initial.subject);
  form->addRow("To:", withPick(m_to, 478));
  form->addRow("CC To:", withPick(m_cc, 479));
  form->addRow("BCC To:", withPick(m_bcc, 480));
  form->addRow("Subject:", m_subject);
  m_template = new QComboBox;
  m_template->setObjectName("856");
  form->addRow("Template:", m_template);
  column->addWidget(data);

  auto* flags = new QGroupBox("Message Flags");
  auto* flagColumn = new QVBoxLayout(flags);
  auto check = [&](int id, const char* label, bool on) {
    auto* box = new QCheckBox(kit::ui::MnemonicText(label));
    box->setObjectName(QString::number(id));
    box->setChecked(on);
    flagColumn->addWidget(box);
    return box;
  };
  m_quote = check(313, "Include ~quote of original message", m_initial.quote);
  // Quoting only makes sense in NewOrReply mode with a message to quote; while disabled, Values()
  // ignores the box and keeps the initial quote value.
  m_quote->setEnabled(mode == HeaderMode::NewOrReply && message);
  m_sendNow = check(314, "Send ~immediately (otherwise message will be held)", m_initial.sendNow);
  m_keepCopy = check(312, "~Save a copy of this message in your outbox", m_initial.keepCopy);
  m_receipt = check(311, "~Request a return receipt", m_initial.requestReceipt);
  if (mode == HeaderMode::Forward) {
    // The choice holds for the rest of the run: who forwards one message whole forwards the next so.
    m_forwardWhole = check(0, "Forward as ~attachment (the message as it came)", s_forwardWhole);
    m_forwardWhole->setObjectName("forwardWhole");
    // Shown only: a message forwarded whole is not quoted as well.
    const bool quoted = m_quote->isChecked();
    // `quoted` is captured once, so turning "whole" on clears the box and turning it off restores
    // the starting state: with quoted true, on gives unchecked and off gives checked again.
    auto showQuote = [this, quoted](bool whole) { m_quote->setChecked(quoted && !whole); };
    connect(m_forwardWhole, &QCheckBox::toggled, this, showQuote);
    // Applies the rule at once, since the box may start checked from the last choice.
    showQuote(m_forwardWhole->isChecked());
  }
  column->addWidget(flags);
  column->addWidget(dialogs::ui::MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                             dialogs::HelpTopic::Writing));

  // Only the address lines get alias expansion and the address menu; the subject line is left
  // alone.
  for (QLineEdit* field : {m_to, m_cc, m_bcc}) {
    field->installEventFilter(this);
    field->setContextMenuPolicy(Qt::DefaultContextMenu);
  }
  // Fills the template box after the layout exists; in forward mode this may show a warning before
  // the form is shown.
  FillTemplates();
  // Width fixed at 480, height taken from the layout's preferred height.
  resize(480, sizeHint().height());
  FinishInitialisation();
}

EditHeaderForm::~EditHeaderForm() = default;

void EditHeaderForm::FillTemplates() {
  // With no registered template store the box stays empty, and Values() then reports an empty
  // template name.
  TemplateStore* templates = RegisteredTemplates();
  if (!templates) return;
  const std::vector<MessageTemplate> sections = templates->Sections();
  for (const MessageTemplate& section : sections)
    m_template->addItem(kit::ui::DisplayText(section.name), QByteArray::fromStdString(section.name));
  // Nothing to select when the store has no sections; the box keeps index -1.
  if (sections.empty()) return;
  // The first section is the default in every mode.
  m_template->setCurrentIndex(0);
  if (m_mode != HeaderMode::Forward) return;
  // Forward mode prefers the section found by DefaultForwardSection; only when there is none does
  // the warning appear, and the first section stays selected.
  if (std::optional<std::size_t> forward = DefaultForwardSection(sections))
    return m_template->setCurrentIndex(int(*forward));
  kit::ShowMessage("WARNING: Default FORWARD section not found.", kNoForwardTemplate, kit::MessageButtons::Ok,
                   kit::MessageIcon::Warning, kit::HelpButton::Yes);
}

void EditHeaderForm::Preset(const HeaderValues& values) {
  auto set = [](QLineEdit* field, const std::string& text) {
    // Empty texts leave the field as it is; longer texts are cut to the field's limit, so a
    // 200-character subject keeps its first 119.
    if (!text.empty()) field->setText(kit::ui::DisplayText(text).left(field->maxLength()));
  };
  set(m_to, values.to);
  set(m_cc, values.cc);
  set(m_bcc, values.bcc);
  set(m_subject, values.subject);
  // inReplyTo has no field and goes straight into the starting values that Values() copies.
  if (!values.inReplyTo.empty()) m_initial.inReplyTo = values.inReplyTo;
}

QLineEdit* EditHeaderForm::FieldOf(int id) const {
  // Matches by the number given in the constructor; the template box and the forward box are not
  // searched.
  for (QLineEdit* field : {m_to, m_cc, m_bcc, m_subject})
    if (field->objectName() == QString::number(id)) return field;
  return nullptr;
}

QCheckBox* EditHeaderForm::CheckOf(int id) const {
  // The forward box is not in this list, and its name is not a number, so it cannot be found here.
  for (QCheckBox* box : {m_quote, m_sendNow, m_keepCopy, m_receipt})
    if (box->objectName() == QString::number(id)) return box;
  return nullptr;
}

HeaderValues EditHeaderForm::Values() const {
  HeaderValues v = m_initial;
  v.to = addressing::ui::EditedLine(m_to->text(), m_initial.to);
  v.cc = addressing::ui::EditedLine(m_cc->text(), m_initial.cc);
  v.bcc = addressing::ui::EditedLine(m_bcc->text(), m_initial.bcc);
  v.subject = addressing::ui::EditedLine(m_subject->text(), m_initial.subject);
  // A disabled quote box does not count, whatever its state.
  v.quote = m_quote->isEnabled() ? m_quote->isChecked() : m_initial.quote;
  v.sendNow = m_sendNow->isChecked();
  v.keepCopy = m_keepCopy->isChecked();
  v.requestReceipt = m_receipt->isChecked();
  // Always false outside forward mode, where the box is never created.
  v.forwardWhole = m_forwardWhole && m_forwardWhole->isChecked();
  // An empty box (no template store or no sections) gives an empty name.
  v.templateName = m_template->currentIndex() >= 0 ? m_template->currentData().toByteArray().toStdString() : "";
  return v;
}

void EditHeaderForm::AppendAddress(QLineEdit* field, const std::string& text) {
  if (text.empty()) return;
  QString value = field->text();
  // Adds a comma only after existing non-blank text: "a@x" plus "b@y" gives "a@x,b@y", while a
  // line of only blanks gets no comma.
  if (!value.trimmed().isEmpty()) value += ",";
  value += kit::ui::DisplayText(text);
  field->setText(value);
}

void EditHeaderForm::ExpandAliases(QLineEdit* field) {
  std::string original = addressing::ui::EditedLine(field->text(), {});
  addressing::HeaderAliasExpansion expanded = addressing::ExpandHeaderAliases(original);
  // The line is rewritten only when the expansion changed something.
  if (expanded.changed) field->setText(kit::ui::DisplayText(expanded.text));
}

void EditHeaderForm::PickAddresses(QLineEdit* field) {
  auto* book = kit::ObjectRegistry::Instance().GetObject<addressing::AddressBook>(shell::kAddressBookObject);
  addressing::AddressBook empty;
  // Without a registered address book the picker works on an empty local book, which lasts only
  // for this call.
  addressing::ui::PickAddressForm pick(this, book ? *book : empty);
  // A cancelled picker leaves the field as it was.
  if (pick.exec() != QDialog::Accepted) return;
  AppendAddress(field, pick.Addresses());
}

QMenu* EditHeaderForm::AddressMenu(QLineEdit* field) {
  std::error_code ignored;
  // No address book file means no menu at all, and the field then gets its default context menu.
  if (!std::filesystem::exists(std::string(store::kAddressBookFile), ignored)) return nullptr;
  auto& registry = kit::ObjectRegistry::Instance();
  // The field is the parent, but the caller deletes the menu (eventFilter does so after exec).
  auto* menu = new QMenu(field);
  int items = 0;
  if (auto* book = registry.GetObject<addressing::AddressBook>(shell::kAddressBookObject)) {
    // Holds the book's lock while its entries are read into the menu.
    auto lock = book->Lock();
    for (const addressing::MailAddress& entry : *book) {
      if (entry.PopupFlag() != addressing::Popup::On) continue;
      QAction* item = menu->addAction(kit::ui::DisplayText(entry.FullName() + " <" + entry.Address() + ">"));
      item->setData(kAddressItemBase + items++);
      // The address is copied into the lambda, so choosing an item does not read the book again.
      connect(item, &QAction::triggered, this, [field, address = entry.Address()] { AppendAddress(field, address); });
    }
  }
  if (auto* groups = registry.GetObject<addressing::AddressGroupManager>(shell::kGroupManagerObject)) {
    auto lock = groups->Lock();
    int n = 0;
    for (const addressing::AddressGroup& group : *groups) {
      if (group.PopupFlag() != addressing::Popup::On) continue;
      // A separator goes before the first group only when at least one address item was added:
      // three addresses get 2000 to 2002, then a separator and 3000.
      if (n == 0 && items > 0) menu->addSeparator();
      QAction* item = menu->addAction(kit::ui::DisplayText(group.Tag() + ": " + group.ToLine()));
      item->setData(kGroupItemBase + n++);
      connect(item, &QAction::triggered, this, [field, toLine = group.ToLine()] { AppendAddress(field, toLine); });
    }
  }
  return menu;
}

bool EditHeaderForm::eventFilter(QObject* watched, QEvent* event) {
  auto* field = qobject_cast<QLineEdit*>(watched);
  // Leaving an address line expands its aliases; the event still goes on to BaseForm.
  if (field && event->type() == QEvent::FocusOut) ExpandAliases(field);
  if (field && event->type() == QEvent::ContextMenu) {
    // The event is consumed only when a menu was built; otherwise the field's own menu appears.
    if (QMenu* menu = AddressMenu(field)) {
      menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
      delete menu;
      return true;
    }
  }
  return BaseForm::eventFilter(watched, event);
}

void EditHeaderForm::accept() {
  // Expanded first, so the To check and Values() after OK see the expanded lines.
  for (QLineEdit* field : {m_to, m_cc, m_bcc}) ExpandAliases(field);
  // The flags and the remembered forward choice are stored before the checks below, so they stay
  // set even when a check keeps the form open.
  if (m_message) {
    m_message->requestReceipt = m_receipt->isChecked();
    m_message->keepCopy = m_keepCopy->isChecked();
    m_message->sendNow = m_sendNow->isChecked();
  }
  if (m_forwardWhole) s_forwardWhole = m_forwardWhole->isChecked();
  // A To line of only blanks counts as empty; the form stays open with the focus on it.
  if (m_to->text().trimmed().isEmpty()) {
    kit::ShowMessage("Missing Addressee",
                     "\nYou have left the TO field blank.  You cannot send a message without specifying a target "
                     "address",
                     kit::MessageButtons::Ok, kit::MessageIcon::Warning, kit::HelpButton::Yes);
    m_to->setFocus();
    return;
  }
  // The subject warning appears only when the setting asks for it; any answer but OK keeps the
  // form open.
  if (m_subject->text().trimmed().isEmpty() && shell::CurrentSettings().warnBlankSubject &&
      kit::ShowMessage("WARNING: Empty Subject Line",
                       "\nYou have left the SUBJECT field blank.  While it is not required to have a subject "
                       "specified, it is good practice and many users and their software rely on this information.  "
                       "Press OK to exit without a subject, leaving it blank.  Press CANCEL to remain in the Header "
                       "Edit form and add a subject field.\n",
                       kit::MessageButtons::OkCancel, kit::MessageIcon::Warning, kit::HelpButton::Yes) != kit::MBID_OK) {
    m_to->setFocus();
    return;
  }
  BaseForm::accept();
}

void ApplyHeaderDialog(const EditHeaderForm& dialog, store::MailMessage& message) {
  // Writes the form's current values into the message together with the sender taken from the
  // settings.
  ApplyHeaderValues(message, dialog.Values(), SenderOf(shell::CurrentSettings()));
}

ReplyAddressForm::ReplyAddressForm(QWidget* owner, store::MailMessage& source) : BaseForm(owner) {
  setObjectName("791");
  setWindowTitle("Reply-To/From Address Selection");
  // Each address comes from the header first; the body is searched only for an address the header
  // lacks.
  store::GetHeaderValue(source, "Reply-to", m_replyTo);
  store::GetHeaderValue(source, "From", m_from);
  // A message whose header names neither carries them in its body (a bounce or a forward).
  if (m_replyTo.empty()) store::GetFieldAnywhere(source, "Reply-to", m_replyTo);
  if (m_from.empty()) store::GetFieldAnywhere(source, "From", m_from);
  auto* column = new QVBoxLayout(this);
  auto* text = new QLabel(
      "The message to which you are replying contains both a \"Reply-to:\" and a \"From:\" address, and they "
      "differ.  Choose the address to which your reply should go, and whether the other address should receive a "
      "carbon copy.  Press the button of the address.  Press OK when ready to proceed.");
  text->setWordWrap(true);
  column->addWidget(text);
  auto button = [&](int id, const char* label, const std::string& value, bool replyTo) {
    // Ampersands in the address are doubled so they show as text and do not become the button's
    // mnemonic.
    QString shown = kit::ui::MnemonicText(label) + kit::ui::DisplayText(value).replace("&", "&&");
    auto* b = new QPushButton(shown);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, replyTo] { Choose(replyTo); });
    column->addWidget(b);
  };
  button(1517, "~Reply-to: ", m_replyTo, true);
  button(1518, "~From: ", m_from, false);
  m_copy = new QCheckBox(kit::ui::MnemonicText("~Send a carbon copy to the  'other' address"));
  m_copy->setObjectName("1521");
  column->addWidget(m_copy);
  // Only Cancel is offered: pressing either address button is what accepts.
  column->addWidget(dialogs::ui::MakeButtons(this, QDialogButtonBox::Cancel, dialogs::HelpTopic::Writing));
  FinishInitialisation();
}

void ReplyAddressForm::Choose(bool replyTo) {
  // Choosing Reply-to with the box checked gives the target m_replyTo and the carbon copy m_from;
  // with the box clear the carbon copy is empty.
  m_target = replyTo ? m_replyTo : m_from;
  m_carbonCopy = m_copy->isChecked() ? (replyTo ? m_from : m_replyTo) : std::string();
  accept();
}

}  // namespace compose::ui
