#pragma once
// The text pane of every window that shows or edits text (the message window's panes, the editor):
// a plain-text editor with the program's own keys, context menus and edit commands.
//
// Contract for owning windows:
// - Text goes in and out as bytes. SetText shows them decoded (UTF-8 when valid, else ISO-8859-1);
//   Text() gives back exactly the bytes set while the text is unchanged, and after an edit the text
//   encoded as it came in (ISO-8859-1 stays ISO-8859-1 while every character fits, else UTF-8).
//   Lines ending in CRLF are written back with CRLF. Binary bytes are shown (NUL and a lone CR as
//   their control pictures U+2400 and U+240D) and come back as they were.
// - Commands carry the numbers of the EditCommand enum. The pane carries out the edit commands
//   itself (RunEditCommand); every other command of its context menus (reply, send, forward,
//   spelling, thesaurus, web browser, ftp) is handed to the owner through CommandRequested.
// - AddEditCommands / AddInsertCommands / AddBlockCommands fill an owner's menus with the pane's
//   commands, with their accelerators, and keep their enabled state current each time the menu
//   opens. While the menu is closed the accelerators stay live: each command checks as it runs
//   whether it applies. A window with two panes passes the function that names its active pane;
//   the actions then act on that pane. The owner adds its own items (write to file, split, ...) around them.
// - Find and replace state belongs to the owning window: by default each pane has its own; a window
//   with two panes gives both the same one with SetFindState.
// - "Paste quoted" and the paragraph dialog read `wrapColumn` and `quotePrefix` of the current
//   user settings when they run.
// - A font or colour set on the pane from outside (not through SetTextFont / SetColors) is reported
//   as PaneStyleChanged and posted to the owner named with SetOwner as UM_PANESTYLE.
// - All of it runs on the window thread.
#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Window.h"

class QMenu;

namespace editor::ui {

enum EditCommand : int {
  CMD_UNDO = 201,
  CMD_CUT = 202,
  CMD_COPY = 203,
  CMD_COPYALL = 204,
  CMD_PASTE = 205,
  CMD_PASTEQUOTED = 206,
  CMD_CLEAR = 207,
  CMD_FIND = 208,
  CMD_FINDAGAIN = 209,
  CMD_SELECTALL = 210,
  CMD_READFILE = 212,
  CMD_APPEND = 213,
  CMD_DATETIME = 401,
  CMD_SYMBOL = 402,
  CMD_DATETIME_FIRST = 425,  // 425 to 436: the twelve date and time formats
  CMD_DATETIME_LAST = 436,
  CMD_PHRASE = 426,          // the context menu's "~Phrase" (no function; shown disabled)
  CMD_REMOVECR = 501,
  CMD_PARAGRAPH = 502,
  CMD_UPPERCASE = 511,
  CMD_LOWERCASE = 512,
  CMD_MIXEDCASE = 513,
  CMD_TOGGLECASE = 514,
  CMD_ROT13 = 515,
  // Commands of the context menus that the owner carries out.
  CMD_FORWARD = 336,
  CMD_THESAURUS = 602,
  CMD_SPELLBLOCK = 605,
  CMD_REPLYSEND = 1030,
  CMD_WEBBROWSER = 1061,
  CMD_FTP = 1062,
};

// Search and replace texts and the case option of one owning window.
struct FindState {
  QString search;
  QString replace;
  bool caseSensitive = false;
};

class MleWindow : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MleWindow(QWidget* parent = nullptr);
  ~MleWindow() override;

  // The text as bytes (see the contract above). SetText clears the modified flag and the undo history.
  void SetText(std::string_view bytes);
  std::string Text() const;
  // The selected text as bytes in the text's encoding (empty without a selection).
  std::string SelectedText() const;
  bool Modified() const;
  void SetModified(bool modified);

  void SetReadOnly(bool readOnly);
  bool ReadOnly() const { return isReadOnly(); }
  void SetWordWrap(bool wrap);
  bool WordWrap() const;
  void SetTextFont(const QFont& font);
  // Foreground and background colours of the text.
  void SetColors(const QColor& foreground, const QColor& background);
  QColor Foreground() const;
  QColor Background() const;

  // 1-based line and column of the cursor, as the "L %d  C %d" field shows them.
  int CursorLine() const;
  int CursorColumn() const;
  // The field's text for the present cursor position.
  QString CursorFieldText() const;

  // The word at the cursor: the run of characters 33 to 127 around it in its line (the run after
  // it when the cursor stands on a blank or a control character; empty at the end of the line).
  // With a selection, the word the selection begins with.
  QString WordAtCursor() const;
  // The same for any text's cursor (a view that shows text beside the pane).
  static QString WordAt(const QTextCursor& cursor);

  void SetFindState(FindState* state);  // null: the pane's own
  // The form the pane reports to (UM_PANESTYLE).
  void SetOwner(kit::WindowRef owner) { m_owner = std::move(owner); }
  FindState& Find() const { return *m_find; }
  // Keys the owning window's accelerators take from the pane even though the text control has a
  // meaning of its own for them (Ctrl+C closes an editor rather than copying). Ctrl+A, "Find
  // again" in every window's menus, is always among them.
  void SetWindowKeys(QList<QKeySequence> keys);
  // The keys of the pane's own menu items that the text control would claim for itself; an owner
  // hands them to the window so that they run the menu's command. Del is not among them: it stays
  // a typing key.
  static QList<QKeySequence> CommandKeys();

  // Fill an owner's menu with the pane's commands. `activePane` names the pane the commands act on
  // (by default this pane); the menu's items are prepared each time it opens.
  using PaneGetter = std::function<MleWindow*()>;
  // A window that shows its text in a view of its own in place of the pane (rich text read from a
  // message) carries out there the edit commands that only read text, while that view is shown.
  struct CommandStandIn {
    // Empty when the pane has the command now, else whether the owner's stand-in applies.
    std::function<std::optional<bool>(int command)> enabled;
    // Carries the command out in the pane's place; false leaves it to the pane.
    std::function<bool(int command)> run;
  };
  void AddEditCommands(QMenu* menu, PaneGetter activePane = {}, CommandStandIn standIn = {});
  void AddInsertCommands(QMenu* menu, PaneGetter activePane = {});
  void AddBlockCommands(QMenu* menu, PaneGetter activePane = {});

  // The menu a click with the right button opens: Reply, Forward, Copy, Append, Web browser and
  // Ftp on text that is only read; Send and the editing items on text being written. `run` gets
  // the command number of the item chosen. The menu deletes itself when it closes; the caller
  // pops it up.
  enum class MenuFor { Reading, Writing };
  static QMenu* ContextMenu(QWidget* parent, MenuFor text, std::function<void(int command)> run);

  // Whether the command applies now (editable pane, selection, clipboard, search text).
  bool CommandEnabled(int command) const;
  // Carries out an edit command; false when the number is not one of the pane's or it does not apply.
  bool RunEditCommand(int command);

  // What the "~Block" menu does as it opens: with nothing selected in an editable pane, selects the
  // paragraph around the cursor (from the empty line before to the empty line after).
  void SelectParagraphIfNone();

  // The date/time submenu's formats, in menu order, and one item's text for a moment.
  static const std::vector<std::string>& DateTimeFormats();
  static QString DateTimeItemText(int index, const std::tm& when);

 public slots:
  void Undo();
  void Cut();
  void Copy();
  void CopyAll();
  void Append();
  void Paste();
  void PasteQuoted();
  void Clear();
  void SelectAll();
  void FindText();    // the "Search" dialog
  void FindAgain();   // from after the cursor, never replaces
  void InsertDateTime(int index);  // 0 to 11
  void InsertSymbol();             // through the symbol dialog
  void ReadFromFile();             // through the file dialog
  void ReadFromFile(const QString& path);
  void TransformBlock(int command);  // 501, 511 to 515
  void ParagraphOptions();           // the "Paragraph Formatting Options" dialog

 signals:
  void CursorMoved(int line, int column);
  // A command of the context menus that the owner carries out (reply, send, forward, ...); the
  // pane's own edit commands are carried out by the pane and not reported here.
  void CommandRequested(int command);
  // A font or colour was set on the pane from outside (the owner writes them to its settings).
  void PaneStyleChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Searches the window's search text from `from` to the end; selects the match. Returns whether
  // one was found.
  bool SearchFrom(int from);
  // Replaces the selection by `text` and selects the result.
  void ReplaceSelection(const QString& text);
  void ReportCursor();
  // Shown text back to bytes in the encoding and line ends the text came with.
  std::string Encoded(const QString& shown) const;

  std::string m_original;      // the bytes as set, given back while the text is unchanged
  bool m_latin1 = false;       // the bytes were not valid UTF-8
  bool m_crlf = false;         // their lines end in CRLF
  bool m_pictures = false;     // U+2400 and U+240D in the text stand for NUL and CR
  bool m_styleChanging = false;
  int m_lastLine = -1;
  int m_lastColumn = -1;
  kit::WindowRef m_owner;
  QList<QKeySequence> m_windowKeys;
  FindState m_ownFind;
  FindState* m_find = &m_ownFind;
};

}  // namespace editor::ui
