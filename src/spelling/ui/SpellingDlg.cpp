/*
 * Builds the modal dialog that offers a replacement for one unknown word and reports which action
 * ended it. The replacement field starts with the word. Picking or double-clicking a suggestion
 * copies it into the field. Every button goes through Close, which records the action that Answer
 * later reads.
 */
#include "spelling/ui/SpellingDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/ui/Mnemonics.h"

namespace spelling::ui {
namespace {

// A pick-list entry goes into the entry field cut to this length.
constexpr int kMaxPicked = 64;

}  // namespace

SpellingDlg::SpellingDlg(QWidget* owner, const std::string& word, const Suggestions& suggestions) : QDialog(owner) {
  const QString shown = kit::ui::DisplayText(word);
  setWindowTitle(QStringLiteral("Suggested Spellings for \"%1\"").arg(shown));
  m_replace = new QLineEdit(shown);
  m_replace->setObjectName(QStringLiteral("replace"));
  m_list = new QListWidget;
  m_list->setObjectName(QStringLiteral("picklist"));
  m_list->setAccessibleName(QStringLiteral("Word pick list"));
  for (const std::string& suggestion : suggestions.words)
    if (!suggestion.empty()) m_list->addItem(QString::fromLatin1(suggestion.data(), qsizetype(suggestion.size())));
  connect(m_list, &QListWidget::currentTextChanged, this,
          [this](const QString& text) { if (!text.isEmpty()) m_replace->setText(text.left(kMaxPicked)); });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    m_replace->setText(item->text().left(kMaxPicked));
    Close(SpellingAction::Replace);
  });

  auto* buttons = new QHBoxLayout;
  auto addButton = [&](const char* label, SpellingAction action) {
    auto* button = new QPushButton(kit::ui::MnemonicText(label));
    // Object names are the labels without the mnemonic mark, so "~Skip" gives "Skip". Auto-default
    // is off so that only OK answers Enter.
    button->setObjectName(QString::fromLatin1(label).remove(u'~'));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, action] { Close(action); });
    buttons->addWidget(button);
    return button;
  };
  addButton("OK", SpellingAction::Replace)->setDefault(true);
  addButton("Cancel", SpellingAction::Cancel);
  addButton("~Skip", SpellingAction::Skip);
  addButton("~Ignore this pass", SpellingAction::IgnorePass);
  addButton("~Add to Dict", SpellingAction::AddToDictionary);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Replace with:")));
  layout->addWidget(m_replace);
  layout->addWidget(new QLabel(QStringLiteral("Word pick list")));
  layout->addWidget(m_list, 1);
  layout->addLayout(buttons);
  // The whole word is selected so that typing replaces it.
  m_replace->selectAll();
}

SpellingAnswer SpellingDlg::Answer() const {
  SpellingAnswer answer;
  answer.action = m_action;
  // Only Replace carries text; every other action leaves the replacement empty.
  if (m_action == SpellingAction::Replace) {
    QByteArray text = m_replace->text().toUtf8();
    answer.replacement.assign(text.constData(), std::size_t(text.size()));
  }
  return answer;
}

// Esc or the window frame rejects without calling Close, so m_action keeps its default, Cancel.
void SpellingDlg::Close(SpellingAction action) {
  m_action = action;
  if (action == SpellingAction::Cancel)
    reject();
  else
    accept();
}

}  // namespace spelling::ui
