/*
 * Builds the user preferences page from two groups of checkboxes, number fields and text fields.
 * Each is bound to a settings member through SettingsPage's Bind helpers. As a dialog it gets its
 * own OK/Cancel/Help row. RunModal then either writes the bound fields back, applies CloseSteps
 * and saves the profile on OK, or reloads the settings from the profile file on cancel; it
 * publishes the settings either way. The remove-from-server flag is edited in a local 0-or-1 copy
 * that only CloseSteps moves into the settings.
 */
#include "dialogs/ui/PreferencesForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/HelpPages.h"
#include "dialogs/ui/HelpWindow.h"
#include "shell/SettingsStore.h"
#include "shell/Session.h"

namespace dialogs::ui {

PreferencesForm::PreferencesForm(QWidget* owner, shell::UserSettings& settings, Mode mode)
    : SettingsPage(owner, settings, kResource), m_removeFromServer(settings.removeFromServer ? 1 : 0) {
  auto* column = new QVBoxLayout(this);

  auto* automatic = MakeGroup("Automatic mail handling");
  auto* autoGrid = new QGridLayout(automatic);
  autoGrid->addWidget(BindCheck(3021, "Automatically check for new mail", OSTR_SETTING(settings, autoCheck)), 0, 0, 1, 3);
  auto* interval = BindNumber(3025, OSTR_SETTING(settings, checkInterval), 6);
  auto* intervalRow = new QHBoxLayout;
  intervalRow->addSpacing(20);
  intervalRow->addWidget(MakeLabel("Time interval:", interval));
  intervalRow->addWidget(interval);
  intervalRow->addWidget(new QLabel("(minutes)"));
  intervalRow->addStretch(1);
  autoGrid->addLayout(intervalRow, 1, 0, 1, 3);
  autoGrid->addWidget(BindCheck(3022, "Automatically send new mail when created", OSTR_SETTING(settings, sendImmediately)), 2, 0, 1, 3);
  autoGrid->addWidget(BindCheck(3051, "Queue unsent mail at program start", OSTR_SETTING(settings, queueUnsentAtStart)), 3, 0, 1, 3);
  // A NumberField made of getter and setter lambdas binds this checkbox to m_removeFromServer
  // instead of the settings, so the settings change only in CloseSteps.
  autoGrid->addWidget(
      BindCheck(3023, "Remove messages from server after they are fetched", NumberField{[this] { return long(m_removeFromServer); }, [this](long v) { m_removeFromServer = std::int16_t(v); }}), 4, 0, 1, 3);

  auto* defaults = MakeGroup("Default settings");
  auto* grid = new QGridLayout(defaults);
  int row = 0;
  grid->addWidget(BindCheck(3024, "Save copies of all outgoing message", OSTR_SETTING(settings, saveOutgoing)), row++, 0, 1, 3);
  grid->addWidget(BindCheck(3026, "Show message headers inside viewer", OSTR_SETTING(settings, showHeadersInViewer)), row++, 0, 1, 3);
  grid->addWidget(BindCheck(3027, "Include message header inside message editor", OSTR_SETTING(settings, headerInEditor)), row++, 0, 1, 3);
  grid->addWidget(
      BindCheck(3028, "Automatically invoke header editing BEFORE message editor", OSTR_SETTING(settings, headerEditBefore)), row++, 0, 1, 3);
  grid->addWidget(
      BindCheck(3029, "Automatically invoke header editing AFTER message editor", OSTR_SETTING(settings, headerEditAfter)), row++, 0, 1, 3);
  auto* wrapRow = new QHBoxLayout;
  wrapRow->addWidget(BindCheck(3030, "Reformat the text of outgoing messages (wrap lines at:", OSTR_SETTING(settings, reformatOutgoing)));
  wrapRow->addWidget(BindNumber(3035, OSTR_SETTING(settings, wrapColumn), 6));
  wrapRow->addWidget(new QLabel(")"));
  wrapRow->addStretch(1);
  grid->addLayout(wrapRow, row++, 0, 1, 3);
  grid->addWidget(BindCheck(3032, "Quote original message when reply", OSTR_SETTING(settings, quoteOnReply)), row++, 0, 1, 3);
  grid->addWidget(BindCheck(3052, "Send attachments as MIME parts (else uuencoded)", OSTR_SETTING(settings, attachAsMime)), row++, 0, 1, 3);
  grid->addWidget(
      BindCheck(3033, "Periodic beep when new mail exists 'in the background'", OSTR_SETTING(settings, backgroundBeep)), row++, 0, 1, 3);
  grid->addWidget(BindCheck(3038, "Stay on same message after replying", OSTR_SETTING(settings, stayAfterReply)), row++, 0, 1, 3);
  grid->addWidget(BindCheck(3045, "Start reply editor in split screen mode", OSTR_SETTING(settings, splitReplyEditor)), row++, 0, 1, 3);
  auto* editorRow = new QHBoxLayout;
  editorRow->addWidget(BindCheck(3034, "Always use external editor (Editor:", OSTR_SETTING(settings, useExternalEditor)));
  editorRow->addWidget(BindEdit(3036, settings.externalEditor, 91), 1);
  editorRow->addWidget(new QLabel(")"));
  grid->addLayout(editorRow, row++, 0, 1, 3);
  auto* prefix = BindEdit(206, settings.quotePrefix, 30);
  // Limits the prefix field's width to twelve 'M' characters, although it accepts up to 30.
  prefix->setMaximumWidth(prefix->fontMetrics().horizontalAdvance(QString(12, 'M')));
  auto* prefixRow = new QHBoxLayout;
  prefixRow->addWidget(MakeLabel("Quote prefix:", prefix));
  prefixRow->addWidget(prefix);
  prefixRow->addStretch(1);
  grid->addLayout(prefixRow, row++, 0, 1, 3);
  // The default-font test tells the user the override can be switched here.
  grid->addWidget(BindCheck(3046, "Override the default font (9 point)", OSTR_SETTING(settings, fontOverride)), row++, 0, 1, 3);

  column->addWidget(automatic);
  column->addWidget(defaults);
  // Outside Mode::Dialog no title or buttons are added, so closing is left to whatever hosts the
  // page.
  if (mode == Mode::Dialog) {
    setWindowTitle("User Preferences");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    buttons->button(QDialogButtonBox::Help)->setObjectName("998");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Help passes this form as the caller, so while the form runs modally ShowHelp gives it a help
    // window of its own.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelp(HelpTopic::Settings, this); });
    column->addWidget(buttons);
  }
  FinishInitialisation();
}

// Copies the locally edited remove flag into the settings, and copies the two header options into
// their "Now" counterparts so they take effect at once.
void PreferencesForm::CloseSteps() {
  m_settings.removeFromServer = m_removeFromServer;
  m_settings.showHeadersNow = m_settings.showHeadersInViewer;
  m_settings.headerInEditorNow = m_settings.headerInEditor;
}

int PreferencesForm::RunModal(QWidget* owner) {
  // The form edits the program's current settings in place, through a reference rather than a
  // copy.
  shell::UserSettings& settings = shell::CurrentSettings();
  const std::string& file = shell::CurrentOptions().userProfileFile;
  PreferencesForm form(owner, settings, Mode::Dialog);
  form.setWindowFlags(Qt::Dialog);
  int result = form.exec();
  if (result == QDialog::Accepted) {
    // WriteFields must run before CloseSteps, because the "Now" copies read showHeadersInViewer
    // and headerInEditor, which must already hold the edited values.
    form.WriteFields();
    form.CloseSteps();
    shell::SaveSettings(settings, file);
  } else {
    // Cancel reloads the settings from the profile file, discarding anything the page may have
    // changed in the shared settings.
    shell::LoadSettings(settings, file);
  }
  // Published after either branch, so listeners see the saved or the reloaded values.
  shell::PublishSettings();
  return result;
}

}  // namespace dialogs::ui
