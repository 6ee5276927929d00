/*
 * Builds the calculator window around a Calculator model: a large right-aligned display, four
 * exclusive radix radio buttons and a button grid laid out from kPad. Every click and every mapped
 * keystroke goes through Press, which hands the key to the model and then calls Refresh to read
 * the display text, the radix and the enabled digits back from it. Size and position are restored
 * once in the constructor and stored after each later move or resize. An accepted close runs the
 * owner's callback.
 */
#include "controls/ui/CalcWin.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kit/DialogService.h"
#include "kit/ui/Mnemonics.h"
#include "kit/ui/WindowPlacement.h"

namespace controls::ui {
namespace {

// One pad button: the key number sent to the model, its face text and its grid cell.
struct KeyFace {
  int key;
  const char* label;
  int row, column;
};

// The key pad, row by row.
constexpr KeyFace kPad[] = {
    {CK_DIGIT_0 + 13, "D", 0, 0}, {CK_DIGIT_0 + 14, "E", 0, 1}, {CK_DIGIT_0 + 15, "F", 0, 2},
    {CK_AND, "&&", 0, 3},         {CK_OR, "|", 0, 4},           {CK_XOR, "^", 0, 5},
    {CK_DIGIT_0 + 10, "A", 1, 0}, {CK_DIGIT_0 + 11, "B", 1, 1}, {CK_DIGIT_0 + 12, "C", 1, 2},
    {CK_SHL, "<", 1, 3},          {CK_SHR, ">", 1, 4},          {CK_NOT, "!", 1, 5},
    {CK_DIGIT_0 + 7, "7", 2, 0},  {CK_DIGIT_0 + 8, "8", 2, 1},  {CK_DIGIT_0 + 9, "9", 2, 2},
    {CK_DIV, "/", 2, 3},          {CK_MOD, "%", 2, 4},          {CK_BACKSPACE, "BK", 2, 5},
    {CK_DIGIT_0 + 4, "4", 3, 0},  {CK_DIGIT_0 + 5, "5", 3, 1},  {CK_DIGIT_0 + 6, "6", 3, 2},
    {CK_MUL, "*", 3, 3},          {CK_NEG, "+-", 3, 4},         {CK_CE, "CE", 3, 5},
    {CK_DIGIT_0 + 1, "1", 4, 0},  {CK_DIGIT_0 + 2, "2", 4, 1},  {CK_DIGIT_0 + 3, "3", 4, 2},
    {CK_SUB, "-", 4, 3},          {CK_CLEAR_ALL, "CA", 4, 4},   {CK_EQUALS, "=", 4, 5},
    {CK_DIGIT_0, "0", 5, 0},      {CK_ADD, "+", 5, 3},
};

}  // namespace

CalcWin::CalcWin(kit::Profile& profile, std::function<void()> onClosed)
    : QWidget(nullptr, Qt::Window), m_profile(profile), m_onClosed(std::move(onClosed)) {
  setWindowTitle("Calculator");
  // Closing only hides the window; deleting it is left to the code behind onClosed.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* column = new QVBoxLayout(this);
  m_display = new QLabel;
  m_display->setObjectName("290");
  m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_display->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  m_display->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont big = m_display->font();
  // Scales the display font by 1.4, so a 10-point font becomes 14 points.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  m_display->setFont(big);
  column->addWidget(m_display);

  auto* radixRow = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  for (auto [key, label] : {std::pair{CK_DECIMAL, "~Decimal"}, std::pair{CK_HEX, "~Hex"}, std::pair{CK_OCTAL, "~Octal"},
                            std::pair{CK_BINARY, "~Binary"}}) {
    auto* radio = new QRadioButton(kit::ui::MnemonicText(label));
    radio->setObjectName(QString::number(key));
    radio->setFocusPolicy(Qt::NoFocus);
    group->addButton(radio);
    radixRow->addWidget(radio);
    m_radix[key] = radio;
    // The init-capture copies the key, so each radio presses its own radix key.
    connect(radio, &QRadioButton::clicked, this, [this, key = key] { Press(key); });
  }
  m_radix[CK_DECIMAL]->setChecked(true);
  column->addLayout(radixRow);

  auto* pad = new QGridLayout;
  for (const KeyFace& face : kPad) {
    // QPushButton treats & as a mnemonic marker, so the AND key's "&&" shows a single &.
    auto* button = new QPushButton(QString::fromUtf8(face.label));
    button->setObjectName(QString::number(face.key));
    // The keyboard types into the calculator, never into a focused button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    // Digit 0 spans columns 0 to 2 of the last row, leaving column 3 for the plus key.
    pad->addWidget(button, face.row, face.column, 1, face.key == CK_DIGIT_0 ? 3 : 1);
    m_keys[face.key] = button;
    connect(button, &QPushButton::clicked, this, [this, key = face.key] { Press(key); });
  }
  column->addLayout(pad);
  setFocusPolicy(Qt::StrongFocus);
  kit::ui::RestoreWindowPlacement(m_profile, this, kPlacementApp);
  // Saves are blocked until here, so the moves and resizes made while restoring do not write back
  // over the stored placement.
  m_restoring = false;
  Refresh();
}

void CalcWin::Press(int key) {
  std::optional<std::string> error = m_calc.Press(key);
  // The widgets are updated before any message box, so the display behind it already shows the
  // model's state after the refused key.
  Refresh();
  if (error) {
    kit::MessageBoxRequest box;
    box.title = "Error";
    box.text = *error;
    box.icon = kit::MessageIcon::Error;
    kit::Dialogs().MessageBox(box);
  }
}

void CalcWin::Refresh() {
  for (auto& [key, button] : m_keys)
    if (key >= CK_DIGIT_0 && key < CK_DIGIT_0 + 16) button->setEnabled(m_calc.DigitEnabled(key - CK_DIGIT_0));
  // Any radix other than 16, 8 or 2 is shown as decimal; checking one radio in the exclusive group
  // unchecks the rest.
  const int radixKey = m_calc.Radix() == 16 ? CK_HEX : m_calc.Radix() == 8 ? CK_OCTAL : m_calc.Radix() == 2 ? CK_BINARY : CK_DECIMAL;
  m_radix[radixKey]->setChecked(true);
  m_display->setText(QString::fromStdString(m_calc.Display()));
}

QString CalcWin::DisplayText() const { return m_display->text(); }

QPushButton* CalcWin::Key(int key) const {
  auto it = m_keys.find(key);
  return it == m_keys.end() ? nullptr : it->second;
}

QRadioButton* CalcWin::RadixButton(int key) const {
  auto it = m_radix.find(key);
  return it == m_radix.end() ? nullptr : it->second;
}

void CalcWin::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Only a single ASCII character is looked up; empty, longer or non-ASCII text yields 0, no key.
  int key = text.size() == 1 && text[0].unicode() < 128 ? Calculator::KeyOfChar(char(text[0].unicode())) : 0;
  // Return and Enter mean equals and Backspace deletes, whatever text the event carries.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = CK_EQUALS;
  if (event->key() == Qt::Key_Backspace) key = CK_BACKSPACE;
  if (!key) return QWidget::keyPressEvent(event);
  // A digit the radix does not have is pressed on a disabled button: nothing happens.
  if (QPushButton* button = Key(key); button && !button->isEnabled()) return;
  Press(key);
}

void CalcWin::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && m_onClosed) m_onClosed();
}

void CalcWin::StorePlacement() {
  // A hidden or minimized window is not stored, so its last normal placement stays in the profile.
  if (m_restoring || isMinimized() || !isVisible()) return;
  kit::ui::SaveWindowPlacement(m_profile, this, kPlacementApp);
}

void CalcWin::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  StorePlacement();
}

void CalcWin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  StorePlacement();
}

}  // namespace controls::ui
