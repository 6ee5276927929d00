#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <filesystem>

#include "dialogs/ui/SettingsNotebook.h"
#include "editor/ui/Editor.h"
#include "editor/ui/MleWindow.h"
#include <QMenu>
#include "kit/ObjectRegistry.h"
#include "shell/ProgramProfile.h"
#include "shell/SettingsStore.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "shell/ui/FolderIndexForm.h"
#include "shell/Commands.h"
#include "shell/ui/MailWin.h"
#include "shell/ui/MainMenu.h"
#include "store/IndexLine.h"
#include "store/StoreLayout.h"
#include "kit/ui/CellBox.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "shell/ui/StatusBar.h"

using namespace shell;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WorkingDirectory;

namespace {

class MailWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    CurrentSettings() = UserSettings::Defaults();
    CurrentOptions() = StartupOptions{};
  }
  // A profile that is not on its first run: saved settings with a host, so no log-in is asked.
  void WriteProfile() {
    auto s = UserSettings::Defaults();
    SetField(s.popHost, "127.0.0.1");
    SetField(s.popPassword, "pw");
    s.autoCheck = 0;  // the window's retrieval thread reaches for no server
    ASSERT_TRUE(SaveSettings(s, dir / "mail.cfg"));
  }
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
};

TEST_F(MailWinTest, StartsWithTheInitialRunOrTheFirstRunPath) {
  WriteProfile();
  dir.Write("ostrsig.org", "-- \nsig\n");
  {
    ProgramProfile profile("OSTRC.INI");
    ui::MailWin window(profile);
    EXPECT_FALSE(window.FirstRun());
    window.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
    EXPECT_EQ(dir.Read("ostr.sig"), "-- \nsig\n");  // seeded from the shipped copy
    EXPECT_EQ(window.PageStatusLine(0), "Inbox: 0 messages");
  }
  std::filesystem::remove(dir / "mail.cfg");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin first(profile);
  EXPECT_TRUE(first.FirstRun());
  dialogs.Answer(kit::MBID_NO);  // the default-font test
  first.show();
  // The first run opens the settings notebook; the initial run follows its closing.
  ASSERT_TRUE(ProcessEventsUntil([&] { return first.SettingsWindow() != nullptr; }));
  EXPECT_FALSE(first.InitialRunDone());
  first.SettingsWindow()->Abort();
  ASSERT_TRUE(ProcessEventsUntil([&] { return first.InitialRunDone(); }));
}

TEST_F(MailWinTest, NewMailTitleStatusTextsAndGauges) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  // Activation posts a count of 0 itself; let it pass first.
  ProcessEventsUntil([&] { return false; }, 200);
  window.Post(UM_NEWMAILCOUNT, 3);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowTitle() == "Ostrail\nNew: 3"; }));
  window.Post(UM_NEWMAILCOUNT, 0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowTitle() == window.ClockTitleShown(); }));
  EXPECT_TRUE(window.windowTitle().startsWith("Ostrail - "));

  window.Post(UM_MAILSTATUS, 0, 1, kit::MakePayload(std::string(150, 'x')));
  window.Post(UM_MAILPROGRESS, 12);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !window.Status()->MailText().isEmpty(); }));
  EXPECT_EQ(window.Status()->MailText().size(), 100);

  // With the status bar hidden the text goes to the page's status line.
  window.OnCommand(703);
  EXPECT_FALSE(window.ViewFlags() & kViewStatusBar);
  window.Post(UM_SENDSTATUS, 0, 1, kit::MakePayload(std::string("Sending message 1 of 2 ...")));
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.PageStatusLine(1) == "Sending message 1 of 2 ..."; }));
  EXPECT_EQ(ProgramProfile("OSTRC.INI").ViewMode() & kViewStatusBar, 0);
}

TEST_F(MailWinTest, MovingAHiddenToolBarShowsItAndStoresItsPlace) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  window.OnCommand(702);  // hide
  EXPECT_FALSE(window.Tools()->isVisible());
  window.OnCommand(723);  // to the left
  EXPECT_TRUE(window.Tools()->isVisible());
  EXPECT_TRUE(window.ViewFlags() & kViewToolbar);
  EXPECT_EQ(window.toolBarArea(window.Tools()), Qt::LeftToolBarArea);
  ProgramProfile stored("OSTRC.INI");
  EXPECT_EQ(stored.ToolbarLocation(), TB_LEFT);
  EXPECT_TRUE(stored.ViewMode() & kViewToolbar);
}

TEST_F(MailWinTest, ExitAsksAndCancelKeepsTheWindow) {
  WriteProfile();
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  dialogs.Answer(kit::MBID_CANCEL);
  window.OnCommand(1016);
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Exit Ostrail");
  EXPECT_EQ(dialogs.Boxes()[0].text, "Are you sure you want to exit?");
  dialogs.Answer(kit::MBID_OK);
  window.OnCommand(1016);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MailWinTest, UtilitiesOpenTheMaintenanceDialogsOnTheProgramsCollections) {
  WriteProfile();
  dir.Write("ostr.adr", "Ann Example\\ann@example.org\\N\\ann\r\n");
  std::filesystem::create_directories(dir / std::string(store::kDefaultUserDirectory));
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  using testing_support::WhenModalTitled;
  auto rows = [](QDialog* d) { return d->findChild<kit::ui::wCellBox*>("790")->Model()->rowCount(); };

  int addressRows = -1;
  WhenModalTitled("Address Book Maintenance", [&](QDialog* d) {
    addressRows = rows(d);
    d->reject();
  });
  window.OnCommand(451);
  EXPECT_EQ(addressRows, 1);

  // No groups yet: the group list starts with a new group.
  bool newGroup = false, groupList = false;
  WhenModalTitled("Distribution Group Maintenance", [&](QDialog* d) {
    newGroup = true;
    WhenModalTitled("Group Address Maintenance", [&](QDialog* list) {
      groupList = true;
      list->reject();
    });
    d->reject();
  });
  window.OnCommand(457);
  EXPECT_TRUE(newGroup);
  EXPECT_TRUE(groupList);

  // The filter dialog's "New" beside the folders makes a folder through the folder index.
  QStringList offered;
  WhenModalTitled("Filter Maintenance", [&](QDialog* list) {
    WhenModalTitled("Filter Maintenance", [&](QDialog* filter) {
      WhenModalTitled("Create New Folder", [](QDialog* folder) {
        folder->findChild<QLineEdit*>("852")->setText("Receipts");
        folder->accept();
      });
      filter->findChild<QPushButton*>("833")->click();
      auto* combo = filter->findChild<QComboBox*>("832");
      for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
      filter->reject();
    });
    list->findChild<QPushButton*>("31")->click();
    list->reject();
  });
  window.OnCommand(458);
  EXPECT_EQ(offered, QStringList{"Receipts"});
  ASSERT_TRUE(window.FolderIndex()->Folders());
  EXPECT_EQ(window.FolderIndex()->Folders()->entries.Count(), 1u);
}

// Not a check: leaves a picture of the main window for anyone without a display
// (build/test/tests/shell/ui/main-window.png).
TEST_F(MailWinTest, ScreenshotOfTheMainWindow) {
  WriteProfile();
  // A few messages in every state, so that the picture shows the rows' attributes.
  std::string index;
  const char* subjects[] = {"Minutes of Tuesday", "Re: lunch?", "Quarterly figures", "Fwd: photos"};
  const char statuses[] = {' ', 'Y', 'R', ' '};
  for (int i = 0; i < 4; ++i) {
    std::string name = "30E7000" + std::to_string(i + 1) + ".RCV";
    std::string text = "Date: Thu, " + std::to_string(7 + i) + " Dec 1995 14:3" + std::to_string(i) +
                       ":00 +0100\nFrom: Ann Example <ann@example.org>\nSubject: " + subjects[i] +
                       "\nTo: me@example.org\n\nHello\n";
    dir.Write("mail/" + name, text);
    std::string line, path = "mail/" + name;
    store::BuildIndexLine(text, line, path);
    line[store::kStatusColumn] = statuses[i];
    index = line + "\r\n" + index;
  }
  dir.Write("mail/ostr.ndx", index);
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  window.resize(800, 500);
  window.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.InitialRunDone(); }));
  window.Post(UM_MAILSTATUS, 0, 1, kit::MakePayload(std::string("Mail checked at 16:46 (0 new)")));
  window.Post(UM_SENDPROGRESS, 40);
  ProcessEventsUntil([&] { return window.Status()->SendGauge()->isVisible(); });
  QApplication::processEvents();
  const char* bin = std::getenv("OSTR_SCREENSHOT_DIR");
  std::string target = std::string(bin ? bin : SCREENSHOT_DIR) + "/main-window.png";
  EXPECT_TRUE(window.grab().save(QString::fromStdString(target)));
}

}  // namespace

namespace {

class MailWinEditorsTest : public MailWinTest {
 protected:
  void SetUp() override {
    MailWinTest::SetUp();
    m_saved = editor::ui::FileDialogs();
    editor::ui::FileDialogs().openFiles = [](QWidget*, const QString&) { return QStringList(); };
  }
  void TearDown() override { editor::ui::FileDialogs() = m_saved; }
  static editor::ui::Editor* EditorTitled(ui::MailWin& window, const QString& title) {
    for (QWidget* w : window.Editors())
      if (w->windowTitle() == title) return static_cast<editor::ui::Editor*>(w);
    return nullptr;
  }

 private:
  editor::ui::EditorFileDialogs m_saved;
};

TEST_F(MailWinEditorsTest, SignatureTemplateSectionsAndTheInternalEditor) {
  WriteProfile();
  dir.Write("ostr.tf", "`Reply`\nHi $to\n$BODY\n`Forward & more`\nFwd:\n");
  dir.Write("ostr.sig", "-- \nAnn\n");
  ProgramProfile profile("OSTRC.INI");
  ui::MailWin window(profile);
  QMenu* templates = window.Menu()->Submenu("~Template maintenance");
  ASSERT_NE(templates, nullptr);
  emit templates->aboutToShow();
  QList<QAction*> items = templates->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text(), "&New");
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), "Reply");
  EXPECT_EQ(items[3]->text(), "Forward && more");

  items[3]->trigger();
  editor::ui::Editor* section = EditorTitled(window, "Template: Forward & more");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Pane()->toPlainText(), "Fwd:\n");
  section->Pane()->selectAll();
  section->Pane()->insertPlainText("Forwarded by $from:\n");
  ASSERT_TRUE(section->Save());
  EXPECT_EQ(dir.Read("ostr.tf"), "`Reply`\nHi $to\n$BODY\n`Forward & more`\nForwarded by $from:\n");
  // The menu shows the file as it is now; the first section still opens where it is.
  emit templates->aboutToShow();
  EXPECT_EQ(templates->actions().size(), 4);
  window.OnCommand(CMD_TEMPLATE_FIRST);
  editor::ui::Editor* reply = EditorTitled(window, "Template: Reply");
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Pane()->toPlainText(), "Hi $to\n$BODY\n");

  window.OnCommand(CMD_EDIT_SIGNATURE);
  editor::ui::Editor* signature = EditorTitled(window, "Ostrail Editor: ostr.sig");
  ASSERT_NE(signature, nullptr);
  EXPECT_EQ(signature->Pane()->Text(), "-- \nAnn\n");
  EXPECT_FALSE(signature->Pane()->Modified());

  // The internal editor asks for a file at once; without one it stays empty and untitled.
  window.OnCommand(CMD_EDITOR);
  EXPECT_NE(EditorTitled(window, "Ostrail Editor: Untitled"), nullptr);
  EXPECT_EQ(window.Editors().size(), 4u);

  // A closed editor tells the main window, which no longer counts it.
  signature->close();
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Editors().size() == 3u; }));
  // Leaving the program with a changed text asks first; Cancel keeps both the editor and the program.
  reply->Pane()->insertPlainText("x");
  CurrentSettings().confirmExit = 1;
  dialogs.Answer(kit::MBID_OK);      // "Are you sure you want to exit?"
  dialogs.Answer(kit::MBID_CANCEL);  // "Do you want to save ... before closing?"
  window.close();
  QApplication::processEvents();
  EXPECT_EQ(window.Editors().size(), 3u);
  EXPECT_EQ(dir.Read("ostr.tf"), "`Reply`\nHi $to\n$BODY\n`Forward & more`\nForwarded by $from:\n");
  reply->Pane()->SetModified(false);
}

}  // namespace
