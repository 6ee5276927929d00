/*
 * Hosts the four settings pages in a tab folder inside a frame window and decides, on closing,
 * whether their controls are written into the record. The pages are created without a parent,
 * sized, and handed to the folder with TFM_SETPAGE. The constructor posts UM_FORMREADY to the
 * window; its handler runs the network page's PageUp and, on a first run, posts UM_FONTTEST.
 * Closing writes every page and runs two pages' close steps unless Abort cleared the save flag,
 * then posts UM_SETTINGSCLOSED to the main window.
 */
#include "dialogs/ui/SettingsNotebook.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "controls/ui/TabFolder.h"
#include "dialogs/HelpPages.h"
#include "dialogs/ui/PreferencesForm.h"
#include "dialogs/ui/PrinterSettingsForm.h"
#include "dialogs/ui/PromptSettingsForm.h"
#include "dialogs/ui/SettingsForm.h"
#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"
#include "kit/ui/Mnemonics.h"
#include "kit/ui/WindowPlacement.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"

namespace dialogs::ui {

SettingsNotebook::SettingsNotebook(shell::UserSettings& settings, kit::WindowRef mainWindow, Run run,
                                   shell::HostEnvironment env)
    : m_settings(settings), m_mainWindow(std::move(mainWindow)), m_firstRun(run == Run::First) {
  setWindowTitle("Ostrail Settings");
  setObjectName("SettingsNotebook");
  auto* abort = menuBar()->addAction(kit::ui::MnemonicText("~Abort changes"));
  abort->setObjectName(QString::number(kAbortCommand));
  // The shortcut works only while this window is active.
  abort->setShortcut(QKeySequence("Alt+X"));
  abort->setShortcutContext(Qt::WindowShortcut);
  connect(abort, &QAction::triggered, this, [this] { Abort(); });

  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  m_folder = new controls::ui::wTabFolder(client, kFolderId);
  column->addWidget(m_folder);
  setCentralWidget(client);

  const char* tabs[] = {"Network\nConfiguration", "User\nPreferences", "Printing\nOptions", "Prompting\nOptions"};
  for (const char* tab : tabs) m_folder->Send(controls::ui::TABM_INSERT, reinterpret_cast<std::intptr_t>(tab), -1);
  m_network = new SettingsForm(nullptr, settings, std::move(env));
  m_preferences = new PreferencesForm(nullptr, settings);
  m_printing = new PrinterSettingsForm(nullptr, settings);
  m_prompting = new PromptSettingsForm(nullptr, settings);
  SettingsPage* pages[] = {m_network, m_preferences, m_printing, m_prompting};

  // 344 × 190 dialog units a page, the folder 350 × 210, the window 358 × 214 — or what the pages'
  // contents need with the present font, whichever is larger.
  double ux = kit::ui::DialogUnitX(this), uy = kit::ui::DialogUnitY(this);
  // The page size starts from dialog units and grows to the largest page's size hint; with ux 1.5
  // and uy 1.75, 344 × 190 units give 516 × 332 pixels before that growth.
  QSize page(int(344 * ux), int(190 * uy));
  for (SettingsPage* p : pages) page = page.expandedTo(p->sizeHint());
  for (int i = 0; i < 4; ++i) {
    pages[i]->resize(page);
    m_folder->Send(controls::ui::TFM_SETPAGE, i, reinterpret_cast<std::intptr_t>(pages[i]));
  }
  // The folder must fit the page plus its tab strip's height and a small margin; a 516 × 332 page
  // gives a minimum of 520 wide and 334 plus the strip's height tall.
  m_folder->setMinimumSize(page.width() + 4, page.height() + m_folder->Strip()->height() + 2);
  resize(QSize(int(358 * ux), int(214 * uy)).expandedTo(sizeHint()));
  // Centres the window on the primary screen's available area; with no screen the position is left
  // alone.
  if (QScreen* screen = QApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

  TurnToPage(0);
  // The network page comes up once the window is shown; the font test of a first run follows it.
  Post(shell::UM_FORMREADY);
}

SettingsNotebook::~SettingsNotebook() {
  StopPosts();
  // Removes the registration made in changeEvent, naming this window.
  kit::ObjectRegistry::Instance().RemoveObject(shell::kAppFrameObject, static_cast<QWidget*>(this));
}

SettingsPage* SettingsNotebook::Page(int page) const {
  switch (page) {
    case 0: return m_network;
    case 1: return m_preferences;
    case 2: return m_printing;
    case 3: return m_prompting;
    // Any other index gives nullptr; closeEvent asks only for 0 to 3.
    default: return nullptr;
  }
}

void SettingsNotebook::SetPrinterSetup(std::function<void(QWidget* owner)> setup) {
  m_printing->SetPrinterSetup(std::move(setup));
}

void SettingsNotebook::TurnToPage(int page) { m_folder->Send(controls::ui::TABM_SELECT, page); }

int SettingsNotebook::CurrentPage() const { return int(m_folder->Send(controls::ui::TABM_QUERYSELECTION)); }

void SettingsNotebook::Abort() {
  // Clearing the flag before close() makes closeEvent skip the writers and report 0 to the main
  // window.
  m_save = false;
  close();
}

void SettingsNotebook::OnPosted(kit::PostedMessage& message) {
  switch (message.id) {
    case shell::UM_FORMREADY:
      m_network->PageUp();
      // The font test is posted rather than called, so it runs in a later turn of the event loop
      // after PageUp has returned.
      if (m_firstRun) Post(shell::UM_FONTTEST);
      return;
    case shell::UM_FONTTEST:
      FontTest();
      return;
    default:
      return;
  }
}

void SettingsNotebook::FontTest() {
  kit::MessageBoxRequest ask{kFontTestTitle, kFontTestText, kit::MessageButtons::YesNo, kit::MessageIcon::Question,
                             kit::HelpButton::Yes, PanelOf(HelpTopic::Settings)};
  // Any answer other than Yes leaves fonts and settings unchanged.
  if (kit::Dialogs().MessageBox(ask) != kit::MBID_YES) return;
  m_settings.fontOverride = 1;
  // Also checks control 3046 on the preferences page when it is found; Control gives nullptr
  // otherwise.
  if (auto* box = Control<QCheckBox>(m_preferences, 3046)) box->setChecked(true);
  shell::CurrentOptions().fontSize = 9;
  QFont appFont = QApplication::font();
  appFont.setPointSize(9);
  // The 9-point size is applied in three places: the current options, the application font and,
  // directly, the folder's own font.
  QApplication::setFont(appFont);
  QFont folderFont = m_folder->font();
  folderFont.setPointSize(9);
  m_folder->setFont(folderFont);
  kit::MessageBoxRequest told{kFontOverriddenTitle, kFontOverriddenText, kit::MessageButtons::Ok,
                              kit::MessageIcon::Information, kit::HelpButton::Yes, PanelOf(HelpTopic::Settings)};
  kit::Dialogs().MessageBox(told);
}

void SettingsNotebook::closeEvent(QCloseEvent* event) {
  // The base handler runs first, and nothing here ignores the event, so the window closes.
  QMainWindow::closeEvent(event);
  // A second close event does nothing, so fields are written and the main window is told at most
  // once.
  if (m_closed) return;
  m_closed = true;
  if (m_save) {
    // Writers run page by page in tab order, and all of them finish before either page's close
    // steps.
    for (int i = 0; i < 4; ++i) Page(i)->WriteFields();
    m_preferences->CloseSteps();
    m_prompting->CloseSteps();
  }
  // The message is sent whether or not anything was written; the main window acts on the flag.
  m_mainWindow.Post(shell::UM_SETTINGSCLOSED, m_save ? 1 : 0);
}

void SettingsNotebook::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Dialogs and message boxes opened from the pages find their owner under "AppFrame".
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    kit::ObjectRegistry::Instance().PutObject(shell::kAppFrameObject, static_cast<QWidget*>(this));
}

}  // namespace dialogs::ui
