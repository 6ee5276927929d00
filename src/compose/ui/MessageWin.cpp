/*
 * Runs a message window, the frame around a form that reads, writes or resends one mail entry.
 * Build wires the form, its reading view and both text panes to RunCommand and makes this window
 * their key filter. It then builds the menus and keys, applies the stored window settings and
 * loads the entry. OnCommand passes each command along a fixed chain: the index, the tool bar
 * places, the reading view, the active pane and help, and then the window's own actions.
 * CommandEnabled and PrepareMenu keep the menus in step with the form's state. m_settings changes
 * in memory, and each change is also written to the profile when there is one.
 */
#include "compose/ui/MessageWin.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenuBar>
#include <QToolButton>
#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>

#include "work/ui/PrintSetupForm.h"
#include "compose/MessageCommands.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/EditHeaderForm.h"
#include "compose/ui/MessageReadingView.h"
#include "compose/ui/MessageToolBar.h"
#include "dialogs/HelpPages.h"
#include "dialogs/ui/HelpWindow.h"
#include "dialogs/ui/InfoForms.h"
#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/BaseForm.h"
#include "kit/ui/BarFrame.h"
#include "kit/ui/FontSetting.h"
#include "kit/ui/Mnemonics.h"
#include "kit/ui/WindowArrangement.h"
#include "kit/ui/WindowPlacement.h"
#include "shell/Commands.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "dialogs/ColorTable.h"
#include "editor/ui/Editor.h"
#include "spelling/ui/PaneTools.h"

namespace compose::ui {
namespace {

// The window's size in pixels, handed to RestorePlacement.
constexpr int kDefaultWidth = 380;
constexpr int kDefaultHeight = 260;

}  // namespace

// The frame's name is the view name with the window number appended; for example, view name "msg"
// and number 3 give "msg3".
MessageWin::MessageWin(MessageIndex* index, const std::optional<store::MailEntry>& entry, int windowNumber,
                       const std::string& viewName)
    : FrameWindow(viewName + std::to_string(windowNumber)), m_index(index) {
  m_form = new MessageForm(this, windowNumber);
  Build(entry);
}

// Built the same way, except that the tag selects an outgoing form as the central widget.
MessageWin::MessageWin(MessageIndex* index, const std::optional<store::MailEntry>& entry, int windowNumber,
                       const std::string& viewName, OutgoingTag)
    : FrameWindow(viewName + std::to_string(windowNumber)), m_index(index) {
  m_form = new OutMessageForm(this, windowNumber);
  Build(entry);
}

MessageWin::~MessageWin() = default;

// Without a profile nothing is stored, but the caller's change to m_settings still takes effect
// for this window.
void MessageWin::WriteSetting(const char* name, std::int32_t value) {
  if (kit::Profile* profile = Profile()) compose::WriteSetting(*profile, name, value);
}

// The callbacks are set before LoadEntry, so whatever the form reports while loading already
// reaches this window. WritingChanged runs after LoadEntry so the Reply label fits the entry
// loaded. WA_DeleteOnClose frees the window once it is closed.
void MessageWin::Build(const std::optional<store::MailEntry>& entry) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Without a profile, m_settings keeps its defaults.
  if (kit::Profile* profile = Profile()) m_settings = MessageWindowSettings::Read(*profile);
  setCentralWidget(m_form);
  m_form->onCommand = [this](int command) { RunCommand(command); };
  m_form->ReadingView()->onSave = [this](std::size_t index) { SaveAttachment(index); };
  m_form->ReadingView()->onOpen = [this](std::size_t index) { OpenAttachment(index); };
  m_form->ReadingView()->SetFindState(&m_find);
  m_form->ReadingView()->onCommand = [this](int command) { RunCommand(command); };
  // The reading body gets this window as its filter too, so the reading keys in eventFilter work
  // there.
  m_form->ReadingView()->Body()->installEventFilter(this);
  m_form->onTitle = [this](const QString& caption) { setWindowTitle(caption); };
  m_form->SetIndex(m_index);
  m_form->onWritingChanged = [this] { WritingChanged(); };
  // Reloads whatever entry the form holds now, with the path the index gives for it at that
  // moment.
  m_form->onReloadEntry = [this] { LoadEntry(Entry()); };
  // Both panes and the reading view share m_find, so one search state serves the whole window.
  for (editor::ui::MleWindow* pane : {m_form->MessagePane(), m_form->ReplyPane()}) {
    pane->SetFindState(&m_find);
    pane->installEventFilter(this);
    connect(pane, &editor::ui::MleWindow::CommandRequested, this, [this](int command) { RunCommand(command); });
    connect(pane, &editor::ui::MleWindow::PaneStyleChanged, this, [this, pane] { PaneStyleChanged(pane); });
  }
  BuildMenu();
  BuildAccelerators();
  ApplyPaneSettings();
  m_form->ShowButtons(m_settings.buttonsShown != 0);
  // The noToolbar option wins over the stored setting; PlaceToolBar is then not called here, and
  // m_toolBar stays null.
  if (!shell::CurrentOptions().noToolbar) PlaceToolBar(m_settings.toolbarShown != 0, m_settings.toolbarLocation);
  RestorePlacement(kDefaultWidth, kDefaultHeight);
  LoadEntry(entry);
  WritingChanged();
  ShowPlaced();
}

// Picks the Reply button's label. While writing it is Send. For an entry that was not received it
// is Resend when the status is 'S' and Send otherwise. For a received entry, or no entry, it is
// Reply. For example, an outgoing entry with status 'S' and no writing shows "Resend" on both the
// button and the menu item.
void MessageWin::WritingChanged() {
  const bool writing = m_form->Writing();
  const auto& entry = Entry();
  const bool outgoing = entry && !entry->isReceived();
  const char* label = writing ? "~Send" : !outgoing ? "~Reply" : entry->status() == 'S' ? "~Resend" : "~Send";
  m_form->Button(MC_REPLY)->setText(kit::ui::MnemonicText(label));
  // Only the plain reading case keeps the menu's "Reply..." with its ellipsis; the other cases
  // copy the button's label.
  if (QAction* item = MenuItem(MC_REPLY)) item->setText(kit::ui::MnemonicText(writing || outgoing ? label : "~Reply..."));
  // The tool bar may be absent, because it is hidden or suppressed.
  if (m_toolBar) m_toolBar->SetSendHint(writing || outgoing);
  RefreshCommands();
}

void MessageWin::StartNewMessage(const EditHeaderForm* dialog, const std::string& leadingBody) {
  m_form->StartNewMessage(dialog, leadingBody);
}

void MessageWin::RecoverDraft(const std::string& workText) { m_form->StartRecoveredDraft(workText); }

// Drops the index from both the window and the form. This window's methods test m_index before
// using it, so main commands, search hits and the close notice are simply skipped afterwards.
void MessageWin::ForgetIndex() {
  m_index = nullptr;
  m_form->SetIndex(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Menu bar and keys

void MessageWin::BuildMenu() {
  // Menus are filled from item tables: {0, nullptr} entries sit between groups, and the items
  // marked true are the toggles whose checks PrepareMenu sets.
  auto menuOf = [this](const char* title) { return AddMenu(nullptr, title); };
  auto fill = [this](QMenu* menu, std::initializer_list<Item> items) { Fill(menu, items); };
  auto active = [this] { return ActivePane(); };

  fill(menuOf("~Message"), {{MC_REPLY, "~Reply..."},
                            {MC_FORWARD, "~Forward..."},
                            {MC_SAVE_ADDRESS, "Save Email ~Address"},
                            {0, nullptr},
                            {MC_SAVE_AS, "~Save as..."},
                            {MC_PRINT_FORMATTED, "~Print (Formatted)"},
                            {MC_PRINT_DRAFT, "Print (~Quick/Draft)"},
                            {MC_PRINTER_SETUP, "Printer S~etup..."},
                            {0, nullptr},
                            {MC_ATTACH, "A~ttach a file..."},
                            {MC_DETACH, "~Detach attached encoded file"},
                            {0, nullptr},
                            {MC_CLOSE, "~Close"}});
  QMenu* edit = menuOf("~Edit");
  // While the reading view is shown, the Edit commands it takes go to it. Otherwise enabled
  // answers nullopt and run answers false, which leaves the decision and the work to the text
  // pane.
  editor::ui::MleWindow::CommandStandIn reading;
  reading.enabled = [this](int command) -> std::optional<bool> {
    if (!m_form->ReadingShown() || !MessageReadingView::Takes(command)) return std::nullopt;
    return m_form->ReadingView()->CommandEnabled(command);
  };
  reading.run = [this](int command) { return RunReadingCommand(command); };
  // The active callback is passed along, so the edit commands act on whichever pane is active when
  // they run, not only the message pane.
  m_form->MessagePane()->AddEditCommands(edit, active, reading);
  edit->addSeparator();
  fill(edit, {{MC_WRITE_TO_FILE, "~Write to file..."},
              {MC_EDIT_FILE, "~Edit file..."},
              {0, nullptr},
              {MC_SPLIT, "~Split window"},
              {MC_MESSAGE_PANE, "~Message window"},
              {MC_REPLY_PANE, "~Reply window"}});
  fill(menuOf("~Navigate"), {{MC_NEXT, "~Next"},
                             {MC_PREVIOUS, "~Previous"},
                             {0, nullptr},
                             {MC_DELETE, "~Delete this message, close window"},
                             {MC_DELETE_NEXT, "Delete this message, go to ne~xt"},
                             {MC_DELETE_PREVIOUS, "Delete this message, go to p~revious"},
                             {0, nullptr},
                             {MC_NEXT_HIT, "Next text search match"},
                             {MC_PREVIOUS_HIT, "Previous text search match"}});
  QMenu* options = menuOf("~Options");
  QMenu* toolbar = AddMenu(options, "~Toolbar");
  fill(toolbar, {{MC_TOOLBAR_DISPLAY, "~Display", true},
                 {0, nullptr},
                 {ToolbarPlaceCommand(kToolbarTop), "~Top", true},
                 {ToolbarPlaceCommand(kToolbarLeft), "~Left", true},
                 {ToolbarPlaceCommand(kToolbarRight), "~Right", true},
                 {ToolbarPlaceCommand(kToolbarBottom), "~Bottom", true}});
  fill(options, {{MC_BUTTONS, "Push ~Buttons", true},
                 {0, nullptr},
                 {MC_COLORS, "~Colors..."},
                 {MC_FONT, "~Font..."},
                 {MC_ALTERNATE_FONT, "~Alternate (mono) font", true},
                 {MC_WORD_WRAP, "~Word wrap", true},
                 {0, nullptr},
                 {MC_HEADER_DISPLAY, "~Display message header", true},
                 {MC_SHOW_SOURCE, "Show ~source", true}});
  m_form->MessagePane()->AddInsertCommands(menuOf("~Insert"), active);
  m_form->MessagePane()->AddBlockCommands(menuOf("~Block"), active);
  QMenu* tools = menuOf("~Tools");
  QMenu* spelling = AddMenu(tools, "~Spelling checker");
  fill(spelling, {{MC_SPELL_FILE, "~File from beginning"},
                  {MC_SPELL_REST, "~Rest of file (from cursor)"},
                  {MC_SPELL_BLOCK, "~Block"},
                  {MC_SPELL_WORD, "~Word"}});
  fill(tools, {{MC_THESAURUS, "~Thesaurus..."}, {MC_EDIT_EXTERNALLY, "~Edit externally"}});
  fill(menuOf("~Window"), {{MC_TILE, "~Tile"},
                           {MC_CASCADE, "~Cascade"},
                           {0, nullptr},
                           {shell::WindowListCommand(0, 1), "~Inbox message index"},
                           {shell::WindowListCommand(1, 1), "~Outbox Message index"},
                           {MC_FOLDER_INDEX, "~Folder index"}});
  fill(menuOf("~Help"), {{MC_HELP_INDEX, "Help ~index"},
                         {MC_HELP_GENERAL, "~General help"},
                         {MC_HELP_USING, "~Using help"},
                         {MC_HELP_KEYS, "~Keys help"},
                         {0, nullptr},
                         {MC_PRODUCT_INFO, "~Product information..."}});
}

// Gathers every key the window binds: the pane's own command keys, the message accelerators and
// the window-list keys. It then hands the whole list to both panes as the window's keys.
void MessageWin::BuildAccelerators() {
  QList<QKeySequence> windowKeys = editor::ui::MleWindow::CommandKeys();
  auto add = [&](std::string_view text, int command) {
    // Key texts are portable Latin-1 strings parsed by QKeySequence.
    const QKeySequence keys(QString::fromLatin1(text.data(), qsizetype(text.size())));
    windowKeys.append(keys);
    AddKeys(command, keys);
  };
  for (const MessageAccelerator& a : kMessageAccelerators) add(a.keys, a.command);
  for (const shell::Accelerator& a : shell::kWindowListKeys) add(a.keys, a.command);
  // Ctrl+C closes the window and Shift+Del copies from a read-only pane, whatever the text control
  // would make of them.
  for (editor::ui::MleWindow* pane : {m_form->MessagePane(), m_form->ReplyPane()}) pane->SetWindowKeys(windowKeys);
}

// Anything not listed stays enabled. Reply needs a message that was read or a draft in progress,
// so a window with neither greys it out.
bool MessageWin::CommandEnabled(int command) const {
  const bool writing = m_form->Writing();
  const bool hasEntry = Entry().has_value();
  editor::ui::MleWindow* pane = ActivePane();
  const bool editable = pane && !pane->ReadOnly();
  switch (command) {
    // "~Message": a forward starts from the message shown; attachments go into the text written.
    case MC_REPLY:
      return m_form->ReadMessage() != nullptr || writing;
    case MC_FORWARD:
      return hasEntry && !writing;
    case MC_ATTACH:
      return writing && editable;
    case MC_SAVE_ADDRESS:
      return hasEntry || writing;
    // "~Edit": the layouts follow the form's buttons.
    case MC_SPLIT:
      return SplitAvailable();
    case MC_MESSAGE_PANE:
    case MC_REPLY_PANE:
      // A single-pane layout is offered only while splitting is possible, the panes are not
      // already split, and the form's own button for that pane is enabled.
      return SplitAvailable() && m_form->CurrentLayout() != PaneLayout::Split && m_form->Button(command)->isEnabled();
    // "~Tools": spelling and synonyms change the text, so they need an editable pane.
    case MC_SPELL_FILE:
    case MC_SPELL_REST:
    case MC_SPELL_WORD:
    case MC_THESAURUS:
    case MC_EDIT_EXTERNALLY:
      return editable;
    case MC_SPELL_BLOCK:
      // editable already implies a non-null pane, so dereferencing pane here is guarded.
      return editable && pane->textCursor().hasSelection();
    // "~Navigate".
    case MC_NEXT:
    case MC_PREVIOUS:
    case MC_DELETE:
    case MC_DELETE_NEXT:
    case MC_DELETE_PREVIOUS:
      return !writing && hasEntry;
    case MC_NEXT_HIT:
    case MC_PREVIOUS_HIT:
      // Stepping through search matches needs a live index that holds matches.
      return !writing && m_index && m_index->HasSearchHits();
    // "~Options".
    case MC_HEADER_DISPLAY:
    case MC_SHOW_SOURCE:
      return !writing;
    default:
      return true;
  }
}

// False when the form has no Split button, or when that button is disabled.
bool MessageWin::SplitAvailable() const {
  QPushButton* split = m_form->Button(MC_SPLIT);
  return split && split->isEnabled();
}

// Runs before a menu opens. It refreshes the enabled states, then sets each toggle's check from
// the current state.
void MessageWin::PrepareMenu(QMenu*) {
  RefreshCommands();
  editor::ui::MleWindow* pane = ActivePane();
  auto check = [this](int command, bool on) {
    if (QAction* a = MenuItem(command)) a->setChecked(on);
  };
  // The spelling submenu is reached through the parent of its first item and is enabled or greyed
  // out as a whole, following MC_SPELL_FILE.
  if (QAction* first = MenuItem(MC_SPELL_FILE))
    if (auto* spelling = qobject_cast<QMenu*>(first->parent())) spelling->menuAction()->setEnabled(CommandEnabled(MC_SPELL_FILE));
  check(MC_TOOLBAR_DISPLAY, m_toolBar != nullptr);
  // The place item matching the stored location is checked even while the bar is hidden, so the
  // menu shows where the bar would reappear.
  for (int location = kToolbarTop; location <= kToolbarBottom; ++location)
    check(ToolbarPlaceCommand(location), m_settings.toolbarLocation == location);
  check(MC_BUTTONS, m_form->ButtonsShown());
  // Checked when the normal font is not in use, that is, when the mono font is.
  check(MC_ALTERNATE_FONT, m_settings.normalFontInUse == 0);
  check(MC_WORD_WRAP, pane && pane->WordWrap());
  check(MC_HEADER_DISPLAY, shell::CurrentSettings().showHeadersNow != 0);
  check(MC_SHOW_SOURCE, m_form->SourceShown());
}

// The watched objects are the two panes and the reading body. For a pane, the read-only state
// comes from the pane itself; for anything else, only the reading body counts as read-only.
bool MessageWin::eventFilter(QObject* watched, QEvent* event) {
  // "+", "-" and Del step and delete while the text is only read (a read-only pane, the reading
  // view); in an editable pane they type. The text control claims them before the menu's keys
  // ("Del" also clears a selection) can take them.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    auto* pane = qobject_cast<editor::ui::MleWindow*>(watched);
    const bool readOnly = pane ? pane->ReadOnly() : watched == m_form->ReadingView()->Body();
    auto* key = static_cast<QKeyEvent*>(event);
    // KeypadModifier is masked out, so a keypad "+" counts as an unmodified key just like the
    // main-keyboard one.
    if (readOnly && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      for (const MessageAccelerator& a : kReadingKeys) {
        // QKeySequence(key->key()) carries no modifiers, which the test above has already ruled
        // out, so this compares key codes.
        if (QKeySequence(QString::fromLatin1(a.keys.data(), qsizetype(a.keys.size()))) != QKeySequence(key->key()))
          continue;
        event->accept();
        // ShortcutOverride is only accepted, which claims the key for a key press. The command
        // runs on the KeyPress alone, so it runs once per key stroke.
        if (event->type() == QEvent::KeyPress) RunCommand(a.command);
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Settings

QFont MessageWin::PaneFont() const {
  // The normal font setting falls back to the window's own font; the mono setting falls back to
  // the system's fixed-width font.
  if (m_settings.normalFontInUse != 0) return kit::ui::FontFromSetting(m_settings.normalFont, font());
  return kit::ui::FontFromSetting(m_settings.monoFont, QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void MessageWin::ApplyPaneSettings() {
  // A colour setting is an index into the colour table; kDefaultColor picks the palette colour
  // passed in.
  auto colour = [](std::int32_t index, QColor fallback) {
    if (index == kDefaultColor) return fallback;
    dialogs::Rgb c = dialogs::ColorValue(index);
    return QColor(c.r, c.g, c.b);
  };
  const QPalette standard = QApplication::palette();
  QColor fg = colour(m_settings.foreground, standard.color(QPalette::Text));
  QColor bg = colour(m_settings.background, standard.color(QPalette::Base));
  QFont paneFont = PaneFont();
  for (editor::ui::MleWindow* pane : {m_form->MessagePane(), m_form->ReplyPane()}) {
    pane->SetTextFont(paneFont);
    // The system's colours need no palette of the pane's own (which would also give every pane
    // its own entries in the toolkit's cache of painted controls).
    if (m_settings.foreground != kDefaultColor || m_settings.background != kDefaultColor) pane->SetColors(fg, bg);
    pane->setTabStopDistance(m_settings.tabWidth);  // in pixels, as the setting has always counted them
  }
  // Wrapping is stored separately for the message pane and the reply pane.
  m_form->MessagePane()->SetWordWrap(m_settings.wrapMessage != 0);
  m_form->ReplyPane()->SetWordWrap(m_settings.wrapReply != 0);
}

// Always rebuilds the bar. The old one is deleted first, so a move creates a fresh bar, and shown
// false lays the frame out with no bar at all.
void MessageWin::PlaceToolBar(bool shown, std::int32_t location) {
  delete m_toolBar;
  m_toolBar = nullptr;
  if (shown) {
    const shell::UserSettings& s = shell::CurrentSettings();
    m_toolBar = new MessageToolBar(nullptr, MessageToolbarLocation(location), s.hintsViewer != 0, s.hintDelay);
    // Button i raises the command at index i of the bar.
    for (std::size_t i = 0; i < m_toolBar->Buttons().size(); ++i) BindButton(*m_toolBar->Buttons()[i], m_toolBar->Command(i));
    // Follows the same rule as WritingChanged: send while writing or for an entry that was not
    // received.
    m_toolBar->SetSendHint(m_form->Writing() || (Entry() && !Entry()->isReceived()));
  }
  // The side is the location's offset from kToolbarTop, so the four place values map in their
  // order onto the frame's sides.
  kit::ui::FrameWithBar(*this, m_form, m_toolBar, kit::ui::BarSide(location - kToolbarTop));
}

// The form is asked once. A refusal ignores the event and the window stays open.
void MessageWin::closeEvent(QCloseEvent* event) {
  if (!m_closing) {
    if (!m_form->MayClose()) {
      event->ignore();
      return;
    }
    m_form->Closing();
    // After a yes, m_closing lets later close events pass without asking again or posting a second
    // notice.
    m_closing = true;
    // The window is named by its address as well: windows of new messages share the empty name.
    if (m_index)
      m_index->IndexWindow().Post(shell::UM_MESSAGECLOSED, 0, reinterpret_cast<std::intptr_t>(static_cast<QWidget*>(this)),
                                  kit::MakePayload(EntryFileName()));
  }
  event->accept();
}

void MessageWin::OnPosted(kit::PostedMessage&) {}

// ---------------------------------------------------------------------------------------------

bool MessageWin::RunReadingCommand(int command) {
  // What the reader sees is searched and copied, not the raw text kept behind the view.
  if (!m_form->ReadingShown() || !MessageReadingView::Takes(command)) return false;
  // Returns true once the view takes the command, whatever RunEditCommand answers, so OnCommand
  // stops here.
  m_form->ReadingView()->RunEditCommand(command);
  return true;
}

editor::ui::MleWindow* MessageWin::ActivePane() const { return m_form ? m_form->ActivePane() : nullptr; }

const std::optional<store::MailEntry>& MessageWin::Entry() const { return m_form->Entry(); }

const std::string& MessageWin::EntryFileName() const {
  // A reference is returned, so a window without an entry needs a static empty string that
  // outlives the call.
  static const std::string none;
  return Entry() ? Entry()->fileName() : none;
}

// Empty when there is no entry or no index.
std::string MessageWin::MessagePath() const {
  return Entry() && m_index ? m_index->MessagePathOf(*Entry()) : std::string();
}

void MessageWin::LoadEntry(const std::optional<store::MailEntry>& entry) {
  // Without an index the form gets an empty path; the header flag comes from the current global
  // settings.
  m_form->LoadEntry(entry, entry && m_index ? m_index->MessagePathOf(*entry) : std::string(),
                    shell::CurrentSettings().showHeadersNow != 0);
}

// Main-window commands go to the index and are dropped without one. Next come the tool bar places,
// then the commands the reading view takes, then raw-text preparation, the active pane, help, and
// finally the window's own actions.
void MessageWin::OnCommand(int command) {
  if (shell::IsMainWindowCommand(command)) {
    if (m_index) m_index->MainCommand(command);
    return;
  }
  if (IsToolbarPlaceCommand(command)) {
    // Choosing a place also shows the bar, and both settings are stored.
    m_settings.toolbarLocation = ToolbarLocationOf(command);
    m_settings.toolbarShown = 1;
    PlaceToolBar(true, m_settings.toolbarLocation);
    WriteSetting(kSetToolbar, 1);
    WriteSetting(kSetToolbarLocation, m_settings.toolbarLocation);
    return;
  }
  if (RunReadingCommand(command)) return;
  switch (command) {
    case MC_COPY:
    case MC_COPY_ALL:
    case MC_APPEND:
    case MC_FIND:
    case MC_FIND_AGAIN:
    case MC_SELECT_ALL:
    case MC_WRITE_TO_FILE:
    case MC_DETACH:
      m_form->EnsureSourceText();  // these work on the raw text, also behind the reading view
      break;
    case MC_PRINT_FORMATTED:
    case MC_PRINT_DRAFT:
    case MC_BROWSER:
    case MC_FTP:
      // The reading view prints what it shows and opens the word its reader points at.
      if (!m_form->ReadingShown()) m_form->EnsureSourceText();
      break;
    default:
      break;
  }
  editor::ui::MleWindow* pane = ActivePane();
  // A command handled by the active pane or by the help pages ends here, before the window's own
  // switch.
  if ((pane && pane->RunEditCommand(command)) || dialogs::ui::RunHelpCommand(this, command)) return;
  switch (command) {
    case MC_NEXT:
    case MC_PREVIOUS:
    case MC_DELETE:
    case MC_DELETE_NEXT:
    case MC_DELETE_PREVIOUS:
      return Navigate(command);
    case MC_NEXT_HIT:
    case MC_PREVIOUS_HIT:
      return StepSearchHit(command == MC_NEXT_HIT ? Step::Next : Step::Previous);
    case MC_COPY_TO_FOLDER:
    case MC_MOVE_TO_FOLDER:
      return FileInFolder(command == MC_MOVE_TO_FOLDER);
    case MC_SAVE_AS:
      return SaveAs();
    case MC_WRITE_TO_FILE:
      return WriteToFile();
    case MC_ATTACH:
      return Attach();
    case MC_DETACH:
      return Detach();
    case MC_PRINT_FORMATTED:
    case MC_PRINT_DRAFT:
      return Print(command == MC_PRINT_FORMATTED);
    case MC_PRINTER_SETUP:
      return work::ui::RunPrinterSetup(this);
    case MC_SAVE_ADDRESS:
      return SaveAddress();
    case MC_REPLY:
      return m_form->ReplyButton();
    case MC_FORWARD:
      // Does nothing while writing, matching CommandEnabled.
      if (m_form->Writing()) return;
      return m_form->Forward();
    case MC_EDIT_EXTERNALLY:
      return m_form->EditExternally(ExportFirst::Yes);
    case MC_BROWSER:
    case MC_FTP:
      return OpenWordAtCursor();
    case MC_SPELL_FILE:
    case MC_SPELL_REST:
    case MC_SPELL_BLOCK:
    case MC_SPELL_WORD:
    case MC_THESAURUS:
      return RunPaneTool(command);
    case MC_EDIT_FILE:
      return EditFile();
    case MC_CLOSE:
    case MC_CLOSE_BUTTON:
      close();
      return;
    case MC_TOOLBAR_DISPLAY:
      // Toggles from whether the bar exists, not from the stored flag. A bar suppressed at start
      // but stored as shown is therefore stored as hidden on the first toggle.
      m_settings.toolbarShown = m_toolBar ? 0 : 1;
      PlaceToolBar(m_settings.toolbarShown != 0, m_settings.toolbarLocation);
      WriteSetting(kSetToolbar, m_settings.toolbarShown);
      return;
    case MC_BUTTONS:
      // Reads ButtonsShown back after the change, so the stored value is what the form actually
      // shows.
      m_form->ShowButtons(!m_form->ButtonsShown());
      m_settings.buttonsShown = m_form->ButtonsShown() ? 1 : 0;
      WriteSetting(kSetButtons, m_settings.buttonsShown);
      return;
    case MC_COLORS:
      return ChooseColors();
    case MC_FONT:
      return ChooseFont();
    case MC_ALTERNATE_FONT:
    case MC_FONT_SWITCH_BUTTON:
      return SwitchFont();
    case MC_WORD_WRAP:
      return ToggleWrap();
    case MC_HEADER_DISPLAY:
    case MC_HEADER_DISPLAY_BUTTON:
      return ToggleHeaders();
    case MC_SHOW_SOURCE:
      return m_form->ShowSource(!m_form->SourceShown());
    case MC_SPLIT:
      return m_form->Split();
    case MC_MESSAGE_PANE:
      return m_form->ShowMessagePane();
    case MC_REPLY_PANE:
      return m_form->ShowReplyPane();
    case MC_TILE:
      // Without an index, only this window is arranged.
      kit::ui::TileWindows(m_index ? m_index->MessageWindows() : std::vector<QWidget*>{this}, this);
      return;
    case MC_CASCADE:
      kit::ui::CascadeWindows(m_index ? m_index->MessageWindows() : std::vector<QWidget*>{this}, this);
      return;
    default:
      // Replies, forwards and the other commands of writing: not offered by this window yet.
      return;
  }
}

}  // namespace compose::ui
