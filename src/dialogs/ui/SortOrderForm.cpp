/*
 * Builds the two sorting dialogs. The message dialog has three sort levels and the folder dialog
 * has one, each level a column of key radio buttons beside direction radio buttons. Each
 * constructor presets the buttons from the referenced spec and keeps that reference. Only Finish
 * writes to the spec, so closing any other way leaves it as it was. Finish runs from Apply or
 * Save, copies the checked ids into the spec, records which of the two was pressed and accepts the
 * dialog.
 */
#include "dialogs/ui/SortOrderForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/ui/FormButtons.h"
#include "kit/ui/Mnemonics.h"

namespace dialogs::ui {
namespace {

// Adds one radio button per label to `into`, grouped under `owner`. The group id is the label's
// index, so checkedId() returns the index directly, while the object name is firstId plus the
// index; e.g. the third label with firstId 2180 gets id 2 and the name "2182".
QButtonGroup* RadioGroup(QWidget* owner, QLayout* into, const std::vector<const char*>& labels, int firstId,
                         int checked) {
  auto* group = new QButtonGroup(owner);
  for (int i = 0; i < int(labels.size()); ++i) {
    auto* radio = new QRadioButton(labels[i]);
    radio->setObjectName(QString::number(firstId + i));
    group->addButton(radio, i);
    into->addWidget(radio);
  }
  // A `checked` value with no matching button, such as a stored key above the last index, leaves
  // no button checked.
  if (auto* b = group->button(checked)) b->setChecked(true);
  return group;
}

// "~Apply" is the OK button; "~Save" (33) accepts as well and asks for the order to be kept.
void AddButtons(kit::ui::BaseForm* form, QVBoxLayout* column, const std::function<void(bool)>& finish) {
  auto* buttons = MakeButtons(form, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, HelpTopic::Dialogs);
  QPushButton* apply = buttons->button(QDialogButtonBox::Ok);
  apply->setText(kit::ui::MnemonicText("~Apply"));
  // Apply has to go through `finish`, which fills the spec before accepting, so the box's own
  // accepted-to-accept connection is removed.
  QObject::disconnect(buttons, SIGNAL(accepted()), form, SLOT(accept()));
  QObject::connect(apply, &QPushButton::clicked, form, [finish] { finish(false); });
  // A button in the action role does not emit the box's accepted signal, so Save acts only through
  // its own connection below.
  auto* save = buttons->addButton(kit::ui::MnemonicText("~Save"), QDialogButtonBox::ActionRole);
  save->setObjectName("33");
  QObject::connect(save, &QPushButton::clicked, form, [finish] { finish(true); });
  column->addWidget(buttons);
}

}  // namespace

// Object names step by 100 per level: level 0 uses 2080-2085 for keys, 2090-2091 for directions
// and 2095 for the check box, level 1 uses 2180 onwards, and level 2 uses 2280 onwards.
SortOrderForm::SortOrderForm(QWidget* owner, store::SortSpec& order) : BaseForm(owner), m_spec(order) {
  setObjectName("2073");
  setWindowTitle("Message List Sorting Options");
  auto* column = new QVBoxLayout(this);
  const char* levels[] = {"Sort Level One", "Sort Level Two", "Sort Level Three"};
  for (int level = 0; level < 3; ++level) {
    auto* box = new QGroupBox(levels[level]);
    auto* row = new QHBoxLayout(box);
    auto* keys = new QVBoxLayout;
    auto* directions = new QVBoxLayout;
    m_keys[level] = RadioGroup(this, keys, {"No Sort", "Natural", "Date/Time", "Subject", "From user", "To User"},
                               2080 + 100 * level, order.key[level]);
    // Any nonzero stored direction checks Ascending (id 1); zero checks Descending (id 0).
    m_directions[level] =
        RadioGroup(this, directions, {"Descending", "Ascending"}, 2090 + 100 * level, order.direction[level] ? 1 : 0);
    m_suppress[level] = new QCheckBox("Suppress duplicate text");
    m_suppress[level]->setObjectName(QString::number(2095 + 100 * level));
    m_suppress[level]->setChecked(order.suppress[level] != 0);
    directions->addWidget(m_suppress[level]);
    directions->addStretch(1);
    row->addLayout(keys);
    row->addLayout(directions);
    column->addWidget(box);
  }
  AddButtons(this, column, [this](bool save) { Finish(save); });
  FinishInitialisation();
}

void SortOrderForm::Finish(bool save) {
  for (int level = 0; level < 3; ++level) {
    // checkedId() is -1 when no key button is checked, and that is stored as 0, the "No Sort"
    // index.
    m_spec.key[level] = std::uint16_t(std::max(0, m_keys[level]->checkedId()));
    m_spec.direction[level] = std::uint16_t(m_directions[level]->checkedId() == 1 ? 1 : 0);
    m_spec.suppress[level] = m_suppress[level]->isChecked() ? 1 : 0;
  }
  m_saved = save;
  accept();
}

FolderSortOrderForm::FolderSortOrderForm(QWidget* owner, store::FolderSortSpec& order) : BaseForm(owner), m_spec(order) {
  setObjectName("2874");
  setWindowTitle("Folder List Sorting Options");
  auto* column = new QVBoxLayout(this);
  auto* box = new QGroupBox("Folder Sort Order");
  auto* row = new QHBoxLayout(box);
  auto* keys = new QVBoxLayout;
  auto* directions = new QVBoxLayout;
  // Uses the same ids as level one of the message dialog (keys from 2080, directions from 2090)
  // but has no suppress box.
  m_key = RadioGroup(this, keys, {"No Sort", "Folder Description", "Last Modified Date/Time", "Number of entries"},
                     2080, order.key);
  m_direction = RadioGroup(this, directions, {"Descending", "Ascending"}, 2090, order.direction ? 1 : 0);
  directions->addStretch(1);
  row->addLayout(keys);
  row->addLayout(directions);
  column->addWidget(box);
  AddButtons(this, column, [this](bool save) { Finish(save); });
  FinishInitialisation();
}

void FolderSortOrderForm::Finish(bool save) {
  // Same clamping as the message dialog: no checked key is stored as 0.
  m_spec.key = std::uint16_t(std::max(0, m_key->checkedId()));
  m_spec.direction = std::uint16_t(m_direction->checkedId() == 1 ? 1 : 0);
  m_saved = save;
  accept();
}

}  // namespace dialogs::ui
