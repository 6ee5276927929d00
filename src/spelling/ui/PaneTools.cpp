/*
 * Runs the spelling and synonym commands on a plain-text pane. Each command opens its own word
 * lists and converts between QString and the UTF-8 std::string the spelling and thesaurus code
 * takes. Changes are written back by typing over a character range. CheckSpelling feeds lines, or
 * a single word, to a SpellCheckRun, whose questions first select what is being checked and then
 * reach the dialog; afterwards the user's selection is put back. LookUpSynonyms hands the word at
 * the cursor to SynonymDlg and places the chosen synonym.
 */
#include "spelling/ui/PaneTools.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cctype>

#include "kit/DialogService.h"
#include "spelling/Capitals.h"
#include "spelling/DataFileLocation.h"
#include "spelling/SpellDictionary.h"
#include "spelling/Thesaurus.h"
#include "spelling/ui/SpellingDlg.h"
#include "spelling/ui/SynonymDlg.h"

namespace spelling::ui {
namespace {

// The length is passed explicitly here and in FromUtf8, so a NUL inside the text does not cut the
// copy short.
std::string Utf8(const QString& text) {
  QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// No word list: the alarm, and the note on where the files belong when it is there.
void MissingDataFiles(const ToolContext& context) {
  // The alarm always sounds; the note is shown only when the file is found and a showNote callback
  // is set.
  kit::Dialogs().Alarm(kit::WA_WARNING);
  std::string note = FindDataFile(kDataFilesNote, context.startupDirectory);
  if (!note.empty() && context.showNote) context.showNote(note);
}

bool IsWordCharacter(QChar c) { return c.isLetterOrNumber(); }

// Puts back the cursor and selection a command found, as far as the text still reaches.
void Restore(QPlainTextEdit& pane, int anchor, int position) {
  // characterCount includes the final paragraph separator, so the last valid position is one less.
  // For a text now holding 100 characters, a saved position 120 becomes 100.
  const int last = pane.document()->characterCount() - 1;
  QTextCursor cursor(pane.document());
  cursor.setPosition(std::clamp(anchor, 0, last));
  cursor.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
  pane.setTextCursor(cursor);
}

// When from equals to, nothing is removed and the text is inserted at that point; Insert and
// Append rely on this.
void ReplaceRange(QPlainTextEdit& pane, int from, int to, const QString& text) {
  QTextCursor cursor(pane.document());
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.insertText(text);
}

}  // namespace

std::string ProgramDirectory() { return QCoreApplication::applicationDirPath().toStdString(); }

long CheckSpelling(QPlainTextEdit& pane, CheckRange range, const ToolContext& context) {
  SpellDictionary dictionary;
  if (dictionary.Open(context.startupDirectory) != 0) {
    MissingDataFiles(context);
    return -1;
  }
  const QTextCursor before = pane.textCursor();
  const int anchor = before.anchor();
  const int position = before.position();
  QTextDocument* document = pane.document();

  // The line being checked is selected while its words are put to the user.
  QTextBlock current;
  // wordFrom stays -1 for line-by-line checks; once set, showLine selects just that word instead
  // of the whole line.
  int wordFrom = -1, wordTo = -1;
  auto showLine = [&] {
    QTextCursor line(document);
    if (wordFrom >= 0) {
      line.setPosition(wordFrom);
      line.setPosition(wordTo, QTextCursor::KeepAnchor);
    } else {
      line.setPosition(current.position());
      // length() counts the block's separator, so length - 1 selects the line's text without it.
      line.setPosition(current.position() + current.length() - 1, QTextCursor::KeepAnchor);
    }
    pane.setTextCursor(line);
  };
  // A dialog callback in the context, when set, answers in place of a real SpellingDlg; the
  // selection is shown either way.
  SpellingDialog ask = [&](const std::string& word, const Suggestions& suggestions) {
    showLine();
    if (context.dialog) return context.dialog(word, suggestions);
    SpellingDlg dialog(pane.window(), word, suggestions);
    dialog.exec();
    return dialog.Answer();
  };
  SpellCheckRun run(dictionary, ask);

  // A block check with nothing selected falls back to the word at the cursor.
  if (range == CheckRange::Block && !before.hasSelection()) range = CheckRange::Word;
  if (range == CheckRange::Word) {
    // The run of letters and digits around the cursor, alone.
    QTextBlock block = document->findBlock(position);
    const QString text = block.text();
    int at = position - block.position();
    // In "hello world" with the cursor at 3 or at 5, start moves back to 0 and end forward to 5,
    // giving "hello". With no letter or digit on either side, start equals end and nothing is
    // checked.
    int start = at, end = at;
    while (start > 0 && IsWordCharacter(text[start - 1])) --start;
    while (end < text.size() && IsWordCharacter(text[end])) ++end;
    if (start < end) {
      current = block;
      wordFrom = block.position() + start;
      wordTo = block.position() + end;
      std::string word = Utf8(text.mid(start, end - start));
      // Only kLineChanged writes back, replacing exactly the word's range with what the run left
      // in word.
      if (run.CheckLine(word) == kLineChanged) ReplaceRange(pane, wordFrom, wordTo, FromUtf8(word));
    }
    Restore(pane, anchor, position);
    return run.WordsChecked();
  }

  QTextBlock first = document->firstBlock();
  QTextBlock last = document->lastBlock();
  // Rest starts at the start of the cursor's line. Block takes the whole lines holding the
  // selection's start and end.
  if (range == CheckRange::Rest) first = document->findBlock(position);
  if (range == CheckRange::Block) {
    first = document->findBlock(before.selectionStart());
    last = document->findBlock(before.selectionEnd());
  }
  // The last line's number is fixed before the loop, so the loop stops there or at the document's
  // end.
  const int lastNumber = last.blockNumber();
  for (QTextBlock block = first; block.isValid() && block.blockNumber() <= lastNumber; block = block.next()) {
    current = block;
    std::string line = Utf8(block.text());
    const int result = run.CheckLine(line);
    if (result == kLineChanged) ReplaceRange(pane, block.position(), block.position() + block.length() - 1, FromUtf8(line));
    if (result == kCheckCancelled) {
      // Replacements made in the line before cancelling stay.
      if (FromUtf8(line) != block.text())
        ReplaceRange(pane, block.position(), block.position() + block.length() - 1, FromUtf8(line));
      break;
    }
  }
  Restore(pane, anchor, position);
  return run.WordsChecked();
}

void LookUpSynonyms(QPlainTextEdit& pane, const ToolContext& context) {
  Thesaurus thesaurus;
  if (thesaurus.Open(context.startupDirectory) != 0) return MissingDataFiles(context);
  QTextCursor cursor = pane.textCursor();
  QTextBlock block = cursor.block();
  const QString text = block.text();
  int at = cursor.position() - block.position();
  int start = at, end = at;
  while (start > 0 && !text[start - 1].isSpace()) --start;
  while (end < text.size() && !text[end].isSpace()) ++end;
  // Punctuation at the ends of the run ("big," or "(large)") is not part of the word looked up.
  while (start < end && !text[start].isLetterOrNumber()) ++start;
  while (end > start && !text[end - 1].isLetterOrNumber()) --end;
  const std::string word = Utf8(text.mid(start, end - start));
  // A run made only of punctuation, or a cursor between blanks, leaves an empty word, so the alarm
  // sounds and no dialog opens.
  if (word.empty()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  std::optional<std::string> entry = thesaurus.FindEntry(word);
  // When no entry is headed by the word, the first other entry naming it is tried.
  if (!entry) entry = thesaurus.FindNext(word);
  if (!entry) return kit::Dialogs().Alarm(kit::WA_WARNING);

  SynonymDlg dialog(pane.window(), thesaurus, *entry);
  dialog.exec();
  const QString synonym = FromUtf8(MatchCapitals(dialog.Synonym(), word));
  // The offsets come from the trimmed run, so surrounding punctuation stays: replacing the word in
  // "(large)," with "big" gives "(big),".
  const int from = block.position() + start;
  const int to = block.position() + end;
  switch (dialog.Chosen()) {
    case SynonymDlg::Choice::Replace:
      ReplaceRange(pane, from, to, synonym);
      break;
    case SynonymDlg::Choice::Insert:
      // With the word "big" and the synonym "large", Insert gives "large big" and Append gives
      // "big large".
      ReplaceRange(pane, from, from, synonym + u' ');
      break;
    case SynonymDlg::Choice::Append:
      ReplaceRange(pane, to, to, u' ' + synonym);
      break;
    case SynonymDlg::Choice::Cancel:
      break;
  }
}

bool RunToolCommand(QPlainTextEdit& pane, int command, const ToolContext& context) {
  switch (command) {
    case 602:
      LookUpSynonyms(pane, context);
      return true;
    case 603:
      CheckSpelling(pane, CheckRange::File, context);
      return true;
    case 604:
      CheckSpelling(pane, CheckRange::Rest, context);
      return true;
    case 605:
      CheckSpelling(pane, CheckRange::Block, context);
      return true;
    case 606:
      CheckSpelling(pane, CheckRange::Word, context);
      return true;
    default:
      return false;
  }
}

}  // namespace spelling::ui
