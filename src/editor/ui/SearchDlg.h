#pragma once
// The "Search" dialog of a text pane: search and replace texts, the case option, and which of
// "Search", "Replace", "Replace All" or "Cancel" closed it. The pane carries out the choice.
#include <QDialog>
#include <QTextCursor>

#include "editor/ui/MleWindow.h"

class QCheckBox;
class QLineEdit;

namespace editor::ui {

class SearchDlg final : public QDialog {
 public:
  enum class Action { Search, Replace, ReplaceAll, Cancel };

  SearchDlg(QWidget* owner, const FindState& state);

  // The fields as they stand (what the window keeps for its next search).
  FindState State() const;
  Action Choice() const { return m_choice; }

 private:
  void Close(Action action);

  QLineEdit* m_search;
  QLineEdit* m_replace;
  QCheckBox* m_case;
  Action m_choice = Action::Cancel;
};

// The first match of the search text in `document` at or after `from`; a null cursor when there is
// none (or nothing to search for). Shared by every view that searches its text with this dialog.
QTextCursor FindMatch(const QTextDocument& document, int from, const FindState& state);
// "Find again": the next match after the one selected (else after the cursor); null when none.
QTextCursor FindNextMatch(const QTextDocument& document, const QTextCursor& current, const FindState& state);
// Tells the user that the search text is not there.
void ReportNotFound();

}  // namespace editor::ui
