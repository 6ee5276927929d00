#pragma once
// The "Search" dialog of a text pane: search and replace texts, the case option, and which of
// "Search", "Replace", "Replace All" or "Cancel" closed it. The pane carries out the choice.
#include <QDialog>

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

}  // namespace editor::ui
