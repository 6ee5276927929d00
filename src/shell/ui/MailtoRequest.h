#pragma once
// A "mailto:" address handed to the program (on its command line, or later by another start of
// it): a new message with the address's fields, through the header dialog so that the user sees
// every addressee before anything is written.
#include <QString>

namespace shell::ui {

class MailWin;

// An address that is no mailto address, or too long, is refused with a message and opens nothing.
void OpenMailtoRequest(MailWin& window, const QString& uri);

}  // namespace shell::ui
