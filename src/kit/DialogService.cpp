/*
 * Supplies the answer rules for unattended boxes and the process-wide service pointer, which
 * starts at a console service and is swapped by SetDialogService; Dialogs() and ShowMessage go
 * through whatever is installed at the moment of the call.
 */
#include "kit/DialogService.h"

#include <atomic>
#include <cstdio>

namespace kit {

// Every enumerator is handled in the switch; the trailing return only covers a value outside the
// enum.
int DefaultButton(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
      return MBID_OK;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
      return MBID_YES;
  }
  return MBID_OK;
}

int DefaultAnswer(const MessageBoxRequest& request) {
  // For YesNo with defaultButton 0 this gives MBID_YES; with defaultButton set to MBID_NO it gives
  // MBID_NO.
  return request.defaultButton != 0 ? request.defaultButton : DefaultButton(request.buttons);
}

// OkCancel and YesNoCancel answer Cancel; YesNo offers no Cancel, so No is the cautious choice.
int CautiousAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return MBID_OK;
    case MessageButtons::YesNo: return MBID_NO;
    default: return MBID_CANCEL;
  }
}

int ConsoleDialogService::MessageBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "[%s] %s\n", request.title.c_str(), request.text.c_str());
  // Nothing is read from the terminal; the box answers at once as if Enter were pressed.
  return DefaultAnswer(request);
}

void ConsoleDialogService::Alarm(AlarmType) {
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

namespace {
ConsoleDialogService g_console;
// Kept atomic so one thread can install a service while another reads it, and starting at the
// console service means Dialogs() never dereferences null.
std::atomic<DialogService*> g_service{&g_console};
}  // namespace

DialogService& Dialogs() { return *g_service.load(); }

void SetDialogService(DialogService* service) { g_service.store(service ? service : &g_console); }

int ShowMessage(const std::string& title, const std::string& text, MessageButtons buttons, MessageIcon icon,
                HelpButton help) {
  MessageBoxRequest request;
  request.title = title;
  request.text = text;
  request.buttons = buttons;
  request.icon = icon;
  request.help = help;
  return Dialogs().MessageBox(request);
}

}  // namespace kit
