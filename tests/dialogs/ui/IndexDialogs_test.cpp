/*
 * Drives the folder picker and the file-exists prompt through their modal loops. WhenModal is
 * registered before exec, so that it can act on the dialog once the dialog is shown.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "dialogs/ui/FileExistsForm.h"
#include "dialogs/ui/PickFolderForm.h"
#include "support/ModalScript.h"
#include "support/QtTestApp.h"

using testing_support::TestApp;
using testing_support::WhenModal;

namespace {

TEST(PickFolderForm, WithNoFoldersItGoesStraightToFolderCreation) {
  TestApp();
  int asked = 0;
  // The callback stands for folder creation. With an empty list the picker calls it once, without
  // waiting for input, and accepts with the index it returns.
  dialogs::ui::PickFolderForm pick(nullptr, dialogs::ui::PickFolderForm::Mode::Pick, {}, [&] {
    ++asked;
    return 0;  // the new folder, first in the list
  });
  EXPECT_EQ(pick.exec(), QDialog::Accepted);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(pick.Choice(), 0);
}

TEST(PickFolderForm, OkWithoutASelectionReturnsNoFolder) {
  TestApp();
  dialogs::ui::PickFolderForm pick(nullptr, dialogs::ui::PickFolderForm::Mode::Pick, {"Work", "Home"},
                                   [] { return -1; });
  // Accepting while no row is selected leaves Choice at -1, even though folders are listed.
  WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
  pick.exec();
  EXPECT_EQ(pick.Choice(), -1);
}

TEST(FileExistsForm, NeverOffersTheUserHeaderAndRecordsTheSeparator) {
  TestApp();
  int separator = dialogs::ui::FileExistsForm::kDashedLine;
  // The separator is passed as a variable, and the form writes the chosen separator back into it.
  dialogs::ui::FileExistsForm ask(nullptr, separator);
  EXPECT_FALSE(ask.findChild<QRadioButton*>("705")->isEnabled());
  EXPECT_TRUE(ask.findChild<QRadioButton*>("704")->isChecked());
  // Checking 703 and clicking 5102 yields kAppend and turns the caller's kDashedLine into
  // kNoSeparator.
  WhenModal([](QWidget* modal) {
    modal->findChild<QRadioButton*>("703")->setChecked(true);
    modal->findChild<QPushButton*>("5102")->click();
  });
  ask.exec();
  EXPECT_EQ(ask.Chosen(), dialogs::ui::FileExistsForm::kAppend);
  EXPECT_EQ(separator, dialogs::ui::FileExistsForm::kNoSeparator);
}

}  // namespace
