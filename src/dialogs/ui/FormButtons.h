#pragma once
// The button rows of the program's dialogs: OK is button 1, Cancel 2, Help 998 (objectName), and
// Help opens the dialog's help page.
#include <QDialogButtonBox>

#include "dialogs/HelpPages.h"

class QDialog;

namespace dialogs::ui {

QDialogButtonBox* MakeButtons(QDialog* dialog, QDialogButtonBox::StandardButtons buttons, HelpTopic help);

}  // namespace dialogs::ui
