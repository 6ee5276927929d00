#pragma once
// The program's help: short HTML pages shipped in a "help" folder beside the other data files, and
// the table that names them. Help buttons and menu items ask for a topic; the help window shows its
// page beside the index of all pages.
#include <string>
#include <string_view>
#include <vector>

namespace dialogs {

enum class HelpTopic {
  Index,
  MainWindow,
  UsingHelp,
  Keys,
  Settings,
  LogIn,
  Filters,
  AddressBook,
  Templates,
  Dialogs,
  Writing,
};

struct HelpPage {
  HelpTopic topic;
  std::string_view title;
  std::string_view file;
};

// Every page, in the order of the help index.
const std::vector<HelpPage>& HelpPages();
const HelpPage& HelpPageOf(HelpTopic topic);

// Help panel numbers of message boxes and dialogs, mapped onto topics (unknown numbers: the index).
HelpTopic TopicOfPanel(int panel);
int PanelOf(HelpTopic topic);

// The places searched for the help folder, in order: "help" and "data/help" in the working
// directory, then the source tree's data folder of the build.
std::vector<std::string> HelpDirectoryCandidates();
// The first candidate holding the index page; empty when there is none.
std::string LocateHelpDirectory(const std::vector<std::string>& candidates = HelpDirectoryCandidates());

}  // namespace dialogs
