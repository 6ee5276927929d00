/*
 * Drives the filter maintenance dialogs through their widgets, which are found by numeric object
 * names, and checks what they show and what they write back. Each test writes two filters into a
 * temporary working directory and loads them into a FilterManager. The forms edit those filters
 * through a FilterFormContext that also offers two folders. Message boxes are captured by
 * ScriptedDialogs, and nested forms are answered ahead of time with WhenModalTitled, so every call
 * that would block runs to completion. The list tests then check the saved filter file, its backup
 * and the state left after cancel.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <limits>
#include <memory>

#include "MaintenanceTestKit.h"
#include "addressing/FilterManager.h"
#include "addressing/ui/FilterForm.h"
#include "addressing/ui/FilterListForm.h"
#include "kit/ui/CellBox.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

using addressing::ClearFirst;
using addressing::Filter;
using addressing::FilterManager;
using addressing::ui::FilterForm;
using addressing::ui::FilterFormContext;
using addressing::ui::FilterListForm;
using maintenance_test::Control;
using maintenance_test::Press;
using maintenance_test::SetText;
using maintenance_test::WhenModalTitled;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::WorkingDirectory;

// Two CRLF-ended filter lines with backslash-separated fields. The tests rely on the first having
// alias boss, description "Boss mail", search text BOSS and folder F001, and the second alias
// lists and description "Lists". The list test compares the backup file with this text byte for
// byte, so both must change together.
const std::string kFilters =
    "+Boss mail\\boss\\2\\BOSS\\\\F001\\\\\\\\\\0\\0\\ISMYNNYNNNNNA\r\n"
    "-Lists\\lists\\0\\{S}[LIST]\\\\\\\\\\\\\\0\\0\\IFMYNNNNNNNNN\r\n";

class FilterDialogs : public ::testing::Test {
 protected:
  // TestApp comes first so an application object exists before any widget is built. The relative
  // file name resolves inside the temporary directory because the working-directory member has
  // already switched to it.
  void SetUp() override {
    TestApp();
    dir.Write("ostr.flt", kFilters);
    filters.Load("ostr.flt", ClearFirst::Yes);
    context.filters = &filters;
    context.folders = {{"Work", "F001"}, {"Home", "F002"}};
  }
  // Walks the manager's iterator i steps with no bounds check, so i must be below the filter
  // count. Callers copy the result, so a form edits the copy and not the stored filter.
  Filter& At(std::size_t i) {
    auto it = filters.begin();
    while (i--) ++it;
    return *it;
  }
  TempDir dir;
  // Declared after dir because members are built in declaration order and this one needs dir's
  // path.
  WorkingDirectory cwd{dir.Path()};
  // Captures message boxes: Boxes() records each title and text, and Answer() sets the reply the
  // next box returns.
  ScriptedDialogs dialogs;
  FilterManager filters;
  // Filled in SetUp. One test copies it to add its own callbacks while the original is left as it
  // is.
  FilterFormContext context;
};

TEST_F(FilterDialogs, OpeningShowsTheTypeGroupAreasAndCombos) {
  // The copy gets a link to the upper-case alias LISTS and the lower-case folder id f002, with
  // copying turned off. This checks that both combos match ids regardless of letter case.
  Filter f = At(0);
  f.linkToFilter = true;
  f.linkedFilterAlias = "LISTS";
  f.folderId = "f002";
  f.copyToFolder = false;
  FilterForm form(nullptr, f, context);
  EXPECT_EQ(form.windowTitle(), "Filter Maintenance");
  EXPECT_TRUE(Control<QRadioButton>(&form, 1027)->isChecked());
  // The form is never shown, so isVisibleTo is used; the double negative reads as "is visible".
  EXPECT_FALSE(!Control<QLineEdit>(&form, 1007)->isVisibleTo(&form));
  EXPECT_TRUE(!Control<QPlainTextEdit>(&form, 263)->isVisibleTo(&form));
  EXPECT_EQ(Control<QLineEdit>(&form, 1007)->text(), "BOSS");
  EXPECT_TRUE(Control<QCheckBox>(&form, 1005)->isChecked());  // To (2)
  EXPECT_FALSE(Control<QCheckBox>(&form, 270)->isChecked());

  auto* folder = Control<QComboBox>(&form, 832);
  EXPECT_EQ(folder->count(), 2);
  EXPECT_EQ(folder->currentText(), "Home");  // ids match in any letter case
  EXPECT_FALSE(folder->isEnabled());         // "Copy to folder" is off
  Control<QCheckBox>(&form, 839)->setChecked(true);
  EXPECT_TRUE(folder->isEnabled());
  auto* linked = Control<QComboBox>(&form, 434);
  EXPECT_EQ(linked->count(), 2);
  EXPECT_EQ(linked->currentText(), "Lists");

  // Another type shows its own group only.
  Control<QRadioButton>(&form, 1030)->setChecked(true);
  EXPECT_TRUE(!Control<QLineEdit>(&form, 1007)->isVisibleTo(&form));
  EXPECT_FALSE(!Control<QRadioButton>(&form, 1301)->isVisibleTo(&form));
  Control<QRadioButton>(&form, 1029)->setChecked(true);
  EXPECT_FALSE(!Control<QLineEdit>(&form, 438)->isVisibleTo(&form));
  EXPECT_TRUE(!Control<QRadioButton>(&form, 1301)->isVisibleTo(&form));
}

TEST_F(FilterDialogs, AreaBoxesFollowTheAllAreasAndHeaderRules) {
  // A default filter starts with 270 checked, and the five other boxes start unchecked and
  // disabled.
  Filter f;  // all areas by default
  FilterForm form(nullptr, f, context);
  auto box = [&](int id) { return Control<QCheckBox>(&form, id); };
  EXPECT_TRUE(box(270)->isChecked());
  for (int id : {1002, 1003, 794, 1005, 1006}) {
    EXPECT_FALSE(box(id)->isChecked()) << id;
    EXPECT_FALSE(box(id)->isEnabled()) << id;
  }
  box(270)->setChecked(false);
  // Unchecking 270 enables all five boxes.
  for (int id : {1002, 1003, 794, 1005, 1006}) EXPECT_TRUE(box(id)->isEnabled()) << id;
  box(794)->setChecked(true);
  // Checking 1002 clears and disables 794 even though it was just checked, while 1003 stays
  // enabled.
  box(1002)->setChecked(true);
  EXPECT_FALSE(box(794)->isChecked());
  EXPECT_FALSE(box(794)->isEnabled());
  EXPECT_TRUE(box(1003)->isEnabled());
}

// Each case sets the controls of one filter type; the loop then sets the shared fields and
// compares the stored flags, text and size limit. Worked numbers: 16|1|4 is 21 for three chosen
// areas, 24 when 270 stays on, and 256 for the special size type.
TEST_F(FilterDialogs, OkWritesEveryFieldBackByTheTypeRules) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> set;
    std::uint32_t flags;
    std::string searchText;
    std::int32_t sizeLimit;
  } cases[] = {
      {"simple areas and text, normalised",
       [](QWidget* d) {
         Control<QCheckBox>(d, 270)->setChecked(false);
         Control<QCheckBox>(d, 1003)->setChecked(true);
         Control<QCheckBox>(d, 794)->setChecked(true);
         Control<QCheckBox>(d, 1006)->setChecked(true);
         // Expected "INVOICE|^Refund": the plain word is upper-cased while the text after ^ keeps
         // its case.
         SetText(d, 1007, "invoice|^Refund");
       },
       16 | 1 | 4, "INVOICE|^Refund", 0},
      {"simple all areas",
       [](QWidget* d) { SetText(d, 1007, "x"); }, 24, "X", 0},
      {"free-form text",
       [](QWidget* d) {
         Control<QRadioButton>(d, 1028)->setChecked(true);
         Control<QPlainTextEdit>(d, 263)->setPlainText("{f}boss & !{s}lunch");
       },
       24, "{F}BOSS & !{S}LUNCH", 0},
      {"special size, ten digits capped",
       [](QWidget* d) {
         Control<QRadioButton>(d, 1030)->setChecked(true);
         Control<QRadioButton>(d, 1304)->setChecked(true);
         // Ten nines exceed 2147483647, so the stored limit is capped at the int32 maximum instead
         // of wrapping.
         SetText(d, 1310, "9999999999");
       },
       256, "", std::numeric_limits<std::int32_t>::max()},
  };
  // Each case gets a fresh Filter and form, so nothing set by an earlier case carries over.
  for (const Case& c : cases) {
    Filter f;
    FilterForm form(nullptr, f, context);
    c.set(&form);
    // The backslash comes back as a slash, since the filter file uses backslashes between fields.
    SetText(&form, 791, "Desc\\with backslash");
    Control<QRadioButton>(&form, 433)->setChecked(true);
    Control<QCheckBox>(&form, 839)->setChecked(true);
    Control<QComboBox>(&form, 832)->setCurrentIndex(1);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted) << c.name;
    EXPECT_TRUE(form.Modified()) << c.name;
    EXPECT_EQ(f.searchFlags, c.flags) << c.name;
    EXPECT_EQ(f.SearchText(), c.searchText) << c.name;
    EXPECT_EQ(f.sizeLimit, c.sizeLimit) << c.name;
    EXPECT_EQ(f.description.str(), "Desc/with backslash") << c.name;
    EXPECT_EQ(f.disposition, addressing::Disposition::DeleteNow) << c.name;
    EXPECT_TRUE(f.copyToFolder) << c.name;
    EXPECT_EQ(f.folderId.str(), "F002") << c.name;
  }
}

// The form is shown so that isVisible tells whether accept() closed it.
TEST_F(FilterDialogs, AnUnreadableSearchTextIsRefusedWithItsPosition) {
  Filter f;
  FilterForm form(nullptr, f, context);
  form.show();
  Control<QRadioButton>(&form, 1028)->setChecked(true);
  Control<QPlainTextEdit>(&form, 263)->setPlainText("boss & (lunch | dinner");
  form.accept();
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  // In "boss & (lunch | dinner" the "(" is at index 7. The message counts from 1 and says 8, while
  // the cursor is placed at zero-based 7.
  EXPECT_EQ(dialogs.Boxes()[0].text,
            "The search text cannot be read at position 8: the parenthesis opened here is never closed.");
  EXPECT_EQ(Control<QPlainTextEdit>(&form, 263)->textCursor().position(), 7);
  // The refused accept wrote nothing into the filter.
  EXPECT_EQ(f.SearchText(), "");

  // The simple text is checked too; a Rexx filter has no search text to check.
  Control<QRadioButton>(&form, 1027)->setChecked(true);
  // An unbalanced "a |" in the simple text is refused the same way. The Rexx type then accepts
  // with no text check and stores FilterType::Rexx.
  SetText(&form, 1007, "a |");
  form.accept();
  EXPECT_TRUE(form.isVisible());
  Control<QRadioButton>(&form, 1029)->setChecked(true);
  form.accept();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(f.filterType, addressing::FilterType::Rexx);
}

TEST_F(FilterDialogs, NewButtonsMakeAFolderAndASecondaryFilter) {
  // The list is shown and used as the form's parent.
  FilterListForm list(nullptr, filters, context);
  list.show();
  int made = 0;
  FilterFormContext inner = context;
  // createFolder returns a fixed choice, and filterAdded counts too, so made reaches 2 only if
  // both callbacks run exactly once.
  inner.createFolder = [&]() -> std::optional<addressing::ui::FolderChoice> {
    ++made;
    return addressing::ui::FolderChoice{"Receipts", "F003"};
  };
  inner.filterAdded = [&](Filter*) { ++made; };
  Filter f = At(0);
  FilterForm form(&list, f, inner);
  form.show();
  // Pressing 833 selects the new folder in 832 and checks 839.
  Press(&form, 833);
  EXPECT_EQ(Control<QComboBox>(&form, 832)->currentText(), "Receipts");
  EXPECT_TRUE(Control<QCheckBox>(&form, 839)->isChecked());

  // Registered before 340 is pressed, because that button opens a nested form modally.
  WhenModalTitled("Filter Maintenance", [](QDialog* d) {
    SetText(d, 791, "Receipts in");
    SetText(d, 862, "receipts");
    d->accept();
  });
  // The nested form adds a third filter to the manager. Its description appears in the linked
  // combo and 385 becomes checked.
  Press(&form, 340);
  EXPECT_EQ(filters.Count(), 3u);
  EXPECT_EQ(Control<QComboBox>(&form, 434)->currentText(), "Receipts in");
  EXPECT_TRUE(Control<QCheckBox>(&form, 385)->isChecked());
  form.accept();
  EXPECT_EQ(made, 2);
  // Accepting writes the created folder id and the new filter's alias into the copy.
  EXPECT_EQ(f.folderId.str(), "F003");
  EXPECT_EQ(f.linkedFilterAlias.str(), "receipts");
  list.hide();
}

TEST_F(FilterDialogs, ListEditsDeletesAndDoneWritesTheFilterFile) {
  FilterListForm list(nullptr, filters, context);
  EXPECT_EQ(list.windowTitle(), "Filter Maintenance");
  EXPECT_EQ(list.PlacementName(), "FilterList");
  ASSERT_EQ(list.List()->Model()->columnCount(), 4);
  // Each cell is followed by "|", so a row with two filled cells reads "boss|Boss mail|".
  auto row = [&](int r) {
    std::string out;
    for (const QString& c : list.List()->Model()->Row(r).cells) out += c.toStdString() + "|";
    return out;
  };
  EXPECT_EQ(row(0), "boss|Boss mail|");  // alias and description only
  list.show();

  // OK without a change is no change.
  WhenModalTitled("Filter Maintenance", [](QDialog* d) { d->accept(); });
  list.List()->SelectOnly(0);
  list.EditSelected();
  EXPECT_FALSE(list.Changed());

  WhenModalTitled("Filter Maintenance", [](QDialog* d) {
    SetText(d, 791, "Boss");
    d->accept();
  });
  list.EditSelected();
  EXPECT_EQ(row(0), "boss|Boss|");
  // Set before the delete so its confirmation box is answered OK.
  dialogs.Answer(kit::MBID_OK);
  list.List()->SelectOnly(1);
  list.DeleteSelected();
  EXPECT_EQ(dialogs.Boxes().back().title, "EMail Filter Delete Confirmation");
  EXPECT_EQ(dialogs.Boxes().back().text, "Are you sure you want to delete the email Filter entry for Lists?");
  // Done writes only the edited first filter and keeps the original text as the -bak copy.
  list.Done();
  EXPECT_EQ(dir.Read("ostr.flt"), "+Boss\\boss\\2\\BOSS\\\\F001\\\\\\\\\\0\\0\\ISMYNNYNNNNNA\r\n");
  EXPECT_EQ(dir.Read("ostr.flt-bak"), kFilters);
}

TEST_F(FilterDialogs, CancelAfterANewFilterRestoresTheFile) {
  FilterListForm list(nullptr, filters, context);
  list.show();
  WhenModalTitled("Filter Maintenance", [](QDialog* d) {
    SetText(d, 791, "Fresh");
    d->accept();
  });
  // New opens the scripted form and adds a third filter to the manager at once.
  list.New();
  EXPECT_EQ(filters.Count(), 3u);
  dialogs.Answer(kit::MBID_OK);
  // With the exit confirmation answered OK, reject closes the list and drops the new filter.
  // Saving again reproduces the original file exactly.
  list.reject();
  EXPECT_EQ(dialogs.Boxes().back().title, "Filter Maintenance Exit Confirmation");
  EXPECT_FALSE(list.isVisible());
  ASSERT_EQ(filters.Count(), 2u);
  EXPECT_EQ(filters.Save("again.flt"), 0);
  EXPECT_EQ(dir.Read("again.flt"), kFilters);
}

TEST_F(FilterDialogs, Pictures) {
  // Writes screenshots of the list and of one filter form. SavePicture processes pending events
  // before it grabs the widget.
  FilterListForm list(nullptr, filters, context);
  list.show();
  EXPECT_TRUE(maintenance_test::SavePicture(list, "filter-list.png"));
  Filter f = At(0);
  FilterForm form(nullptr, f, context);
  form.show();
  EXPECT_TRUE(maintenance_test::SavePicture(form, "filter.png"));
}

}  // namespace
