/*
 * Drives the editor window through its commands, menus, tool bar and keys inside a test
 * application. File dialogs are replaced by the fixture's toOpen and toSave fields, and message
 * boxes are answered by ScriptedDialogs. Each test runs in a fresh temporary directory that is
 * also the working directory, with a profile registered for window placement and OSTDATA pointing
 * at a dictionary folder. The cases cover files and template sections, the close question, shared
 * action state, tool bar settings, spelling and thesaurus dialogs, printing, key routing and the
 * Window menu.
 */
#include "editor/ui/Editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

#include "compose/TemplateStore.h"
#include "editor/EditorCommands.h"
#include "editor/ui/EditorToolBar.h"
#include "editor/ui/MleWindow.h"
#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/BaseForm.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "spelling/ThesaurusFormat.h"
#include "spelling/WordListFormat.h"
#include "spelling/ui/SpellingDlg.h"
#include "spelling/ui/SynonymDlg.h"
#include "support/ActionKeys.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/RecordingWindow.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "work/PrintQueueEntry.h"
#include "work/PrintThread.h"
#include <filesystem>

namespace {

using namespace editor;
using editor::ui::Editor;
using testing_support::ProcessEventsUntil;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WhenModal;
using testing_support::WhenModalTitled;

// Gives the pane's plain text as a std::string, for comparing with expected text.
std::string Shown(const Editor& e) { return e.Pane()->toPlainText().toStdString(); }

class EditorTest : public ::testing::Test {
 protected:
  // Global settings and options are reset before any editor is built, so one test's changes, such
  // as noToolbar, do not leak into the next.
  void SetUp() override {
    TestApp();
    shell::CurrentSettings() = shell::UserSettings::Defaults();
    shell::CurrentOptions() = shell::StartupOptions{};
    // Editors find the placement profile through the registry; TearDown clears the entry before
    // the fixture's profile is destroyed.
    kit::ObjectRegistry::Instance().PutObject(kit::ui::kPlacementProfileObject, &profile);
    m_savedDialogs = ui::FileDialogs();
    // The hooks return whatever toOpen and toSave hold at call time, so a test sets them before
    // the command that opens the dialog.
    ui::FileDialogs().openFiles = [this](QWidget*, const QString&) { return toOpen; };
    ui::FileDialogs().saveFile = [this](QWidget*, const QString&, const QString&) { return toSave; };
  }
  void TearDown() override {
    // Editors are gathered through QPointer first, so one already destroyed while deleting another
    // shows up as null, and deleting null does nothing.
    std::vector<QPointer<Editor>> editors;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* e = dynamic_cast<Editor*>(w)) editors.emplace_back(e);
    for (auto& e : editors) delete e.data();
    ui::FileDialogs() = m_savedDialogs;
    // The main window hooks are reset because some tests install lambdas that capture the test's
    // locals.
    ui::MainWindow() = {};
    kit::ObjectRegistry::Instance().PutObject(kit::ui::kPlacementProfileObject, static_cast<kit::Profile*>(nullptr));
  }
  // Only visible editors count, so one closed but not yet deleted is left out.
  static std::vector<Editor*> OpenEditors() {
    std::vector<Editor*> editors;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* e = dynamic_cast<Editor*>(w); e && e->isVisible()) editors.push_back(e);
    return editors;
  }
  // Word lists for the checker and the thesaurus, found through OSTDATA.
  void WriteDictionaries() {
    // Only these six words are known, so any other word, such as "Thhe" or "qiuck", is queried.
    dir.Write("dict/OSTDICT.BIN", spelling::BuildMainWordList({"the", "then", "quick", "brown", "fox", "end"}));
    // BIG and LARGE have entries of their own, while HUGE and WIDE appear only as synonyms.
    dir.Write("dict/OSTTHSRS.BIN", spelling::BuildThesaurus({{"BIG", {"LARGE", "HUGE"}}, {"LARGE", {"BIG", "WIDE"}}}));
  }

  TempDir dir;
  // The working directory is dir, so relative names such as "ostr.tf" and "ostfiles.txt" resolve
  // inside it.
  testing_support::WorkingDirectory cwd{dir.Path()};
  testing_support::ScriptedDialogs dialogs;
  kit::Profile profile{dir / "OSTRC.INI"};
  QStringList toOpen;
  QString toSave;
  // OSEDATA is removed and OSTDATA set to the dict folder for the test's lifetime.
  ScopedEnvironment noOsedata{"OSEDATA", std::nullopt};
  ScopedEnvironment data{"OSTDATA", dir / "dict"};

 private:
  // The dialog hooks that were in place before SetUp, put back in TearDown.
  ui::EditorFileDialogs m_savedDialogs;
};

TEST_F(EditorTest, TwoFilesOpenedAtOnceAreShownInTurnAndSavedUnderTheSecondName) {
  dir.Write("a.txt", "first\n");
  dir.Write("b.txt", "second\n");
  // An untitled editor; its number 0 gives the position key "Editor0".
  auto* e = new Editor(0);
  EXPECT_EQ(e->windowTitle(), "Ostrail Editor: Untitled");
  EXPECT_EQ(e->PositionKey(), "Editor0");
  toOpen = {QString::fromStdString(dir / "a.txt"), QString::fromStdString(dir / "b.txt")};
  // Both chosen files are loaded into the one untitled editor, one after the other, and it takes
  // the second file's name. The text no longer matches b.txt on disk, so it counts as modified.
  e->OnCommand(ED_OPEN);
  EXPECT_EQ(Shown(*e), "first\nsecond\n");
  EXPECT_EQ(e->FileName(), dir / "b.txt");
  EXPECT_EQ(e->windowTitle().toStdString(), "Ostrail Editor: " + dir / "b.txt");
  EXPECT_TRUE(e->Pane()->Modified());
  // After loading, the cursor is at the start with nothing selected.
  EXPECT_EQ(e->Pane()->textCursor().position(), 0);
  EXPECT_FALSE(e->Pane()->textCursor().hasSelection());

  // Save writes the joined text under b.txt, keeps its old content in b.txt-bak, and reports with
  // one Save Complete box.
  e->OnCommand(ED_SAVE);
  EXPECT_EQ(dir.Read("b.txt"), "first\nsecond\n");
  EXPECT_EQ(dir.Read("b.txt-bak"), "second\n");  // the file as it was before the save
  EXPECT_EQ(dir.Read("a.txt"), "first\n");
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Save Complete");
  EXPECT_EQ(dialogs.Boxes()[0].text, "Changes have been successfully saved to disk");
  EXPECT_FALSE(e->Pane()->Modified());

  // Open in an editor that has a file opens another one, 10 pixels on.
  dir.Write("c.txt", "third\n");
  toOpen = {QString::fromStdString(dir / "c.txt")};
  // Once the editor has a file, a further open makes a second editor, moved 10 pixels right and
  // down.
  e->OnCommand(ED_OPEN);
  ASSERT_EQ(OpenEditors().size(), 2u);
  Editor* other = OpenEditors()[0] == e ? OpenEditors()[1] : OpenEditors()[0];
  EXPECT_EQ(other->FileName(), dir / "c.txt");
  EXPECT_EQ(other->pos(), e->pos() + QPoint(10, 10));

  // Not modified: closing asks nothing.
  QPointer<Editor> gone(e);
  // An unmodified editor closes without a box. Deletion comes later from the event loop, so the
  // test waits for the pointer to clear.
  e->OnCommand(ED_CLOSE);
  EXPECT_EQ(dialogs.Boxes().size(), 1u);
  ASSERT_TRUE(ProcessEventsUntil([&] { return gone.isNull(); }));
}

TEST_F(EditorTest, TheCloseQuestionSavesDiscardsOrKeepsTheWindow) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    const char* fileAfter;
    bool closed;
  };
  // Each answer to the Close question: Cancel keeps the window and the file, No closes without
  // saving, and Yes saves the appended line and then closes.
  const Case cases[] = {
      {"cancel keeps the window", {kit::MBID_CANCEL}, "text\n", false},
      {"no discards the change", {kit::MBID_NO}, "text\n", true},
      {"yes saves first", {kit::MBID_YES}, "text\nmore\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("t.txt", "text\n");
    QPointer<Editor> e = new Editor(0, dir / "t.txt");
    ASSERT_FALSE(e->Pane()->Modified());
    e->Pane()->moveCursor(QTextCursor::End);
    e->Pane()->insertPlainText("more\n");
    const std::size_t before = dialogs.Boxes().size();
    // Answers are queued before close, so the Close box is answered at once.
    for (int a : c.answers) dialogs.Answer(a);
    e->close();
    QApplication::processEvents();
    ASSERT_EQ(dialogs.Boxes().size(), before + 1);
    EXPECT_EQ(dialogs.Boxes().back().title, "Close");
    EXPECT_EQ(dialogs.Boxes().back().text, "Do you want to save " + dir / "t.txt" + " before closing?");
    EXPECT_EQ(dir.Read("t.txt"), c.fileAfter);
    // For Cancel the 200 ms wait must run out with the window still alive.
    EXPECT_EQ(ProcessEventsUntil([&] { return e.isNull(); }, 200), c.closed);
    if (e) {
      // Clearing the modified flag lets the surviving window be deleted without another question.
      e->Pane()->SetModified(false);
      delete e.data();
    }
  }
  // An untitled text asks for a name; giving none keeps the window and the text.
  QPointer<Editor> untitled = new Editor(0);
  untitled->Pane()->insertPlainText("draft");
  dialogs.Answer(kit::MBID_YES);
  // An empty toSave means the name dialog gives nothing, so Yes cannot finish a save, and the
  // window stays open with its text.
  toSave.clear();
  untitled->close();
  EXPECT_EQ(dialogs.Boxes().back().text, "Do you want to save this text before closing?");
  EXPECT_FALSE(ProcessEventsUntil([&] { return untitled.isNull(); }, 200));
  EXPECT_EQ(Shown(*untitled), "draft");
}

TEST_F(EditorTest, ASectionIsWrittenBackBetweenTheUnchangedRestOfTheTemplateFile) {
  // The sections around the edited one hold every byte value, including CR LF, to show that a
  // section save copies them byte for byte.
  std::string every;
  for (int i = 0; i < 256; ++i) every += char(i);
  const std::string before = "`Reply`\r\n" + every + "\r\n`Short`\n";
  const std::string middle = "Hello $to:\n$BODY\n";
  const std::string after = "`Forward`\n" + std::string(every.rbegin(), every.rend());
  dir.Write("ostr.tf", before + middle + after);
  // The store splits the file into three sections and is registered so editors can reach it when
  // they save.
  compose::TemplateStore store("ostr.tf");
  kit::ObjectRegistry::Instance().PutObject(compose::kTemplatesObjectName, &store);
  auto sections = store.Sections();
  ASSERT_EQ(sections.size(), 3u);

  auto* shortEditor = new Editor(1);
  // LoadSection takes the file, the section's byte range and its name, and the title shows that
  // name.
  ASSERT_TRUE(shortEditor->LoadSection("ostr.tf", {sections[1].start, sections[1].end}, "Short"));
  EXPECT_EQ(shortEditor->windowTitle(), "Template: Short");
  EXPECT_EQ(shortEditor->PositionKey(), "Editor1");
  EXPECT_EQ(Shown(*shortEditor), middle);
  auto* forwardEditor = new Editor(1);
  ASSERT_TRUE(forwardEditor->LoadSection("ostr.tf", {sections[2].start, sections[2].end}, "Forward"));

  // The middle section grows by 20 bytes.
  shortEditor->Pane()->moveCursor(QTextCursor::End);
  // 19 characters plus a newline make the section exactly 20 bytes longer.
  shortEditor->Pane()->insertPlainText(QString(19, u'x') + "\n");
  ASSERT_TRUE(shortEditor->Save());
  const std::string grown = middle + std::string(19, 'x') + "\n";
  EXPECT_EQ(dir.Read("ostr.tf"), before + grown + after);
  EXPECT_EQ(dir.Read("ostr.tf-bak"), before + middle + after);
  // The editor's own range grows with the text it saved: the length of middle plus 20.
  EXPECT_EQ(shortEditor->Section().end - shortEditor->Section().start, std::int64_t(grown.size()));
  EXPECT_FALSE(dir.Exists(kEditorWorkFile));
  // The store follows at once: the last section starts 20 bytes later.
  EXPECT_EQ(store.Sections()[2].start, sections[2].start + 20);

  // The editor of the last section opened before that save still writes its own section.
  forwardEditor->Pane()->selectAll();
  // Select all and then insert replaces the whole body; the section's header line stays.
  forwardEditor->Pane()->insertPlainText("Forwarded:\n");
  ASSERT_TRUE(forwardEditor->Save());
  // The Forward editor's range dates from before the 20-byte shift, yet its save still lands in
  // the last section and leaves the others as they are.
  EXPECT_EQ(dir.Read("ostr.tf"), before + grown + "`Forward`\nForwarded:\n");

  // A section changed behind the editor's back is not overwritten.
  dir.Write("ostr.tf", before + "someone else's text\n" + after);
  shortEditor->Pane()->insertPlainText("mine\n");
  // Save returns false and shows a Save Section File box, and the file keeps the other writer's
  // text.
  EXPECT_FALSE(shortEditor->Save());
  EXPECT_EQ(dialogs.Boxes().back().title, "Save Section File");
  EXPECT_EQ(dir.Read("ostr.tf"), before + "someone else's text\n" + after);
  // The store is removed from the registry before it goes out of scope.
  kit::ObjectRegistry::Instance().RemoveObject(compose::kTemplatesObjectName, &store);
}

TEST_F(EditorTest, SaveAsIsOfferedForANamedFileAndAFailureKeepsTheName) {
  auto* untitled = new Editor(0);
  // Save as stays disabled while the editor has no file name.
  untitled->PreparedMenu("~File");
  EXPECT_FALSE(untitled->MenuItem(ED_SAVE_AS)->isEnabled());
  dir.Write("n.txt", "n\n");
  auto* e = new Editor(0, dir / "n.txt");
  e->PreparedMenu("~File");
  EXPECT_TRUE(e->MenuItem(ED_SAVE_AS)->isEnabled());
  e->Pane()->insertPlainText("changed ");
  toSave = QString::fromStdString(dir / "missing/n.txt");
  // A target in a missing directory fails with error 2 in an Error box. The editor keeps its old
  // name and stays modified.
  EXPECT_FALSE(e->SaveAs());
  EXPECT_EQ(dialogs.Boxes().back().title, "Error");
  EXPECT_EQ(dialogs.Boxes().back().text, "Error 2 saving " + dir / "missing/n.txt");
  EXPECT_EQ(e->FileName(), dir / "n.txt");
  EXPECT_TRUE(e->Pane()->Modified());
  toSave = QString::fromStdString(dir / "m.txt");
  // The later save as writes only the new name and retitles the window; n.txt keeps its old text.
  ASSERT_TRUE(e->SaveAs());
  EXPECT_EQ(dir.Read("m.txt"), "changed n\n");
  EXPECT_EQ(dir.Read("n.txt"), "n\n");
  EXPECT_EQ(e->windowTitle().toStdString(), "Ostrail Editor: " + dir / "m.txt");

  // A file that cannot be read is reported; the editor keeps its name for a later save.
  auto* missing = new Editor(0, dir / "none.sig");
  EXPECT_EQ(dialogs.Boxes().back().text, "Error 2 opening " + dir / "none.sig");
  missing->Pane()->insertPlainText("-- \nme\n");
  ASSERT_TRUE(missing->Save());
  EXPECT_EQ(dir.Read("none.sig"), "-- \nme\n");
}

// A command's menu item, keys and tool-bar button are one action, greyed together: "Save as" needs
// a file name first.
TEST_F(EditorTest, EachCommandsMenuItemKeysAndButtonShareOneState) {
  auto* e = new Editor(0);
  ASSERT_NE(e->ToolBar(), nullptr);
  // Each accelerator key must fire the very QAction of its menu item. A key with no menu item uses
  // the item the editor holds for the command.
  for (const EditorAccelerator& a : kEditorAccelerators) {
    SCOPED_TRACE(std::string(a.keys));
    QAction* item = testing_support::MenuAction(*e, a.command);
    if (!item) item = e->MenuItem(a.command);  // a key without a menu item
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(testing_support::ActionWithKey(*e, a.keys), item);
  }
  auto buttonsFollowTheirItems = [&] {
    for (std::size_t i = 0; i < kEditorToolbar.size(); ++i) {
      QAction* item = testing_support::MenuAction(*e, kEditorToolbar[i].command);
      ASSERT_NE(item, nullptr) << i;
      EXPECT_EQ(e->ToolBar()->Buttons()[i]->isEnabled(), item->isEnabled()) << i;
    }
  };
  // Index 3 is checked against the table, so the test stops here if the button order no longer
  // matches.
  const int saveAs = 3;
  ASSERT_EQ(kEditorToolbar[saveAs].command, ED_SAVE_AS);
  EXPECT_FALSE(e->ToolBar()->Buttons()[saveAs]->isEnabled());
  buttonsFollowTheirItems();
  toSave = QString::fromStdString(dir / "named.txt");
  dialogs.Answer(kit::MBID_OK);  // "Save Complete"
  // Button 2 is Save. On an untitled editor it first takes a name from toSave, and the queued OK
  // answers Save Complete.
  e->ToolBar()->Buttons()[2]->click();  // Save: it asks for the name first
  EXPECT_EQ(e->FileName(), dir / "named.txt");
  // Naming the file enables Save as on its button too, because button and item share one action.
  EXPECT_TRUE(e->ToolBar()->Buttons()[saveAs]->isEnabled());
  buttonsFollowTheirItems();
}

TEST_F(EditorTest, ToolBarAndDisplaySettingsAreKeptUnderTheirOwnNames) {
  // With hintsViewer on, the tool bar gives a hint text for each button.
  shell::CurrentSettings().hintsViewer = 1;
  auto* e = new Editor(0);
  ASSERT_NE(e->ToolBar(), nullptr);
  ASSERT_EQ(e->ToolBar()->Buttons().size(), 13u);
  EXPECT_EQ(e->ToolBar()->HintText(0), "Create a\nnew file");
  EXPECT_EQ(e->ToolBar()->HintText(12), "Search for the\nNEXT matching text");
  // New opens a second editor window rather than clearing this one.
  e->ToolBar()->Buttons()[0]->click();  // New
  EXPECT_EQ(OpenEditors().size(), 2u);
  EXPECT_TRUE(e->Pane()->WordWrap());

  // Toggling the tool bar removes it and stores 0 under the editor's own key.
  e->OnCommand(ED_TOOLBAR_DISPLAY);
  EXPECT_EQ(e->ToolBar(), nullptr);
  EXPECT_EQ(profile.QueryInt(kSetEdToolbar, "."), 0);
  // Placement commands are ED_TOOLBAR_BASE plus a location. Choosing right shows the bar again as
  // a column and stores both the shown flag and the location.
  e->OnCommand(int(ED_TOOLBAR_BASE) + int(compose::kToolbarRight));
  ASSERT_NE(e->ToolBar(), nullptr);
  EXPECT_TRUE(e->ToolBar()->Column());
  EXPECT_EQ(profile.QueryInt(kSetEdToolbar, "."), 1);
  EXPECT_EQ(profile.QueryInt(kSetEdToolbarLocation, "."), compose::kToolbarRight);
  // Switching to the alternate font stores 0 as the font in use.
  e->OnCommand(ED_ALTERNATE_FONT);
  EXPECT_EQ(profile.QueryInt(kSetEdCurrentFont, "."), 0);
  // The message window's own settings are left alone.
  EXPECT_FALSE(profile.QueryInt(compose::kSetToolbarLocation, ".").has_value());

  // A new editor reads the stored settings, so it starts with a column tool bar and font 0.
  auto* next = new Editor(0);
  ASSERT_NE(next->ToolBar(), nullptr);
  EXPECT_TRUE(next->ToolBar()->Column());
  EXPECT_EQ(next->Settings().normalFontInUse, 0);
  // A font dropped on the pane is kept as the font in use.
  next->Pane()->setFont(QFont("Serif", 14));
  QApplication::processEvents();
  // The font is kept as its point size, a dot and the family: Serif at 14 points is stored as
  // "14.Serif".
  EXPECT_EQ(profile.QueryString(kSetEdMonoFont, ".", compose::kFontNameCapacity), "14.Serif");
  // Without tool bars for the program there is none to show.
  shell::CurrentOptions().noToolbar = true;
  // With noToolbar set, an editor has no bar, even when the display command asks for one.
  auto* bare = new Editor(0);
  EXPECT_EQ(bare->ToolBar(), nullptr);
  bare->OnCommand(ED_TOOLBAR_DISPLAY);
  EXPECT_EQ(bare->ToolBar(), nullptr);
}

TEST_F(EditorTest, SpellingCheckRepairsSkipsQuotedLinesAndLearnsWords) {
  WriteDictionaries();
  auto* e = new Editor(0);
  e->resize(720, 420);
  // The middle line starts with "> ", so it is skipped. Only "Thhe" on the first line and "TEH" on
  // the third are queried.
  e->Pane()->SetText("Thhe quick fox\n> Thhe quoted\nTEH brown end\n");
  e->Pane()->moveCursor(QTextCursor::End);
  std::vector<std::string> titles;
  // The handler runs when a modal dialog with exactly this title opens.
  WhenModalTitled("Suggested Spellings for \"Thhe\"", [&](QDialog* d) {
    auto* dialog = static_cast<spelling::ui::SpellingDlg*>(d);
    titles.push_back(d->windowTitle().toStdString());
    EXPECT_EQ(dialog->ReplaceField()->text(), "Thhe");
    ASSERT_GE(dialog->PickList()->count(), 1);
    // The first suggestion comes in capitals, and picking it copies it into the replace field.
    EXPECT_EQ(dialog->PickList()->item(0)->text(), "THE");
    dialog->PickList()->setCurrentRow(0);
    EXPECT_EQ(dialog->ReplaceField()->text(), "THE");
    // A picture of the editor with the dialog and its caption over it
    // (build/test/tests/editor/ui/editor-spelling.png).
    d->resize(440, 250);
    // The dialog's own grab has no title bar, so a caption is painted above it on a grab of the
    // editor.
    QPixmap picture = e->grab();
    QPainter painter(&picture);
    const QRect caption(120, 110, d->width(), 24);
    painter.fillRect(caption.adjusted(-1, -1, 1, 1), Qt::darkGray);
    painter.fillRect(caption, QColor(60, 90, 150));
    painter.setPen(Qt::white);
    painter.drawText(caption.adjusted(8, 0, 0, 0), Qt::AlignVCenter, d->windowTitle());
    painter.drawPixmap(caption.bottomLeft() + QPoint(0, 1), d->grab());
    painter.end();
    EXPECT_TRUE(picture.save(QStringLiteral(SCREENSHOT_DIR "/editor-spelling.png")));
    // OK puts in the chosen replacement.
    dialog->findChild<QPushButton*>("OK")->click();
  });
  WhenModalTitled("Suggested Spellings for \"TEH\"", [&](QDialog* d) {
    titles.push_back(d->windowTitle().toStdString());
    // Add to Dict writes the word to OSTUSER.BIN in the dictionary folder and leaves the text
    // unchanged.
    d->findChild<QPushButton*>("Add to Dict")->click();
  });
  e->OnCommand(ED_SPELL_FILE);
  EXPECT_EQ(titles, (std::vector<std::string>{"Suggested Spellings for \"Thhe\"", "Suggested Spellings for \"TEH\""}));
  // "THE" went in as "The", following the capital pattern of "Thhe".
  EXPECT_EQ(Shown(*e), "The quick fox\n> Thhe quoted\nTEH brown end\n");
  EXPECT_EQ(dir.Read("dict/OSTUSER.BIN"), "TEH\n");
  // The cursor is back where it was.
  EXPECT_EQ(e->Pane()->textCursor().position(), e->Pane()->document()->characterCount() - 1);

  // The next run knows the added word; "Rest of file" starts at the cursor's line.
  e->Pane()->SetText("Fxo one\nthe qiuck\n");
  // The cursor goes to the start of the second line.
  QTextCursor second(e->Pane()->document()->findBlockByNumber(1));
  e->Pane()->setTextCursor(second);
  titles.clear();
  WhenModal([&](QWidget* d) {
    titles.push_back(d->windowTitle().toStdString());
    d->findChild<QPushButton*>("Cancel")->click();
  });
  // Rest of file starts at the cursor's line, so "Fxo" on the first line is never asked about.
  // Cancel then ends the check at "qiuck".
  e->OnCommand(ED_SPELL_REST);
  EXPECT_EQ(titles, (std::vector<std::string>{"Suggested Spellings for \"qiuck\""}));
}

TEST_F(EditorTest, BlockAndWordChecksStayInsideTheirRange) {
  WriteDictionaries();
  auto* e = new Editor(0);
  e->Pane()->SetText("Fxo one\nqiuck brwn\nZzzz\n");
  // Block: the selected lines only; the menu offers it only with a selection.
  e->PreparedMenu("~Tools");
  // Without a selection, the block check is disabled in the menu.
  EXPECT_FALSE(e->MenuItem(ED_SPELL_BLOCK)->isEnabled());
  QTextCursor block(e->Pane()->document()->findBlockByNumber(1));
  // Selects the whole second line, which holds "qiuck brwn".
  block.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  e->Pane()->setTextCursor(block);
  e->PreparedMenu("~Tools");
  EXPECT_TRUE(e->MenuItem(ED_SPELL_BLOCK)->isEnabled());
  std::vector<std::string> asked;
  // WhenModal handles one dialog, so the handler re-arms itself for the next until it has handled
  // the given number. With 2 it skips "qiuck" and then "brwn".
  auto skipAll = [&](auto self, int left) -> void {
    WhenModal([&, self, left](QWidget* d) {
      asked.push_back(d->windowTitle().toStdString());
      d->findChild<QPushButton*>("Skip")->click();
      if (left > 1) self(self, left - 1);
    });
  };
  skipAll(skipAll, 2);
  e->OnCommand(ED_SPELL_BLOCK);
  EXPECT_EQ(asked, (std::vector<std::string>{"Suggested Spellings for \"qiuck\"", "Suggested Spellings for \"brwn\""}));
  // After the check the original selection is restored.
  EXPECT_TRUE(e->Pane()->textCursor().hasSelection());  // the selection is given back

  // Word: the one word at the cursor, replaced with the capitals it had.
  QTextCursor word(e->Pane()->document()->findBlockByNumber(0));
  // One position right puts the cursor inside "Fxo".
  word.movePosition(QTextCursor::Right);
  e->Pane()->setTextCursor(word);
  asked.clear();
  WhenModal([&](QWidget* d) {
    asked.push_back(d->windowTitle().toStdString());
    // The replacement is typed as FOX and goes in as "Fox", because the word began with a capital.
    // "Zzzz" is outside the range and never asked about.
    d->findChild<QLineEdit*>("replace")->setText("FOX");
    d->findChild<QPushButton*>("OK")->click();
  });
  e->OnCommand(ED_SPELL_WORD);
  EXPECT_EQ(asked, (std::vector<std::string>{"Suggested Spellings for \"Fxo\""}));
  EXPECT_EQ(Shown(*e), "Fox one\nqiuck brwn\nZzzz\n");
}

TEST_F(EditorTest, WithoutWordListsTheNoteOnWhereTheyBelongIsShown) {
  // The note sits in the working directory, and no word lists exist in dict.
  dir.Write("ostfiles.txt", "Put OSTDICT.BIN here.\n");
  auto* e = new Editor(0);
  e->Pane()->SetText("Teh\n");
  for (int command : {int(ED_SPELL_FILE), int(ED_THESAURUS)}) {
    SCOPED_TRACE(command);
    const std::size_t alarms = dialogs.Alarms().size();
    // Each command sounds one warning alarm and opens the note in a new editor. The text being
    // checked is left alone.
    e->OnCommand(command);
    ASSERT_EQ(dialogs.Alarms().size(), alarms + 1);
    EXPECT_EQ(dialogs.Alarms().back(), kit::WA_WARNING);
    Editor* note = nullptr;
    for (Editor* open : OpenEditors())
      if (open->FileName().ends_with("ostfiles.txt")) note = open;
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(Shown(*note), "Put OSTDICT.BIN here.\n");
    // The note is closed, so the next command's round finds its own newly opened note.
    note->close();
    QApplication::processEvents();
  }
  EXPECT_EQ(Shown(*e), "Teh\n");
}

TEST_F(EditorTest, SynonymsReplaceInsertOrAppendWithTheWordsCapitals) {
  WriteDictionaries();
  auto* e = new Editor(0);
  struct Case {
    const char* text;
    const char* button;
    const char* result;
  };
  // The synonym takes the word's capitals (Big to Large, BIG to LARGE). Insert puts it before the
  // word, and Append puts it after.
  const Case cases[] = {
      {"A Big house", "Replace", "A Large house"},
      {"A BIG house", "Replace", "A LARGE house"},
      {"a (big) house", "Insert", "a (large big) house"},
      {"a big house", "Append", "a big large house"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    e->Pane()->SetText(c.text);
    QTextCursor at(e->Pane()->document());
    // The cursor sits at "ig", inside the word, so the whole word around the cursor is looked up.
    at.setPosition(int(QString(c.text).indexOf(QStringLiteral("ig"), 0, Qt::CaseInsensitive)));
    e->Pane()->setTextCursor(at);
    WhenModal([&](QWidget* d) {
      auto* dialog = static_cast<spelling::ui::SynonymDlg*>(d);
      EXPECT_EQ(d->windowTitle(), "Suggested Synonyms for \"BIG\"");
      EXPECT_EQ(dialog->PickList()->count(), 2);
      EXPECT_FALSE(dialog->Button("Previous list")->isEnabled());
      dialog->Button(c.button)->click();
    });
    e->OnCommand(ED_THESAURUS);
    EXPECT_EQ(Shown(*e), c.result);
  }

  // Looking up a synonym makes a new level; "~Previous list" goes back to the first with its choice.
  e->Pane()->SetText("big");
  WhenModal([&](QWidget* d) {
    auto* dialog = static_cast<spelling::ui::SynonymDlg*>(d);
    // HUGE and then LARGE are picked, so the choice kept for the first level is row 0.
    dialog->PickList()->setCurrentRow(1);  // HUGE
    dialog->PickList()->setCurrentRow(0);  // LARGE
    dialog->Button("Look up")->click();
    EXPECT_EQ(dialog->Levels(), 2u);
    EXPECT_EQ(d->windowTitle(), "Suggested Synonyms for \"LARGE\"");
    EXPECT_TRUE(dialog->Button("Previous list")->isEnabled());
    dialog->Button("Previous list")->click();
    EXPECT_EQ(dialog->Levels(), 1u);
    EXPECT_EQ(dialog->PickList()->currentRow(), 0);
    EXPECT_FALSE(dialog->Button("Previous list")->isEnabled());
    // "~More" adds a level for each further entry naming the word; after the last one the alarm
    // sounds and the level stays.
    const std::size_t before = dialogs.Alarms().size();
    std::size_t levels = dialog->Levels();
    // At most 10 presses, so a search that never reaches its end cannot loop forever.
    for (int tries = 0; tries < 10 && dialogs.Alarms().size() == before; ++tries) {
      dialog->Button("More")->click();
      if (dialogs.Alarms().size() == before) {
        EXPECT_EQ(dialog->Levels(), ++levels);
      }
    }
    EXPECT_EQ(dialogs.Alarms().size(), before + 1);
    EXPECT_EQ(dialog->Levels(), levels);
    dialog->Button("Cancel")->click();
  });
  e->OnCommand(ED_THESAURUS);
  const std::size_t alarms = dialogs.Alarms().size();
  // Cancel leaves the text as it was.
  EXPECT_EQ(Shown(*e), "big");
  // A word found nowhere sounds the alarm and opens nothing.
  e->Pane()->SetText("zebra");
  // A word with no entry and no mention sounds one alarm, and no dialog opens.
  e->OnCommand(ED_THESAURUS);
  EXPECT_EQ(dialogs.Alarms().size(), alarms + 1);
}

}  // namespace

namespace {

TEST_F(EditorTest, EscStopsASynonymSearchWithoutClosingTheDialog) {
  WriteDictionaries();
  auto* e = new Editor(0);
  e->Pane()->SetText("big");
  const std::size_t alarms = dialogs.Alarms().size();
  WhenModal([&](QWidget* d) {
    auto* dialog = static_cast<spelling::ui::SynonymDlg*>(d);
    for (const char* button : {"More", "Look up"}) {
      SCOPED_TRACE(button);
      const std::size_t levels = dialog->Levels();
      dialog->PickList()->setCurrentRow(1);  // HUGE: a synonym only, so its look-up has to search
      // The Esc press is queued before the click, so it arrives while the search runs. The search
      // then stops with no new level, no alarm and an empty status line, and the dialog stays
      // open.
      QApplication::postEvent(dialog->PickList(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      dialog->Button(button)->click();
      EXPECT_EQ(dialog->Levels(), levels);
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(dialogs.Alarms().size(), alarms);
      EXPECT_TRUE(dialog->findChild<QLabel*>("status")->text().isEmpty());
    }
    // Without Esc the same search goes on to the next entry naming the word.
    dialog->Button("More")->click();
    // From the one level it started with, the uninterrupted search adds a second.
    EXPECT_EQ(dialog->Levels(), 2u);
    dialog->Button("Cancel")->click();
  });
  e->OnCommand(ED_THESAURUS);
  EXPECT_EQ(Shown(*e), "big");
}

TEST_F(EditorTest, PrintingQueuesTheFileOrACopyOfTheChangedTextAndWriteToFileWritesTheSelection) {
  std::vector<work::PrintQueueEntry> printed;
  std::vector<std::string> texts;
  work::PrintThread::Options options;
  // No thread is started. printer.Pass() later hands the queued jobs to the callback here on the
  // test thread.
  options.startThread = false;
  options.printer = [&](const work::PrintQueueEntry& job) {
    printed.push_back(job);
    // The job's file is read while the job is handled, before a copy marked for deletion is
    // removed.
    texts.push_back(dir.Read(std::filesystem::path(job.fileName).filename().string()));
    return true;
  };
  work::PrintThread printer(kit::WindowRef{}, options);
  kit::ObjectRegistry::Instance().PutObject(work::kPrintThreadObject, &printer);
  dir.Write("letter.txt", "Dear Ann,\n");
  auto* e = new Editor(0, dir / "letter.txt");
  // While unchanged, the file itself is queued with deleteAfter 0.
  e->OnCommand(ED_PRINT);
  e->Pane()->moveCursor(QTextCursor::End);
  e->Pane()->insertPlainText("thanks.\n");
  // The print button runs after the edit, so it queues a copy of the changed text instead of the
  // file.
  e->ToolBar()->Buttons()[5]->click();  // the print button
  printer.Pass();
  ASSERT_EQ(printed.size(), 2u);
  // Unchanged, the file itself; changed, a copy of the text that the job removes afterwards.
  EXPECT_EQ(printed[0].fileName, dir / "letter.txt");
  EXPECT_EQ(printed[0].deleteAfter, 0);
  EXPECT_EQ(printed[0].templateName, work::kFormattedTemplate);
  EXPECT_EQ(printed[1].deleteAfter, 1);
  EXPECT_EQ(texts[1], "Dear Ann,\nthanks.\n");
  // After the job, the copy is gone from the directory.
  EXPECT_FALSE(std::filesystem::exists(dir / std::filesystem::path(printed[1].fileName).filename().string()));
  kit::ObjectRegistry::Instance().PutObject(work::kPrintThreadObject, static_cast<work::PrintThread*>(nullptr));
  // Without a print thread there is nothing to print with.
  e->OnCommand(ED_PRINT);
  // With no print thread registered, ED_PRINT sounds an alarm.
  ASSERT_FALSE(dialogs.Alarms().empty());

  // Write to file: the selection; without one, the whole text after asking.
  QTextCursor firstLine(e->Pane()->document());
  // Selects the first line without its line end.
  firstLine.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  e->Pane()->setTextCursor(firstLine);
  toSave = QString::fromStdString(dir / "part.txt");
  e->OnCommand(ED_WRITE_TO_FILE);
  // Only the selection is written, with no line end.
  EXPECT_EQ(dir.Read("part.txt"), "Dear Ann,");
  e->Pane()->moveCursor(QTextCursor::End);
  // With no selection a No Text Selected box asks first, and Yes writes the whole text.
  dialogs.Answer(kit::MBID_YES);
  toSave = QString::fromStdString(dir / "whole.txt");
  e->OnCommand(ED_WRITE_TO_FILE);
  EXPECT_EQ(dialogs.Boxes().back().title, "No Text Selected");
  EXPECT_EQ(dir.Read("whole.txt"), "Dear Ann,\nthanks.\n");
  EXPECT_EQ(dir.Read("letter.txt"), "Dear Ann,\n");  // neither command saves the file
}

}  // namespace

namespace {

// Takes the shortcut events of a window's actions: records the command a key reaches without
// carrying it out.
class KeyCatcher : public QObject {
 public:
  // -1 means the shortcut reached an object that is not an action.
  int reached = 0;  // 0: no action took the key
  bool ambiguous = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return false;
    auto* action = qobject_cast<QAction*>(watched);
    // Each action's data holds its command number.
    reached = action ? action->data().toInt() : -1;
    ambiguous = static_cast<QShortcutEvent*>(event)->isAmbiguous();
    // Returning true swallows the shortcut, so the command is recorded but not carried out.
    return true;
  }
};

}  // namespace

// Every key in the table must reach exactly its command without ambiguity, and plain Del must stay
// with the pane as a typing key.
TEST_F(EditorTest, EveryKeyReachesItsCommandAndThePaneGivesUpTheKeysItWouldClaim) {
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int command;  // 0: the pane handles the key itself
  };
  const Key keys[] = {
      {Qt::Key_N, Qt::ControlModifier, 1001},     {Qt::Key_O, Qt::ControlModifier, 1002},
      {Qt::Key_S, Qt::ControlModifier, 1005},     {Qt::Key_P, Qt::ControlModifier, 1008},
      {Qt::Key_C, Qt::ControlModifier, 1003},     {Qt::Key_Backspace, Qt::AltModifier, 201},
      {Qt::Key_Delete, Qt::ShiftModifier, 202},   {Qt::Key_Insert, Qt::ControlModifier, 203},
      {Qt::Key_BracketRight, Qt::ControlModifier, 204}, {Qt::Key_Plus, Qt::AltModifier, 213},
      {Qt::Key_Insert, Qt::ShiftModifier, 205},   {Qt::Key_Q, Qt::AltModifier, 206},
      {Qt::Key_F, Qt::ControlModifier, 208},      {Qt::Key_A, Qt::ControlModifier, 209},
      {Qt::Key_W, Qt::ControlModifier, 211},      {Qt::Key_R, Qt::ControlModifier, 212},
      {Qt::Key_F9, Qt::ControlModifier, 501},     {Qt::Key_F1, Qt::AltModifier, 602},
      {Qt::Key_1, Qt::AltModifier, 8100},         {Qt::Key_2, Qt::AltModifier, 8200},
      {Qt::Key_3, Qt::AltModifier, 806},          {Qt::Key_4, Qt::AltModifier, 8400},
      {Qt::Key_5, Qt::AltModifier, 8500},         {Qt::Key_F11, Qt::NoModifier, 2011},
      {Qt::Key_F2, Qt::NoModifier, 2012},         {Qt::Key_F10, Qt::ShiftModifier, 2013},
      {Qt::Key_F9, Qt::NoModifier, 2014},         {Qt::Key_Delete, Qt::NoModifier, 0},
  };
  auto* e = new Editor(0);
  e->Pane()->SetText("abc");
  e->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(e));
  e->Pane()->setFocus();
  KeyCatcher catcher;
  // Only the editor's own actions are watched, so a key the pane handles itself leaves reached at
  // 0.
  for (QAction* action : e->findChildren<QAction*>()) action->installEventFilter(&catcher);
  for (const Key& k : keys) {
    SCOPED_TRACE(QKeySequence(QKeyCombination(k.modifiers, k.key)).toString().toStdString());
    catcher.reached = 0;
    QTest::keyClick(e->Pane(), k.key, k.modifiers);
    EXPECT_EQ(catcher.reached, k.command);
    // A key bound to two actions would arrive as ambiguous and reach neither.
    EXPECT_FALSE(catcher.ambiguous);
  }
  for (QAction* action : e->findChildren<QAction*>()) action->removeEventFilter(&catcher);

  // Del, Clear in the menu, deletes the selection, and the character after the cursor when there
  // is none: it stays a typing key.
  EXPECT_EQ(Shown(*e), "bc");
  // The plain Del in the table deleted the "a" after the cursor at position 0. Selecting from 1
  // back to 0 then covers "b".
  QTextCursor cursor = e->Pane()->textCursor();
  cursor.setPosition(1, QTextCursor::KeepAnchor);
  e->Pane()->setTextCursor(cursor);
  // Del with a selection removes the selected "b", leaving "c".
  QTest::keyClick(e->Pane(), Qt::Key_Delete);
  EXPECT_EQ(Shown(*e), "c");

  // Ctrl+C closes the editor rather than copying; the text was changed, so it asks first.
  QPointer<Editor> watched(e);
  dialogs.Answer(kit::MBID_NO);
  // Ctrl+C goes to the close command, and the text was changed by the deletes, so the Close
  // question appears and No closes.
  QTest::keyClick(e->Pane(), Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].title, "Close");
  EXPECT_TRUE(ProcessEventsUntil([&] { return !watched; }));
}

TEST_F(EditorTest, TheWindowMenuShowsTheMainWindowsListAndItsKeysReachTheMainWindow) {
  auto* e = new Editor(0);
  auto labels = [](QMenu* menu) {
    std::vector<std::string> shown;
    for (QAction* a : menu->actions()) shown.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return shown;
  };
  // Without a main window there is nothing to list and nowhere to send its keys.
  EXPECT_EQ(labels(e->PreparedMenu("~Window")), (std::vector<std::string>{"&Tile", "&Cascade"}));
  // A main-window command with no main window sounds one alarm.
  e->OnCommand(8100);
  EXPECT_EQ(dialogs.Alarms().size(), 1u);

  std::vector<int> ran;
  int listed = 0;
  // The main window hook is a pair: one function that adds its entries to the Window menu, and one
  // that runs a command sent from the editor.
  ui::MainWindow() = {[&](QMenu& menu) {
                        ++listed;
                        QMenu* inbox = menu.addMenu(QStringLiteral("&Inbox message index"));
                        QObject::connect(inbox->addAction(QStringLiteral("&0 - Index")), &QAction::triggered,
                                         [&] { ran.push_back(8101); });
                        menu.addAction(QStringLiteral("&Folder index"));
                      },
                      [&](int command) { ran.push_back(command); }};
  // Rebuilt each time the menu opens, never piled up.
  e->PreparedMenu("~Window");
  // The menu is prepared twice, and the list is called both times; the entries appear only once
  // after the separator.
  QMenu* window = e->PreparedMenu("~Window");
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(labels(window),
            (std::vector<std::string>{"&Tile", "&Cascade", "-", "&Inbox message index", "&Folder index"}));
  // Entry 3 is the Inbox submenu, and its first action runs through the hook's own connection.
  window->actions()[3]->menu()->actions()[0]->trigger();
  e->OnCommand(806);
  e->OnCommand(8500);
  // The commands reach the main window unchanged, with no further alarm.
  EXPECT_EQ(ran, (std::vector<int>{8101, 806, 8500}));
  EXPECT_EQ(dialogs.Alarms().size(), 1u);
  ui::MainWindow() = {};
  // Once the hook is cleared, the menu falls back to Tile and Cascade alone.
  EXPECT_EQ(labels(e->PreparedMenu("~Window")), (std::vector<std::string>{"&Tile", "&Cascade"}));
}
