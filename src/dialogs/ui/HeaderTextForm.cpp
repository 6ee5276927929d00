/*
 * Shows a message header read-only in an unwrapped plain-text field with Ok and Close buttons.
 * Both widgets are placed by hand rather than by a layout. The size is set in dialog units, and
 * Layout recomputes the field and button geometry from the current width and height.
 */
#include "dialogs/ui/HeaderTextForm.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "dialogs/ui/FormButtons.h"
#include "kit/ui/Mnemonics.h"
#include "kit/ui/WindowPlacement.h"

namespace dialogs::ui {

HeaderTextForm::HeaderTextForm(QWidget* owner, const std::string& text) : BaseForm(owner, "HeaderText") {
  setObjectName("332");
  setWindowTitle("Message Header");
  m_text = new QPlainTextEdit(this);
  m_text->setObjectName("334");
  m_text->setReadOnly(true);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Text beyond kMaxText characters is cut off.
  m_text->setPlainText(kit::ui::DisplayText(text).left(kMaxText));
  m_buttons = MakeButtons(this, QDialogButtonBox::NoButton, HelpTopic::Dialogs);
  auto* ok = m_buttons->addButton(kit::ui::MnemonicText("~Ok"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  auto* close = m_buttons->addButton(kit::ui::MnemonicText("~Close"), QDialogButtonBox::RejectRole);
  close->setObjectName("2");
  // No layout owns the box, so it is parented to the form directly and positioned in Layout.
  m_buttons->setParent(this);
  resize(int(300 * kit::ui::DialogUnitX(this)), int(160 * kit::ui::DialogUnitY(this)));
  Layout(true);
  FinishInitialisation();
}

bool HeaderTextForm::Layout(bool) {
  // 20 dialog units of margin at the sides, 38 at the bottom for the buttons.
  int side = int(20 * kit::ui::DialogUnitX(this)), bottom = int(38 * kit::ui::DialogUnitY(this));
  int top = int(8 * kit::ui::DialogUnitY(this));
  // max(0, …) keeps the sizes from going negative when the dialog is shrunk below its margins.
  m_text->setGeometry(side, top, std::max(0, width() - 2 * side), std::max(0, height() - top - bottom));
  QSize b = m_buttons->sizeHint();
  // Centres the row vertically inside the bottom margin. With a 76-pixel margin and a 30-pixel
  // row, the row starts (76−30)/2 = 23 pixels below the field's bottom edge.
  m_buttons->setGeometry(side, height() - bottom + (bottom - b.height()) / 2, std::max(0, width() - 2 * side), b.height());
  return true;
}

}  // namespace dialogs::ui
