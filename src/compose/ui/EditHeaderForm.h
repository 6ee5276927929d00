#pragma once
// "Message Header": the addressees, subject, flags and template of a message about to be written
// (mode 1: a new message or a reply), being written (mode 2) or forwarded (mode 100). The dialog
// edits values only; the caller applies them to its message after OK (ApplyHeaderDialog).
#include <QPointer>
#include <string>

#include "compose/Composition.h"
#include "kit/ui/BaseForm.h"
#include "store/MailMessage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;

namespace compose::ui {

class EditHeaderForm final : public kit::ui::BaseForm {
 public:
  // `message` (may be null: a brand-new message) supplies the first values; the dialog keeps it
  // only while it is open, and stores the three send flags into it on OK.
  EditHeaderForm(QWidget* owner, store::MailMessage* message, HeaderMode mode);
  ~EditHeaderForm() override;

  // The values as they stand (after OK: as accepted, the aliases expanded).
  HeaderValues Values() const;
  // The template section chosen, and whether the answered message is to be quoted.
  std::string TemplateName() const { return Values().templateName; }
  bool Quote() const { return Values().quote; }
  // Forward mode: whether the message goes along as an attached message instead of quoted.
  bool ForwardWhole() const { return Values().forwardWhole; }
  HeaderMode Mode() const { return m_mode; }

  // Fields given from outside (a mailto address); empty ones leave the dialog's own value.
  void Preset(const HeaderValues& values);
  QLineEdit* FieldOf(int id) const;
  QComboBox* TemplateBox() const { return m_template; }
  QCheckBox* CheckOf(int id) const;
  // The right-button menu of an address field as it would be shown now (null when there is no
  // address book file); the caller owns it. Tests look at it; the field shows it.
  QMenu* AddressMenu(QLineEdit* field);

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ExpandAliases(QLineEdit* field);
  void PickAddresses(QLineEdit* field);
  static void AppendAddress(QLineEdit* field, const std::string& text);
  void FillTemplates();

  store::MailMessage* m_message;
  HeaderMode m_mode;
  HeaderValues m_initial;
  QLineEdit* m_to = nullptr;
  QLineEdit* m_cc = nullptr;
  QLineEdit* m_bcc = nullptr;
  QLineEdit* m_subject = nullptr;
  QCheckBox* m_quote = nullptr;
  QCheckBox* m_sendNow = nullptr;
  QCheckBox* m_keepCopy = nullptr;
  QCheckBox* m_receipt = nullptr;
  QCheckBox* m_forwardWhole = nullptr;  // forward mode only
  QComboBox* m_template = nullptr;
};

// Composes the message's header from the dialog's values and sets its send flags.
void ApplyHeaderDialog(const EditHeaderForm& dialog, store::MailMessage& message);

// "Reply-To/From Address Selection": the message answered names two different addresses; the user
// picks one, and may send the other a carbon copy.
class ReplyAddressForm final : public kit::ui::BaseForm {
 public:
  ReplyAddressForm(QWidget* owner, store::MailMessage& source);
  // After OK: the address chosen, and the other one when a carbon copy was asked for.
  const std::string& Target() const { return m_target; }
  const std::string& CarbonCopy() const { return m_carbonCopy; }

 private:
  void Choose(bool replyTo);

  std::string m_replyTo;
  std::string m_from;
  std::string m_target;
  std::string m_carbonCopy;
  QCheckBox* m_copy = nullptr;
};

}  // namespace compose::ui
