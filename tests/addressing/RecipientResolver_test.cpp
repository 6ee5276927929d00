/*
 * Tests recipient resolution against a book and group file written into a temporary working
 * directory: aliases, group tags and to-lines, $-named list files, escapes, loops, the depth
 * limit, progress reports, the registry-based ResolveRecipients, ExpandHeaderAliases, and
 * resolving while another thread edits the collections. SetUp reloads both collections for every
 * test. Resolve clears the expansion marks once per simulated message and feeds each header text
 * to one resolver, so names expanded in an earlier text of the same message add nothing later.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "addressing/HeaderAliases.h"
#include "addressing/RecipientResolver.h"
#include "kit/ObjectRegistry.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

using addressing::AddressBook;
using addressing::AddressGroupManager;
using addressing::ClearFirst;
using addressing::RecipientResolver;
using Texts = std::vector<std::string>;

// Longer than the 519 characters a resolved text is cut to, so both the "long" alias and the first
// line of long.lst come out as 519 x's.
const std::string kLong(600, 'x');

class Recipients : public ::testing::Test {
 protected:
  void SetUp() override {
    // Book lines hold full name, address, popup flag and alias between backslashes. A group starts
    // with "!tag\to-line\flag" and lists members after +, and the "-" line never shows up in any
    // result. team.lst has blank and padded lines and names itself, while loop1.LST and loop2.lst
    // name each other through a sub/.. path.
    m_dir.WriteAll({
        {"ostr.adr",
         "Anna Berg\\anna@berg.example\\N\\anna\r\n"
         "Anna Two\\anna2@x.example\\N\\ANNA\r\n"
         "Bob Stone\\bob@stone.example\\N\\bob\r\n"
         "Friends alias\\Friends of mine\\N\\pals\r\n"
         "Long\\" + kLong + "\\N\\long\r\n"
         "Loop\\loop\\N\\loop\r\n"},
        {"ostr.grp",
         "!friends\\Friends of mine\\N\r\n"
         "+anna\r\n"
         "-disabled@x.example\r\n"
         "+carol@c.example\r\n"
         "+friends\r\n"
         "!team\\Team\\N\r\n"
         "+bob,$team.lst\r\n"
         "!staff\\Everyone\\N\r\n"
         "+staff@x.example\r\n"
         "!everyone\\All\\N\r\n"
         "+all@x.example\r\n"},
        {"team.lst", "dave@d.example\r\n\r\n  \r\nerin@e.example \t\r\n$team.lst\r\n"},
        {"loop1.LST", "$loop2.lst\n"},
        {"loop2.lst", "$sub/../loop1.LST\nfrank@f.example\n"},
        {"sub/keep", ""},
        {"long.lst", kLong + "\nnext@n.example"},
        {"secret.txt", "root@localhost\n"},
    });
    // A nonzero result stops the test here, before any case runs against a half-loaded collection.
    ASSERT_EQ(m_book.Load("ostr.adr", ClearFirst::Yes), 0);
    ASSERT_EQ(m_groups.Load("ostr.grp", ClearFirst::Yes), 0);
  }

  // One message: marks cleared once, then each text in turn (To, Cc, Bcc).
  Texts Resolve(std::initializer_list<std::string> texts, Texts* progress = nullptr) {
    // Marks are cleared once for all texts, not per text, which is what lets a later Bcc text skip
    // names the To text already expanded.
    m_book.ClearExpansionMarks();
    m_groups.ClearExpansionMarks();
    Texts out;
    // The progress callback is always installed; it only records when the caller passes a vector.
    RecipientResolver resolver(&m_book, &m_groups, [progress](const std::string& s) {
      if (progress) progress->push_back(s);
    });
    for (const std::string& text : texts) resolver.ResolveRecipients(text, [&out](const std::string& r) { out.push_back(r); });
    return out;
  }

  // m_dir must be declared before m_here: members are built in declaration order and destroyed in
  // reverse, so the directory exists before m_here takes its path and outlives it.
  testing_support::TempDir m_dir;
  testing_support::WorkingDirectory m_here{m_dir.Path()};
  AddressBook m_book;
  AddressGroupManager m_groups;
};

TEST_F(Recipients, TokensResolveAsWritten) {
  // Each row is one To text resolved as a fresh message. Tokens are split on commas without
  // trimming, so " bob" after "anna, " is not found and goes out with its space. An escaped token
  // goes out without its backslash, and a loop that reaches no address yields nothing.
  struct Case {
    const char* name;
    const char* text;
    Texts expected;
  } cases[] = {
      {"second alias keeps its space and is not looked up", "anna, bob", {"anna@berg.example", " bob"}},
      {"escape sends the rest unlooked", "\\anna,\\", {"anna", ""}},
      {"empty tokens and a final comma", ",,anna,,bob,", {"anna@berg.example", "bob@stone.example"}},
      {"same alias twice: the first entry in book order", "ANNA", {"anna@berg.example"}},
      {"alias to a group's to-line; a group naming itself adds nothing",
       "pals", {"anna@berg.example", "carol@c.example"}},
      {"group by tag", "FRIENDS", {"anna@berg.example", "carol@c.example"}},
      {"to-line before tag", "everyone", {"staff@x.example"}},
      {"group then list file naming itself", "team", {"bob@stone.example", "dave@d.example", "erin@e.example"}},
      {"list files naming each other", "$loop1.LST", {"frank@f.example"}},
      {"only list files are read", "$secret.txt,$sub,$missing.lst,$.lst", {}},
      {"over-long texts are cut", "long,$long.lst", {kLong.substr(0, 519), kLong.substr(0, 519), "next@n.example"}},
      {"an alias expanding to itself", "loop", {}},
      {"unknown names go out as written", "Stranger <s@x.example>, nobody",
       {"Stranger <s@x.example>", " nobody"}},
      {"a name repeated in one text expands once; addresses repeat",
       "anna,a@x,bob,anna,a@x", {"anna@berg.example", "a@x", "bob@stone.example", "a@x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve({c.text}), c.expected) << c.name;
}

TEST_F(Recipients, AliasChainsResolveToTheirDepthLimitAndNoFurther) {
  // chain<i> stands for chain<i+1>; the last one for an address.
  const auto chainBook = [](int length) {
    std::string book;
    for (int i = 0; i < length; ++i)
      book += "C\\chain" + std::to_string(i + 1) + "\\N\\chain" + std::to_string(i) + "\r\n";
    return book + "C\\end@x.example\\N\\chain" + std::to_string(length) + "\r\n";
  };
  struct Case {
    int length;
    Texts expected;
    std::size_t boxes;
  } cases[] = {
      {addressing::kMaxExpansionDepth - 2, {"end@x.example", "mine@x.example"}, 0},
      {100000, {"mine@x.example"}, 1},  // once a stack overflow
  };
  for (const Case& c : cases) {
    // Each case gets its own ScriptedDialogs, and the case checks only that object's boxes.
    testing_support::ScriptedDialogs dialogs;
    m_dir.Write("chain.adr", chainBook(c.length));
    ASSERT_EQ(m_book.Load("chain.adr", ClearFirst::Yes), 0);
    // Whether or not the chain reaches its end, the address after it is still resolved, so one
    // too-deep name does not lose the rest of the text.
    EXPECT_EQ(Resolve({"chain0,mine@x.example"}), c.expected) << c.length;
    ASSERT_EQ(dialogs.Boxes().size(), c.boxes) << c.length;
    if (c.boxes) {
      // rfind with position 0 returns 0 only when the box text begins with this prefix; the chain
      // name that follows is not checked.
      EXPECT_EQ(dialogs.Boxes()[0].text.rfind("Recipients nested more than 64 levels deep were not expanded: chain", 0),
                0u);
    }
  }
}

TEST_F(Recipients, BccPassOfTheSameMessageSkipsWhatToExpanded) {
  EXPECT_EQ(Resolve({"anna, carol@c.example", "", "anna,carol@c.example,team"}),
            (Texts{"anna@berg.example", " carol@c.example", "carol@c.example", "bob@stone.example",
                   "dave@d.example", "erin@e.example"}));
  // The next message starts afresh.
  EXPECT_EQ(Resolve({"anna"}), (Texts{"anna@berg.example"}));
}

TEST_F(Recipients, ProgressNamesEachExpansion) {
  // Each report is "To: ", the text about to be expanded and " ...", in the order the walk reaches
  // it. A group's member line comes before the addresses it yields, and self-references such as
  // +friends are still reported although they add nothing.
  Texts progress;
  Resolve({"team,pals"}, &progress);
  EXPECT_EQ(progress, (Texts{"To: bob,$team.lst ...", "To: bob@stone.example ...", "To: dave@d.example ...",
                             "To: erin@e.example ...", "To: $team.lst ...", "To: Friends of mine ...",
                             "To: anna ...", "To: anna@berg.example ...", "To: carol@c.example ...",
                             "To: friends ..."}));
}

TEST_F(Recipients, RegisteredCollectionsAndMissingOnes) {
  auto& registry = kit::ObjectRegistry::Instance();
  Texts out;
  auto sink = [&out](const std::string& r) { out.push_back(r); };
  // With nothing registered, each token goes out exactly as written, with no lookup.
  addressing::ResolveRecipients("anna,friends", sink, {});
  EXPECT_EQ(out, (Texts{"anna", "friends"}));

  registry.PutObject(addressing::kAddressBookObject, &m_book);
  registry.PutObject(addressing::kAddressGroupManagerObject, &m_groups);
  out.clear();
  // Only now do the registered book and groups turn bob and team into addresses.
  addressing::ResolveRecipients("bob,team", sink, {});
  // The marks are the caller's to clear: "bob" inside the group has been expanded already.
  EXPECT_EQ(out, (Texts{"bob@stone.example", "dave@d.example", "erin@e.example"}));
  // Called without collections, ExpandHeaderAliases still changes "bob", so it also takes the
  // registered ones.
  EXPECT_TRUE(addressing::ExpandHeaderAliases("bob").changed);
  registry.RemoveObject(addressing::kAddressBookObject, &m_book);
  registry.RemoveObject(addressing::kAddressGroupManagerObject, &m_groups);
}

TEST_F(Recipients, HeaderAliasesExpandOnlyWhenSomethingMatches) {
  // When nothing matches, changed is false and the field comes back byte for byte. Once something
  // matches, pieces without @ are trimmed and looked up, an alias beats a group tag and gives its
  // address or to-line, pieces with @ keep their spacing, and empty pieces stay empty.
  struct Case {
    const char* name;
    std::string field;
    bool changed;
    std::string text;
  } cases[] = {
      {"alias, then an address with its space", "anna , joe@x.example", true, "anna@berg.example, joe@x.example"},
      {"nothing matches: byte for byte unchanged", " nobody ,  someone,, x@y ", false, " nobody ,  someone,, x@y "},
      {"group tag becomes its to-line", "x@y,Team", true, "x@y,Team"},
      {"to-lines are not looked up", "Friends of mine", false, "Friends of mine"},
      {"alias before tag; others trimmed", "  pals\t, friends ,,  stranger ", true,
       "Friends of mine,Friends of mine,,stranger"},
      {"long pieces are kept whole", std::string(200, 'y') + " ,bob", true, std::string(200, 'y') + ",bob@stone.example"},
      {"addresses are never looked up", "bob@", false, "bob@"},
      {"empty field", "", false, ""},
  };
  for (const Case& c : cases) {
    auto result = addressing::ExpandHeaderAliases(c.field, &m_book, &m_groups);
    EXPECT_EQ(result.changed, c.changed) << c.name;
    EXPECT_EQ(result.text, c.text) << c.name;
  }
  // A set expansion mark does not stop ExpandHeaderAliases, and a null group manager is accepted.
  m_book.FindByAlias("anna")->SetExpansionMark(true);
  EXPECT_EQ(addressing::ExpandHeaderAliases("anna", &m_book, nullptr).text, "anna@berg.example");
}

// The send thread resolves while the window thread edits the collections.
TEST_F(Recipients, ResolvingWhileTheCollectionsChange) {
  std::atomic<bool> stop{false};
  // Inserts and removes a book entry that also has the alias anna and a group, then reloads the
  // book, up to 300 times or until the resolving loop is done.
  std::thread editor([this, &stop] {
    for (int i = 0; i < 300 && !stop; ++i) {
      auto entry = m_book.Insert(std::make_unique<addressing::MailAddress>("Zz\\zz@x\\N\\anna"));
      auto group = m_groups.Append(std::make_unique<addressing::AddressGroup>("t" + std::to_string(i)));
      m_book.Remove(entry);
      m_groups.Remove(group);
      m_book.Load("ostr.adr", ClearFirst::Yes);
    }
  });
  for (int i = 0; i < 300; ++i) {
    Texts out = Resolve({"anna,team"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), "anna@berg.example");
  }
  stop = true;
  editor.join();
}

}  // namespace
