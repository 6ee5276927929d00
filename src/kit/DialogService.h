#pragma once
// Message boxes and alarms. The program installs a service that shows real boxes on the window thread
// (callable from any thread); tests install one that answers from a script.
#include <string>

namespace kit {

// Pressed-button results. OK and Cancel are 1 and 2, Help 998, as the program's dialogs number them.
enum DialogResult : int {
  MBID_OK = 1,
  MBID_CANCEL = 2,
  MBID_YES = 6,
  MBID_NO = 7,
  MBID_HELP = 998,
  MBID_ERROR = 0xFFFF,
};

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

enum class MessageIcon { None, Information, Question, Warning, Error };

enum AlarmType : int { WA_WARNING = 0, WA_NOTE = 1, WA_ERROR = 2 };

// Help button shown beside the others.
enum class HelpButton { No, Yes };

struct MessageBoxRequest {
  std::string title;
  std::string text;
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
  HelpButton help = HelpButton::No;
  int helpPanel = 0;
  // The answer when nobody presses a button (and the one Enter presses); 0: the first button. A
  // question whose first answer gives something away names its cautious one here.
  int defaultButton = 0;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Shows the box modally and returns the pressed button (one of DialogResult).
  virtual int MessageBox(const MessageBoxRequest& request) = 0;
  virtual void Alarm(AlarmType type) = 0;
  // While questions are withdrawn, a box asked from a background thread is not shown: it answers as
  // a box closed with Escape, at once, and so do boxes still waiting for the window thread. The
  // window thread withdraws them before it waits for background threads to end, since it shows no
  // box while it waits.
  virtual void WithdrawQuestions(bool withdrawn) { (void)withdrawn; }
};

// The answer of a box closed without a button: the most cautious one it offers.
int CautiousAnswer(MessageButtons buttons);

// The first button a box offers: what a box answers when nobody can press anything.
int DefaultButton(MessageButtons buttons);
// What this box answers when nobody can press anything: its own default, else its first button.
int DefaultAnswer(const MessageBoxRequest& request);

// Used until the program installs its own: writes the box to standard error and answers the first
// button, and rings the terminal bell for an alarm.
class ConsoleDialogService final : public DialogService {
 public:
  int MessageBox(const MessageBoxRequest& request) override;
  void Alarm(AlarmType type) override;
};

DialogService& Dialogs();
void SetDialogService(DialogService* service);  // null restores the console service

// Convenience for the common call.
int ShowMessage(const std::string& title, const std::string& text, MessageButtons buttons = MessageButtons::Ok,
                MessageIcon icon = MessageIcon::None, HelpButton help = HelpButton::No);

}  // namespace kit
