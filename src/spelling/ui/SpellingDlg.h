#pragma once
// The "Suggested Spellings" dialog: an unknown word, what to put in its place and the suggestions
// for it, and which of replace, skip, ignore for this run, add to the user's list or cancel the
// user chose.
#include <QDialog>

#include "spelling/SpellCheckRun.h"

class QLineEdit;
class QListWidget;

namespace spelling::ui {

class SpellingDlg final : public QDialog {
 public:
  SpellingDlg(QWidget* owner, const std::string& word, const Suggestions& suggestions);

  // The choice, with the "Replace with:" text for a replacement.
  SpellingAnswer Answer() const;
  QLineEdit* ReplaceField() const { return m_replace; }
  QListWidget* PickList() const { return m_list; }

 private:
  void Close(SpellingAction action);

  QLineEdit* m_replace;
  QListWidget* m_list;
  SpellingAction m_action = SpellingAction::Cancel;
};

}  // namespace spelling::ui
