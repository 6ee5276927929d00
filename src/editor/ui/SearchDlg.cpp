/*
 * Builds the Search dialog from a FindState, records which button closed it, and provides the
 * search helpers that panes and views share. After exec the caller reads State() to keep the
 * fields and Choice() to decide what to do. FindMatch and FindNextMatch return cursors for the
 * caller to select, and ReportNotFound shows the message when they come back null.
 */
#include "editor/ui/SearchDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "kit/DialogService.h"

namespace editor::ui {

SearchDlg::SearchDlg(QWidget* owner, const FindState& state) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Search"));
  m_search = new QLineEdit(state.search);
  m_search->setObjectName(QStringLiteral("search"));
  m_replace = new QLineEdit(state.replace);
  m_replace->setObjectName(QStringLiteral("replace"));
  m_case = new QCheckBox(QStringLiteral("Case Sensitive"));
  m_case->setChecked(state.caseSensitive);
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Search:"), m_search);
  fields->addRow(QStringLiteral("Replace:"), m_replace);
  fields->addRow(m_case);
  auto* buttons = new QHBoxLayout;
  auto addButton = [&](const QString& label, Action action) {
    auto* button = new QPushButton(label);
    button->setObjectName(label);
    connect(button, &QPushButton::clicked, this, [this, action] { Close(action); });
    buttons->addWidget(button);
    return button;
  };
  addButton(QStringLiteral("Search"), Action::Search)->setDefault(true);
  addButton(QStringLiteral("Replace"), Action::Replace);
  addButton(QStringLiteral("Replace All"), Action::ReplaceAll);
  addButton(QStringLiteral("Cancel"), Action::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  m_search->selectAll();
}

FindState SearchDlg::State() const { return FindState{m_search->text(), m_replace->text(), m_case->isChecked()}; }

// The choice is stored before the dialog closes, so Choice() reports it after exec returns;
// closing by Escape or the title bar calls reject() without passing through here and leaves the
// default Cancel.
void SearchDlg::Close(Action action) {
  m_choice = action;
  if (action == Action::Cancel)
    reject();
  else
    accept();
}

QTextCursor FindMatch(const QTextDocument& document, int from, const FindState& state) {
  if (state.search.isEmpty()) return {};
  QTextDocument::FindFlags flags;
  if (state.caseSensitive) flags |= QTextDocument::FindCaseSensitively;
  return document.find(state.search, from, flags);
}

QTextCursor FindNextMatch(const QTextDocument& document, const QTextCursor& current, const FindState& state) {
  // A selection means a match is already shown, so the search goes on from its end; without one it
  // starts one past the cursor, so a cursor at 5 searches from 6.
  int from = current.hasSelection() ? current.selectionEnd() : current.position() + 1;
  // characterCount includes the final paragraph separator, so a position past characterCount - 1
  // leaves no text to search.
  if (from > document.characterCount() - 1) return {};
  return FindMatch(document, from, state);
}

void ReportNotFound() {
  kit::ShowMessage("Search", "Search string not found", kit::MessageButtons::Ok, kit::MessageIcon::None, kit::HelpButton::Yes);
}

}  // namespace editor::ui
