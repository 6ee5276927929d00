/*
 * Builds the "Create New Folder" dialog from a folder's current name, tab text, path and submenu
 * flag, and reads the edited values back after it closes. The constructor fills two length-limited
 * line edits, a plain-text path label and a checkbox, then adds the shared OK/Cancel/Help row. The
 * getters read those widgets directly and strip the 0x01 field separator from both texts.
 */
#include "dialogs/ui/FolderForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/ui/FormButtons.h"
#include "kit/ui/Mnemonics.h"

namespace dialogs::ui {

FolderForm::FolderForm(QWidget* owner, const std::string& name, const std::string& tabText, const std::string& path,
                       bool inMoveCopyMenus)
    : BaseForm(owner) {
  setObjectName("852");
  setWindowTitle("Create New Folder");
  auto* column = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  m_name = new QLineEdit(kit::ui::DisplayText(name));
  m_name->setObjectName("852");
  m_name->setMaxLength(60);
  m_tabText = new QLineEdit(kit::ui::DisplayText(tabText));
  m_tabText->setObjectName("2058");
  m_tabText->setMaxLength(80);
  auto* pathLabel = new QLabel(kit::ui::DisplayText(path));
  // Plain text, so a path that contains markup-like characters is shown literally rather than
  // rendered as rich text.
  pathLabel->setTextFormat(Qt::PlainText);
  fields->addRow("Name:", m_name);
  fields->addRow("Tab text:", m_tabText);
  fields->addRow("Path:", pathLabel);
  column->addLayout(fields);
  m_menus = new QCheckBox("List in MOVE/COPY folder submenus");
  m_menus->setObjectName("855");
  m_menus->setChecked(inMoveCopyMenus);
  column->addWidget(m_menus);
  column->addWidget(MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, HelpTopic::Dialogs));
  FinishInitialisation();
}

// Folder lines separate their fields with the byte 0x01; the texts never carry one.
static std::string FieldOf(const QLineEdit* edit) {
  std::string text = edit->text().toStdString();
  // Every 0x01 byte is removed, so "a\x01b" comes back as "ab" and cannot split a folder line into
  // extra fields.
  std::erase(text, '\x01');
  return text;
}

std::string FolderForm::Name() const { return FieldOf(m_name); }
std::string FolderForm::TabText() const { return FieldOf(m_tabText); }
bool FolderForm::InMoveCopyMenus() const { return m_menus->isChecked(); }

}  // namespace dialogs::ui
