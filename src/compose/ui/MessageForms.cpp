// The reply and send handlers of the two message forms: a received message is answered, an outgoing
// one revised and sent again.
#include "compose/Composition.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/EditHeaderForm.h"
#include "compose/ui/MessageIndex.h"
#include "editor/ui/MleWindow.h"
#include "kit/DialogService.h"
#include "shell/Session.h"

namespace compose::ui {

void MessageForm::ReplyButton() {
  if (Writing()) return SendButton();
  Reply(false);
}

int MessageForm::SendWritten() {
  if (!Modified() &&
      kit::ShowMessage("No Changes Made", "Do you wish to send this message when no changes have been made to the text?",
                       kit::MessageButtons::OkCancel, kit::MessageIcon::Question) != kit::MBID_OK)
    return -1;
  if (!PrepareWritten("Send1 ...\n") || !StoreAndQueue()) return -1;
  if (Entry() && Index()) Index()->MarkReplied(Entry()->fileName());
  return 0;
}

void OutMessageForm::ReplyButton() {
  if (Writing()) return SendButton();
  if (!Entry() || !ReadMessage()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  // A received message filed in a folder is answered as from the inbox, always with the warning.
  if (Entry()->isReceived()) return Reply(true);
  int answer = kit::ShowMessage("Send Message", "Would you like to edit the message header or text before sending it?",
                                kit::MessageButtons::YesNoCancel, kit::MessageIcon::Question, kit::HelpButton::Yes);
  if (answer == kit::MBID_CANCEL) return;
  BeginWriting(nullptr);
  // The pane holds the message as stored: sent unedited it is its text, and the header step
  // starts from it.
  ResetReplyText();
  if (answer == kit::MBID_NO) {
    if (SendWritten() == 0) return AfterSend();
    return StopWriting();
  }
  if (!EditWrittenHeader()) return StopWriting();
  ShowWriting();
  if (shell::CurrentSettings().useExternalEditor) {
    std::remove((shell::FieldText(shell::CurrentSettings().userDirectory) + "/source.msg").c_str());
    EditExternally(ExportFirst::No);
  }
}

int OutMessageForm::SendWritten() {
  if (!PrepareWritten("Send2 ...\n")) return -1;
  if (Entry() && Entry()->isReceived() && Index()) Index()->MarkReplied(Entry()->fileName());
  if (Edited() || WrittenMessage() != ReadMessage() || !Entry()) {
    if (!StoreAndQueue()) return -1;
    // A revised outbox message replaces the version it came from, once the new one is stored:
    // left unsent beside it, the old text would go out as well with the next queueing of unsent
    // mail. A version already sent stays as the record of what went.
    if (WrittenMessage() == ReadMessage() && Index() && Index()->IsOutbox() && Entry() && !Entry()->isReceived() &&
        Entry()->status() != 'S') {
      const std::string superseded = Entry()->fileName();
      ForgetEntry();
      Index()->DeleteEntry(superseded);
    }
    return 0;
  }
  // An unedited outbox message goes out again from its own file.
  if (WrittenMessage()->sendNow && Index()) Index()->QueueOutgoing(Entry()->fileName(), WrittenMessage()->keepCopy);
  return 0;
}

}  // namespace compose::ui
