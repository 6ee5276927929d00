/*
 * Builds a mail directory of five messages and an index made from them with BuildIndexLine, then
 * deletes one message file. It loads the index, resorts it by subject and checks which entries
 * SearchMailList returns and in what order. The hits point into the loaded list, so they are
 * checked against list->entries and live only as long as the list does.
 */
#include <gtest/gtest.h>

#include "addressing/MailListSearch.h"
#include "store/IndexLine.h"
#include "store/MailList.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

TEST(SearchMailList, KeepsEveryHitInListOrder) {
  TempDir dir;
  struct File {
    const char* name;
    const char* subject;
    const char* body;
  } files[] = {
      {"30E70001.RCV", "Lunch", "see you at noon"},
      {"30E70002.RCV", "Lunch", "the invoice is attached"},
      {"30E70003.RCV", "Lunch", "Invoice again"},
      {"30E70004.RCV", "Other", "invoice"},
      {"30E70005.RCV", "Lunch", "invoice, but the file is gone"},
  };
  std::string index;
  for (const auto& f : files) {
    std::string text = std::string("From: ann\nSubject: ") + f.subject + "\n\n" + f.body + "\n";
    // Each index line is built from the text and its full path before the file is written, so the
    // fifth line stays in the index after its file is removed.
    std::string line, path = dir / (std::string("mail/") + f.name);
    store::BuildIndexLine(text, line, path);
    dir.Write(std::string("mail/") + f.name, text);
    index += line + "\r\n";
  }
  dir.Write("mail/ostr.ndx", index);
  std::remove((dir / "mail/30E70005.RCV").c_str());

  auto list = store::LoadMailList(dir / "mail/ostr.ndx");
  // Subject descending puts "Other" before the four "Lunch" entries; the other two keys are off,
  // so ties are left to the load order.
  list->sortSpec.key = {store::kSortSubject, store::kNoSort, store::kNoSort};
  list->sortSpec.direction = {store::kDescending, store::kAscending, store::kAscending};
  store::ResortMailList(*list);

  // Equal subjects keep the newest-first order they were loaded in; every hit among them is kept.
  auto hits = addressing::SearchMailList(*list, "{B}invoice");
  std::vector<std::string> names;
  for (const store::MailEntry* hit : hits) names.push_back(hit->fileName());
  EXPECT_EQ(names, (std::vector<std::string>{"30E70004.RCV", "30E70003.RCV", "30E70002.RCV"}));
  for (const store::MailEntry* hit : hits) EXPECT_TRUE(list->entries.Contains(hit));

  // A missing message file is no hit, even for an expression that an empty message would match.
  EXPECT_EQ(addressing::SearchMailList(*list, "!zebra").size(), 4u);
}

}  // namespace
