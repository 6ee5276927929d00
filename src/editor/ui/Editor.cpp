/*
 * Runs the editor window: the constructor joins an MleWindow pane, the menus, the key
 * accelerators, an optional toolbar and the settings read from the profile, then loads any given
 * file. Menu items, keys and commands the pane raises all end in OnCommand, which tries toolbar
 * placement, main-window commands, the pane's edit commands and help before its own switch. Every
 * save goes through WriteOut, which rewrites the whole file or writes only the section range back.
 * If another save has moved the section, WriteOut retries once at the section's new place. File
 * dialogs and the main-window hooks are reached through function-local static holders, so they can
 * be replaced without touching the editor.
 */
#include "editor/ui/Editor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMenuBar>
#include <QTextCursor>
#include <QToolButton>
#include <filesystem>

#include "compose/MessageCommands.h"
#include "compose/MessageWindowSettings.h"
#include "compose/TemplateStore.h"
#include "dialogs/ColorTable.h"
#include "dialogs/ui/HelpWindow.h"
#include "editor/EditorCommands.h"
#include "editor/ui/EditorToolBar.h"
#include "editor/ui/MleWindow.h"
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

namespace editor::ui {
namespace {

// The size RestorePlacement is given as the editor's default size.
constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 200;
// A new editor opens this far right of and below the one it came from.
constexpr int kSiblingOffset = 10;

// Shared by LoadFile and LoadSection to show the loaders' numeric error code in a modal box.
void ReportOpenError(int error, const std::string& fileName) {
  kit::ShowMessage("Error", "Error " + std::to_string(error) + " opening " + fileName, kit::MessageButtons::Ok,
                   kit::MessageIcon::Error);
}

}  // namespace

// Built on first call and shared by all editors; each call site reads the members when it runs, so
// a reassigned member takes effect in editors that are already open.
EditorFileDialogs& FileDialogs() {
  static EditorFileDialogs dialogs{
      [](QWidget* owner, const QString& caption) { return QFileDialog::getOpenFileNames(owner, caption); },
      [](QWidget* owner, const QString& caption, const QString& preset) {
        return QFileDialog::getSaveFileName(owner, caption, preset);
      }};
  return dialogs;
}

// Both members stay empty until the main window sets them, so each use checks them:
// RebuildWindowMenu checks fillWindowList and OnCommand checks command.
MainWindowLink& MainWindow() {
  static MainWindowLink link;
  return link;
}

// The settings are read before PlaceToolBar and ApplySettings use them. The pane exists before
// BuildMenu, which adds the pane's own edit, insert and block commands. Any file is loaded only
// after placement.
Editor::Editor(int number, const std::string& fileName, kit::WindowRef opener)
    : FrameWindow("Editor" + std::to_string(number)), m_number(number), m_fileName(fileName),
      m_opener(std::move(opener)) {
  // Qt deletes the window once a close is accepted, so no owner holds an editor; the
  // UM_WINDOWCLOSED post in closeEvent is the only notice of its end.
  setAttribute(Qt::WA_DeleteOnClose);
  // Without a profile, m_settings keeps EditorSettings' defaults.
  if (kit::Profile* profile = Profile()) m_settings = EditorSettings::Read(*profile);
  m_pane = new MleWindow;
  m_pane->setObjectName(QStringLiteral("pane"));
  m_pane->SetWordWrap(true);  // the editor always wraps
  m_pane->SetOwner(Ref());
  // Commands the pane raises go through the frame's RunCommand, the same path as menu items.
  connect(m_pane, &MleWindow::CommandRequested, this, [this](int command) { RunCommand(command); });
  connect(m_pane, &MleWindow::PaneStyleChanged, this, [this] { PaneStyleChanged(); });
  BuildMenu();
  InstallAccelerators();
  setCentralWidget(m_pane);
  // Under the no-toolbar option no bar is ever built, and the pane stays the plain central widget.
  if (!shell::CurrentOptions().noToolbar) PlaceToolBar(m_settings.toolbarShown != 0, m_settings.toolbarLocation);
  ApplySettings();
  RestorePlacement(kDefaultWidth, kDefaultHeight);
  // LoadFile marks the pane modified, so a file loaded at construction is set back to unchanged.
  // On failure the pane stays empty, but the caption still shows the name.
  if (!m_fileName.empty() && LoadFile(m_fileName)) {
    m_pane->SetModified(false);
    m_pane->moveCursor(QTextCursor::Start);
  }
  SetCaption();
  ShowPlaced();
}

Editor::~Editor() = default;

// Every accelerator is bound on the frame. All except ED_CLEAR's keys are also given to the pane
// as its window keys.
void Editor::InstallAccelerators() {
  QList<QKeySequence> windowKeys;
  auto add = [&](std::string_view text, int command) {
    // The key text is parsed as a Latin-1 key-sequence string such as "Ctrl+S".
    const QKeySequence keys(QString::fromLatin1(text.data(), qsizetype(text.size())));
    AddKeys(command, keys);
    if (command != ED_CLEAR) windowKeys.append(keys);  // Del stays the pane's typing key
  };
  for (const EditorAccelerator& a : kEditorAccelerators) add(a.keys, a.command);
  for (const shell::Accelerator& a : shell::kWindowListKeys) add(a.keys, a.command);
  m_pane->SetWindowKeys(std::move(windowKeys));
}

// ---------------------------------------------------------------------------------------------
// Menu bar

void Editor::BuildMenu() {
  // A null parent is used for the menu-bar menus and a menu for its submenus; "~" marks the
  // mnemonic letter.
  auto menuOf = [this](QMenu* parent, const char* title) { return AddMenu(parent, title); };
  auto fill = [this](QMenu* menu, std::initializer_list<Item> items) { Fill(menu, items); };
  // {0, nullptr} gives a separator. A third field of true is given to exactly the items
  // PrepareMenu puts check marks on.
  fill(menuOf(nullptr, "~File"), {{ED_NEW, "~New..."},
                                  {ED_OPEN, "~Open..."},
                                  {ED_SAVE, "~Save"},
                                  {ED_SAVE_AS, "Save ~as"},
                                  {0, nullptr},
                                  {ED_PRINT, "~Print"},
                                  {0, nullptr},
                                  {ED_CLOSE, "~Close"}});
  QMenu* edit = menuOf(nullptr, "~Edit");
  m_pane->AddEditCommands(edit);
  edit->addSeparator();
  fill(edit, {{ED_WRITE_TO_FILE, "~Write to file..."}});
  QMenu* options = menuOf(nullptr, "~Options");
  fill(menuOf(options, "~Toolbar"), {{ED_TOOLBAR_DISPLAY, "~Display", true},
                                     {0, nullptr},
                                     {compose::ToolbarPlaceCommand(compose::kToolbarTop), "~Top", true},
                                     {compose::ToolbarPlaceCommand(compose::kToolbarLeft), "~Left", true},
                                     {compose::ToolbarPlaceCommand(compose::kToolbarRight), "~Right", true},
                                     {compose::ToolbarPlaceCommand(compose::kToolbarBottom), "~Bottom", true}});
  fill(options, {{ED_COLORS, "~Colors..."},
                 {ED_FONT, "~Font..."},
                 {ED_ALTERNATE_FONT, "~Alternate (mono) font", true},
                 {ED_TAB_STOPS, "~Tab stops..."},
                 {ED_WORD_WRAP, "~Word wrap", true}});
  m_pane->AddInsertCommands(menuOf(nullptr, "~Insert"));
  m_pane->AddBlockCommands(menuOf(nullptr, "~Block"));
  QMenu* tools = menuOf(nullptr, "~Tools");
  fill(menuOf(tools, "~Spelling checker"), {{ED_SPELL_FILE, "~File from beginning"},
                                            {ED_SPELL_REST, "~Rest of file (from cursor)"},
                                            {ED_SPELL_BLOCK, "~Block"},
                                            {ED_SPELL_WORD, "~Word"}});
  fill(tools, {{ED_THESAURUS, "~Thesaurus..."}});
  // Kept so that PrepareMenu can recognise the Window menu and RebuildWindowMenu can append the
  // main window's entries after Tile and Cascade.
  m_windowMenu = menuOf(nullptr, "~Window");
  fill(m_windowMenu, {{ED_TILE, "~Tile"}, {ED_CASCADE, "~Cascade"}});
  fill(menuOf(nullptr, "~Help"), {{ED_HELP_INDEX, "Help ~index"},
                                  {ED_HELP_GENERAL, "~General help"},
                                  {ED_HELP_USING, "~Using help"},
                                  {ED_HELP_KEYS, "~Keys help"},
                                  {0, nullptr},
                                  {ED_PRODUCT_INFO, "~Product information..."}});
}

void Editor::RebuildWindowMenu() {
  // A submenu owned by the Window menu is deleted along with its entry, and an entry owned by the
  // menu is deleted. An entry owned elsewhere is only removed.
  for (QAction* entry : m_windowList) {
    m_windowMenu->removeAction(entry);
    if (QMenu* sub = entry->menu(); sub && sub->parent() == m_windowMenu)
      delete sub;  // its own entry goes with it
    else if (entry->parent() == m_windowMenu)
      delete entry;
  }
  m_windowList.clear();
  const MainWindowLink& main = MainWindow();
  // Without the main-window link the menu keeps only Tile and Cascade.
  if (!main.fillWindowList) return;
  // The count taken before appending marks where the new entries begin. With Tile and Cascade,
  // before is 2, so mid(2) collects the separator and everything fillWindowList added.
  const qsizetype before = m_windowMenu->actions().size();
  m_windowMenu->addSeparator();
  main.fillWindowList(*m_windowMenu);
  m_windowList = m_windowMenu->actions().mid(before);
}

// Save as needs a file name, which matches OnCommand ignoring it otherwise. Tab stops is always
// disabled. The spelling and thesaurus tools need an editable pane, and Block spelling also needs
// a selection.
bool Editor::CommandEnabled(int command) const {
  const bool editable = !m_pane->ReadOnly();
  if (compose::IsToolbarPlaceCommand(command)) return !shell::CurrentOptions().noToolbar;
  switch (command) {
    case ED_SAVE_AS:
      return !m_fileName.empty();
    case ED_TAB_STOPS:
      return false;
    case ED_TOOLBAR_DISPLAY:
      return !shell::CurrentOptions().noToolbar;
    case ED_SPELL_FILE:
    case ED_SPELL_REST:
    case ED_SPELL_WORD:
    case ED_THESAURUS:
      return editable;
    case ED_SPELL_BLOCK:
      return editable && m_pane->textCursor().hasSelection();
    default:
      return true;
  }
}

// The Window menu is rebuilt each time it opens. Other menus get their enabled states refreshed
// and then their check marks set from the current state.
void Editor::PrepareMenu(QMenu* menu) {
  if (menu == m_windowMenu) return RebuildWindowMenu();
  RefreshCommands();
  auto check = [this](int command, bool on) {
    if (QAction* a = MenuItem(command)) a->setChecked(on);
  };
  check(ED_WORD_WRAP, true);
  // The alternate font is checked when the mono font is in use.
  check(ED_ALTERNATE_FONT, m_settings.normalFontInUse == 0);
  check(ED_TOOLBAR_DISPLAY, m_toolBar != nullptr);
  for (int location = compose::kToolbarTop; location <= compose::kToolbarBottom; ++location)
    check(compose::ToolbarPlaceCommand(location), m_settings.toolbarLocation == location);
  // The Toolbar submenu is found as the parent of its Display item. Its own entry follows
  // Display's enabled state, so the no-toolbar option greys out the whole submenu.
  if (QAction* display = MenuItem(ED_TOOLBAR_DISPLAY))
    if (auto* toolbar = qobject_cast<QMenu*>(display->parent())) toolbar->menuAction()->setEnabled(CommandEnabled(ED_TOOLBAR_DISPLAY));
}

// ---------------------------------------------------------------------------------------------
// Settings and placement

void Editor::WriteSetting(const char* name, std::int32_t value) {
  // Without a profile the value changes only in memory.
  if (kit::Profile* profile = Profile()) compose::WriteSetting(*profile, name, value);
}

// The normal font falls back to the window's font and the mono font to the system's fixed font;
// FontFromSetting decides when the stored name is used.
QFont Editor::PaneFont() const {
  const std::string& name = m_settings.normalFontInUse ? m_settings.normalFont : m_settings.monoFont;
  QFont fallback = m_settings.normalFontInUse ? font() : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return kit::ui::FontFromSetting(name, fallback);
}

void Editor::ApplySettings() {
  // kDefaultColor means the application palette colour; any other value is looked up in the colour
  // table.
  auto colour = [](std::int32_t index, QColor fallback) {
    if (index == compose::kDefaultColor) return fallback;
    dialogs::Rgb c = dialogs::ColorValue(index);
    return QColor(c.r, c.g, c.b);
  };
  const QPalette standard = QApplication::palette();
  m_pane->SetTextFont(PaneFont());
  // Colours are set only when at least one is not the default; the other side then takes the
  // palette's Text or Base colour.
  if (m_settings.foreground != compose::kDefaultColor || m_settings.background != compose::kDefaultColor)
    m_pane->SetColors(colour(m_settings.foreground, standard.color(QPalette::Text)),
                      colour(m_settings.background, standard.color(QPalette::Base)));
  m_pane->setTabStopDistance(m_settings.tabWidth);
}

// The bar is always destroyed and rebuilt, even when only its location changes. Each button is
// bound to the command at the same index. When shown is false, FrameWithBar gets a null bar.
void Editor::PlaceToolBar(bool shown, int location) {
  delete m_toolBar;
  m_toolBar = nullptr;
  if (shown) {
    const shell::UserSettings& s = shell::CurrentSettings();
    m_toolBar = new EditorToolBar(nullptr, location, s.hintsViewer != 0, s.hintDelay);
    for (std::size_t i = 0; i < m_toolBar->Buttons().size(); ++i) BindButton(*m_toolBar->Buttons()[i], m_toolBar->Command(i));
  }
  kit::ui::FrameWithBar(*this, m_pane, m_toolBar, kit::ui::BarSide(location - compose::kToolbarTop));
}

// Posted messages are ignored.
void Editor::OnPosted(kit::PostedMessage&) {}

void Editor::SetCaption() {
  if (SectionMode())
    setWindowTitle(QStringLiteral("Template: ") + kit::ui::DisplayText(m_sectionName));
  else
    setWindowTitle(QStringLiteral("Ostrail Editor: ") +
                   (m_fileName.empty() ? QStringLiteral("Untitled") : QString::fromStdString(m_fileName)));
}

// ---------------------------------------------------------------------------------------------
// Files

bool Editor::LoadFile(const std::string& fileName) {
  std::string bytes;
  // On failure the pane is left as it was.
  if (int error = LoadEditorFile(fileName, bytes)) {
    ReportOpenError(error, fileName);
    return false;
  }
  // The first file goes in through SetText with its bytes as read, and the whole text ends up
  // selected. A later file is appended at the end through ReadFromFile. The pane is marked
  // modified in both cases.
  if (m_pane->document()->isEmpty()) {
    // A file alone in the pane keeps its bytes, line ends and encoding exactly until it is edited.
    m_pane->SetText(bytes);
    m_pane->selectAll();
  } else {
    m_pane->moveCursor(QTextCursor::End);
    m_pane->ReadFromFile(QString::fromStdString(fileName));
  }
  m_pane->SetModified(true);
  return true;
}

bool Editor::LoadSection(const std::string& fileName, SectionRange range, const std::string& sectionName) {
  std::string bytes;
  // On failure the editor's state is unchanged.
  if (int error = LoadFileSection(fileName, range, bytes)) {
    ReportOpenError(error, fileName);
    return false;
  }
  // A non-empty sectionName switches on SectionMode. The loaded bytes are kept to be passed, with
  // the range, to SaveFileSection and FindTemplateSection.
  m_fileName = fileName;
  m_section = range;
  m_sectionName = sectionName;
  m_sectionBytes = bytes;
  m_pane->SetText(bytes);
  m_pane->moveCursor(QTextCursor::Start);
  SetCaption();
  return true;
}

bool Editor::WriteOut() {
  // The wait cursor is restored before any message box appears.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string text = m_pane->Text();
  int error = 0;
  if (!SectionMode()) {
    error = SaveEditorFile(m_fileName, text);
  } else {
    error = SaveFileSection(m_fileName, m_section, m_sectionBytes, text);
    // Another editor saved a section before this one, which moved it: write it where it is now.
    SectionRange moved;
    // There is only one retry; a second kSectionChanged falls through to the message below.
    if (error == kSectionChanged && FindTemplateSection(m_fileName, m_sectionName, m_sectionBytes, moved)) {
      m_section = moved;
      error = SaveFileSection(m_fileName, m_section, m_sectionBytes, text);
    }
  }
  QApplication::restoreOverrideCursor();
  if (error == kSectionChanged) {
    kit::ShowMessage("Save Section File",
                     "The template section " + m_sectionName + " was changed in " + m_fileName +
                         " after this editor opened it.  Your text was not saved.",
                     kit::MessageButtons::Ok, kit::MessageIcon::Error, kit::HelpButton::Yes);
    return false;
  }
  if (error != 0) {
    if (SectionMode())
      kit::ShowMessage("Save Section File",
                       "Error " + std::to_string(error) + " saving template section to " + m_fileName,
                       kit::MessageButtons::Ok, kit::MessageIcon::Error, kit::HelpButton::Yes);
    else
      kit::ShowMessage("Error", "Error " + std::to_string(error) + " saving " + m_fileName, kit::MessageButtons::Ok,
                       kit::MessageIcon::Error);
    return false;
  }
  if (SectionMode()) {
    // The section now ends where its new text ends; the sections after it have moved.
    m_section.end = m_section.start + std::int64_t(text.size());
    m_sectionBytes = text;
    // The template store is rebuilt because the offsets of the later sections have changed.
    if (compose::TemplateStore* templates = compose::RegisteredTemplates()) templates->Rebuild();
  }
  return true;
}

bool Editor::Save(bool announce) {
  // An untitled text goes to the Save-as dialog. The modified flag is cleared only after a
  // successful write.
  if (m_fileName.empty()) return SaveAs();
  if (!WriteOut()) return false;
  m_pane->SetModified(false);
  // Only the Save command passes announce; closeEvent saves quietly.
  if (announce)
    kit::ShowMessage("Save Complete", "Changes have been successfully saved to disk", kit::MessageButtons::Ok,
                     kit::MessageIcon::Information);
  return true;
}

bool Editor::SaveAs() {
  QString chosen = FileDialogs().saveFile(this, QStringLiteral("Save as"), QString::fromStdString(m_fileName));
  // An empty result means the dialog was cancelled.
  if (chosen.isEmpty()) return false;
  const std::string target = chosen.toStdString();
  std::error_code sameError;
  // A section saved as its own file again stays a section; under another name it becomes that
  // file's whole text.
  if (SectionMode() && std::filesystem::equivalent(target, m_fileName, sameError)) return Save();
  const std::string previousName = m_fileName;
  const std::string previousSection = m_sectionName;
  // The section name is cleared so that WriteOut writes the whole text as the new file. On failure
  // both names are put back, which restores section mode.
  m_fileName = target;
  m_sectionName.clear();
  if (!WriteOut()) {
    m_fileName = previousName;
    m_sectionName = previousSection;
    return false;
  }
  m_pane->SetModified(false);
  SetCaption();
  return true;
}

void Editor::closeEvent(QCloseEvent* event) {
  // m_closing makes the save question and the opener's notice happen only once. A No answer closes
  // without saving. A cancelled Save-as dialog makes Save return false, which keeps the window
  // open.
  if (!m_closing && m_pane->Modified()) {
    const std::string name = m_fileName.empty() ? "this text" : m_fileName;
    int answer = kit::ShowMessage("Close", "Do you want to save " + name + " before closing?",
                                  kit::MessageButtons::YesNoCancel, kit::MessageIcon::Question);
    // A text that could not be saved stays on the screen rather than being lost.
    if (answer == kit::MBID_CANCEL || (answer == kit::MBID_YES && !Save())) {
      event->ignore();
      return;
    }
  }
  if (!m_closing) {
    m_closing = true;
    if (m_opener) m_opener.Post(shell::UM_WINDOWCLOSED);
  }
  event->accept();
}

Editor* Editor::OpenSibling() {
  // Number 0 gives the sibling the "Editor0" placement key. It shares the opener, so that window
  // hears of the sibling's close too.
  auto* sibling = new Editor(0, {}, m_opener);
  sibling->move(pos() + QPoint(kSiblingOffset, kSiblingOffset));
  return sibling;
}

void Editor::Open() {
  // An editor that already holds a file opens its dialog in a new sibling. The recursion stops
  // because the sibling has no name.
  if (!m_fileName.empty()) return OpenSibling()->Open();
  const QStringList chosen = FileDialogs().openFiles(this, QStringLiteral("Open"));
  if (chosen.isEmpty()) return;
  // Each chosen file is loaded after the previous one into the same pane. m_fileName ends as the
  // last name chosen, and it is set even for a file that failed to load.
  for (const QString& name : chosen) {
    m_fileName = name.toStdString();
    LoadFile(m_fileName);
  }
  m_pane->SetReadOnly(false);
  SetCaption();
  m_pane->moveCursor(QTextCursor::Start);
}

std::vector<QWidget*> Editor::OpenEditors() const {
  std::vector<QWidget*> editors;
  // Only visible top-level editors, including this one, are tiled or cascaded.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<Editor*>(w) && w->isVisible()) editors.push_back(w);
  return editors;
}

void Editor::OnCommand(int command) {
  // Choosing a place also shows the bar and stores both settings.
  if (compose::IsToolbarPlaceCommand(command)) {
    if (shell::CurrentOptions().noToolbar) return;
    m_settings.toolbarLocation = compose::ToolbarLocationOf(command);
    m_settings.toolbarShown = 1;
    PlaceToolBar(true, m_settings.toolbarLocation);
    WriteSetting(kSetEdToolbar, 1);
    WriteSetting(kSetEdToolbarLocation, m_settings.toolbarLocation);
    return;
  }
  if (shell::IsMainWindowCommand(command)) {
    // Without the main-window link the command only sounds the warning alarm.
    if (const MainWindowLink& main = MainWindow(); main.command)
      main.command(command);
    else
      kit::Dialogs().Alarm(kit::WA_WARNING);
    return;
  }
  // The pane's edit commands and the help commands are handled before the switch.
  if (m_pane->RunEditCommand(command) || dialogs::ui::RunHelpCommand(this, command)) return;
  switch (command) {
    case ED_NEW:
      OpenSibling();
      return;
    case ED_OPEN:
      return Open();
    case ED_SAVE:
      Save(true);
      return;
    case ED_SAVE_AS:
      if (!m_fileName.empty()) SaveAs();
      return;
    case ED_CLOSE:
      close();
      return;
    case ED_PRINT:
      return Print();
    case ED_WRITE_TO_FILE:
      return WriteToFile();
    case ED_SPELL_FILE:
    case ED_SPELL_REST:
    case ED_SPELL_BLOCK:
    case ED_SPELL_WORD:
    case ED_THESAURUS:
      return RunTool(command);
    case ED_BROWSER:
      return StartWithWord(browserProgram);
    case ED_FTP:
      return StartWithWord(ftpProgram);
    case ED_TOOLBAR_DISPLAY:
      if (shell::CurrentOptions().noToolbar) return;
      // The toggle follows whether a bar exists now, not the stored flag.
      m_settings.toolbarShown = m_toolBar ? 0 : 1;
      PlaceToolBar(m_settings.toolbarShown != 0, m_settings.toolbarLocation);
      WriteSetting(kSetEdToolbar, m_settings.toolbarShown);
      return;
    case ED_COLORS:
      return ChooseColors();
    case ED_FONT:
      return ChooseFont();
    case ED_ALTERNATE_FONT:
      return SwitchFont();
    case ED_TILE:
      kit::ui::TileWindows(OpenEditors(), this);
      return;
    case ED_CASCADE:
      kit::ui::CascadeWindows(OpenEditors(), this);
      return;
    default:
      // "~Word wrap" (the editor always wraps) and "~Tab stops..." do nothing.
      return;
  }
}

}  // namespace editor::ui
