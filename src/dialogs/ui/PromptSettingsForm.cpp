/*
 * Builds the prompting page as two group boxes side by side, warnings on the left and confirmation
 * prompts on the right. Each control is bound to its own settings field through BindCheck or
 * BindSpin. Nothing is written until the notebook calls WriteFields, and the writers then run in
 * the order the controls are bound here. Controls are found by their id, so their order on screen
 * need not follow their numbers (3066 is placed before 3065).
 */
#include "dialogs/ui/PromptSettingsForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dialogs::ui {

PromptSettingsForm::PromptSettingsForm(QWidget* owner, shell::UserSettings& settings)
    : SettingsPage(owner, settings, kResource) {
  auto* row = new QHBoxLayout(this);

  auto* warnings = MakeGroup("Warnings and Informative Messages");
  auto* w = new QVBoxLayout(warnings);
  w->addWidget(BindCheck(3060, "Blank subject warnings", OSTR_SETTING(settings, warnBlankSubject)));
  w->addWidget(BindCheck(3067, "Hint bubbles on index screens", OSTR_SETTING(settings, hintsIndex)));
  w->addWidget(BindCheck(3068, "Hint bubbles on message viewer", OSTR_SETTING(settings, hintsViewer)));
  auto* delayRow = new QHBoxLayout;
  // The spin box clamps a stored delay into 0 to 60 seconds, so a stored 90 is shown as 60 and
  // written back as 60.
  auto* delay = BindSpin(3070, OSTR_SETTING(settings, hintDelay), 0, 60);
  delayRow->addSpacing(20);
  delayRow->addWidget(new QLabel("Hint bubble"));
  delayRow->addWidget(delay);
  // The label after the spin is its buddy, so that label's mnemonic moves focus to the delay.
  delayRow->addWidget(MakeLabel("seconds delay:", delay));
  delayRow->addStretch(1);
  w->addLayout(delayRow);
  w->addWidget(BindCheck(3072, "Show new message count in task list and with icon", OSTR_SETTING(settings, showNewCount)));
  w->addWidget(BindCheck(3073, "Questionable message header warning", OSTR_SETTING(settings, warnQuestionableHeader)));
  w->addWidget(BindCheck(3082, "Desktop notification of new mail", OSTR_SETTING(settings, desktop.newMailNotification)));
  w->addStretch(1);

  auto* confirm = MakeGroup("Confirmation Prompts");
  auto* c = new QVBoxLayout(confirm);
  c->addWidget(BindCheck(3061, "Message deletion from viewer", OSTR_SETTING(settings, confirmDeleteViewer)));
  c->addWidget(BindCheck(3062, "Message deletion from index form", OSTR_SETTING(settings, confirmDeleteIndex)));
  c->addWidget(BindCheck(3064, "Message printing from index form", OSTR_SETTING(settings, confirmPrintIndex)));
  c->addWidget(BindCheck(3066, "Exit Ostrail with windows open", OSTR_SETTING(settings, confirmExitWindows)));
  c->addWidget(BindCheck(3065, "Exit Ostrail (no windows open)", OSTR_SETTING(settings, confirmExit)));
  auto* manyRow = new QHBoxLayout;
  // The checkbox and the threshold spin are bound separately: unchecking the warning keeps the
  // threshold, which stays within 2 to 20.
  manyRow->addWidget(BindCheck(3071, "Opening ", OSTR_SETTING(settings, warnManyWindows)));
  manyRow->addWidget(BindSpin(3069, OSTR_SETTING(settings, manyWindowsThreshold), 2, 20));
  manyRow->addWidget(new QLabel("or more windows at one time"));
  manyRow->addStretch(1);
  c->addLayout(manyRow);
  c->addWidget(BindCheck(3081, "POP3 counter reset when counts are inconsistent", OSTR_SETTING(settings, promptCounterReset)));
  c->addStretch(1);

  row->addWidget(warnings);
  row->addWidget(confirm);
  FinishInitialisation();
}

}  // namespace dialogs::ui
