#pragma once
// The program's main window: the notebook of mail lists, the tool bar, the status bar and the menu.
// Background threads reach it only through posted messages.
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/PostTarget.h"
#include "shell/Commands.h"
#include "shell/MainWindowTitles.h"
#include "shell/ProgramProfile.h"
#include "shell/UserSettings.h"

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;

namespace controls::ui {
class CalcWin;
class CalendarWin;
class wHintBubble;
}
namespace dialogs::ui {
class SettingsNotebook;
}
namespace desktop::ui {
class NewMailNotifier;
}

namespace store {
struct FolderEntry;
}
namespace addressing {
class AddressBook;
class AddressGroupManager;
class FilterManager;
}
namespace addressing::ui {
struct FilterFormContext;
}
namespace compose {
class TemplateStore;
}
namespace work {
class MailService;
class PrintThread;
namespace ui {
class DocumentPrinter;
}
}

namespace kit::ui {
class CommandActions;
}

namespace shell {
enum ViewCommand : int;
}

namespace shell::ui {

class MainMenu;
class StatusBar;
class BaseMainForm;
class BaseIndexForm;
class IndexForm;
class OutBoxForm;
class FolderIndexForm;

class MailWin final : public kit::ui::PostTarget<QMainWindow> {
 public:
  // Builds the window in the start-up order; `programProfile` must outlive the window.
  explicit MailWin(ProgramProfile& programProfile);
  ~MailWin() override;

  // Runs a command when it applies now (CommandEnabled), as its menu item, key or button would.
  void OnCommand(int command);
  // The action of a command: its menu item, keys and tool-bar button.
  QAction* CommandAction(int command) const;

  // For the start-up sequence and tests.
  bool FirstRun() const { return m_firstRun; }
  bool InitialRunDone() const { return m_initialRunDone; }
  std::int32_t ViewFlags() const { return m_viewFlags; }
  StatusBar* Status() const { return m_statusBar; }
  QToolBar* Tools() const { return m_toolBar; }
  MainMenu* Menu() const { return m_menu; }
  QString PageStatusLine(int slot) const;
  QString ClockTitleShown() const { return m_clockTitle; }
  dialogs::ui::SettingsNotebook* SettingsWindow() const { return m_notebook.get(); }
  const std::string& CurrentUser() const { return m_currentUser; }
  QString MailTabText() const;
  const std::vector<QPointer<controls::ui::wHintBubble>>& ToolbarHints() const { return m_hints; }
  IndexForm* Inbox() const { return m_inbox; }
  OutBoxForm* Outbox() const { return m_outbox; }
  FolderIndexForm* FolderIndex() const { return m_folderIndex; }
  // The folder views in page-slot order (slot 3 onwards).
  const std::vector<OutBoxForm*>& FolderViews() const { return m_folderViews; }
  // The view of the current notebook page: slot 0, 1, 2 or a folder page.
  BaseMainForm* CurrentView() const;
  int CurrentSlot() const;
  // The threads and stores of the profile logged in.
  work::MailService& Service() const { return *m_service; }
  work::PrintThread* Printing() const;
  controls::ui::CalendarWin* Calendar() const { return m_calendar.get(); }
  controls::ui::CalcWin* Calculator() const { return m_calculator.get(); }
  void OpenFolderPage(store::FolderEntry& folder);
  // The open editor windows (each deletes itself when closed).
  std::vector<QWidget*> Editors() const;
  void CloseFolderPage(const store::FolderEntry& folder);

 protected:
  void OnPosted(kit::PostedMessage& message) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildNotebook();
  void ToggleCalendar();
  void OpenCalculator();
  void BuildToolBar();
  desktop::ui::NewMailNotifier& Notifier();
  void PlaceToolBar(std::int32_t location);
  void SetViewFlag(std::int32_t flag, bool on);
  void ApplyViewFlags();
  // Commands (MailWinCommands.cpp). The menu, the keys and the actions they share.
  void BuildCommands();
  // Applies CommandEnabled to every action; called whenever what it looks at may have changed.
  void RefreshCommands();
  void RunCommand(int command);
  void RunViewCommand(int command, ViewCommand viewCommand);
  void GoToWindowListEntry(WindowListEntry entry);
  void PrepareMenu(const char* title);
  // The "~Window" menu, rebuilt each time it opens from the views and their open windows.
  void RebuildWindowMenu(QMenu& menu);
  // Its entries after "~Tile" and "~Cascade": the views with their open windows and the folder
  // list, each running `run` with its command. The editors show them in their own menu; this
  // window's own menu passes its "~Folder index" action.
  void AddWindowList(QMenu& menu, const std::function<void(int)>& run, QAction* folderIndex = nullptr);
  // A command of another window's "~Window" menu or keys: this window comes forward first.
  void RunForAnotherWindow(int command);
  // "~Template maintenance": "~New", then one item per section of the template file.
  void RebuildTemplateMenu(QMenu& menu);
  void EditTemplateSection(int index);
  void OpenEditor(int command);
  // Tiles or cascades every open message window over the desktop.
  void ArrangeWindows(bool tile);
  std::vector<QWidget*> AllMessageWindows() const;
  // The index lists in the colours chosen with "~Colors...".
  void ApplyListColors();
  void ShowStatusText(bool sendSide, const std::string& text);
  void RefreshStatusLines();
  void SavePlacement();
  void InitialRun();
  void SettingsClosed(bool saved);
  void OpenSettings(int page, bool firstRun);
  void AskPopPassword();
  void Login();
  void Logout(bool ask);
  void AddProfile();
  void SwitchToProfile(const std::string& userName, const std::string& profileFile);
  void ResetPopCounter();
  void UpdateToolbarHints();
  void ShowMailTabText();
  // Asks the retrieval thread to check now.
  void RequestMailCheck();
  void SetRetrievalNextIndex(int count);
  void Purge();
  void QueueUnsentAtStart();
  // Offers the drafts that a session ended by a crash left behind, each in a new message window.
  void RecoverDrafts();
  void StopThreads();
  // Points the inbox, outbox and folder views at the current profile's files and reloads them.
  void ReloadViewsForProfile();
  // Sounds the alarm and is true while logged out, for the commands that write the profile file.
  bool RefuseWhileLoggedOut();
  // Closes the folder pages and the views' message windows and empties the three lists.
  void CloseViewsForLogout();
  void ConnectViews();
  void ConnectMessageWindows(BaseIndexForm& view);
  void SetFolderStatusLine(const store::FolderEntry& folder, const std::string& line);
  int FolderSlot(const store::FolderEntry& folder) const;
  // Page slots: 0 the inbox, 1 the outbox, 2 the folder list, then the folder pages in order.
  static constexpr int kFolderListSlot = 2;
  static constexpr int kFirstFolderSlot = 3;
  static constexpr int FolderPageSlot(std::size_t index) { return kFirstFolderSlot + int(index); }
  static constexpr std::size_t FolderPageIndex(int slot) { return std::size_t(slot - kFirstFolderSlot); }
  // The message view of a slot: the inbox, the outbox or a folder page; null for the others.
  BaseIndexForm* MessageView(int slot) const;
  // What the selected rows of the current view are: any, all with an open window (a folder with
  // its page), any with one.
  struct RowState {
    bool selected = false;
    bool allOpen = false;
    bool anyOpen = false;
  };
  RowState CurrentRows() const;
  // Whether a command applies now: the rule the menus grey their items by.
  bool CommandEnabled(int command) const;
  // The folders the filter dialog offers, and its way to make a new one through the folder index.
  addressing::ui::FilterFormContext FilterFormContext();
  void CounterMismatch(int serverCount, int nextIndex);
  bool ConfirmExit();

  ProgramProfile& m_profile;
  std::unique_ptr<kit::ui::CommandActions> m_commands;
  MainMenu* m_menu = nullptr;
  QToolBar* m_toolBar = nullptr;
  desktop::ui::NewMailNotifier* m_notifier = nullptr;
  StatusBar* m_statusBar = nullptr;
  QTabWidget* m_majorTabs = nullptr;
  QTabWidget* m_minorTabs = nullptr;
  std::vector<QLabel*> m_statusLines;  // page slots 0–2, then the folder pages
  IndexForm* m_inbox = nullptr;
  OutBoxForm* m_outbox = nullptr;
  FolderIndexForm* m_folderIndex = nullptr;
  std::vector<OutBoxForm*> m_folderViews;
  std::int32_t m_viewFlags = 15;
  std::int32_t m_toolbarLocation = TB_TOP;
  NewMailCount m_newMail;
  QString m_clockTitle;
  bool m_firstRun = false;
  bool m_initialRunDone = false;
  bool m_exitConfirmed = false;
  std::unique_ptr<dialogs::ui::SettingsNotebook> m_notebook;
  std::unique_ptr<addressing::AddressBook> m_addressBook;
  std::unique_ptr<addressing::AddressGroupManager> m_groups;
  std::unique_ptr<addressing::FilterManager> m_filters;
  std::unique_ptr<work::MailService> m_service;
  std::unique_ptr<work::ui::DocumentPrinter> m_documentPrinter;  // absent under option V
  std::unique_ptr<compose::TemplateStore> m_templates;  // when no other store was registered
  std::vector<std::string> m_templateMenuNames;         // the sections as the menu last showed them
  UserSettings m_settingsBeforeNotebook;  // what an aborted notebook goes back to when no file holds it
  std::string m_currentUser;              // empty for the default profile
  // After a log-out, until a log-in or a new profile: the profile file still named is the previous
  // user's, so nothing may write it.
  bool m_loggedOut = false;
  std::vector<QPointer<controls::ui::wHintBubble>> m_hints;
  std::unique_ptr<controls::ui::CalendarWin> m_calendar;
  std::unique_ptr<controls::ui::CalcWin> m_calculator;
};

}  // namespace shell::ui
