/*
 * A plain-text pane that holds a message or file as bytes and shows them as text, together with
 * the menus, accelerators and commands that act on it. SetText decodes the bytes as UTF-8, or as
 * Latin-1 when that fails, folds CRLF pairs into line ends and shows lone CR and NUL as control
 * pictures. Text and SelectedText undo those steps when the bytes are asked for. The Edit, Insert
 * and Block menus are built here but run their commands on whatever pane a getter returns at the
 * click. CommandEnabled greys items as a menu opens, and RunEditCommand is the one dispatcher for
 * menus, the context menu and accelerators.
 */
#include "editor/ui/MleWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <cstring>

#include "editor/EditorFile.h"
#include "editor/ui/ParagraphForm.h"
#include "editor/ui/SearchDlg.h"
#include "editor/ui/SymbolForm.h"
#include "kit/DialogService.h"
#include "kit/ui/Mnemonics.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "store/TimeFormat.h"
#include "text/EditText.h"

namespace editor::ui {

namespace {

constexpr char16_t kNulPicture = 0x2400;  // how a NUL byte is shown

// The document's text with line ends as LF (QPlainTextEdit keeps paragraph separators and would
// turn a no-break space into a blank in toPlainText()).
QString RawText(const QString& raw) {
  // Used on toRawText() and selectedText(), which put U+2029 between blocks; each becomes an LF,
  // so "a" U+2029 "b" turns into "a\nb".
  QString text = raw;
  for (QChar& c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  return text;
}

// What the pane shows of bytes, and how to turn what it shows back into them. The document knows
// only one kind of line end, so CRLF pairs become line ends (and are written back as CRLF when the
// text came with them), while a CR on its own and a NUL are shown as their control pictures.
struct Decoding {
  // Set when the bytes are not valid UTF-8, which means they were read one byte per character.
  bool latin1 = false;
  // Decided by the first LF alone: if a CR comes before it, every line end is written back as
  // CRLF.
  bool crlf = false;
  bool pictures = false;  // U+2400 and U+240D in the text stand for NUL and CR
};

constexpr char16_t kCrPicture = 0x240D;

// Example: the bytes "a\r\nb\rc\0" give crlf true and the text "a\nb" U+240D "c" U+2400, with
// pictures set.
QString Shown(std::string_view bytes, Decoding& decoding) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  // Invalid UTF-8 anywhere makes the whole text Latin-1, so every byte maps to exactly one
  // character and none is lost.
  decoding.latin1 = utf8.hasError();
  if (decoding.latin1) text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
  std::size_t firstLf = bytes.find('\n');
  // An LF at position 0 has no byte before it, so it counts as a plain LF.
  decoding.crlf = firstLf != std::string_view::npos && firstLf > 0 && bytes[firstLf - 1] == '\r';
  // Most texts hold neither a CR nor a NUL: nothing to rewrite.
  if (bytes.find('\r') == std::string_view::npos && bytes.find('\0') == std::string_view::npos) return text;
  QString shown;
  shown.reserve(text.size());
  // Indices here are characters of the decoded text. The CR and NUL tests still hold because both
  // are single ASCII bytes in either decoding.
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t c = text[i].unicode();
    // A CR before an LF is dropped and the LF alone stays. When the text is written back, Encoded
    // turns either every LF or none into CRLF, by the crlf flag only.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (c == 0 || c == u'\r') {
      shown += QChar(c == 0 ? kNulPicture : kCrPicture);
      decoding.pictures = true;
      continue;
    }
    shown += QChar(c);
  }
  return shown;
}

std::string Utf8(const QString& text) {
  QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// label marks its mnemonic letter with "~" for MnemonicText; keys is QKeySequence text, empty when
// there is no accelerator.
struct CommandLabel {
  int command;
  const char* label;
  const char* keys;
};

// The "~Edit" items the pane carries out, in menu order, with their accelerators.
constexpr CommandLabel kEditItems[] = {
    {CMD_UNDO, "~Undo", "Alt+Backspace"},   {CMD_CUT, "Cu~t", "Shift+Del"},
    {CMD_COPY, "~Copy", "Ctrl+Ins"},        {CMD_COPYALL, "Copy a~ll", "Ctrl+]"},
    {CMD_APPEND, "~Append", "Alt++"},       {CMD_PASTE, "~Paste", "Shift+Ins"},
    {CMD_PASTEQUOTED, "Paste ~quoted", "Alt+Q"}, {CMD_SELECTALL, "Select ~all", ""},
    {CMD_CLEAR, "Cl~ear", "Del"},           {CMD_FIND, "~Find", "Ctrl+F"},
    {CMD_FINDAGAIN, "Find ~again", "Ctrl+A"}, {CMD_READFILE, "~Read from file...", "Ctrl+R"},
};

// The Block menu in order. Each item needs an editable pane with a selection (see CommandEnabled),
// which the menu tries to provide by selecting the cursor's paragraph as it opens.
constexpr CommandLabel kBlockItems[] = {
    {CMD_REMOVECR, "~Remove CR's", "Ctrl+F9"}, {CMD_PARAGRAPH, "~Paragraph...", ""},
    {CMD_UPPERCASE, "~Upper case", ""},        {CMD_LOWERCASE, "~Lower case", ""},
    {CMD_MIXEDCASE, "~Mixed case", ""},        {CMD_TOGGLECASE, "~Toggle case", ""},
    {CMD_ROT13, "Rot ~13", ""},
};

// The command number is kept in the action's data, and every dispatcher reads it back from there.
QAction* AddItem(QMenu* menu, int command, const char* label, const char* keys = "") {
  QAction* action = menu->addAction(kit::ui::MnemonicText(label));
  action->setData(command);
  if (*keys) {
    action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    // The accelerator works while the window is active, wherever its focus is.
    action->setShortcutContext(Qt::WindowShortcut);
  }
  return action;
}

// Runs the pane's items of a menu on the active pane (or the owner's stand-in, while it takes them)
// and prepares them as the menu opens; items the owner added to the same menu are left to the owner.
void Wire(QMenu* menu, const QList<QAction*>& actions, MleWindow::PaneGetter pane,
          std::function<void(MleWindow*)> prepare = {}, MleWindow::CommandStandIn standIn = {}) {
  for (QAction* action : actions) {
    QObject::connect(action, &QAction::triggered, menu, [action, pane, run = standIn.run] {
      const int command = action->data().toInt();
      if (run && run(command)) return;
      if (MleWindow* p = pane()) p->RunEditCommand(command);
    });
  }
  QObject::connect(menu, &QMenu::aboutToShow, menu, [actions, pane, prepare, enabled = standIn.enabled] {
    MleWindow* p = pane();
    if (p && prepare) prepare(p);
    for (QAction* action : actions) {
      const int command = action->data().toInt();
      std::optional<bool> owner = enabled ? enabled(command) : std::nullopt;
      action->setEnabled(owner ? *owner : p && p->CommandEnabled(command));
    }
  });
  // The greyed items describe the text as it was when the menu opened; a key pressed later must
  // see the text as it is then (a selection made since), and every command checks that itself.
  QObject::connect(menu, &QMenu::aboutToHide, menu, [actions] {
    for (QAction* action : actions) action->setEnabled(true);
  });
}

// Without a getter, the menu acts on this pane. Through QPointer the getter returns null once the
// pane is destroyed, so a menu that outlives the pane does nothing.
MleWindow::PaneGetter DefaultPane(MleWindow* pane, MleWindow::PaneGetter given) {
  if (given) return given;
  QPointer<MleWindow> self(pane);
  return [self] { return self.data(); };
}

}  // namespace

// There is no wrapping at first, and Tab stays in the text, where keyPressEvent turns it into
// blanks.
MleWindow::MleWindow(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(false);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &MleWindow::ReportCursor);
}

MleWindow::~MleWindow() = default;

// ---- text as bytes ----

void MleWindow::SetText(std::string_view bytes) {
  // The bytes are kept exactly as given, so Text() can return them unchanged until the user edits
  // something.
  m_original.assign(bytes);
  Decoding decoding;
  QString text = Shown(bytes, decoding);
  m_latin1 = decoding.latin1;
  m_crlf = decoding.crlf;
  m_pictures = decoding.pictures;
  setPlainText(text);
  // Cleared so that Text() returns m_original until the first edit.
  document()->setModified(false);
  // Reset to -1 so that the ReportCursor call below always emits, even if the cursor lands where
  // it was before.
  m_lastLine = m_lastColumn = -1;
  ReportCursor();
}

std::string MleWindow::Encoded(const QString& shown) const {
  QString text = RawText(shown);
  // Pictures turn back into NUL and CR only when the text came with them or had one inserted. A
  // picture character pasted into a text that had none stays as it is.
  if (m_pictures)
    for (QChar& c : text) {
      if (c == QChar(kNulPicture)) c = QChar(0);
      if (c == QChar(kCrPicture)) c = QChar(u'\r');
    }
  if (m_crlf) text.replace(u'\n', QStringLiteral("\r\n"));
  // Latin-1 only if the text was read that way and every character still fits in one byte. A
  // Latin-1 text that gained a euro sign, for example, is written as UTF-8.
  if (m_latin1 && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; })) {
    QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
  }
  return Utf8(text);
}

std::string MleWindow::Text() const {
  // An unmodified text returns the original bytes exactly, whatever Encoded would make of them.
  if (!document()->isModified()) return m_original;
  return Encoded(document()->toRawText());
}

// Uses the whole text's flags. An empty selection gives empty bytes.
std::string MleWindow::SelectedText() const { return Encoded(textCursor().selectedText()); }

bool MleWindow::Modified() const { return document()->isModified(); }
void MleWindow::SetModified(bool modified) { document()->setModified(modified); }

// ---- appearance ----

void MleWindow::SetReadOnly(bool readOnly) {
  setReadOnly(readOnly);
  // A read-only pane still shows where the cursor is and lets the keyboard select.
  setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::TextEditorInteraction);
}

void MleWindow::SetWordWrap(bool wrap) { setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }
bool MleWindow::WordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }

// m_styleChanging keeps changeEvent from reporting a font or palette set through this method or
// SetColors; only changes made in other ways reach the owner.
void MleWindow::SetTextFont(const QFont& font) {
  m_styleChanging = true;
  setFont(font);
  m_styleChanging = false;
}

void MleWindow::SetColors(const QColor& foreground, const QColor& background) {
  m_styleChanging = true;
  QPalette p = palette();
  p.setColor(QPalette::Text, foreground);
  p.setColor(QPalette::Base, background);
  setPalette(p);
  m_styleChanging = false;
}

QColor MleWindow::Foreground() const { return palette().color(QPalette::Text); }
QColor MleWindow::Background() const { return palette().color(QPalette::Base); }

void MleWindow::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // The owner gets a posted message and any connected slot gets the signal, one after the other.
  if (!m_styleChanging && (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)) {
    m_owner.Post(shell::UM_PANESTYLE);
    emit PaneStyleChanged();
  }
}

// ---- cursor ----

int MleWindow::CursorLine() const { return textCursor().blockNumber() + 1; }
int MleWindow::CursorColumn() const { return textCursor().positionInBlock() + 1; }

QString MleWindow::CursorFieldText() const {
  // Line and column both count from 1, and trailing blanks pad the field, for example "L 3  C 12
  // ".
  return QStringLiteral("L %1  C %2     ").arg(CursorLine()).arg(CursorColumn());
}

void MleWindow::ReportCursor() {
  int line = CursorLine(), column = CursorColumn();
  // Emits only when the line or column differs from the last one reported, so moves within a
  // selection that keep both are silent.
  if (line == m_lastLine && column == m_lastColumn) return;
  m_lastLine = line;
  m_lastColumn = column;
  emit CursorMoved(line, column);
}

QString MleWindow::WordAtCursor() const { return WordAt(textCursor()); }

QString MleWindow::WordAt(const QTextCursor& given) {
  // A double-click leaves the cursor after the word it selects, on the blank before the next one:
  // with a selection, the word is the one the selection begins with.
  QTextCursor cursor = given;
  if (given.hasSelection()) cursor.setPosition(given.selectionStart());
  QString line = cursor.block().text();
  // One byte per character keeps positions; characters beyond 127 only need to be outside the word.
  std::string bytes(std::size_t(line.size()), '\x80');
  for (qsizetype i = 0; i < line.size(); ++i)
    if (line[i].unicode() < 128) bytes[std::size_t(i)] = char(line[i].unicode());
  // text::WordAt gives a half-open [begin, end) in bytes, which here equal character positions in
  // the line.
  auto [begin, end] = text::WordAt(bytes, std::size_t(cursor.positionInBlock()));
  return line.mid(qsizetype(begin), qsizetype(end - begin));
}

// ---- keys and mouse ----

void MleWindow::keyPressEvent(QKeyEvent* event) {
  // Only these four modifiers are compared, so a key from the keypad still counts as unmodified.
  const auto modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // A plain Tab inserts as many blanks as text::TabSpaces gives for the cursor's column. Shift+Tab
  // and other combinations, or a read-only pane, go to the base class.
  if (event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier && !isReadOnly()) {
    QTextCursor cursor = textCursor();
    // The column is counted after a selection that the typed blanks replace.
    cursor.removeSelectedText();
    cursor.insertText(QString(text::TabSpaces(cursor.positionInBlock()), u' '));
    setTextCursor(cursor);
    return;
  }
  // Either letter case: Shift may be down as well.
  const bool control = (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier;
  // Ctrl+X or Ctrl+Y removes the characters of the cursor's line but keeps its line end; the key
  // is then still passed to the base class.
  if ((event->key() == Qt::Key_X || event->key() == Qt::Key_Y) && control && !isReadOnly()) {
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
  }
  QPlainTextEdit::keyPressEvent(event);
}

bool MleWindow::event(QEvent* event) {
  // The control would claim these before the window's accelerator sees them.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped, so a key on the number pad matches the same window key.
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    // Ctrl+A is let through every time, since here it means find again, not select all.
    const bool findAgain = key->key() == Qt::Key_A && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (findAgain || m_windowKeys.contains(pressed)) return QWidget::event(event);
  }
  return QPlainTextEdit::event(event);
}

void MleWindow::SetWindowKeys(QList<QKeySequence> keys) { m_windowKeys = std::move(keys); }

// The accelerators of both tables, except Del for Clear, so the pane keeps handling Del itself.
QList<QKeySequence> MleWindow::CommandKeys() {
  QList<QKeySequence> keys;
  auto add = [&keys](const CommandLabel& item) {
    if (*item.keys && item.command != CMD_CLEAR) keys.append(QKeySequence(QString::fromLatin1(item.keys)));
  };
  for (const CommandLabel& item : kEditItems) add(item);
  for (const CommandLabel& item : kBlockItems) add(item);
  return keys;
}

// Builds a popup that deletes itself on close and hands every chosen item's command number to run.
// The reading and writing menus differ in the items before Web browser, and the Insert submenu's
// Date/Time and Phrase entries are always greyed here.
QMenu* MleWindow::ContextMenu(QWidget* parent, MenuFor text, std::function<void(int command)> run) {
  auto* menu = new QMenu(parent);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto add = [&](QMenu* m, int command, const char* label) { return AddItem(m, command, label); };
  if (text == MenuFor::Reading) {
    add(menu, CMD_REPLYSEND, "~Reply");
    add(menu, CMD_FORWARD, "~Forward");
    add(menu, CMD_COPY, "~Copy");
    add(menu, CMD_APPEND, "~Append");
  } else {
    add(menu, CMD_REPLYSEND, "~Send");
    add(menu, CMD_CUT, "Cu~t");
    add(menu, CMD_COPY, "~Copy");
    add(menu, CMD_APPEND, "~Append");
    add(menu, CMD_PASTE, "~Paste");
    add(menu, CMD_PASTEQUOTED, "Paste ~quoted");
    QMenu* insert = menu->addMenu(kit::ui::MnemonicText("~Insert"));
    add(insert, CMD_DATETIME, "~Date/Time")->setEnabled(false);
    add(insert, CMD_PHRASE, "~Phrase")->setEnabled(false);
    add(menu, CMD_SPELLBLOCK, "~Spell check");
    add(menu, CMD_THESAURUS, "~Thesaurus");
  }
  add(menu, CMD_WEBBROWSER, "~Web browser");
  add(menu, CMD_FTP, "~Ftp");
  connect(menu, &QMenu::triggered, menu, [run = std::move(run)](QAction* action) { run(action->data().toInt()); });
  return menu;
}

void MleWindow::contextMenuEvent(QContextMenuEvent* event) {
  // Clipboard items run on this pane; every other command goes out through CommandRequested.
  QMenu* menu = ContextMenu(this, isReadOnly() ? MenuFor::Reading : MenuFor::Writing, [this](int command) {
    switch (command) {
      case CMD_CUT:
      case CMD_COPY:
      case CMD_APPEND:
      case CMD_PASTE:
      case CMD_PASTEQUOTED:
        RunEditCommand(command);
        break;
      default:
        emit CommandRequested(command);
    }
  });
  menu->popup(event->globalPos());
}

// ---- menus ----

void MleWindow::AddEditCommands(QMenu* menu, PaneGetter activePane, CommandStandIn standIn) {
  QList<QAction*> actions;
  for (const CommandLabel& item : kEditItems) actions << AddItem(menu, item.command, item.label, item.keys);
  Wire(menu, actions, DefaultPane(this, std::move(activePane)), {}, std::move(standIn));
}

// Date/Time is a submenu whose entries change each time it opens, so it has its own triggered
// handler. Wire only handles Symbol and, through the prepare step, greys the Date/Time entry as a
// whole.
void MleWindow::AddInsertCommands(QMenu* menu, PaneGetter activePane) {
  PaneGetter pane = DefaultPane(this, std::move(activePane));
  QMenu* dates = menu->addMenu(kit::ui::MnemonicText("~Date/Time"));
  dates->menuAction()->setData(int(CMD_DATETIME));
  QAction* symbol = AddItem(menu, CMD_SYMBOL, "~Symbol...");
  AddItem(menu, CMD_PHRASE, "~Phrase")->setEnabled(false);
  Wire(menu, {symbol}, pane, [dates](MleWindow* p) { dates->menuAction()->setEnabled(p->CommandEnabled(CMD_DATETIME)); });
  // The twelve entries show the present moment, so they are built each time the submenu opens.
  connect(dates, &QMenu::aboutToShow, dates, [dates] {
    dates->clear();
    std::time_t now = std::time(nullptr);
    std::tm when{};
    localtime_r(&now, &when);
    for (int i = 0; i < int(DateTimeFormats().size()); ++i) {
      // Each entry's command is CMD_DATETIME_FIRST plus its index, which RunEditCommand turns back
      // into the index of the format.
      dates->addAction(DateTimeItemText(i, when))->setData(CMD_DATETIME_FIRST + i);
      // The separator after index 8 splits the nine date formats from the three time-only ones.
      if (i == 8) dates->addSeparator();
    }
  });
  connect(dates, &QMenu::triggered, dates, [pane](QAction* action) {
    // The pane is looked up at the click, not when the menu was built.
    if (MleWindow* p = pane()) p->RunEditCommand(action->data().toInt());
  });
}

void MleWindow::AddBlockCommands(QMenu* menu, PaneGetter activePane) {
  QList<QAction*> actions;
  for (const CommandLabel& item : kBlockItems) actions << AddItem(menu, item.command, item.label, item.keys);
  // Before the items are greyed, an editable pane with no selection has its cursor's paragraph
  // selected, so the Block items can apply to it.
  Wire(menu, actions, DefaultPane(this, std::move(activePane)), [](MleWindow* p) { p->SelectParagraphIfNone(); });
}

const std::vector<std::string>& MleWindow::DateTimeFormats() {
  static const std::vector<std::string> formats{
      "%a %b %1d %Y %I:%M %p", "%A %B %1d, %Y", "%a %b %1d %Y", "%B %1d, %Y", "%b %1d %Y", "%m/%d/%y",
      "%d/%m/%y",              "%y/%m/%d",      "%y%m%d",       "%1I:%M %p",  "%I:%M %p",  "%H:%M"};
  return formats;
}

QString MleWindow::DateTimeItemText(int index, const std::tm& when) {
  // Example: index 0 gives "~1 - " followed by the time in the first format, and the digit becomes
  // the mnemonic. at() throws for an index outside the list.
  std::string label = "~" + std::to_string(index + 1) + " - " + store::FormatTime(DateTimeFormats().at(std::size_t(index)), when);
  return kit::ui::MnemonicText(label);
}

// ---- command state and dispatch ----

bool MleWindow::CommandEnabled(int command) const {
  // Copy and Append need only a selection, so they work in a read-only pane; every command that
  // changes text also needs the pane to be editable. Unknown commands are off.
  const bool editable = !isReadOnly();
  const bool selection = textCursor().hasSelection();
  // A lambda, so the clipboard is read only for the two paste cases.
  auto clipboardText = [] { return !QApplication::clipboard()->text().isEmpty(); };
  switch (command) {
    case CMD_UNDO: return editable && document()->isUndoAvailable();
    case CMD_CUT:
    case CMD_CLEAR: return editable && selection;
    case CMD_COPY:
    case CMD_APPEND: return selection;
    case CMD_COPYALL:
    case CMD_SELECTALL:
    case CMD_FIND: return true;
    case CMD_PASTE:
    case CMD_PASTEQUOTED: return editable && clipboardText();
    // Find again needs a search string in the find state, which may be shared with other panes.
    case CMD_FINDAGAIN: return !m_find->search.isEmpty();
    case CMD_READFILE:
    case CMD_DATETIME:
    case CMD_SYMBOL: return editable;
    case CMD_REMOVECR:
    case CMD_PARAGRAPH:
    case CMD_UPPERCASE:
    case CMD_LOWERCASE:
    case CMD_MIXEDCASE:
    case CMD_TOGGLECASE:
    case CMD_ROT13: return editable && selection;
    default:
      if (command >= CMD_DATETIME_FIRST && command <= CMD_DATETIME_LAST) return editable;
      return false;
  }
}

// Returns false when the command is off or is not one of the pane's, so the caller can handle it
// some other way.
bool MleWindow::RunEditCommand(int command) {
  // Cut stays off in a read-only pane's menus, but its accelerator there still copies.
  const bool readOnlyCut = command == CMD_CUT && textCursor().hasSelection();
  if (!CommandEnabled(command) && !readOnlyCut) return false;
  switch (command) {
    case CMD_UNDO: Undo(); break;
    case CMD_CUT: Cut(); break;
    case CMD_COPY: Copy(); break;
    case CMD_COPYALL: CopyAll(); break;
    case CMD_APPEND: Append(); break;
    case CMD_PASTE: Paste(); break;
    case CMD_PASTEQUOTED: PasteQuoted(); break;
    case CMD_CLEAR: Clear(); break;
    case CMD_SELECTALL: SelectAll(); break;
    case CMD_FIND: FindText(); break;
    case CMD_FINDAGAIN: FindAgain(); break;
    case CMD_READFILE: ReadFromFile(); break;
    case CMD_SYMBOL: InsertSymbol(); break;
    case CMD_PARAGRAPH: ParagraphOptions(); break;
    case CMD_REMOVECR:
    case CMD_UPPERCASE:
    case CMD_LOWERCASE:
    case CMD_MIXEDCASE:
    case CMD_TOGGLECASE:
    case CMD_ROT13: TransformBlock(command); break;
    default:
      if (command >= CMD_DATETIME_FIRST && command <= CMD_DATETIME_LAST) {
        InsertDateTime(command - CMD_DATETIME_FIRST);
        break;
      }
      return false;
  }
  return true;
}

// ---- clipboard ----

void MleWindow::Undo() { undo(); }

void MleWindow::Cut() {
  // A read-only pane cannot give the text away, only a copy of it.
  if (isReadOnly())
    copy();
  else
    cut();
}

void MleWindow::Copy() { copy(); }

// The whole text goes to the clipboard as shown: LF line ends, with NUL and CR pictures left as
// they are.
void MleWindow::CopyAll() {
  QTextCursor kept = textCursor();
  QApplication::clipboard()->setText(RawText(document()->toRawText()));
  setTextCursor(kept);
}

// Adds the selection after what the clipboard already holds, joined by an LF. With "x" on the
// clipboard and "y" selected, the clipboard becomes "x\ny"; with an empty clipboard it becomes
// "\ny".
void MleWindow::Append() {
  QString selected = RawText(textCursor().selectedText());
  if (selected.isEmpty()) return;
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText(clipboard->text() + u'\n' + selected);
}

void MleWindow::Paste() {
  if (!isReadOnly()) paste();
}

// The clipboard text is quoted by text::QuoteText with the user's quote prefix at their wrap
// column, and inserted at the cursor in place of any selection.
void MleWindow::PasteQuoted() {
  if (isReadOnly()) return;
  QString pasted = QApplication::clipboard()->text();
  if (pasted.isEmpty()) return;
  const shell::UserSettings& settings = shell::CurrentSettings();
  std::string prefix = Utf8(kit::ui::DisplayText(shell::FieldText(settings.quotePrefix)));
  std::string quoted = text::QuoteText(Utf8(RawText(pasted)), prefix, settings.EffectiveWrapColumn());
  textCursor().insertText(QString::fromUtf8(quoted.data(), qsizetype(quoted.size())));
}

void MleWindow::Clear() {
  if (!isReadOnly()) textCursor().removeSelectedText();
}

void MleWindow::SelectAll() { selectAll(); }

// ---- find and replace ----

bool MleWindow::SearchFrom(int from) {
  // FindMatch gives a null cursor when nothing matches; otherwise the match becomes the selection.
  QTextCursor match = FindMatch(*document(), from, *m_find);
  if (match.isNull()) return false;
  setTextCursor(match);
  return true;
}

// The inserted text ends up selected, so a later find or transform sees it. Replacing a selection
// that starts at 10 with "abc" selects 10 to 13.
void MleWindow::ReplaceSelection(const QString& text) {
  QTextCursor cursor = textCursor();
  int start = cursor.selectionStart();
  cursor.insertText(text);
  cursor.setPosition(start);
  cursor.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void MleWindow::FindText() {
  SearchDlg dialog(this, *m_find);
  // The dialog's state is kept whatever button closed it, so even a cancel keeps what was typed.
  dialog.exec();
  *m_find = dialog.State();
  const QString& search = m_find->search;
  switch (dialog.Choice()) {
    case SearchDlg::Action::Search:
      // Search and Replace both start at the top of the document, not at the cursor.
      if (!SearchFrom(0)) ReportNotFound();
      break;
    case SearchDlg::Action::Replace:
      if (isReadOnly()) break;
      if (!SearchFrom(0)) {
        ReportNotFound();
        break;
      }
      // Replace changes only the first match from the top, which is left selected.
      ReplaceSelection(m_find->replace);
      break;
    case SearchDlg::Action::ReplaceAll: {
      // Silent whatever it finds; each search goes on after the text put in, so a replacement
      // that holds the search text is not replaced again.
      if (isReadOnly() || search.isEmpty()) break;
      QTextCursor edit(document());
      // One edit block, so a single undo takes back every replacement.
      edit.beginEditBlock();
      int from = 0;
      for (;;) {
        QTextCursor match = FindMatch(*document(), from, *m_find);
        if (match.isNull()) break;
        match.insertText(m_find->replace);
        // After insertText the cursor is at the end of the new text. Replacing "a" with "aa" in
        // "aaa" makes three replacements and gives "aaaaaa".
        from = match.position();
      }
      edit.endEditBlock();
      break;
    }
    case SearchDlg::Action::Cancel:
      break;
  }
}

// Goes on from the cursor as it is now, so moving the cursor changes where the next match is
// searched for.
void MleWindow::FindAgain() {
  QTextCursor match = FindNextMatch(*document(), textCursor(), *m_find);
  if (match.isNull()) return ReportNotFound();
  setTextCursor(match);
}

// Null returns the pane to its own find state. Only the pointer is kept, so a given state must
// stay alive while this pane uses it.
void MleWindow::SetFindState(FindState* state) { m_find = state ? state : &m_ownFind; }

// ---- inserts ----

void MleWindow::InsertDateTime(int index) {
  // An index outside the format list is ignored.
  if (isReadOnly() || index < 0 || index >= int(DateTimeFormats().size())) return;
  std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  insertPlainText(kit::ui::DisplayText(store::FormatTime(DateTimeFormats()[std::size_t(index)], when)));
}

void MleWindow::InsertSymbol() {
  if (isReadOnly()) return;
  SymbolForm form(this);
  if (form.exec() != QDialog::Accepted) return;
  int code = form.Symbol();
  // Choosing NUL or CR turns pictures on, so Encoded writes the character back as that byte and
  // not as its picture.
  if (code == 0 || code == '\r') m_pictures = true;
  char16_t shown = code == 0 ? kNulPicture : code == '\r' ? kCrPicture : char16_t(code);
  insertPlainText(QString(QChar(shown)));
}

void MleWindow::ReadFromFile() {
  if (isReadOnly()) return;
  QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Read from file"));
  if (!path.isEmpty()) ReadFromFile(path);
}

// The file is decoded on its own, but only its pictures flag is taken over. When the text is
// written back, its line ends and encoding follow the pane's flags.
void MleWindow::ReadFromFile(const QString& path) {
  if (isReadOnly()) return;
  QByteArray name = path.toLocal8Bit();
  std::string bytes;
  // A non-zero result from LoadEditorFile is an error number, which is shown in the message.
  if (int error = editor::LoadEditorFile(name.constData(), bytes)) {
    kit::ShowMessage("Error", "Error " + std::to_string(error) + " opening " + std::string(name.constData()),
                     kit::MessageButtons::Ok, kit::MessageIcon::Error);
    return;
  }
  Decoding decoding;
  QString text = Shown(bytes, decoding);
  if (decoding.pictures) m_pictures = true;
  QTextCursor cursor = textCursor();
  cursor.removeSelectedText();
  int start = cursor.position();
  // The file's text replaces any selection and is left selected.
  cursor.insertText(text);
  cursor.setPosition(start);
  cursor.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

// ---- blocks ----

void MleWindow::SelectParagraphIfNone() {
  if (isReadOnly() || textCursor().hasSelection()) return;
  QTextBlock here = textCursor().block();
  auto empty = [](const QTextBlock& b) { return b.text().isEmpty(); };
  if (empty(here)) return;  // between paragraphs there is none to choose
  // Between the empty line before the cursor's line and the empty line after it: the paragraph's
  // lines with their line ends, so that joining them leaves the paragraphs apart.
  QTextBlock first = here;
  while (first.previous().isValid() && !empty(first.previous())) first = first.previous();
  QTextBlock last = here;
  while (last.next().isValid() && !empty(last.next())) last = last.next();
  int start = first.position();
  // The end is where the empty line after the paragraph starts, so the last line's line end is
  // included. At the end of the document it stops at the last character. Lines "ab", "cd" and ""
  // give start 0 and end 6, which selects "ab", "cd" and both line ends.
  int end = last.next().isValid() ? last.next().position() : last.position() + last.length() - 1;
  // A span of fewer than two characters, such as a one-letter last line, is not selected.
  if (end - start < 2) return;
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

namespace {

QString Transformed(const QString& text, int command) {
  QString out = text;
  switch (command) {
    case CMD_REMOVECR: {
      // JoinLines works on UTF-8 bytes, so the text goes out through UTF-8 and comes back from it.
      std::string joined = text::JoinLines(Utf8(text));
      return QString::fromUtf8(joined.data(), qsizetype(joined.size()));
    }
    case CMD_UPPERCASE:
      for (QChar& c : out) c = c.toUpper();
      break;
    case CMD_LOWERCASE:
      for (QChar& c : out) c = c.toLower();
      break;
    case CMD_MIXEDCASE:
      for (qsizetype i = 0; i < out.size(); ++i) {
        if (!out[i].isLetter()) continue;
        // A letter is upper case at the start or after a space and lower case anywhere else. Only
        // a space counts as a break, so "hello WORLD\nfoo" gives "Hello World\nfoo".
        out[i] = (i == 0 || out[i - 1] == u' ') ? out[i].toUpper() : out[i].toLower();
      }
      break;
    case CMD_TOGGLECASE:
      for (QChar& c : out) {
        // Characters with no case, digits and punctuation stay as they are.
        if (c.isUpper())
          c = c.toLower();
        else if (c.isLower())
          c = c.toUpper();
      }
      break;
    case CMD_ROT13:
      for (QChar& c : out) {
        char16_t u = c.unicode();
        // Only the ASCII letters rotate: 'n' is 13, plus 13 is 26, which wraps to 'a'; "Hello"
        // becomes "Uryyb".
        if (u >= u'a' && u <= u'z') c = QChar(char16_t(u'a' + (u - u'a' + 13) % 26));
        if (u >= u'A' && u <= u'Z') c = QChar(char16_t(u'A' + (u - u'A' + 13) % 26));
      }
      break;
  }
  return out;
}

}  // namespace

void MleWindow::TransformBlock(int command) {
  if (isReadOnly() || !textCursor().hasSelection()) return;
  // The selection is passed on with LF line ends, and the result replaces it and is left selected.
  ReplaceSelection(Transformed(RawText(textCursor().selectedText()), command));
}

void MleWindow::ParagraphOptions() {
  // Each call of the callback works on the current selection. ReplaceSelection leaves the result
  // selected, so a further change from the form applies to the text as already changed.
  ParagraphForm form(this, [this](ParagraphForm::Change change, int width, int spaces) {
    if (isReadOnly() || !textCursor().hasSelection()) return;
    std::string selected = Utf8(RawText(textCursor().selectedText()));
    std::string result;
    switch (change) {
      case ParagraphForm::Change::RemoveCRs: result = text::JoinLines(selected); break;
      case ParagraphForm::Change::Rewrap: result = text::RewrapText(selected, width); break;
      case ParagraphForm::Change::Indent: result = text::IndentText(selected, width, spaces); break;
    }
    ReplaceSelection(QString::fromUtf8(result.data(), qsizetype(result.size())));
  });
  form.exec();
}

}  // namespace editor::ui
