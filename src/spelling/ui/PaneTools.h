#pragma once
// The spelling checker and the thesaurus at work on a window's text pane: a check run over the
// whole text, the rest from the cursor's line, the selected lines or the word at the cursor, each
// unknown word put to the "Suggested Spellings" dialog; and the synonyms of the word at the cursor
// in the "Suggested Synonyms" dialog. The word lists are open for one command only.
#include <QPlainTextEdit>
#include <functional>
#include <string>

#include "spelling/SpellCheckRun.h"

namespace spelling::ui {

enum class CheckRange { File, Rest, Block, Word };

struct ToolContext {
  // Where the program started: one of the places the word lists are looked for.
  std::string startupDirectory;
  // Shows the note that says where the word lists belong ("ostfiles.txt") when they are missing;
  // the owning window opens it in an editor.
  std::function<void(const std::string& path)> showNote;
  // Stands in for the "Suggested Spellings" dialog (tests); empty: the dialog itself.
  SpellingDialog dialog;
};

inline constexpr const char* kDataFilesNote = "ostfiles.txt";

// The start-up directory of the running program.
std::string ProgramDirectory();

// Runs a check over the range. Returns the number of words checked, or -1 when there is no main word
// list (the alarm sounds and the note is shown). The cursor and selection are put back afterwards.
long CheckSpelling(QPlainTextEdit& pane, CheckRange range, const ToolContext& context);

// Looks up the word at the cursor (the run of non-blank characters around it, without the
// punctuation at its ends) and puts the chosen synonym in place of it, before it or after it.
void LookUpSynonyms(QPlainTextEdit& pane, const ToolContext& context);

// The "~Tools" commands of the message and editor windows: 603 checks the whole text, 604 the rest
// from the cursor's line, 605 the selected lines (the word at the cursor without a selection), 606
// the word at the cursor; 602 looks up synonyms. False for any other command.
bool RunToolCommand(QPlainTextEdit& pane, int command, const ToolContext& context);

}  // namespace spelling::ui
