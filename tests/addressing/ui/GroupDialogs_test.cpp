/*
 * Exercises the address group dialogs: the group list, the group maintenance form and the
 * single-member form, checked against group and address book files written into a temporary
 * directory. Tests drive the forms by control number and answer nested modals in advance,
 * including a chained handler for the member dialogs opened one after another by the Add series.
 * Resolve runs a RecipientResolver over the book and groups, clearing both sets of expansion marks
 * first so each call starts from the same state. Several tests also reread the group file to check
 * when edits reach the disk.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <memory>
#include <vector>

#include "MaintenanceTestKit.h"
#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "addressing/RecipientResolver.h"
#include "addressing/ui/GroupAddressForm.h"
#include "addressing/ui/GroupListForm.h"
#include "addressing/ui/GroupMtcForm.h"
#include "kit/ui/CellBox.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

using addressing::AddressBook;
using addressing::AddressGroup;
using addressing::AddressGroupManager;
using addressing::ClearFirst;
using addressing::ui::GroupListForm;
using addressing::ui::GroupMtcForm;
using maintenance_test::Control;
using maintenance_test::Press;
using maintenance_test::SetText;
using maintenance_test::WhenModalTitled;
using testing_support::ProcessEventsUntil;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WorkingDirectory;

// The tests rely on this data: club ("Chess Club") lists two members, the second shown disabled,
// and team ("The Team") lists one member, which resolves to bob. The save test compares the
// written file with parts of this text.
const std::string kGroups =
    "!club\\Chess Club\\Y\r\n"
    "+ann\r\n"
    "-\\old@example.org\r\n"
    "!team\\The Team\\N\r\n"
    "#5\r\nstaff\r\n"
    "+bob@example.org\r\n";

// Three book entries whose aliases ann, bob and carol map to their example.org addresses.
const std::string kBook =
    "Ann Example\\ann@example.org\\N\\ann\r\n"
    "Bob Example\\bob@example.org\\N\\bob\r\n"
    "Carol Example\\carol@example.org\\N\\carol\r\n";

class GroupDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    dir.Write("ostr.grp", kGroups);
    dir.Write("ostr.adr", kBook);
    groups.Load("ostr.grp", ClearFirst::Yes);
    book.Load("ostr.adr", ClearFirst::Yes);
  }
  static std::string Cells(kit::ui::wCellBox* list, int row) {
    std::string out;
    // Joins cells with "|" only between them, so there is no trailing bar.
    for (const QString& c : list->Model()->Row(row).cells) out += (out.empty() ? "" : "|") + c.toStdString();
    return out;
  }
  std::vector<std::string> Resolve(const std::string& text) {
    book.ClearExpansionMarks();
    groups.ClearExpansionMarks();
    std::vector<std::string> got;
    addressing::RecipientResolver(&book, &groups).ResolveRecipients(text, [&](const std::string& r) {
      got.push_back(r);
    });
    return got;
  }
  // The next member dialog gets this text and OK; the one after it (the Add series) is cancelled.
  void AnswerMembers(std::vector<QString> texts) {
    // An empty list registers a handler that cancels, which ends the Add series.
    if (texts.empty()) {
      WhenModalTitled("Edit Group Address Entry", [](QDialog* d) { d->reject(); });
      return;
    }
    QString first = texts.front();
    texts.erase(texts.begin());
    // Each handler registers the next one before accepting, so the following member dialog finds
    // it waiting. The remaining texts are captured by value.
    WhenModalTitled("Edit Group Address Entry", [this, first, texts](QDialog* d) {
      SetText(d, 853, first);
      AnswerMembers(texts);
      d->accept();
    });
  }
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
  AddressGroupManager groups;
  AddressBook book;
};

TEST_F(GroupDialogs, ListAndGroupDialogShowTagsCountsAndResolutions) {
  GroupListForm list(nullptr, groups, &book);
  EXPECT_EQ(list.windowTitle(), "Group Address Maintenance");
  EXPECT_EQ(list.PlacementName(), "GroupList");
  // The last cell is the member count: 2 for club and 1 for team.
  EXPECT_EQ(Cells(list.List(), 0), "club|Chess Club|2");
  EXPECT_EQ(Cells(list.List(), 1), "team|The Team|1");

  AddressGroup& club = *groups.FindByTag("club");
  GroupMtcForm form(nullptr, club, groups, &book);
  EXPECT_EQ(form.windowTitle(), "Distribution Group Maintenance");
  EXPECT_EQ(Control<QLineEdit>(&form, 852)->maxLength(), 60);
  EXPECT_EQ(Control<QLineEdit>(&form, 853)->maxLength(), 80);
  EXPECT_TRUE(Control<QCheckBox>(&form, 855)->isChecked());
  EXPECT_EQ(Cells(form.Members(), 0), "ann|Address: ann@example.org");
  EXPECT_EQ(Cells(form.Members(), 1), "\\old@example.org|old@example.org");
  // The disabled member's row carries attribute 2; toggling it enables the member and switches the
  // attribute to 1.
  EXPECT_EQ(form.Members()->Model()->Row(1).attributes, std::vector<int>{2});  // the disabled member's icon

  form.Members()->SelectOnly(1);
  form.ToggleSelected();
  EXPECT_TRUE(club.MemberAt(1)->Enabled());
  EXPECT_EQ(form.Members()->Model()->Row(1).attributes, std::vector<int>{1});
}

TEST_F(GroupDialogs, NewGroupLeftWithCancelLeavesNoTraceAndNoGroupsStartsWithNew) {
  AddressGroupManager empty;
  // With no groups, showing the list opens a new-group dialog on its own. ProcessEventsUntil waits
  // until that dialog was answered and no modal remains.
  GroupListForm list(nullptr, empty, &book, "none.grp");
  bool asked = false;
  WhenModalTitled("Distribution Group Maintenance", [&](QDialog* d) {
    asked = true;
    SetText(d, 852, "gone");
    d->reject();
  });
  list.show();
  ASSERT_TRUE(ProcessEventsUntil([&] { return asked && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(empty.Count(), 0u);
  EXPECT_EQ(list.List()->Model()->rowCount(), 0);
  EXPECT_FALSE(list.Changed());
  // A cancelled new group leaves no row, no change and no file under the given name.
  EXPECT_FALSE(dir.Exists("none.grp"));
  list.hide();
}

TEST_F(GroupDialogs, SavingOneGroupWritesTheFileAtOnceWithEarlierListChanges) {
  GroupListForm list(nullptr, groups, &book);
  list.show();
  // A group deleted in the list, then another saved in its dialog: the file is written without it.
  list.List()->SelectOnly(1);
  dialogs.Answer(kit::MBID_OK);
  list.DeleteSelected();
  EXPECT_EQ(dialogs.Boxes().back().title, "Address Group Delete Confirmation");
  EXPECT_EQ(dialogs.Boxes().back().text, "Are you sure you want to delete the Address Group entry for The Team?");
  // Deleting in the list does not write the file yet.
  EXPECT_EQ(dir.Read("ostr.grp"), kGroups);

  WhenModalTitled("Distribution Group Maintenance", [](QDialog* d) {
    SetText(d, 852, "chess");
    SetText(d, 853, "Chess Friends");
    d->accept();
  });
  list.List()->SelectOnly(0);
  list.EditSelected();
  const std::string written = "!chess\\Chess Friends\\Y\r\n+ann\r\n-\\old@example.org\r\n";
  // Saving one group writes the whole file at once, including the earlier delete of team.
  EXPECT_EQ(dir.Read("ostr.grp"), written);
  EXPECT_EQ(Cells(list.List(), 0), "chess|Chess Friends|2");

  // Cancel now reloads the file as written: the deleted group stays deleted.
  dialogs.Answer(kit::MBID_OK);
  // Cancel reloads the file as just written, so one group, renamed chess, remains.
  list.reject();
  EXPECT_EQ(dialogs.Boxes().back().title, "Group Maintenance Exit Confirmation");
  EXPECT_EQ(groups.Count(), 1u);
  EXPECT_TRUE(groups.FindByTag("chess"));
}

TEST_F(GroupDialogs, MembersAddedThenCancelStayButFieldEditsAreLost) {
  GroupListForm list(nullptr, groups, &book);
  list.show();
  WhenModalTitled("Distribution Group Maintenance", [this](QDialog* d) {
    SetText(d, 852, "renamed");
    AnswerMembers({"carol", "dave@example.org"});
    // 8001 starts the Add series: the two queued texts are accepted and the third dialog is
    // cancelled.
    Press(d, 8001);  // the Add series: two members, then the third dialog is cancelled
    auto* form = static_cast<GroupMtcForm*>(d);
    EXPECT_EQ(form->Members()->Model()->rowCount(), 3);
    EXPECT_EQ(Cells(form->Members(), 1), "carol|Address: carol@example.org");
    // Rejecting the group form drops the rename to "renamed", but the added members stay in the
    // group.
    d->reject();
  });
  list.List()->SelectOnly(1);
  list.EditSelected();
  AddressGroup& team = *groups.FindByToLine("The Team");
  EXPECT_EQ(team.Tag(), "team");
  ASSERT_EQ(team.MemberCount(), 3u);
  // The member added first gets order number 20.
  EXPECT_EQ(team.MemberAt(1)->OrderNumber(), 20);
  EXPECT_EQ(team.MemberAt(2)->MemberLine(), "+dave@example.org");
  EXPECT_EQ(Cells(list.List(), 1), "team|The Team|3");
  // The members are changes of the list: Done writes them.
  EXPECT_TRUE(list.Changed());
  list.Done();
  // Done writes the two added members on consecutive lines.
  EXPECT_NE(dir.Read("ostr.grp").find("+carol\r\n+dave@example.org\r\n"), std::string::npos);
}

TEST_F(GroupDialogs, AGroupContainingItselfThroughAnotherExpandsOnce) {
  // club gets the member "team" picked from the groups; team gets "club" typed.
  AddressGroup& club = *groups.FindByTag("club");
  AddressGroup& team = *groups.FindByTag("team");
  {
    GroupMtcForm form(nullptr, club, groups, &book);
    form.show();
    WhenModalTitled("Edit Group Address Entry", [this](QDialog* d) {
      WhenModalTitled("Address Group Pick List", [](QDialog* pick) {
        // Row 1 of the pick list is team, the second group.
        Control<kit::ui::wCellBox>(pick, 790)->SelectRows({1});
        pick->accept();
      });
      Press(d, 452);
      EXPECT_EQ(Control<QLineEdit>(d, 853)->text(), "team");
      EXPECT_EQ(static_cast<addressing::ui::GroupAddressForm*>(d)->ResolvesTo(), "Group: The Team");
      // Cancels the next member dialog the Add series opens after this one is accepted.
      AnswerMembers({});
      d->accept();
    });
    form.Add();
    // Accepting writes the file, which the reread at the end confirms.
    form.accept();
  }
  {
    GroupMtcForm form(nullptr, team, groups, &book);
    form.show();
    AnswerMembers({"club"});
    form.Add();
    EXPECT_EQ(Cells(form.Members(), 1), "club|Group: Chess Club");
    form.accept();
  }
  // Chess Club gives ann, skips the disabled member, then expands team to bob; team's "club"
  // member is already marked and adds nothing. From team the order is bob, then club's ann.
  EXPECT_EQ(Resolve("Chess Club"), (std::vector<std::string>{"ann@example.org", "bob@example.org"}));
  EXPECT_EQ(Resolve("team"), (std::vector<std::string>{"bob@example.org", "ann@example.org"}));
  AddressGroupManager reread;
  reread.Load("ostr.grp", ClearFirst::Yes);
  EXPECT_EQ(reread.FindByTag("club")->MemberAt(2)->Text(), "team");
}

TEST_F(GroupDialogs, MemberDialogTakesThreeAliasesFromTheBookAndRefusesAnEmptyText) {
  AddressGroup& team = *groups.FindByTag("team");
  addressing::AddressGroupEntry member(team.NextOrderNumber(), addressing::MemberState::Enabled, "");
  addressing::ui::GroupAddressForm form(nullptr, member, &book, &groups);
  EXPECT_EQ(form.windowTitle(), "Edit Group Address Entry");
  EXPECT_EQ(Control<QLineEdit>(&form, 853)->maxLength(), 80);
  EXPECT_EQ(Control<QLabel>(&form, 307)->text(), "Resolves to:");
  form.show();
  // Accepting an empty member text is refused with one warning alarm and the form stays open.
  form.accept();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(dialogs.Alarms(), std::vector<kit::AlarmType>{kit::WA_WARNING});

  WhenModalTitled("Address Book Pick List", [](QDialog* pick) {
    Control<kit::ui::wCellBox>(pick, 790)->SelectAllRows();
    pick->accept();
  });
  form.SelectFromAddressBook();
  // Choosing all three book rows joins their aliases with commas; ResolvesTo joins their
  // resolutions with "; ".
  EXPECT_EQ(Control<QLineEdit>(&form, 853)->text(), "ann,bob,carol");
  EXPECT_EQ(form.ResolvesTo(), "Address: ann@example.org; Address: bob@example.org; Address: carol@example.org");
  Control<QCheckBox>(&form, 351)->setChecked(false);
  form.accept();
  EXPECT_FALSE(form.isVisible());
  // With 351 unchecked the member line starts with "-", the same sign the disabled member has in
  // the group file.
  EXPECT_EQ(member.MemberLine(), "-ann,bob,carol");
  member.SetState(addressing::MemberState::Enabled);
  team.InsertMember(std::make_unique<addressing::AddressGroupEntry>(member));
  // Resolving "The Team" gives bob from the existing member, then ann, bob and carol from the new
  // one. bob stays in the list twice.
  EXPECT_EQ(Resolve("The Team"),
            (std::vector<std::string>{"bob@example.org", "ann@example.org", "bob@example.org", "carol@example.org"}));
}

TEST_F(GroupDialogs, FindAnAddressFileGivesTheListFileAsAMember) {
  dir.Write("lists/club.lst", "eve@example.org\n");
  addressing::AddressGroupEntry member(0, addressing::MemberState::Enabled, "");
  addressing::ui::GroupAddressForm form(nullptr, member, &book, &groups);
  form.show();
  const QString path = QString::fromStdString(dir / "lists/club.lst");
  WhenModalTitled("Find an Address File", [path](QDialog* d) {
    auto* files = qobject_cast<QFileDialog*>(d);
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->nameFilters().join(";").contains("*.lst"));
    files->selectFile(path);
    d->accept();  // through QDialog: the file dialog keeps its own accept() protected
  });
  form.FindAddressFile();
  // The field is capped at 80 characters, so a full path of 80 or more is given as the relative
  // name. The text is prefixed with "$".
  QString expected = "$" + (path.size() < 80 ? path : QString("lists/club.lst"));
  EXPECT_EQ(Control<QLineEdit>(&form, 853)->text(), expected);
  EXPECT_EQ(form.ResolvesTo(), "File: " + expected.mid(1));
}

TEST_F(GroupDialogs, Pictures) {
  // Writes screenshots of the group list and the club's maintenance form.
  GroupListForm list(nullptr, groups, &book);
  list.show();
  EXPECT_TRUE(maintenance_test::SavePicture(list, "group-list.png"));
  GroupMtcForm form(nullptr, *groups.FindByTag("club"), groups, &book);
  form.show();
  EXPECT_TRUE(maintenance_test::SavePicture(form, "group-maintenance.png"));
}

}  // namespace
