/*
 * Tests for the MleWindow editing pane, driven through key and context-menu events, its menus'
 * aboutToShow signals and RunEditCommand, then checked through the shown text (toPlainText) and
 * the byte text (Text). The fixture restores default user settings before each test, sets a ">"
 * quote prefix and a wrap column of 74, and empties the clipboard, since the pane reads all of
 * these. WhenModal scripts the next modal dialog the pane opens. m_dialogs collects the message
 * boxes the pane raises so their titles and texts can be compared.
 */
#include "editor/ui/MleWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QTextBlock>
#include <fstream>
#include <sys/stat.h>

#include "editor/ui/ParagraphForm.h"
#include "editor/ui/SymbolForm.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

using editor::ui::MleWindow;
using testing_support::TestApp;
using testing_support::WhenModal;

// Leaves a picture of a dialog in the build tree (build/test/tests/editor/ui/<name>), for anyone
// without a display.
bool SavePicture(QWidget* dialog, const char* name) {
  // SCREENSHOT_DIR must expand to a string literal so it can join "/" at compile time; a failed
  // save returns false, which callers check with EXPECT_TRUE.
  return dialog->grab().save(QStringLiteral(SCREENSHOT_DIR "/") + QString::fromLatin1(name));
}

class MleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object must exist before the clipboard or any widget is touched, so this
    // runs first.
    TestApp();
    shell::CurrentSettings() = shell::UserSettings::Defaults();
    // PasteQuotedKeepsAnEmptyLineWithoutPrefix expects this ">" prefix, and
    // ParagraphDialogRewrapsAndIndentsTheSelection expects the 74 below as the dialog's first wrap
    // column.
    shell::SetField(shell::CurrentSettings().quotePrefix, ">");
    shell::CurrentSettings().wrapColumn = 74;
    // An empty clipboard is what keeps Paste disabled when the edit menu first opens.
    QApplication::clipboard()->clear();
  }

  // The pane's text with LF line ends, as a UTF-8 string for readable failures.
  static std::string Shown(const MleWindow& pane) { return pane.toPlainText().toStdString(); }

  static void Key(MleWindow& pane, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Only a press is sent, and sendEvent delivers it before returning, so the pane has acted on
    // the key when Key returns.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&pane, &press);
  }

  static void PlaceCursor(MleWindow& pane, int position) {
    // Positions count document characters, not bytes, so a multi-byte sequence shown as one
    // character takes one position.
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(position);
    pane.setTextCursor(cursor);
  }

  static void Select(MleWindow& pane, int from, int to) {
    // The anchor stays at `from` and the cursor ends at `to`, so the selection covers from..to.
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
  }

  // Answers the "Search" dialog with these fields and presses `button`.
  static void AnswerSearch(const QString& search, const QString& replace, bool caseSensitive, const QString& button,
                           const char* picture = nullptr) {
    WhenModal([=](QWidget* dialog) {
      // Fields and buttons are found by object name; the case checkbox is the first QCheckBox
      // child, found without a name.
      dialog->findChild<QLineEdit*>("search")->setText(search);
      dialog->findChild<QLineEdit*>("replace")->setText(replace);
      dialog->findChild<QCheckBox*>()->setChecked(caseSensitive);
      if (picture) {
        EXPECT_TRUE(SavePicture(dialog, picture));
      }
      dialog->findChild<QPushButton*>(button)->click();
    });
  }

  // A fresh member for each test, so Boxes() starts empty in every test.
  testing_support::ScriptedDialogs m_dialogs;
};

TEST_F(MleWindowTest, BytesComeBackUnchangedUntilEdited) {
  std::string binary;
  // Every byte value from 0 to 255 in order, NUL and bytes that are not valid UTF-8 included.
  for (int c = 0; c < 256; ++c) binary += char(c);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8", "gr\xc3\xbc\xc3\x9f dich\n"},
      {"ISO-8859-1", "caf\xe9 cr\xe8me\r\n"},
      {"invalid UTF-8", "\xff\xfe\x80 \xc3"},
      {"NULs", std::string("a\0b\0", 4)},
      {"every byte", binary},
      {"no-break space and CR", "a\xa0" "b\rc"},
  };
  for (const auto& c : cases) {
    MleWindow pane;
    pane.SetText(c.bytes);
    // Loading a text must not count as an edit, and Text() must return the loaded bytes exactly,
    // whatever their encoding.
    EXPECT_FALSE(pane.Modified()) << c.name;
    EXPECT_EQ(pane.Text(), c.bytes) << c.name;
  }
}

TEST_F(MleWindowTest, AnEditedTextKeepsItsEncoding) {
  MleWindow latin;
  latin.SetText("caf\xe9\xa0!");
  PlaceCursor(latin, 0);
  latin.insertPlainText("x");
  EXPECT_TRUE(latin.Modified());
  EXPECT_EQ(latin.Text(), "xcaf\xe9\xa0!");  // still ISO-8859-1; the no-break space stays one

  MleWindow nul;
  nul.SetText(std::string("a\0b", 3));
  PlaceCursor(nul, 0);
  nul.insertPlainText("x");
  EXPECT_EQ(nul.Text(), std::string("xa\0b", 4));

  // Each byte, and the line ends of either kind, survive an edit elsewhere in the text.
  std::vector<std::string> texts{"a\r\nb\r\n\r\nc", "a\n\rb", "a\r\n\rb"};
  // One text for each byte value, with the varying byte at index 1, which the failure message
  // prints.
  for (int c = 0; c < 256; ++c) texts.push_back(std::string("a") + char(c) + "b\n");
  for (const std::string& bytes : texts) {
    MleWindow pane;
    pane.SetText(bytes);
    PlaceCursor(pane, 0);
    pane.insertPlainText("x");
    EXPECT_TRUE(pane.Text() == "x" + bytes) << "byte " << int(static_cast<unsigned char>(bytes[1]));
  }

  MleWindow utf8;
  utf8.SetText("\xc3\xa9");
  // Position 1 stands after the two bytes, which show as one character, so the new character's
  // bytes must follow both.
  PlaceCursor(utf8, 1);
  utf8.insertPlainText(QString::fromUtf8("\xe2\x82\xac"));
  EXPECT_EQ(utf8.Text(), "\xc3\xa9\xe2\x82\xac");

  // A character beyond ISO-8859-1 in a Latin-1 text: the whole text becomes UTF-8 rather than lose it.
  latin.insertPlainText(QString::fromUtf8("\xe2\x82\xac"));
  // The cursor stayed after the earlier "x", so the new character lands at position 1, and the old
  // Latin-1 bytes are rewritten in their UTF-8 forms.
  EXPECT_EQ(latin.Text(), "x\xe2\x82\xac" "caf\xc3\xa9\xc2\xa0!");
}

TEST_F(MleWindowTest, TabInsertsBlanksToTheNextMultipleOfFour) {
  const struct {
    int column;
    int blanks;
  } cases[] = {{6, 2}, {8, 4}, {0, 4}, {5, 3}};
  for (const auto& c : cases) {
    MleWindow pane;
    pane.SetText("0123456789");
    PlaceCursor(pane, c.column);
    Key(pane, Qt::Key_Tab);
    EXPECT_EQ(Shown(pane), std::string("0123456789").insert(std::size_t(c.column), std::size_t(c.blanks), ' ')) << c.column;
    // CursorColumn is one-based: from column 6 two blanks leave the cursor at offset 8, reported
    // as 9.
    EXPECT_EQ(pane.CursorColumn(), c.column + c.blanks + 1);
  }
  MleWindow readOnly;
  readOnly.SetText("ab");
  readOnly.SetReadOnly(true);
  // A read-only pane ignores Tab and inserts nothing.
  Key(readOnly, Qt::Key_Tab);
  EXPECT_EQ(Shown(readOnly), "ab");
}

TEST_F(MleWindowTest, CtrlXAndCtrlYDeleteTheLinesCharacters) {
  for (int key : {Qt::Key_X, Qt::Key_Y})
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
      MleWindow pane;
      pane.SetText("one\ntwo\nthree");
      // Position 5 lies inside "two"; the key removes that line's characters but keeps its line
      // end, leaving an empty line between the others.
      PlaceCursor(pane, 5);
      Key(pane, key, modifiers);
      EXPECT_EQ(Shown(pane), "one\n\nthree");
      pane.SetReadOnly(true);
      PlaceCursor(pane, 1);
      // Once read-only, the same key leaves the text untouched.
      Key(pane, key, modifiers);
      EXPECT_EQ(Shown(pane), "one\n\nthree");
    }
}

TEST_F(MleWindowTest, CursorFieldFollowsTheCursor) {
  MleWindow pane;
  std::vector<std::pair<int, int>> reports;
  // CursorMoved carries a one-based line and column.
  QObject::connect(&pane, &MleWindow::CursorMoved, [&](int line, int column) { reports.emplace_back(line, column); });
  pane.SetText("one\ntwo");
  PlaceCursor(pane, 6);
  PlaceCursor(pane, 6);  // no change, no report
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(2, 3));
  // Placing the cursor twice at one spot yields only one report of (2, 3).
  EXPECT_EQ(std::count(reports.begin(), reports.end(), std::make_pair(2, 3)), 1);
  EXPECT_EQ(pane.CursorFieldText(), "L 2  C 3     ");
}

TEST_F(MleWindowTest, ClipboardCommands) {
  MleWindow pane;
  pane.SetText("alpha beta");
  Select(pane, 0, 5);
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_COPY));
  Select(pane, 6, 10);
  // Append adds the selection to the clipboard after a newline, so "alpha" and "beta" end up on
  // two lines.
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_APPEND));
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha\nbeta");

  // Copy all keeps the selection it found.
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_COPYALL));
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha beta");
  EXPECT_EQ(pane.textCursor().selectedText(), "beta");

  // A read-only pane's cut copies and leaves the text.
  pane.SetReadOnly(true);
  Select(pane, 0, 5);
  // In a read-only pane Cut still succeeds, but only copies; Paste, Clear and Paste quoted are
  // refused.
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_CUT));
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
  EXPECT_EQ(Shown(pane), "alpha beta");
  EXPECT_FALSE(pane.CommandEnabled(editor::ui::CMD_PASTE));
  EXPECT_FALSE(pane.CommandEnabled(editor::ui::CMD_CLEAR));
  EXPECT_FALSE(pane.RunEditCommand(editor::ui::CMD_PASTEQUOTED));
}

TEST_F(MleWindowTest, PasteQuotedKeepsAnEmptyLineWithoutPrefix) {
  MleWindow pane;
  pane.SetText("Before\n");
  // Position 7 is just past "Before\n", the start of the empty last line.
  PlaceCursor(pane, 7);
  QApplication::clipboard()->setText("first line\n\nlast line without end");
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_PASTEQUOTED));
  // Each pasted line gets the ">" prefix from SetUp except the empty one, and the last line gains
  // a line end it lacked.
  EXPECT_EQ(Shown(pane), "Before\n>first line\n\n>last line without end\n");
  // The cursor ends after the pasted text, here the end of the document.
  EXPECT_EQ(pane.textCursor().position(), int(pane.toPlainText().size()));
}

TEST_F(MleWindowTest, EditMenuFollowsThePaneAndTheClipboard) {
  MleWindow pane;
  QMenu edit;
  pane.AddEditCommands(&edit);
  QAction* own = edit.addAction("Write to file...");  // an owner's item stays the owner's
  // Each pane action keeps its command number in data(), and this finds an action by that number.
  auto item = [&](int command) {
    for (QAction* a : edit.actions())
      if (a->data().toInt() == command) return a;
    return static_cast<QAction*>(nullptr);
  };
  pane.SetText("text");
  // Enabled states are refreshed only when the menu is about to show, so each check follows an
  // emitted aboutToShow.
  emit edit.aboutToShow();
  EXPECT_FALSE(item(editor::ui::CMD_PASTE)->isEnabled());
  EXPECT_FALSE(item(editor::ui::CMD_COPY)->isEnabled());
  EXPECT_TRUE(item(editor::ui::CMD_COPYALL)->isEnabled());
  EXPECT_FALSE(item(editor::ui::CMD_FINDAGAIN)->isEnabled());
  // The owner's own action is never disabled by the pane's refresh.
  EXPECT_TRUE(own->isEnabled());
  QApplication::clipboard()->setText("x");
  pane.selectAll();
  emit edit.aboutToShow();
  EXPECT_TRUE(item(editor::ui::CMD_PASTE)->isEnabled());
  EXPECT_TRUE(item(editor::ui::CMD_COPY)->isEnabled());
  EXPECT_EQ(item(editor::ui::CMD_FINDAGAIN)->shortcut(), QKeySequence("Ctrl+A"));
  // With the whole text selected, Clear empties the pane.
  item(editor::ui::CMD_CLEAR)->trigger();
  EXPECT_EQ(Shown(pane), "");
}

TEST_F(MleWindowTest, DateTimeSubmenuHoldsTwelveEntriesWithASeparatorAfterTheNinth) {
  MleWindow pane;
  QMenu insert;
  pane.AddInsertCommands(&insert);
  // The insert menu's first action carries the date/time submenu, whose entries are built when it
  // is about to show.
  QMenu* dates = insert.actions().at(0)->menu();
  ASSERT_NE(dates, nullptr);
  emit insert.aboutToShow();
  emit dates->aboutToShow();
  const QList<QAction*> items = dates->actions();
  // Twelve entries plus one separator make thirteen actions, the separator at index 9.
  ASSERT_EQ(items.size(), 13);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(items[i]->isSeparator(), i == 9) << i;
  EXPECT_TRUE(items[0]->text().startsWith("&1 - "));
  EXPECT_TRUE(items[12]->text().startsWith("&12 - "));
  EXPECT_EQ(items[12]->data().toInt(), 436);
  // The last format is the 24-hour time: "HH:MM".
  EXPECT_TRUE(QRegularExpression("^&12 - \\d\\d:\\d\\d$").match(items[12]->text()).hasMatch()) << items[12]->text().toStdString();
  std::tm when{};
  // The time fields are set by hand, so DateTimeItemText's output does not depend on the clock.
  when.tm_year = 126, when.tm_mon = 11, when.tm_mday = 5, when.tm_hour = 9, when.tm_min = 7, when.tm_wday = 6;
  EXPECT_EQ(MleWindow::DateTimeItemText(0, when), "&1 - Sat Dec 5 2026 09:07 AM");
  // The first argument is zero-based while the label number is one-based: 0 gives "&1", 9 gives
  // "&10".
  EXPECT_EQ(MleWindow::DateTimeItemText(9, when), "&10 - 9:07 AM");

  // Index 11 holds the eleventh entry because of the separator at 9; triggering it inserts the
  // time into the empty pane.
  items[11]->trigger();  // item 11: "%I:%M %p"
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d [AP]M$").match(pane.toPlainText()).hasMatch()) << Shown(pane);
  pane.SetReadOnly(true);
  emit insert.aboutToShow();
  // After the pane turns read-only, the next refresh disables the whole submenu.
  EXPECT_FALSE(dates->menuAction()->isEnabled());
}

TEST_F(MleWindowTest, BlockMenuSelectsTheParagraphAroundTheCursor) {
  MleWindow pane;
  QMenu block;
  pane.AddBlockCommands(&block);
  pane.SetText("first\n\nsecond one\nsecond two\n\nthird");
  // Position 10 falls inside "second one", the paragraph bounded by the empty lines around it.
  PlaceCursor(pane, 10);
  emit block.aboutToShow();
  // QTextCursor reports each line end in a selection as a paragraph separator, so both of the
  // paragraph's line ends appear in it.
  EXPECT_EQ(pane.textCursor().selectedText(), QString("second one") + QChar::ParagraphSeparator + "second two" + QChar::ParagraphSeparator);
  for (QAction* a : block.actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  // Remove CR's on it joins the paragraph and leaves the others.
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_REMOVECR));
  // The paragraph's lines are joined with a blank, and the empty lines around it stay.
  EXPECT_EQ(Shown(pane), "first\n\nsecond one second two\n\nthird");
  EXPECT_EQ(pane.textCursor().selectedText(), QString("second one second two") + QChar::ParagraphSeparator);

  // On an empty line, or in a read-only pane, nothing is chosen and the commands stay off.
  PlaceCursor(pane, 6);
  emit block.aboutToShow();
  EXPECT_FALSE(pane.textCursor().hasSelection());
  EXPECT_FALSE(block.actions().at(0)->isEnabled());
}

TEST_F(MleWindowTest, RemoveCRsOnTwoLinesAnEmptyLineAndAThird) {
  MleWindow pane;
  pane.SetText("one\r\ntwo\r\n\r\nthree");
  pane.selectAll();
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_REMOVECR));
  EXPECT_EQ(Shown(pane), "one two\n\nthree");
  // The pane shows LF line ends, but Text() writes back the CRLF ends the text came with.
  EXPECT_EQ(pane.Text(), "one two\r\n\r\nthree");  // the text keeps its kind of line end
}

TEST_F(MleWindowTest, CaseTransformations) {
  const struct {
    int command;
    const char* out;
  } cases[] = {
      {editor::ui::CMD_UPPERCASE, "HELLO WORLD-ÉTÈ 42"},
      {editor::ui::CMD_LOWERCASE, "hello world-étè 42"},
      {editor::ui::CMD_MIXEDCASE, "Hello World-étè 42"},
      {editor::ui::CMD_TOGGLECASE, "HEllO wORLD-Étè 42"},
      {editor::ui::CMD_ROT13, "urYYb Jbeyq-éGÈ 42"},
  };
  for (const auto& c : cases) {
    MleWindow pane;
    pane.SetText("heLLo World-éTÈ 42");
    pane.selectAll();
    ASSERT_TRUE(pane.RunEditCommand(c.command));
    EXPECT_EQ(Shown(pane), c.out) << c.command;
    // The whole result stays selected afterwards.
    EXPECT_EQ(pane.textCursor().selectedText().size(), pane.toPlainText().size());
  }
}

TEST_F(MleWindowTest, SearchReplaceAndFindAgain) {
  MleWindow pane;
  pane.SetText("Cat cat CAT");
  AnswerSearch("cat", "", true, "Search", "search-dialog.png");
  pane.RunEditCommand(editor::ui::CMD_FIND);
  // Case-sensitive, the first match of "cat" is the lower-case word at position 4.
  EXPECT_EQ(pane.textCursor().selectionStart(), 4);
  EXPECT_EQ(pane.Find().search, "cat");
  EXPECT_TRUE(pane.Find().caseSensitive);

  // Find() hands back the stored search, and changing it changes what Find again looks for.
  pane.Find().caseSensitive = false;
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_FINDAGAIN));
  // Searching on from the current match, ignoring case, finds "CAT" at 8.
  EXPECT_EQ(pane.textCursor().selectionStart(), 8);
  EXPECT_TRUE(m_dialogs.Boxes().empty());
  // With no match after position 8 the pane raises one box with a help button.
  pane.RunEditCommand(editor::ui::CMD_FINDAGAIN);  // nothing after the last
  ASSERT_EQ(m_dialogs.Boxes().size(), 1u);
  EXPECT_EQ(m_dialogs.Boxes()[0].title, "Search");
  EXPECT_EQ(m_dialogs.Boxes()[0].text, "Search string not found");
  EXPECT_EQ(m_dialogs.Boxes()[0].help, kit::HelpButton::Yes);

  AnswerSearch("cat", "dog", false, "Replace");
  pane.RunEditCommand(editor::ui::CMD_FIND);
  EXPECT_EQ(Shown(pane), "dog cat CAT");

  // Replace All with a replacement that holds the search text ends after one pass.
  AnswerSearch("cat", "cats", false, "Replace All");
  pane.RunEditCommand(editor::ui::CMD_FIND);
  // Both remaining matches are replaced once each; the inserted "cats" is not searched again, and
  // no box is raised.
  EXPECT_EQ(Shown(pane), "dog cats cats");
  EXPECT_EQ(m_dialogs.Boxes().size(), 1u);
}

TEST_F(MleWindowTest, ReplaceAllWithoutAMatchIsSilentButASearchIsNot) {
  MleWindow pane;
  pane.SetText("nothing here");
  AnswerSearch("absent", "x", false, "Replace All");
  pane.RunEditCommand(editor::ui::CMD_FIND);
  // Replace All that finds nothing raises no box and leaves the text unmodified.
  EXPECT_TRUE(m_dialogs.Boxes().empty());
  EXPECT_FALSE(pane.Modified());

  AnswerSearch("absent", "x", false, "Replace");
  pane.RunEditCommand(editor::ui::CMD_FIND);
  // A single Replace that finds nothing raises a box; a cancelled search raises none.
  EXPECT_EQ(m_dialogs.Boxes().size(), 1u);

  AnswerSearch("absent", "", false, "Cancel");
  pane.RunEditCommand(editor::ui::CMD_FIND);
  EXPECT_EQ(m_dialogs.Boxes().size(), 1u);
}

TEST_F(MleWindowTest, ContextMenusOfReadOnlyAndEditablePanes) {
  // The menu the pane opens for a click with the right button (the viewport receives the click).
  auto open = [](MleWindow& pane) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), pane.mapToGlobal(QPoint(5, 5)));
    // The click goes to the viewport, the widget that takes mouse events for the pane, which opens
    // its menu as a direct child.
    QApplication::sendEvent(pane.viewport(), &event);
    QMenu* shown = nullptr;
    for (QMenu* menu : pane.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
      if (menu->isVisible()) shown = menu;
    return shown;
  };
  auto texts = [&](MleWindow& pane) {
    QMenu* menu = open(pane);
    if (!menu) return QString("no menu");
    QStringList out;
    for (QAction* a : menu->actions()) {
      out << a->text();
      if (a->menu())
        for (QAction* sub : a->menu()->actions()) out << ">" + sub->text() + (sub->isEnabled() ? "" : " (off)");
    }
    menu->close();
    return out.join('|');
  };
  MleWindow pane;
  pane.SetText("word");
  pane.SetReadOnly(true);
  // A read-only pane offers Reply and Forward and no editing entries; an editable one offers Send,
  // clipboard editing and the Insert submenu.
  EXPECT_EQ(texts(pane).toStdString(), "&Reply|&Forward|&Copy|&Append|&Web browser|&Ftp");
  pane.SetReadOnly(false);
  EXPECT_EQ(texts(pane).toStdString(),
            "&Send|Cu&t|&Copy|&Append|&Paste|Paste &quoted|&Insert|>&Date/Time (off)|>&Phrase (off)|&Spell check|"
            "&Thesaurus|&Web browser|&Ftp");

  // An owner's command is handed on; the pane's own is carried out.
  std::vector<int> asked;
  QObject::connect(&pane, &MleWindow::CommandRequested, [&](int c) { asked.push_back(c); });
  QMenu* menu = open(pane);
  ASSERT_NE(menu, nullptr);
  // The first entry, Send, is not carried out by the pane but raised as CommandRequested with its
  // command number.
  menu->actions().at(0)->trigger();
  menu->close();
  EXPECT_EQ(asked, std::vector<int>{editor::ui::CMD_REPLYSEND});
}

TEST_F(MleWindowTest, WordAtTheCursor) {
  MleWindow pane;
  pane.SetText("see http://example.org/x now");
  // Position 10 lies inside the address, which is the whole word between the blanks.
  PlaceCursor(pane, 10);
  EXPECT_EQ(pane.WordAtCursor(), "http://example.org/x");
  // Position 3 stands between "see" and the blank, and the expected word is still the address, not
  // "see".
  PlaceCursor(pane, 3);
  EXPECT_EQ(pane.WordAtCursor(), "http://example.org/x");
  // Selected by a double-click: the cursor stands after the word, before " now".
  QTextCursor selected(pane.document());
  selected.setPosition(4);
  // The selection runs from 4 to 24, the address's 20 characters, leaving the cursor just before "
  // now".
  selected.setPosition(24, QTextCursor::KeepAnchor);
  pane.setTextCursor(selected);
  EXPECT_EQ(pane.WordAtCursor(), "http://example.org/x");
}

TEST_F(MleWindowTest, ReadFromFileSelectsWhatItInserted) {
  testing_support::TempDir dir;
  std::string path = dir.Path() + "/in.txt";
  std::string bytes(10000, 'x');
  // 10000 x's, one Latin-1 byte and "nd" make 10003 bytes, which read as 10003 characters.
  bytes += "\xe9nd";
  std::ofstream(path, std::ios::binary) << bytes;
  MleWindow pane;
  pane.SetText("ab");
  PlaceCursor(pane, 1);
  pane.ReadFromFile(QString::fromStdString(path));
  EXPECT_EQ(pane.textCursor().selectionStart(), 1);
  // The file is inserted at position 1, between "a" and "b", and selected: from 1 to 1 + 10003 =
  // 10004.
  EXPECT_EQ(pane.textCursor().selectionEnd(), 1 + int(bytes.size()));
  // Byte 0 is "a" and bytes 1 to 10000 are x's, so offset 10000 is the last x, followed by the
  // two-byte UTF-8 form of the Latin-1 character, "nd" and "b".
  EXPECT_EQ(pane.Text().substr(10000, 6), "x\xc3\xa9nd" "b");  // a Latin-1 file inside a UTF-8 text

  // What cannot be read as a file is refused before a byte is inserted: a FIFO would block and a
  // device might never end.
  std::string fifo = dir.Path() + "/fifo";
  // A FIFO with no writer, which the pane must refuse rather than open and wait on.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string text;
  } refused[] = {
      {dir.Path() + "/missing", "Error 2 opening " + dir.Path() + "/missing"},
      {dir.Path(), "Error 21 opening " + dir.Path()},
      {fifo, "Error 22 opening " + fifo},
      {"/dev/zero", "Error 22 opening /dev/zero"},
  };
  const std::string before = pane.Text();
  for (const auto& r : refused) pane.ReadFromFile(QString::fromStdString(r.path));
  // Each refused path raises exactly one Error box, with the text listed for it, and the pane's
  // text stays as it was.
  ASSERT_EQ(m_dialogs.Boxes().size(), std::size(refused));
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_EQ(m_dialogs.Boxes()[i].title, "Error");
    EXPECT_EQ(m_dialogs.Boxes()[i].text, refused[i].text);
  }
  EXPECT_EQ(pane.Text(), before);
}

TEST_F(MleWindowTest, SymbolDialogOpensOnAAndInsertsTheEnteredCell) {
  EXPECT_EQ(editor::ui::SymbolForm::CodeOf(0, 0), 1);
  EXPECT_EQ(editor::ui::SymbolForm::CodeOf(15, 15), 0);
  MleWindow pane;
  pane.SetText("");
  WhenModal([](QWidget* dialog) {
    auto* form = static_cast<editor::ui::SymbolForm*>(dialog);
    EXPECT_EQ(form->windowTitle(), "ASCII Symbol Selection");
    // The symbol dialog opens with 'A' as its chosen symbol.
    EXPECT_EQ(form->Symbol(), 'A');
    EXPECT_TRUE(SavePicture(form, "symbol-form.png"));
    form->EnterCell(14, 8);  // code 233
  });
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_SYMBOL));
  // The entered cell's code, 233 by the comment above, is inserted as the character with that
  // code.
  EXPECT_EQ(pane.toPlainText(), QString(QChar(233)));
  WhenModal([](QWidget* dialog) { static_cast<editor::ui::SymbolForm*>(dialog)->EnterCell(15, 15); });
  pane.RunEditCommand(editor::ui::CMD_SYMBOL);
  // The cell giving code 0 inserts a NUL, and Text() holds the first character in its two-byte
  // UTF-8 form followed by a NUL byte.
  EXPECT_EQ(pane.Text(), std::string("\xc3\xa9\0", 3));
}

TEST_F(MleWindowTest, ParagraphDialogRewrapsAndIndentsTheSelection) {
  // Clears the session's remembered values, so the dialog starts from the wrap column 74 set in
  // SetUp.
  editor::ui::ParagraphForm::ResetSession();
  MleWindow pane;
  pane.SetText("aaa bbb ccc\nddd");
  pane.selectAll();
  WhenModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Paragraph Formatting Options");
    EXPECT_EQ(dialog->findChild<QSpinBox*>("wrap")->value(), 74);  // the user's wrap column at first
    dialog->findChild<QSpinBox*>("wrap")->setValue(10);
    dialog->findChild<QSpinBox*>("spaces")->setValue(2);
    EXPECT_TRUE(SavePicture(dialog, "paragraph-form.png"));
    dialog->findChild<QPushButton*>("Indent")->click();
    dialog->findChild<QPushButton*>("Done")->click();
  });
  ASSERT_TRUE(pane.RunEditCommand(editor::ui::CMD_PARAGRAPH));
  // With a wrap of 10 and a two-space indent, "  aaa bbb" is 9 characters and adding " ccc" would
  // make 13, so the line breaks there.
  EXPECT_EQ(Shown(pane), "  aaa bbb\n  ccc ddd");
  // What the user typed stays for the session.
  EXPECT_EQ(editor::ui::ParagraphForm::SessionWrapColumn(), 10);
  WhenModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->findChild<QSpinBox*>("wrap")->value(), 10);
    // The button's object name ends in a blank and is used as it stands.
    dialog->findChild<QPushButton*>("Rewrap ")->click();
    dialog->findChild<QPushButton*>("Done")->click();
  });
  pane.selectAll();
  pane.RunEditCommand(editor::ui::CMD_PARAGRAPH);
  // Rewrapping drops the indent: "aaa bbb ccc" would be 11 characters, over 10, so "ccc" starts
  // the second line.
  EXPECT_EQ(Shown(pane), "aaa bbb\nccc ddd");
}

TEST_F(MleWindowTest, AFontOrColourSetFromOutsideIsReported) {
  MleWindow pane;
  testing_support::RecordingWindow form;
  pane.SetOwner(form.Ref());
  int reports = 0;
  QObject::connect(&pane, &MleWindow::PaneStyleChanged, [&] { ++reports; });
  // The pane's own setters change colours and font without raising PaneStyleChanged.
  pane.SetColors(Qt::blue, Qt::yellow);
  pane.SetTextFont(QFont("Monospace", 11));
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(pane.Foreground(), QColor(Qt::blue));
  QFont dropped("Serif", 14);
  // A font set straight through QWidget::setFont is reported, and UM_PANESTYLE is posted to the
  // owner given to SetOwner.
  pane.setFont(dropped);
  EXPECT_GE(reports, 1);
  auto posted = form.Take();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted[0].id, shell::UM_PANESTYLE);
}

TEST_F(MleWindowTest, AMegabyteLineAndBinaryBytesAreShown) {
  std::string line(1 << 20, 'x');
  // Every 997th byte of the 1 MiB line becomes i % 256, starting with a NUL at index 0, so binary
  // bytes are spread through it.
  for (std::size_t i = 0; i < line.size(); i += 997) line[i] = char(i % 256);
  MleWindow pane;
  pane.SetWordWrap(true);
  pane.resize(400, 300);
  pane.show();
  pane.SetText(line);
  // Processing events lets the wrapped layout of the long line run before the bytes are compared.
  QApplication::processEvents();
  EXPECT_EQ(pane.Text(), line);
  // Moves to the end of the line, past any wrapped rows, so CursorLine must report at least 1.
  PlaceCursor(pane, int(pane.toPlainText().size()));
  QApplication::processEvents();
  EXPECT_GE(pane.CursorLine(), 1);
  pane.SetWordWrap(false);
  QApplication::processEvents();
  // After switching wrap off, an insert at the end must still return every original byte followed
  // by "y".
  pane.insertPlainText("y");
  EXPECT_EQ(pane.Text(), line + "y");
}

}  // namespace
