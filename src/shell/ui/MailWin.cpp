#include "shell/ui/MailWin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"
#include "kit/Trace.h"
#include "kit/ui/Mnemonics.h"
#include "kit/ui/WindowPlacement.h"
#include "shell/Commands.h"
#include "shell/EventSound.h"
#include "shell/ProfileList.h"
#include "shell/SettingsStore.h"
#include "shell/Session.h"
#include "shell/StartupFiles.h"
#include "shell/StartupQuestions.h"
#include "shell/WindowMessages.h"
#include "shell/ui/MainMenu.h"
#include "work/ui/StatusBar.h"

namespace shell::ui {
namespace {

constexpr const char* kMainApp = "Main";
constexpr int kMaxStatusText = 100;

// A picture for a tool-bar button when the icon theme has none: a tile with the command's initial.
QIcon FallbackIcon(const ToolbarButton& button) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor::fromHsv((button.bitmap - 480) * 24, 120, 200));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
  p.setPen(Qt::black);
  p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(button.hint.front())));
  return QIcon(pixmap);
}

QWidget* MakePage(QLabel*& statusLine, const QString& initial) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  statusLine = new QLabel(initial, page);
  statusLine->setTextFormat(Qt::PlainText);
  layout->addWidget(statusLine);
  layout->addStretch(1);
  return page;
}

}  // namespace

MailWin::MailWin(ProgramProfile& programProfile) : m_profile(programProfile) {
  TraceLine("MailWin(1)\n");
  UserSettings& settings = CurrentSettings();
  StartupOptions& options = CurrentOptions();

  m_viewFlags = m_profile.ViewMode();
  settings.majorTabsShown = (m_viewFlags & kViewMajorTabs) ? 1 : 0;
  m_clockTitle = QString::fromStdString(ClockTitle(std::time(nullptr)));
  setWindowTitle(m_clockTitle);

  if (LoadSettings(settings, options.userProfileFile) < 0) {
    m_firstRun = true;
    Post(UM_OPENSETTINGS, 0, -2);
  } else if (settings.popHost[0] == '\0' && settings.smtpHost[0] == '\0') {
    Post(UM_LOGIN);
  }
  if (settings.fontOverride && !options.fontSizeGiven) {
    QFont f = QApplication::font();
    f.setPointSize(9);
    QApplication::setFont(f);
  }

  m_menu = new MainMenu(this);
  setMenuBar(m_menu);
  m_menu->onCommand = [this](int command) { OnCommand(command); };
  m_menu->onPrepare = [this](const char* title, QMenu*) { PrepareMenu(title); };
  for (const auto& accel : kMainAccelerators) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(accel.keys.data(), qsizetype(accel.keys.size()))), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, command = accel.command] { OnCommand(command); });
  }

  BuildNotebook();
  m_toolbarLocation = m_profile.ToolbarLocation();
  // The status bar runs along the bottom of the client area, under the notebook.
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_majorTabs, 1);
  m_statusBar = new work::ui::StatusBar(client);
  column->addWidget(m_statusBar);
  setCentralWidget(client);
  if (!options.noToolbar) BuildToolBar();
  ApplyViewFlags();

  if (!kit::ui::RestoreWindowPlacement(m_profile.Profile(), this, kMainApp)) {
    resize(kDefaultMainWindowSize.width, kDefaultMainWindowSize.height);
    kit::ui::RestorePosition(m_profile.Profile(), this, "");  // centred
  }
  CopyInitialFiles();

  if (!m_firstRun) {
    if (settings.readVia == 1 && EffectivePopPassword(settings).empty()) Post(UM_PASSWORD);
    Post(UM_INITIALRUN);
  }
  TraceLine("Exiting MW Constructor\n");
}

MailWin::~MailWin() {
  kit::ObjectRegistry::Instance().RemoveObject(kAppFrameObject, static_cast<QWidget*>(this));
}

void MailWin::BuildNotebook() {
  UserSettings& settings = CurrentSettings();
  m_majorTabs = new QTabWidget(this);
  m_majorTabs->setDocumentMode(true);
  m_minorTabs = new QTabWidget;
  m_minorTabs->setTabPosition(QTabWidget::South);
  const char* tabs[] = {"In Box", "Out Box", "Folders"};
  const char* lines[] = {"Inbox ", "Outbox ", "Folder Master Index "};
  for (int slot = 0; slot < 3; ++slot) {
    QLabel* line = nullptr;
    m_minorTabs->addTab(MakePage(line, lines[slot]), tabs[slot]);
    m_statusLines.push_back(line);
  }
  m_majorTabs->addTab(m_minorTabs, kit::ui::DisplayText(FieldText(settings.notebookTabText)));
  auto* news = new QLabel("Sorry, the Newsreader portion is not yet implemented!");
  news->setAlignment(Qt::AlignCenter);
  m_majorTabs->addTab(news, "News");
}

void MailWin::BuildToolBar() {
  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName("MainToolBar");
  m_toolBar->setMovable(false);
  m_toolBar->setIconSize(QSize(24, 24));
  for (const auto& button : kMainToolbar) {
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(button.iconName.data(), qsizetype(button.iconName.size())),
                                  FallbackIcon(button));
    QString hint = QString::fromLatin1(button.hint.data(), qsizetype(button.hint.size()));
    QAction* action = m_toolBar->addAction(icon, hint.section('\n', 0, 0));
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, [this, command = button.command] { OnCommand(command); });
  }
  PlaceToolBar(m_toolbarLocation);
}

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

void MailWin::ApplyViewFlags() {
  if (m_toolBar) m_toolBar->setVisible(m_viewFlags & kViewToolbar);
  m_statusBar->setVisible(m_viewFlags & kViewStatusBar);
  m_majorTabs->tabBar()->setVisible(m_viewFlags & kViewMajorTabs);
  CurrentSettings().majorTabsShown = (m_viewFlags & kViewMajorTabs) ? 1 : 0;
}

void MailWin::SetViewFlag(std::int32_t flag, bool on) {
  m_viewFlags = on ? (m_viewFlags | flag) : (m_viewFlags & ~flag);
  m_profile.SetViewMode(m_viewFlags);
  ApplyViewFlags();
}

void MailWin::PrepareMenu(const char* title) {
  const UserSettings& settings = CurrentSettings();
  std::string menu = title;
  if (menu == "~Message") {
    bool serverKeeps = settings.removeFromServer == 0;
    m_menu->Item(CMD_RESET_POP_COUNTER)->setEnabled(serverKeeps);
    m_menu->Item(CMD_PURGE)->setEnabled(serverKeeps);
  } else if (menu == "~Options") {
    m_menu->Submenu("~Toolbar")->setEnabled(!CurrentOptions().noToolbar);
    bool profiles = !ReadProfileList(".").empty();
    m_menu->Item(CMD_LOGIN)->setEnabled(profiles);
    m_menu->Item(CMD_LOGOUT)->setEnabled(profiles);
    m_menu->Item(CMD_STATUSBAR)->setChecked(m_viewFlags & kViewStatusBar);
    m_menu->Item(CMD_MAJOR_TABS)->setChecked(m_viewFlags & kViewMajorTabs);
  } else if (menu == "~Toolbar") {
    m_menu->Item(CMD_TOOLBAR_DISPLAY)->setChecked(m_viewFlags & kViewToolbar);
    for (int c = CMD_TOOLBAR_TOP; c <= CMD_TOOLBAR_BOTTOM; ++c) m_menu->Item(c)->setChecked(c - 720 == m_toolbarLocation);
  }
}

void MailWin::OnCommand(int command) {
  switch (command) {
    case CMD_TOOLBAR_DISPLAY:
      SetViewFlag(kViewToolbar, !(m_viewFlags & kViewToolbar));
      return;
    case CMD_TOOLBAR_TOP:
    case CMD_TOOLBAR_LEFT:
    case CMD_TOOLBAR_RIGHT:
    case CMD_TOOLBAR_BOTTOM:
      m_toolbarLocation = command - 720;
      m_profile.SetToolbarLocation(m_toolbarLocation);
      PlaceToolBar(m_toolbarLocation);
      SetViewFlag(kViewToolbar, true);  // moving a hidden bar shows it
      return;
    case CMD_STATUSBAR:
      SetViewFlag(kViewStatusBar, !(m_viewFlags & kViewStatusBar));
      return;
    case CMD_MAJOR_TABS:
      SetViewFlag(kViewMajorTabs, !(m_viewFlags & kViewMajorTabs));
      return;
    case CMD_FONT: {
      bool ok = false;
      QFont font = QFontDialog::getFont(&ok, this->font(), this);
      if (ok) setFont(font);
      return;
    }
    case CMD_EXIT:
      close();
      return;
    case CMD_FOLDER_INDEX:
      m_majorTabs->setCurrentIndex(0);
      m_minorTabs->setCurrentIndex(2);
      return;
    default:
      break;
  }
  if (command >= kWindowListBase && command < kWindowListBase + 300 && command % 100 <= 1) {
    m_majorTabs->setCurrentIndex(0);
    m_minorTabs->setCurrentIndex((command - kWindowListBase) / 100);
    return;
  }
  // Everything else needs a part of the program this window does not have yet.
  kit::Dialogs().Alarm(kit::WA_WARNING);
}

void MailWin::ShowStatusText(bool sendSide, const std::string& text) {
  QString shown = kit::ui::DisplayText(text.substr(0, kMaxStatusText));
  if (m_viewFlags & kViewStatusBar) {
    sendSide ? m_statusBar->SetSendText(shown) : m_statusBar->SetMailText(shown);
  } else {
    m_statusLines[sendSide ? 1 : 0]->setText(shown);
  }
}

QString MailWin::PageStatusLine(int slot) const {
  return slot >= 0 && slot < int(m_statusLines.size()) ? m_statusLines[slot]->text() : QString();
}

void MailWin::RefreshStatusLines() {
  // The lists of the three fixed pages arrive with the index views; until then their lines keep the
  // page names.
}

void MailWin::OnPosted(kit::PostedMessage& m) {
  switch (m.id) {
    case UM_SENDSTATUS:
    case UM_MAILSTATUS:
      if (auto* text = m.PayloadAs<std::string>()) ShowStatusText(m.id == UM_SENDSTATUS, *text);
      return;
    case UM_SENDPROGRESS:
      m_statusBar->SetSendProgress(int(m.mp1 == -2 ? m.mp2 : m.mp1));
      return;
    case UM_MAILPROGRESS:
      m_statusBar->SetMailProgress(int(m.mp1));
      return;
    case UM_CLOCK:
      m_clockTitle = QString::fromStdString(ClockTitle(std::time(nullptr)));
      if (m_newMail.Last() == 0 || !CurrentSettings().showNewCount) setWindowTitle(m_clockTitle);
      return;
    case UM_NEWMAILCOUNT: {
      auto change = m_newMail.Update(long(m.mp1), CurrentSettings().showNewCount != 0);
      if (!change.changed) return;
      setWindowTitle(change.showCount ? QString::fromStdString(change.countTitle) : m_clockTitle);
      if (change.flash) QApplication::alert(this);
      return;
    }
    case UM_OPENSETTINGS:
      ShowStatusText(false, "Settings cannot be edited from this window yet; the profile keeps its defaults.");
      if (m.mp2 == -2) Post(UM_SETTINGSCLOSED, 0);
      return;
    case UM_PASSWORD: {
      bool ok = false;
      QString pw = QInputDialog::getText(this, "POP3 Password", "Password:", QLineEdit::Password, {}, &ok);
      if (ok) SetField(CurrentSettings().sessionPopPassword, pw.left(29).toStdString());
      RefreshStatusLines();
      return;
    }
    case UM_INITIALRUN:
      InitialRun();
      return;
    case UM_COUNTMISMATCH:
      CounterMismatch(int(m.mp1), int(m.mp2));
      return;
    case UM_NOSAVEFAILED:
      kit::ShowMessage("Send of \"No Save\" Message Failed",
                       "You requested NOT to save a message in your outbox, but the sending of that message failed.  "
                       "It has been placed in your outbox pending a manual disposition.");
      return;
    case UM_SETTINGSCLOSED:
      SettingsClosed(m.mp1 != 0);
      return;
    case UM_PLAYSOUND:
      if (PlayEventSound(CurrentSettings(), int(m.mp1)) != kSoundPlayed) kit::Dialogs().Alarm(kit::WA_NOTE);
      return;
    default:
      return;
  }
}

void MailWin::InitialRun() {
  if (m_initialRunDone) return;
  m_initialRunDone = true;
  TraceLine("MailWin IR\n");
  RefreshStatusLines();
}

void MailWin::SettingsClosed(bool saved) {
  UserSettings& settings = CurrentSettings();
  const std::string& file = CurrentOptions().userProfileFile;
  if (saved) {
    SaveSettings(settings, file);
    EnsureUserDirectory(FieldText(settings.userDirectory));
    m_majorTabs->setTabText(0, kit::ui::DisplayText(FieldText(settings.notebookTabText)));
  } else {
    LoadSettings(settings, file);
  }
  if (!m_initialRunDone) Post(UM_INITIALRUN);
}

void MailWin::CounterMismatch(int serverCount, int nextIndex) {
  AutomaticWorkPause pause;
  int counter = DecidePopCounter(CurrentSettings(), serverCount, nextIndex);
  WritePopCounter(CurrentOptions().userProfileFile, counter);
}

bool MailWin::ConfirmExit() {
  if (!CurrentSettings().confirmExit) return true;
  return kit::ShowMessage("Exit Ostrail", "Are you sure you want to exit?", kit::MessageButtons::OkCancel,
                          kit::MessageIcon::Question, kit::HelpButton::Yes) == kit::MBID_OK;
}

void MailWin::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    kit::ObjectRegistry::Instance().PutObject(kAppFrameObject, static_cast<QWidget*>(this));
    Post(UM_NEWMAILCOUNT, 0);
  }
}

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
}

void MailWin::closeEvent(QCloseEvent* event) {
  if (!m_exitConfirmed && !ConfirmExit()) {
    event->ignore();
    return;
  }
  m_exitConfirmed = true;
  event->accept();
}

}  // namespace shell::ui
