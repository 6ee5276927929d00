/*
 * Turns a mailto address into a new message. The address is parsed first, and one that fails to
 * parse is shown back to the user, cut to its first 200 characters. Otherwise its recipients,
 * subject and reply reference fill the header values, and the body is passed alongside them to the
 * inbox's new-message call.
 */
#include "shell/ui/MailtoRequest.h"

#include "compose/MailtoUri.h"
#include "kit/DialogService.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/MailWin.h"

namespace shell::ui {

void OpenMailtoRequest(MailWin& window, const QString& uri) {
  std::optional<compose::MailtoFields> fields = compose::ParseMailto(uri.toStdString());
  if (!fields) {
    kit::ShowMessage("New Message", "The address handed to Ostrail is no mail address it can write to:\n" +
                                        uri.left(200).toStdString());
    return;
  }
  compose::HeaderValues values;
  values.to = fields->to;
  values.cc = fields->cc;
  values.bcc = fields->bcc;
  values.subject = fields->subject;
  values.inReplyTo = fields->inReplyTo;
  // A minimized or maximized main window is restored before the new message is started.
  window.showNormal();
  window.Inbox()->NewMessage(values, fields->body);
}

}  // namespace shell::ui
