#pragma once
// The "Suggested Synonyms" dialog: the synonyms of a word, and a stack of levels as the user looks
// up a synonym in turn or asks for more entries naming the word; "~Previous list" goes back down.
// It closes with replace, insert, append or cancel and the chosen synonym.
#include <QDialog>
#include <string>
#include <vector>

#include "spelling/Thesaurus.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace spelling::ui {

class SynonymDlg final : public QDialog {
 public:
  enum class Choice { Replace, Insert, Append, Cancel };

  // `entry` is the entry found for the word ("HEADWORD,SYNONYM,..."); the thesaurus stays open for
  // the dialog's own look-ups.
  SynonymDlg(QWidget* owner, Thesaurus& thesaurus, const std::string& entry);

  Choice Chosen() const { return m_choice; }
  // The "Replace with:" text.
  std::string Synonym() const;

  std::size_t Levels() const { return m_levels.size(); }
  const std::string& Headword() const { return m_levels.back().headword; }
  QListWidget* PickList() const { return m_list; }
  QLineEdit* ReplaceField() const { return m_replace; }
  QPushButton* Button(const char* name) const;

  void More();
  void LookUp();
  void Previous();

 private:
  struct Level {
    std::string headword;
    std::vector<std::string> synonyms;
    int selected = 0;
  };
  void Push(const std::string& entry);
  void ShowTop();
  void Close(Choice choice);
  void CopySelection();

  Thesaurus& m_thesaurus;
  std::vector<Level> m_levels;
  QLineEdit* m_replace;
  QListWidget* m_list;
  QLabel* m_level;
  QLabel* m_status;
  QPushButton* m_previous = nullptr;
  Choice m_choice = Choice::Cancel;
};

}  // namespace spelling::ui
