/*
 * Checks the helpers that turn parsed index entries and folder entries into display rows. The
 * entry's status and file suffix choose the row attribute, and the view chooses the column order.
 * A submenu lists and labels the folders, and FindRow searches row texts in either direction. Rows
 * are built from `R, `A and `T markers. The rfind calls at position 0 check that a row starts with
 * the expected text.
 */
#include "shell/IndexRows.h"

#include <gtest/gtest.h>

#include "store/FolderEntry.h"
#include "store/FolderList.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"

namespace {

// Builds an index line from one fixed raw message under mail/<name>, then overwrites its status
// column before parsing, so the cases differ only in status and file suffix.
std::unique_ptr<store::MailEntry> Entry(const std::string& name, char status) {
  std::string line, path = "mail/" + name;
  store::BuildIndexLine("Date: Thu, 7 Dec 1995 14:30:00 +0100\nFrom: ann@x\nSubject: Hi\nTo: bob@y\n\nHello\n", line, path);
  line[store::kStatusColumn] = status;
  return store::ParseIndexLine(line, 1);
}

TEST(IndexRows, AttributesFollowStatusAndDirection) {
  struct Case {
    const char* name;
    char status;
    int inbox;
    int other;
  } cases[] = {
      {"30E70001.RCV", ' ', 7, 8},  // new
      {"30E70001.RCV", 'Y', 6, 7},  // read
      {"30E70001.RCV", 'R', 8, 9},  // replied
      {"30E70001.OUT", ' ', 7, 4},  // outgoing, unsent
      {"30E70001.OUT", 'S', 6, 5},  // outgoing, sent
  };
  // The same status gives different attributes for .RCV and .OUT names: a blank status gives 8 in
  // the message view for .RCV but 4 for .OUT.
  for (const auto& c : cases) {
    auto e = Entry(c.name, c.status);
    ASSERT_TRUE(e);
    EXPECT_EQ(shell::InboxRowAttribute(e->status()), c.inbox) << c.name << c.status;
    EXPECT_EQ(shell::MessageRowAttribute(*e), c.other) << c.name << c.status;
  }
}

TEST(IndexRows, RowTextsPutColumnsInEachViewsOrder) {
  auto e = Entry("30E70001.RCV", ' ');
  std::string inbox = shell::InboxRowText(*e, true);
  // Inbox rows put the sender before the subject and carry the recipient further on; outbox rows
  // start with the recipient and folder rows with the sender.
  EXPECT_EQ(inbox.rfind("`R`A7`A2`Tann@x`THi`T", 0), 0u) << inbox;
  EXPECT_NE(inbox.find("`Tbob@y"), std::string::npos);
  std::string outbox = shell::MessageRowText(*e, shell::MessageView::Outbox);
  EXPECT_EQ(outbox.rfind("`R`A8`Tbob@y`THi`T", 0), 0u) << outbox;
  std::string folder = shell::MessageRowText(*e, shell::MessageView::Folder);
  EXPECT_EQ(folder.rfind("`R`A8`Tann@x`THi`T", 0), 0u) << folder;
  // Unreadable dates and times are shown as the line has them.
  EXPECT_EQ(shell::RowDate("95/13/07"), "95/13/07");
  EXPECT_EQ(shell::RowTime("  :  "), "  :  ");
}

TEST(IndexRows, FolderRowAndSubmenuMarks) {
  store::FolderList list;
  for (int i = 0; i < 12; ++i) {
    auto f = store::NewFolderEntry();
    // The backtick in each description comes back as an apostrophe in the menu and row texts. The
    // third argument is false only for i == 1, and that folder is left out of the menu.
    store::UpdateFolderEntry(*f, "Folder `" + std::to_string(i), "t", i != 1, "F00" + std::to_string(i));
    list.entries.Add(std::move(f));
  }
  auto menu = shell::MoveCopyMenuFolders(list);
  ASSERT_EQ(menu.size(), 11u);  // the second is not listed
  // Menu marks run through digits and then letters, so the eleventh entry gets "~A".
  EXPECT_EQ(shell::MoveCopyMenuText(0, menu[0]->description), "~0 - Folder '0");
  // Listed by description: "Folder '10" sorts before "Folder '2".
  EXPECT_EQ(shell::MoveCopyMenuText(10, menu[10]->description), "~A - Folder '9");

  store::FolderEntry& f = *list.entries.At(0);
  f.newCount = 3;
  shell::FolderRowFacts facts;
  facts.pageOpen = true;
  facts.messageCount = 5;
  facts.size = 420;
  // The row holds the description, message count 5, new count 3, Y for the open page, and further
  // on size 420 and the folder's id.
  std::string row = shell::FolderRowText(f, facts);
  EXPECT_EQ(row.rfind("`R`A7`A2`TFolder '0`T5`T3`TY`T", 0), 0u) << row;
  EXPECT_NE(row.find("`T420`T`TF000"), std::string::npos) << row;
}

TEST(IndexRows, ManyWindowsRuleAndFind) {
  EXPECT_TRUE(shell::AskBeforeOpening(true, 3, 3));
  EXPECT_FALSE(shell::AskBeforeOpening(true, 3, 2));
  EXPECT_FALSE(shell::AskBeforeOpening(false, 3, 5));
  std::vector<std::string> rows = {"alpha", "Beta", "gamma beta"};
  auto at = [&](int r) { return rows[std::size_t(r)]; };
  // The search starts at the row after the given one, so -1 starts at row 0, and letter case is
  // ignored. Forward from row 2 finds nothing because the search does not wrap. Backward from row
  // 2 finds "Beta" at row 1.
  EXPECT_EQ(shell::FindRow(3, -1, true, "BETA", at), 1);
  EXPECT_EQ(shell::FindRow(3, 1, true, "beta", at), 2);
  EXPECT_EQ(shell::FindRow(3, 2, true, "beta", at), -1);
  EXPECT_EQ(shell::FindRow(3, 2, false, "beta", at), 1);
  // Only the first 300 characters of a row count.
  rows[0] = std::string(300, ' ') + "beta";
  // Going backward from row 1 leaves only row 0, whose match starts at character 300, past the
  // counted part.
  EXPECT_EQ(shell::FindRow(3, 1, false, "beta", at), -1);
  // Letters beyond ASCII in either case; a text in an 8-bit character set matches by its bytes.
  rows = {"Ann M\u00DCLLER", "caf\xE9 M\xDCLLER", "\xC4\xA2"};
  EXPECT_EQ(shell::FindRow(3, -1, true, "müller", at), 0);
  EXPECT_EQ(shell::FindRow(3, -1, true, "m\xDCller", at), 1);
  EXPECT_EQ(shell::FindRow(3, -1, true, "\xA2", at), 2);
}

}  // namespace
