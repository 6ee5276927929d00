/*
 * MailWin is the program's main window. It builds a notebook whose first major tab holds the
 * inbox, outbox and folder master index pages, plus one page for each opened folder, with a status
 * bar and an optional toolbar around it. It also owns the address book, groups, filters, template
 * store and the mail service, and registers them in the object registry. Messages posted by the
 * service and by other windows arrive in OnPosted and are dispatched from there. The constructor
 * posts UM_INITIALRUN (or the first-run settings notebook), and InitialRun then loads the lists,
 * starts printing and offers draft recovery. Log-in, log-out and settings changes empty the views,
 * move the service to the new profile's store and point the views at it.
 */
#include "shell/ui/MailWin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "addressing/FilterManager.h"
#include "addressing/ui/AddressListForm.h"
#include "addressing/ui/FilterListForm.h"
#include "addressing/ui/GroupListForm.h"
#include "compose/TemplateStore.h"
#include "controls/ui/HintBubble.h"
#include "desktop/ui/InstanceServer.h"
#include "desktop/ui/NewMailNotifier.h"
#include "desktop/ui/ToolIcons.h"
#include "dialogs/HelpPages.h"
#include "dialogs/ui/HelpWindow.h"
#include "dialogs/ui/InfoForms.h"
#include "dialogs/ui/LoginForm.h"
#include "dialogs/ui/PasswordForm.h"
#include "dialogs/ui/PopCountForm.h"
#include "dialogs/ui/SettingsNotebook.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageWin.h"
#include "kit/AtomicFile.h"
#include "editor/EditorCommands.h"
#include "editor/ui/Editor.h"
#include "editor/ui/MleWindow.h"
#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"
#include "kit/Placement.h"
#include "kit/Trace.h"
#include "kit/ui/Mnemonics.h"
#include "kit/ui/WindowArrangement.h"
#include "kit/ui/WindowPlacement.h"
#include "shell/Commands.h"
#include "shell/EventSound.h"
#include "shell/LoginRules.h"
#include "shell/ProfileList.h"
#include "shell/SettingsStore.h"
#include "shell/Session.h"
#include "shell/StartupFiles.h"
#include "shell/StartupQuestions.h"
#include "shell/WindowMessages.h"
#include "shell/ui/FolderIndexForm.h"
#include "shell/ui/IndexForm.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/OutBoxForm.h"
#include "kit/ui/CellBox.h"
#include "kit/ui/CommandActions.h"
#include "store/FolderList.h"
#include "store/MailEntry.h"
#include "store/Problem.h"
#include "store/StoreLayout.h"
#include "controls/ui/CalcWin.h"
#include "controls/ui/CalendarWin.h"
#include "work/MessagePrinting.h"
#include "work/MailService.h"
#include "work/PrintThread.h"
#include "work/ui/DocumentPrinter.h"
#include "work/ui/PrintSetupForm.h"
#include "dialogs/ColorTable.h"
#include "dialogs/ui/ColorForm.h"
#include "shell/ui/StatusBar.h"

namespace shell::ui {
namespace {

// Key under which the main window's placement is saved by SavePlacement and restored in the
// constructor.
constexpr const char* kMainApp = "Main";
// A draft is the text of one message pane; a larger file is no draft of ours.
constexpr std::uintmax_t kMaxDraftSize = 256u << 20;
// Status texts are cut to their first 100 chars before display; a 30-char text is shown whole,
// since substr stops at the string's end.
constexpr int kMaxStatusText = 100;

// Builds one minor-tab page: a label on top and the view below, with the view taking all spare
// height (stretch 1). The label comes back through statusLine so that the caller can append it to
// m_statusLines, whose index must match the page's slot. PlainText makes a folder description that
// looks like markup show literally.
QWidget* MakePage(QLabel*& statusLine, const QString& initial, QWidget* view) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  statusLine = new QLabel(initial, page);
  statusLine->setTextFormat(Qt::PlainText);
  layout->addWidget(statusLine);
  layout->addWidget(view, 1);
  return page;
}

}  // namespace

MailWin::MailWin(ProgramProfile& programProfile) : m_profile(programProfile) {
  TraceLine("MailWin(1)\n");
  // Editor windows reach this window through these two callbacks: one fills their window-list menu
  // and one runs a main-window command. The destructor clears them before it deletes the editors.
  editor::ui::MainWindow() = {[this](QMenu& menu) { AddWindowList(menu, [this](int c) { RunForAnotherWindow(c); }); },
                              [this](int command) { RunForAnotherWindow(command); }};
  // The product information stays up while the window is built.
  auto about = std::make_unique<dialogs::ui::AboutForm>(nullptr, dialogs::ui::AboutForm::Opened::AtStartUp);
  about->show();
  UserSettings& settings = CurrentSettings();
  StartupOptions& options = CurrentOptions();

  // The major-tab bit of the stored view mode is mirrored into the settings record, and
  // ApplyViewFlags and Logout keep that mirror current.
  m_viewFlags = m_profile.ViewMode();
  settings.majorTabsShown = (m_viewFlags & kViewMajorTabs) ? 1 : 0;
  m_clockTitle = QString::fromStdString(ClockTitle(std::time(nullptr)));
  setWindowTitle(m_clockTitle);

  // A negative result means no profile file could be read, so this is a first run: the connection
  // gets protected defaults and the settings notebook is posted with mp2 = -2, which OnPosted
  // turns into firstRun = true. A profile with neither a POP host nor an SMTP host instead gets
  // the log-in dialog.
  if (LoadSettings(settings, options.userProfileFile) < 0) {
    m_firstRun = true;
    settings.connection = ConnectionSettings::Protected();
    Post(UM_OPENSETTINGS, 0, -2);
  } else if (settings.popHost[0] == '\0' && settings.smtpHost[0] == '\0') {
    Post(UM_LOGIN);
  }
  // A font override shrinks the application font to 9 points, unless a font size was given at
  // start-up.
  if (settings.fontOverride && !options.fontSizeGiven) {
    QFont f = QApplication::font();
    f.setPointSize(9);
    QApplication::setFont(f);
  }

  // The address book, groups and (below) filters are each loaded with ClearFirst::Yes and then
  // published in the registry under a fixed key; the destructor removes each one with the same
  // pointer.
  auto& registry = kit::ObjectRegistry::Instance();
  m_addressBook = std::make_unique<addressing::AddressBook>();
  m_addressBook->Load(std::string(store::kAddressBookFile), addressing::ClearFirst::Yes);
  registry.PutObject(kAddressBookObject, m_addressBook.get());
  m_groups = std::make_unique<addressing::AddressGroupManager>();
  m_groups->Load(std::string(store::kGroupsFile), addressing::ClearFirst::Yes);
  registry.PutObject(kGroupManagerObject, m_groups.get());

  // BuildCommands runs before the notebook and toolbar are built, because the toolbar uses
  // CommandAction for each of its buttons.
  BuildCommands();

  // The filter manager is given the current profile's inbox index path as settings stand at this
  // point.
  m_filters = std::make_unique<addressing::FilterManager>(InboxIndexPath(settings));
  m_filters->Load(std::string(store::kFiltersFile), addressing::ClearFirst::Yes);
  registry.PutObject(kFilterManagerObject, m_filters.get());
  // BuildNotebook must come before this layout, because it creates m_majorTabs, and before
  // ApplyViewFlags, which dereferences both the tabs and m_statusBar.
  BuildNotebook();
  m_toolbarLocation = m_profile.ToolbarLocation();
  // The status bar runs along the bottom of the client area, under the notebook.
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_majorTabs, 1);
  m_statusBar = new StatusBar(client);
  column->addWidget(m_statusBar);
  setCentralWidget(client);
  // With the no-toolbar option, m_toolBar stays null; ApplyViewFlags, PlaceToolBar and
  // UpdateToolbarHints all check for that.
  if (!options.noToolbar) BuildToolBar();
  ApplyViewFlags();

  // Without a saved placement the window takes the default size and is centred.
  if (!kit::ui::RestoreWindowPlacement(m_profile.Profile(), this, kMainApp)) {
    resize(kDefaultMainWindowSize.width, kDefaultMainWindowSize.height);
    kit::ui::RestorePosition(m_profile.Profile(), this, "");  // centred
  }
  CopyInitialFiles();
  // Replies, forwards and new messages take their text from here, and the template menu its
  // sections (unless a store is registered already).
  if (!compose::RegisteredTemplates()) {
    m_templates = std::make_unique<compose::TemplateStore>(compose::kTemplateFileName);
    registry.PutObject(kTemplatesObject, m_templates.get());
  }
  about.reset();

  // On a first run UM_INITIALRUN is not posted here; SettingsClosed posts it once the notebook
  // closes. Reading via POP with no password gets the password question posted as well.
  if (!m_firstRun) {
    if (settings.readVia == 1 && EffectivePopPassword(settings).empty()) Post(UM_PASSWORD);
    Post(UM_INITIALRUN);
  }
  ApplyListColors();
  TraceLine("Exiting MW Constructor\n");
}

// The tab signals are cut first so that tab changes during teardown cannot call RefreshCommands on
// a half-destroyed window.
MailWin::~MailWin() {
  // The pages and views go after this window's own part: what they announce on the way finds
  // nobody to refresh.
  for (QTabWidget* tabs : {m_majorTabs, m_minorTabs})
    if (tabs) tabs->disconnect(this);
  for (BaseMainForm* view : {static_cast<BaseMainForm*>(m_inbox), static_cast<BaseMainForm*>(m_outbox),
                             static_cast<BaseMainForm*>(m_folderIndex)})
    if (view) view->onCommandStateChanged = nullptr;
  for (OutBoxForm* view : m_folderViews) view->onCommandStateChanged = nullptr;
  // Threads stop before the views are detached from the service, so no thread is still working
  // through a view while it is being unhooked.
  StopThreads();
  // The views outlive this window's members (they go with its widgets), the service among them.
  m_service->SetOutboxKeeper(nullptr);
  for (BaseIndexForm* view : {static_cast<BaseIndexForm*>(m_inbox), static_cast<BaseIndexForm*>(m_outbox)})
    view->SetService(nullptr);
  for (OutBoxForm* view : m_folderViews) view->SetService(nullptr);
  // Each bubble is deleted through data(); a bubble that is already gone gives null here, and
  // deleting null does nothing.
  for (auto& hint : m_hints) delete hint.data();
  auto& registry = kit::ObjectRegistry::Instance();
  registry.RemoveObject(kAppFrameObject, static_cast<QWidget*>(this));
  // The editors lose their link back to this window before they are deleted, so nothing they do
  // while closing can reach it.
  editor::ui::MainWindow() = {};
  for (QWidget* editor : Editors()) delete editor;
  if (m_templates) registry.RemoveObject(kTemplatesObject, m_templates.get());
  registry.RemoveObject(kFilterManagerObject, m_filters.get());
  registry.RemoveObject(kGroupManagerObject, m_groups.get());
  registry.RemoveObject(kAddressBookObject, m_addressBook.get());
}

// The formatted printer is unregistered (set to null) before the document printer is destroyed, so
// any lookup after this finds null rather than a deleted object.
void MailWin::StopThreads() {
  // The print thread prints through the document printer, so it ends first.
  m_service->StopThreads();
  kit::ObjectRegistry::Instance().PutObject(work::ui::kFormattedPrinterObject,
                                            static_cast<work::FormattedPrinter*>(nullptr));
  m_documentPrinter.reset();
}

work::PrintThread* MailWin::Printing() const { return m_service->Printing(); }

// The three fixed pages fill slots 0 to kFirstFolderSlot - 1, and the tabs and lines arrays hold
// one entry for each. m_statusLines[slot] is the label of the page in that slot. The service is
// created after the views because it takes their Refs, and ConnectViews comes after it because it
// hands the service to the views.
void MailWin::BuildNotebook() {
  UserSettings& settings = CurrentSettings();
  m_majorTabs = new QTabWidget(this);
  m_majorTabs->setDocumentMode(true);
  // The minor tabs have no parent until they are added as the first major tab below.
  m_minorTabs = new QTabWidget;
  m_minorTabs->setTabPosition(QTabWidget::South);
  const char* tabs[] = {"In Box", "Out Box", "Folders"};
  const char* lines[] = {"Inbox ", "Outbox ", "Folder Master Index "};
  const work::StorePaths paths = work::StorePaths::Of(settings);
  // The views are created without an owner; MakePage's layout makes each one a child of its page.
  m_inbox = new IndexForm(nullptr, paths.inboxIndex);
  m_outbox = new OutBoxForm(nullptr, paths.outboxIndex, OutBoxForm::kOutbox);
  m_folderIndex = new FolderIndexForm(nullptr, paths.folderList);
  BaseMainForm* views[] = {m_inbox, m_outbox, m_folderIndex};
  for (int slot = 0; slot < kFirstFolderSlot; ++slot) {
    QLabel* line = nullptr;
    m_minorTabs->addTab(MakePage(line, lines[slot], views[slot]), tabs[slot]);
    m_statusLines.push_back(line);
  }
  m_service = std::make_unique<work::MailService>(
      work::MailService::Windows{Ref(), m_inbox->Ref(), m_outbox->Ref(), m_folderIndex->Ref()});
  m_service->SetOutboxKeeper(m_outbox);
  ConnectViews();
  m_majorTabs->addTab(m_minorTabs, kit::ui::DisplayText(FieldText(settings.notebookTabText)));
  // The second major tab is a fixed "News" page.
  m_majorTabs->addTab(new dialogs::ui::NoNewsForm, "News");
  // Which commands apply follows the page shown.
  for (QTabWidget* tabs : {m_majorTabs, m_minorTabs})
    connect(tabs, &QTabWidget::currentChanged, this, [this] { RefreshCommands(); });
}

desktop::ui::NewMailNotifier& MailWin::Notifier() {
  // Made on first use: a window that never sees new mail never reaches for the session bus.
  if (!m_notifier) {
    // The notifier is parented to this window, so it is deleted with the window; its activated
    // signal raises the window.
    m_notifier = new desktop::ui::NewMailNotifier(this);
    connect(m_notifier, &desktop::ui::NewMailNotifier::activated, this, [this] { desktop::ui::RaiseWindow(this); });
  }
  return *m_notifier;
}

// The toolbar is built from kMainToolbar, so the button list is fixed, and its position comes from
// the location stored in the profile.
void MailWin::BuildToolBar() {
  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName("MainToolBar");
  m_toolBar->setMovable(false);
  m_toolBar->setIconSize(QSize(24, 24));
  // A button is its command's action, greyed with the menu item and the key.
  for (const auto& button : kMainToolbar) {
    // The button is the same QAction the menu uses, so enabling or disabling a command greys all
    // of its forms at once.
    QAction* action = CommandAction(button.command);
    action->setIcon(desktop::ui::ToolIcon(button.iconName));
    action->setIconVisibleInMenu(false);
    m_toolBar->addAction(action);
  }
  // The buttons explain themselves with hint bubbles, not with the toolkit's tool tips.
  controls::ui::SuppressToolTips(m_toolBar);
  PlaceToolBar(m_toolbarLocation);
  UpdateToolbarHints();
}

// Called after settings changes, log-in and log-out. Old bubbles are always deleted first; new
// ones are made only while a toolbar exists and hintsIndex is non-zero.
void MailWin::UpdateToolbarHints() {
  for (auto& hint : m_hints) delete hint.data();
  m_hints.clear();
  const UserSettings& settings = CurrentSettings();
  if (!m_toolBar || !settings.hintsIndex) return;
  using controls::ui::wHintBubble;
  for (const auto& b : kMainToolbar) {
    // A command whose action has no button on this toolbar gets no bubble.
    QWidget* button = m_toolBar->widgetForAction(CommandAction(b.command));
    if (!button) continue;
    // Each bubble's id is the toolbar base plus the button's bitmap number. Its point (width, 0)
    // places it at the button's right edge, and its show delay comes from the user's hint-delay
    // setting.
    auto* bubble = new wHintBubble(button, wHintBubble::kToolbarIdBase + b.bitmap,
                                   QString::fromLatin1(b.hint.data(), qsizetype(b.hint.size())),
                                   wHintBubble::kToolbarStyle, QPoint(button->width(), 0),
                                   wHintBubble::ShowDelayFor(settings.hintDelay), wHintBubble::kToolbarHideDelay);
    bubble->SetColors(Qt::black, Qt::white);
    m_hints.emplace_back(bubble);
  }
}

// Any location other than left, right or bottom falls to the top area. The toolbar is removed and
// then re-added, which is how it is moved, and a left or right area also turns it vertical.
void MailWin::PlaceToolBar(std::int32_t location) {
  if (!m_toolBar) return;
  Qt::ToolBarArea area = location == TB_LEFT     ? Qt::LeftToolBarArea
                         : location == TB_RIGHT  ? Qt::RightToolBarArea
                         : location == TB_BOTTOM ? Qt::BottomToolBarArea
                                                 : Qt::TopToolBarArea;
  removeToolBar(m_toolBar);
  addToolBar(area, m_toolBar);
  m_toolBar->setOrientation(area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea ? Qt::Vertical
                                                                                         : Qt::Horizontal);
}

// setVisible takes the masked bit as a bool, so any non-zero result of the AND shows the part.
void MailWin::ApplyViewFlags() {
  if (m_toolBar) m_toolBar->setVisible(m_viewFlags & kViewToolbar);
  m_statusBar->setVisible(m_viewFlags & kViewStatusBar);
  m_majorTabs->tabBar()->setVisible(m_viewFlags & kViewMajorTabs);
  CurrentSettings().majorTabsShown = (m_viewFlags & kViewMajorTabs) ? 1 : 0;
}

// Example: flags 0b101 with flag 0b100 turned off gives 0b001. The new mode is written to the
// program profile before it is applied.
void MailWin::SetViewFlag(std::int32_t flag, bool on) {
  m_viewFlags = on ? (m_viewFlags | flag) : (m_viewFlags & ~flag);
  m_profile.SetViewMode(m_viewFlags);
  ApplyViewFlags();
}

// Colours are applied only when the profile holds a non-zero FCOLOR or BCOLOR. The stored colour
// indexes are turned into RGB through the colour table. OpenFolderPage calls this again so that a
// new folder list gets the same palette.
void MailWin::ApplyListColors() {
  // Until colours are chosen the lists keep the desktop's own.
  if (!m_profile.Profile().QueryInt("FCOLOR", ".") && !m_profile.Profile().QueryInt("BCOLOR", ".")) return;
  auto color = [](std::int32_t index) {
    dialogs::Rgb c = dialogs::ColorValue(index);
    return QColor(c.r, c.g, c.b);
  };
  std::vector<BaseMainForm*> views{m_inbox, m_outbox, m_folderIndex};
  for (OutBoxForm* view : m_folderViews) views.push_back(view);
  for (BaseMainForm* view : views) {
    if (!view || !view->Box()) continue;
    QPalette p = view->Box()->palette();
    p.setColor(QPalette::Text, color(m_profile.ForegroundColor()));
    p.setColor(QPalette::Base, color(m_profile.BackgroundColor()));
    view->Box()->setPalette(p);
  }
}

// Tiling or cascading covers the message windows of every view, in the order AllMessageWindows
// builds them.
void MailWin::ArrangeWindows(bool tile) {
  // The inbox's message windows, then the outbox's, then those of each open folder page in order.
  std::vector<QWidget*> windows = AllMessageWindows();
  tile ? kit::ui::TileWindows(windows, this) : kit::ui::CascadeWindows(windows, this);
}

std::vector<QWidget*> MailWin::AllMessageWindows() const {
  std::vector<QWidget*> windows = m_inbox->OpenWindows();
  for (QWidget* w : m_outbox->OpenWindows()) windows.push_back(w);
  for (OutBoxForm* view : m_folderViews)
    for (QWidget* w : view->OpenWindows()) windows.push_back(w);
  return windows;
}

// Editors are found by type among all top-level widgets, so an editor counts whoever opened it.
std::vector<QWidget*> MailWin::Editors() const {
  std::vector<QWidget*> open;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (dynamic_cast<editor::ui::Editor*>(window)) open.push_back(window);
  return open;
}

// With the status bar shown, the text goes to the bar's send part or mail part. Otherwise it goes
// to the status line of the outbox page (slot 1) for send texts and of the inbox page (slot 0) for
// mail texts.
void MailWin::ShowStatusText(bool sendSide, const std::string& text) {
  QString shown = kit::ui::DisplayText(text.substr(0, kMaxStatusText));
  if (m_viewFlags & kViewStatusBar) {
    sendSide ? m_statusBar->SetSendText(shown) : m_statusBar->SetMailText(shown);
  } else {
    m_statusLines[sendSide ? 1 : 0]->setText(shown);
  }
}

// A slot outside the known status lines gives an empty string.
QString MailWin::PageStatusLine(int slot) const {
  return slot >= 0 && slot < int(m_statusLines.size()) ? m_statusLines[slot]->text() : QString();
}

// snprintf cuts each line at 119 characters plus its terminator, so a very large count cannot
// overrun the buffer.
void MailWin::RefreshStatusLines() {
  // The lines are kept only once the initial run has filled the lists.
  if (!m_initialRunDone) return;
  char line[120];
  std::snprintf(line, sizeof line, "%s: %d messages", "Inbox", m_inbox->RowCount());
  m_statusLines[0]->setText(line);
  std::snprintf(line, sizeof line, "%s: %d messages", "Outbox", m_outbox->RowCount());
  m_statusLines[1]->setText(line);
  std::snprintf(line, sizeof line, "Folder Master Index: %d folders", m_folderIndex->RowCount());
  m_statusLines[2]->setText(line);
}

// The fixed views refresh the counts in the status lines whenever their lists change. The folder
// index has no pages of its own, so its four page callbacks are wired here to open, close, look up
// and reload this window's folder pages.
void MailWin::ConnectViews() {
  for (BaseMainForm* view : {static_cast<BaseMainForm*>(m_inbox), static_cast<BaseMainForm*>(m_outbox),
                             static_cast<BaseMainForm*>(m_folderIndex)})
    view->onListChanged = [this] { RefreshStatusLines(); };
  m_inbox->SetFolders(m_folderIndex);
  m_outbox->SetFolders(m_folderIndex);
  m_inbox->SetOutbox(m_outbox);
  m_inbox->SetService(m_service.get());
  m_outbox->SetService(m_service.get());
  ConnectMessageWindows(*m_inbox);
  ConnectMessageWindows(*m_outbox);
  m_folderIndex->onCommandStateChanged = [this] { RefreshCommands(); };
  m_folderIndex->openPage = [this](store::FolderEntry& f) { OpenFolderPage(f); };
  m_folderIndex->closePage = [this](const store::FolderEntry& f) { CloseFolderPage(f); };
  m_folderIndex->isPageOpen = [this](const store::FolderEntry& f) { return FolderSlot(f) >= 0; };
  m_folderIndex->pageChanged = [this](const store::FolderEntry& f) {
    // The change is ignored when the folder has no open page; an open page reloads its list and
    // then posts itself a status update.
    int slot = FolderSlot(f);
    if (slot < 0) return;
    OutBoxForm* view = m_folderViews[FolderPageIndex(slot)];
    view->ReloadList();
    view->Post(UM_FOLDERSTATUS);
  };
}

// Inbox, outbox and every folder view are wired the same way, so each message window sees all
// message windows and routes main commands here.
void MailWin::ConnectMessageWindows(BaseIndexForm& view) {
  // The message window's "~Folder index" and window list bring this window forward first.
  view.onMainCommand = [this](int command) { RunForAnotherWindow(command); };
  view.allMessageWindows = [this] { return AllMessageWindows(); };
  view.onCommandStateChanged = [this] { RefreshCommands(); };
}

// -1 whenever a major tab other than the first is shown (or before the notebook exists); otherwise
// the minor tab index is the slot.
int MailWin::CurrentSlot() const {
  if (!m_majorTabs || m_majorTabs->currentIndex() != 0) return -1;
  return m_minorTabs->currentIndex();
}

// The folder index is the only slot that is not a message view; slot -1 falls to MessageView,
// which gives null for it.
BaseMainForm* MailWin::CurrentView() const {
  int slot = CurrentSlot();
  if (slot == 0) return m_inbox;
  if (slot == 1) return m_outbox;
  if (slot == kFolderListSlot) return m_folderIndex;
  return MessageView(slot);
}

BaseIndexForm* MailWin::MessageView(int slot) const {
  if (slot == 0) return m_inbox;
  if (slot == 1) return m_outbox;
  // A folder slot past the open pages gives null rather than indexing beyond m_folderViews.
  if (slot >= kFirstFolderSlot && FolderPageIndex(slot) < m_folderViews.size()) return m_folderViews[FolderPageIndex(slot)];
  return nullptr;
}

// Pages are matched by the entry's address, not by its name or directory, so entries from a
// reloaded folder list never match the old pages.
int MailWin::FolderSlot(const store::FolderEntry& folder) const {
  for (std::size_t i = 0; i < m_folderViews.size(); ++i)
    if (m_folderViews[i]->Folder() == &folder) return FolderPageSlot(i);
  return -1;
}

// A folder that is already open only has its tab brought forward. The folder's directory is taken
// from the folder list when one is loaded, and from the settings' user directory otherwise.
void MailWin::OpenFolderPage(store::FolderEntry& folder) {
  m_majorTabs->setCurrentIndex(0);
  if (int slot = FolderSlot(folder); slot >= 0) return m_minorTabs->setCurrentIndex(slot);
  std::string dir = FieldText(CurrentSettings().userDirectory);
  if (m_folderIndex->Folders()) dir = store::FolderUserDirectory(*m_folderIndex->Folders());
  auto* view = new OutBoxForm(nullptr, dir + "/" + folder.directory + "/" + std::string(store::kFolderIndex),
                              OutBoxForm::kFolder, &folder);
  view->SetFolders(m_folderIndex);
  ConnectMessageWindows(*view);
  view->SetOutbox(m_outbox);
  view->SetService(m_service.get());
  // The new page goes after all open folder pages, and its status line is appended to
  // m_statusLines at the same time, keeping the line's index in step with the slot.
  int slot = FolderPageSlot(m_folderViews.size());
  m_folderViews.push_back(view);
  QLabel* line = nullptr;
  QWidget* page = MakePage(line, kit::ui::DisplayText(folder.description), view);
  m_statusLines.push_back(line);
  // A folder page's status line shows the folder's own status text. A change to its list posts
  // UM_FOLDERSTATUS instead of refreshing the fixed pages' counts.
  view->onFolderStatus = [line](const std::string& text) { line->setText(kit::ui::DisplayText(text)); };
  view->onListChanged = [view] { view->Post(UM_FOLDERSTATUS); };
  m_minorTabs->insertTab(slot, page, kit::ui::DisplayText(folder.tabText.empty() ? folder.description : folder.tabText));
  m_minorTabs->setTabToolTip(slot, kit::ui::DisplayText(folder.description));
  // The rows are loaded before the tab is made current, and colours are applied so that the new
  // list matches the others.
  view->LoadRows();
  ApplyListColors();
  m_minorTabs->setCurrentIndex(slot);
  view->Post(UM_SAVEPLACEMENT);
  view->Post(UM_FOLDERSTATUS);
}

// The tab is removed before the page is deleted. Deleting the page also deletes the view, which is
// its child through MakePage's layout.
void MailWin::CloseFolderPage(const store::FolderEntry& folder) {
  int slot = FolderSlot(folder);
  if (slot < 0) return;
  bool current = m_minorTabs->currentIndex() == slot;
  QWidget* page = m_minorTabs->widget(slot);
  m_minorTabs->removeTab(slot);
  // Later views move down one slot with their pages and status lines.
  m_folderViews.erase(m_folderViews.begin() + std::ptrdiff_t(FolderPageIndex(slot)));
  m_statusLines.erase(m_statusLines.begin() + slot);
  delete page;
  // If the closed page was showing, the folder master index is shown instead. Its viewport is then
  // redrawn, because isPageOpen now answers false for this folder.
  if (current) m_minorTabs->setCurrentIndex(kFolderListSlot);
  if (m_folderIndex) m_folderIndex->Box()->viewport()->update();
}

// The folder choices are a snapshot of description and directory pairs. createFolder runs the
// folder index's new-folder dialog and gives nullopt when it is cancelled or fails.
addressing::ui::FilterFormContext MailWin::FilterFormContext() {
  addressing::ui::FilterFormContext context;
  context.filters = m_filters.get();
  if (store::FolderList* folders = m_folderIndex ? m_folderIndex->Folders() : nullptr)
    for (const store::FolderEntry& f : folders->entries) context.folders.push_back({f.description, f.directory});
  context.createFolder = [this]() -> std::optional<addressing::ui::FolderChoice> {
    store::FolderEntry* made = m_folderIndex ? m_folderIndex->NewFolder() : nullptr;
    if (!made) return std::nullopt;
    return addressing::ui::FolderChoice{made->description, made->directory};
  };
  return context;
}

// Folder pages are closed first, because they hold entries of the old folder list; then each view
// is pointed at the paths the service now holds.
void MailWin::ReloadViewsForProfile() {
  CloseViewsForLogout();
  const work::StorePaths& paths = m_service->Paths();
  m_inbox->SetIndexPath(paths.inboxIndex);
  m_outbox->SetIndexPath(paths.outboxIndex);
  m_folderIndex->SetFolderListPath(paths.folderList);
  RefreshStatusLines();
}

// The last page is closed each time, and each call erases it from m_folderViews, so the loop ends
// once the list is empty. Empty paths leave every view showing nothing.
void MailWin::CloseViewsForLogout() {
  // Folder pages hold entries of the folder list that is about to go.
  while (!m_folderViews.empty()) CloseFolderPage(*m_folderViews.back()->Folder());
  m_inbox->SetIndexPath({});
  m_outbox->SetIndexPath({});
  m_folderIndex->SetFolderListPath({});
  RefreshStatusLines();
}

void MailWin::OnPosted(kit::PostedMessage& m) {
  switch (m.id) {
    case UM_SENDSTATUS:
    case UM_MAILSTATUS:
      if (auto* text = m.PayloadAs<std::string>()) ShowStatusText(m.id == UM_SENDSTATUS, *text);
      return;
    case UM_SENDPROGRESS:
      // A send progress message with mp1 = -2 carries its value in mp2 instead.
      m_statusBar->SetSendProgress(int(m.mp1 == -2 ? m.mp2 : m.mp1));
      return;
    case UM_MAILPROGRESS:
      m_statusBar->SetMailProgress(int(m.mp1));
      return;
    case UM_CLOCK:
      m_clockTitle = QString::fromStdString(ClockTitle(std::time(nullptr)));
      // The clock title replaces the window title only while no new-mail count is on show.
      if (m_newMail.Last() == 0 || !CurrentSettings().showNewCount) setWindowTitle(m_clockTitle);
      return;
    case UM_NEWMAILCOUNT: {
      // The title changes only when the tracker reports a change. A rise may flash the taskbar and
      // announce the count on the desktop, and a count of 0 withdraws an earlier announcement.
      auto change = m_newMail.Update(long(m.mp1), CurrentSettings().showNewCount != 0);
      if (!change.changed) return;
      setWindowTitle(change.showCount ? QString::fromStdString(change.countTitle) : m_clockTitle);
      if (change.flash) QApplication::alert(this);
      if (change.rose && CurrentSettings().desktop.newMailNotification) Notifier().Announce(long(m.mp1));
      if (m.mp1 == 0 && m_notifier) m_notifier->Withdraw();
      return;
    }
    case UM_OPENSETTINGS:
      OpenSettings(0, m.mp2 == -2);
      return;
    case UM_PASSWORD:
      AskPopPassword();
      return;
    case UM_LOGIN:
      Login();
      return;
    case UM_LOGOUT:
      Logout(m.mp1 != 0);
      return;
    case UM_INITIALRUN:
      InitialRun();
      return;
    case UM_TOOLCLOSED:
      // The calculator asks to go from inside its own close event; it is deleted here, later.
      if (m.mp1 == 1 && m_calculator) m_calculator.reset();
      raise();
      activateWindow();
      return;
    case UM_COUNTMISMATCH:
      CounterMismatch(int(m.mp1), int(m.mp2));
      return;
    case UM_RETRYSEND:
      m_service->RetrySending();
      return;
    case UM_NOSAVEFAILED:
      kit::ShowMessage("Send of \"No Save\" Message Failed",
                       "You requested NOT to save a message in your outbox, but the sending of that message failed.  "
                       "It has been placed in your outbox pending a manual disposition.");
      return;
    case UM_SETTINGSCLOSED:
      SettingsClosed(m.mp1 != 0);
      return;
    case UM_TRUSTCERTIFICATE:
      if (auto* pin = m.PayloadAs<CertificatePin>()) {
        if (!AdoptCertificatePin(*pin))
          store::ShowProblem("The trusted certificate could not be saved in %s", pin->profileFile.c_str());
        // An open notebook given up restores the settings from before it: the pin stays all the same.
        if (m_notebook && pin->profileFile == CurrentOptions().userProfileFile)
          m_settingsBeforeNotebook.connection.trustedCertificates[pin->host] = pin->fingerprint;
      }
      return;
    case UM_WINDOWCLOSED:
      // The editor has deleted itself; Editors() no longer finds it.
      return;
    case UM_PLAYSOUND:
      if (PlayEventSound(CurrentSettings(), int(m.mp1)) != kSoundPlayed) kit::Dialogs().Alarm(kit::WA_NOTE);
      return;
    default:
      return;
  }
}

// The guard makes a second UM_INITIALRUN (from the constructor and from SettingsClosed) do
// nothing.
void MailWin::InitialRun() {
  if (m_initialRunDone) return;
  m_initialRunDone = true;
  TraceLine("MailWin IR\n");
  m_inbox->LoadRows();
  m_outbox->LoadRows();
  m_folderIndex->LoadRows();
  const UserSettings& settings = CurrentSettings();
  // When mail is read by POP with no password, the count lines and the automatic check wait;
  // AskPopPassword does both once a password is given.
  if (settings.readVia == 0 || !EffectivePopPassword(settings).empty()) {
    RefreshStatusLines();
    if (settings.autoCheck && automaticWork) RequestMailCheck();
  }
  QueueUnsentAtStart();
  // Without the document printer (option V) formatted jobs only sound the alarm; drafts still print.
  if (!CurrentOptions().noRtfViewer) m_documentPrinter = std::make_unique<work::ui::DocumentPrinter>();
  // The registered printer is null when option V left no document printer, and StopThreads resets
  // this entry to null again.
  kit::ObjectRegistry::Instance().PutObject(work::ui::kFormattedPrinterObject,
                                            static_cast<work::FormattedPrinter*>(m_documentPrinter.get()));
  work::PrintThread::Options printing;
  // The printer is captured as a raw pointer; StopThreads stops the service's threads before it
  // destroys the document printer.
  printing.printer = [formatted = m_documentPrinter.get()](const work::PrintQueueEntry& entry) {
    work::PrintSettings settings = work::CurrentPrintSettings();
    // Drafts go where the printer setup pointed the formatted jobs; the spooler's default otherwise.
    if (formatted) settings.destination = formatted->ChosenPrinter().toStdString();
    return work::PrintQueuedJob(entry, formatted, settings);
  };
  m_service->StartPrinting(std::move(printing));
  // Draft recovery comes last, once the lists are loaded and the inbox can open message windows.
  RecoverDrafts();
}

void MailWin::ToggleCalendar() {
  if (!m_calendar) {
    // Construction restores the state the calendar was left in; the first command then toggles it.
    m_calendar = std::make_unique<controls::ui::CalendarWin>(m_profile.Profile(), this);
    if (m_calendar->isVisible()) return;
  }
  m_calendar->Toggle();
}

void MailWin::OpenCalculator() {
  if (!m_calculator)
    m_calculator = std::make_unique<controls::ui::CalcWin>(m_profile.Profile(), [this] { Post(UM_TOOLCLOSED, 1); });
  m_calculator->show();
  m_calculator->raise();
  m_calculator->activateWindow();
}

// Only regular files found among the user directory's editor work files are offered. Answering
// anything but Yes deletes every one of them.
void MailWin::RecoverDrafts() {
  const std::string directory = FieldText(CurrentSettings().userDirectory);
  if (directory.empty()) return;
  std::vector<std::string> files = FindEditorWorkFiles(directory);
  std::erase_if(files, [](const std::string& f) {
    std::error_code ignored;
    return !std::filesystem::is_regular_file(f, ignored);
  });
  if (files.empty()) return;
  Question q = RecoveryQuestion(int(files.size()));
  if (kit::ShowMessage(q.title, q.text, kit::MessageButtons::YesNo, kit::MessageIcon::Question) != kit::MBID_YES) {
    for (const std::string& f : files) std::remove(f.c_str());
    return;
  }
  // Every draft is read before any window saves one: a new window's work file may bear the name of
  // a draft not yet recovered.
  std::vector<std::pair<std::string, std::string>> drafts;
  for (const std::string& f : files) {
    std::string text;
    std::error_code error;
    // When file_size fails it returns uintmax_t(-1), which exceeds the limit, so a file that
    // cannot be sized is reported like an unreadable one and left in place.
    if (std::filesystem::file_size(f, error) > kMaxDraftSize || error || !kit::ReadWholeFile(f, text)) {
      store::ShowProblem("The draft %s could not be read; it is left where it is.", f.c_str());
      continue;
    }
    drafts.emplace_back(f, std::move(text));
  }
  for (auto& [file, text] : drafts) {
    auto* window = static_cast<compose::ui::MessageWin*>(m_inbox->RecoverDraft(text));
    // The window has saved the draft under its own name; the old copy goes only once that exists.
    const std::string& kept = window->Form()->WorkFile();
    std::error_code ignored;
    // When the window's work file has the same name as the draft, the file is kept as it is; a
    // different name removes the old copy only once the new one exists.
    if (file != kept && std::filesystem::exists(kept, ignored)) std::remove(file.c_str());
  }
}

// Nothing is queued when automatic work is off or the outbox has no unsent messages. With
// queueUnsentAtStart set there is no question; otherwise only No declines.
void MailWin::QueueUnsentAtStart() {
  if (!automaticWork) return;
  const int unsent = m_outbox->UnsentCount();
  if (unsent < 1) return;
  if (!CurrentSettings().queueUnsentAtStart) {
    Question q = UnsentMailQuestion(unsent);
    if (kit::ShowMessage(q.title, q.text, kit::MessageButtons::YesNo, kit::MessageIcon::Question) == kit::MBID_NO)
      return;
  }
  m_outbox->Post(UM_QUEUEUNSENT);
}

void MailWin::RequestMailCheck() {
  m_service->CheckNow();
}

void MailWin::SetRetrievalNextIndex(int count) {
  m_service->SetNextIndex(count);
}

void MailWin::Purge() {
  // The counter is read from the profile file and shown in the question; only OK lets the service
  // purge that many messages.
  if (RefuseWhileLoggedOut()) return;
  const long count = ReadPopCounter(CurrentOptions().userProfileFile);
  char text[300];
  std::snprintf(text, sizeof text,
                "The POP server counter shows %ld messages currently available on the mail server.  "
                "Are you sure you want to purge these from the server and reset your mail counter?",
                count);
  if (kit::ShowMessage("POP3 Server Mail Purge", text, kit::MessageButtons::OkCancel, kit::MessageIcon::Question) !=
      kit::MBID_OK)
    return;
  m_service->Purge(std::int32_t(count));
}

// UM_SETTINGSCLOSED reports whether the notebook's changes were kept.
void MailWin::SettingsClosed(bool saved) {
  UserSettings& settings = CurrentSettings();
  const std::string& file = CurrentOptions().userProfileFile;
  if (saved) {
    if (!SaveSettings(settings, file)) store::ShowProblem("The settings could not be saved in %s", file.c_str());
    // The next check or send works with what was saved; one under way keeps to what it began with.
    // A new profile starts with the store emptied by the log-out before it; once it is saved,
    // checks and the views move to its store as at a log-in (until then checks store nothing).
    const bool newProfile = m_service->Paths().inboxIndex.empty();
    if (newProfile)
      m_service->EnterProfile({});
    else
      m_service->Publish();
    // The user directory is made sure of after the service has moved to the profile, and before
    // the views reload from it.
    EnsureUserDirectory(FieldText(settings.userDirectory));
    if (newProfile) {
      ReloadViewsForProfile();
      m_majorTabs->setCurrentIndex(0);
      m_minorTabs->setCurrentIndex(0);
    }
    ShowMailTabText();
  } else {
    // No file holds this profile yet (a first run, a new profile): reading it back would keep the
    // edits, so go back to the record as it was when the notebook opened.
    if (LoadSettings(settings, file) < 0) settings = m_settingsBeforeNotebook;
    m_service->Publish();
  }
  if (!m_initialRunDone) Post(UM_INITIALRUN);
  // The notebook is released from the unique_ptr and handed to deleteLater, so it is deleted by
  // the event loop rather than in the middle of this call.
  if (m_notebook) m_notebook.release()->deleteLater();
  UpdateToolbarHints();
  RefreshCommands();
}

// The settings are copied only when a new notebook opens; that copy is what a notebook closed
// without saving falls back to. An open notebook is just turned to the page and raised.
void MailWin::OpenSettings(int page, bool firstRun) {
  if (!m_notebook) {
    m_settingsBeforeNotebook = CurrentSettings();
    auto run = firstRun ? dialogs::ui::SettingsNotebook::Run::First : dialogs::ui::SettingsNotebook::Run::Normal;
    m_notebook = std::make_unique<dialogs::ui::SettingsNotebook>(CurrentSettings(), Ref(), run);
    m_notebook->SetPrinterSetup([](QWidget* owner) { work::ui::RunPrinterSetup(owner); });
  }
  m_notebook->TurnToPage(page);
  m_notebook->show();
  m_notebook->raise();
  m_notebook->activateWindow();
}

void MailWin::AskPopPassword() {
  // The form runs modally and edits the current settings record; the service is then given the new
  // settings.
  dialogs::ui::PasswordForm form(this, CurrentSettings());
  form.exec();
  m_service->Publish();
  RefreshStatusLines();
  if (CurrentSettings().autoCheck && automaticWork) RequestMailCheck();
}

void MailWin::ShowMailTabText() {
  m_majorTabs->setTabText(0, kit::ui::DisplayText(FieldText(CurrentSettings().notebookTabText)));
}

QString MailWin::MailTabText() const { return m_majorTabs->tabText(0); }

void MailWin::Login() {
  // The open notebook edits the present record; switching profiles under it would mix the two.
  if (m_notebook) return kit::Dialogs().Alarm(kit::WA_WARNING);
  dialogs::ui::LoginForm form(this, dialogs::ui::LoginForm::Mode::LogIn, ReadProfileList("."));
  // Cancelled, or ended after the third failure with an empty user name: nothing changes.
  if (form.exec() != QDialog::Accepted || form.UserName().empty() || form.ProfileFile().empty()) return;
  // The profile file's own letter case names the user, so that "JOE" logs in as "joe" and finds
  // joe's directory on a file system that tells the two apart.
  const std::string& file = form.ProfileFile();
  // The last four characters (the extension) are dropped from the file name, keeping its letter
  // case: "joe.cfg" gives the user name "joe".
  SwitchToProfile(file.substr(0, file.size() - 4), file);
}

// Automatic work stays paused until the block ends, covering the log-out, the profile load and the
// view reload. The major-tab flag is carried across the load, so the window's tab bar is
// unchanged.
void MailWin::SwitchToProfile(const std::string& userName, const std::string& profileFile) {
  {
    AutomaticWorkPause pause;
    Logout(false);
    m_loggedOut = false;
    m_currentUser = userName;
    m_service->EnterProfile([&] {
      CurrentOptions().userProfileFile = profileFile;
      std::int16_t tabsShown = CurrentSettings().majorTabsShown;
      LoadUserProfile(CurrentSettings(), userName, profileFile);
      CurrentSettings().majorTabsShown = tabsShown;
    });
    ReloadViewsForProfile();
    m_majorTabs->setCurrentIndex(0);
    m_minorTabs->setCurrentIndex(0);
    ShowMailTabText();
  }
  UpdateToolbarHints();
  RefreshCommands();
  // The automatic check is asked for only after the pause has ended.
  if (CurrentSettings().autoCheck && automaticWork) RequestMailCheck();
}

// A notebook that is open refuses with a warning. Settings return to defaults, except for the
// major-tab flag, and the folder master index page is left showing.
void MailWin::Logout(bool ask) {
  if (m_notebook) return kit::Dialogs().Alarm(kit::WA_WARNING);
  if (ask && kit::ShowMessage("Ostrail Logout", "Are you sure you want to close all windows and the current user profile?",
                              kit::MessageButtons::OkCancel, kit::MessageIcon::Question,
                              kit::HelpButton::Yes) != kit::MBID_OK)
    return;
  AutomaticWorkPause pause;
  CloseViewsForLogout();
  m_service->LeaveProfile([] {
    std::int16_t tabsShown = CurrentSettings().majorTabsShown;
    CurrentSettings() = UserSettings::Defaults();
    CurrentSettings().majorTabsShown = tabsShown;
  });
  m_majorTabs->setCurrentIndex(0);
  m_minorTabs->setCurrentIndex(kFolderListSlot);
  m_currentUser.clear();
  m_loggedOut = true;
  ShowMailTabText();
  // Only the asked (menu) log-out rebuilds the hints here; callers of Logout(false) rebuild them
  // themselves.
  if (ask) UpdateToolbarHints();
  RefreshCommands();
}

// The current profile is logged out before the directory is made. If that fails, the window stays
// logged out and only its hints are rebuilt.
void MailWin::AddProfile() {
  if (m_notebook) return kit::Dialogs().Alarm(kit::WA_WARNING);
  dialogs::ui::LoginForm form(this, dialogs::ui::LoginForm::Mode::NewProfile, ReadProfileList("."));
  if (form.exec() != QDialog::Accepted || form.UserName().empty()) return;
  std::string name = form.UserName();
  Logout(false);
  if (!CreateProfileDirectory(name)) {
    kit::ShowMessage(kProfileCreationFailedTitle, ProfileCreationFailedText(name));
    UpdateToolbarHints();
    return;
  }
  // The new profile's directory, password and file name (user name plus ".cfg") are set before the
  // service is given the settings.
  m_loggedOut = false;
  UserSettings& settings = CurrentSettings();
  SetField(settings.userDirectory, name);
  SetField(settings.loginPassword, form.Password());
  CurrentOptions().userProfileFile = name + ".cfg";
  m_service->Publish();
  m_currentUser = name;
  // The profile file is written when the notebook is closed with its changes kept.
  OpenSettings(0, false);
}

// Sounds a warning and answers true while no profile is logged in.
bool MailWin::RefuseWhileLoggedOut() {
  if (m_loggedOut) kit::Dialogs().Alarm(kit::WA_WARNING);
  return m_loggedOut;
}

// The counter chosen in the form is stored in the profile file and also set as the next retrieval
// index.
void MailWin::ResetPopCounter() {
  if (RefuseWhileLoggedOut()) return;
  const std::string& file = CurrentOptions().userProfileFile;
  dialogs::ui::PopCountForm form(this, ReadPopCounter(file));
  if (form.exec() != QDialog::Accepted) return;
  WritePopCounter(file, form.Counter());
  SetRetrievalNextIndex(form.Counter());
}

// The counter is chosen from the settings, the server's count and the next index, and is written
// while automatic work is paused; the check is asked for after the pause ends.
void MailWin::CounterMismatch(int serverCount, int nextIndex) {
  {
    AutomaticWorkPause pause;
    int counter = DecidePopCounter(CurrentSettings(), serverCount, nextIndex);
    WritePopCounter(CurrentOptions().userProfileFile, counter);
    SetRetrievalNextIndex(counter);
  }
  RequestMailCheck();
}

// Asks only when confirmExit is set; otherwise exit always goes ahead.
bool MailWin::ConfirmExit() {
  if (!CurrentSettings().confirmExit) return true;
  return kit::ShowMessage("Exit Ostrail", "Are you sure you want to exit?", kit::MessageButtons::OkCancel,
                          kit::MessageIcon::Question, kit::HelpButton::Yes) == kit::MBID_OK;
}

bool MailWin::event(QEvent* event) {
  // A key is offered here before the window's keys are matched: they are matched against what
  // applies now, never against a state from before the last change nobody announced.
  if (event->type() == QEvent::ShortcutOverride) RefreshCommands();
  // Every event, including ShortcutOverride, still goes on to the base class.
  return kit::ui::PostTarget<QMainWindow>::event(event);
}

void MailWin::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Becoming active makes this the registered application frame and resets the background count to
  // -1. Posting a count of 0 clears the title count and withdraws any desktop announcement.
  if (isActiveWindow()) {
    // Another window may have changed what applies here (a search run from a message window).
    RefreshCommands();
    kit::ObjectRegistry::Instance().PutObject(kAppFrameObject, static_cast<QWidget*>(this));
    if (m_service) m_service->SetBackgroundCount(-1);
    Post(UM_NEWMAILCOUNT, 0);
  } else if (m_service && CurrentSettings().backgroundBeep) {
    // In the background the thread counts new mail and beeps while it waits unread.
    m_service->SetBackgroundCount(0);
  }
}

// Minimized or hidden geometry is never saved, so a restore brings back the last normal placement.
void MailWin::SavePlacement() {
  if (isMinimized() || !isVisible()) return;
  kit::ui::SaveWindowPlacement(m_profile.Profile(), this, kMainApp);
}

void MailWin::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  SavePlacement();
}

void MailWin::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  SavePlacement();
  // The views are told to lay out again only once they exist.
  if (m_inbox) {
    for (BaseMainForm* view : {static_cast<BaseMainForm*>(m_inbox), static_cast<BaseMainForm*>(m_outbox),
                               static_cast<BaseMainForm*>(m_folderIndex)})
      view->Post(UM_LAYOUT);
    for (OutBoxForm* view : m_folderViews) view->Post(UM_LAYOUT);
  }
}

void MailWin::closeEvent(QCloseEvent* event) {
  if (!m_exitConfirmed && !ConfirmExit()) {
    event->ignore();
    return;
  }
  // Set before the editors close so that the exit question is not asked again; a Cancel in any
  // editor clears it so that the next close asks again.
  m_exitConfirmed = true;
  // Editors with changes ask their save question first: Cancel in one keeps the program running
  // with every editor that has not been answered yet.
  std::vector<QWidget*> editors = Editors();
  // Modified editors come first and keep their order, so the save questions are asked before the
  // unmodified editors are closed.
  std::stable_partition(editors.begin(), editors.end(), [](QWidget* w) {
    return static_cast<editor::ui::Editor*>(w)->Pane()->Modified();
  });
  for (QWidget* editor : editors) {
    if (!editor->close()) {
      m_exitConfirmed = false;
      event->ignore();
      return;
    }
  }
  event->accept();
}

}  // namespace shell::ui
