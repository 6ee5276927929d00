/*
 * Builds a dialog's button row from the requested standard buttons, always adds Help, and connects
 * accepted, rejected and help to the given dialog.
 */
#include "dialogs/ui/FormButtons.h"

#include <QDialog>
#include <QPushButton>

#include "dialogs/ui/HelpWindow.h"

namespace dialogs::ui {

QDialogButtonBox* MakeButtons(QDialog* dialog, QDialogButtonBox::StandardButtons buttons, HelpTopic help) {
  // Help is OR-ed into whatever the caller passes, so button(Help) below never returns null. OK
  // and Cancel are named only when they were requested.
  auto* box = new QDialogButtonBox(buttons | QDialogButtonBox::Help);
  if (auto* ok = box->button(QDialogButtonBox::Ok)) ok->setObjectName("1");
  if (auto* cancel = box->button(QDialogButtonBox::Cancel)) cancel->setObjectName("2");
  box->button(QDialogButtonBox::Help)->setObjectName("998");
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(box, &QDialogButtonBox::helpRequested, dialog, [dialog, help] { ShowHelp(help, dialog); });
  return box;
}

}  // namespace dialogs::ui
