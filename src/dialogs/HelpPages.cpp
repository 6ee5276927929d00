/*
 * Holds the table of help pages and maps topics, panel numbers and folders onto it. HelpPages
 * gives the pages in index order, HelpPageOf looks a topic up in it, TopicOfPanel and PanelOf
 * convert between topics and message-box panel numbers, and LocateHelpDirectory picks the first
 * candidate folder that holds the index page.
 */
#include "dialogs/HelpPages.h"

#include <sys/stat.h>

namespace dialogs {

const std::vector<HelpPage>& HelpPages() {
  // A function-local static is built on first use and then shared by every caller.
  static const std::vector<HelpPage> pages = {
      {HelpTopic::Index, "Help index", "index.html"},
      {HelpTopic::MainWindow, "The main window", "main-window.html"},
      {HelpTopic::Settings, "Settings", "settings.html"},
      {HelpTopic::LogIn, "User profiles and log-in", "login.html"},
      {HelpTopic::Filters, "Mail filters", "filters.html"},
      {HelpTopic::AddressBook, "Address book and groups", "address-book.html"},
      {HelpTopic::Writing, "Writing and sending messages", "writing.html"},
      {HelpTopic::Templates, "Message templates", "templates.html"},
      {HelpTopic::Dialogs, "Smaller dialogs", "dialogs.html"},
      {HelpTopic::Keys, "Keys", "keys.html"},
      {HelpTopic::UsingHelp, "Using help", "using-help.html"},
  };
  return pages;
}

const HelpPage& HelpPageOf(HelpTopic topic) {
  for (const HelpPage& page : HelpPages())
    if (page.topic == topic) return page;
  // A topic missing from the table falls back to the index page.
  return HelpPages().front();
}

// Panel numbers start above the dialogs' own control numbers so that a box's panel never reads as
// a command.
namespace {
constexpr int kFirstPanel = 30000;
}

HelpTopic TopicOfPanel(int panel) {
  int i = panel - kFirstPanel;
  // Numbers below 30000 or past the count of pages give the index; 30002, for example, gives
  // HelpTopic(2).
  if (i < 0 || i >= int(HelpPages().size())) return HelpTopic::Index;
  return HelpTopic(i);
}

// The enum's value is added to the base, so a topic's panel number depends on the enum's order,
// not on the order of the pages.
int PanelOf(HelpTopic topic) { return kFirstPanel + int(topic); }

std::vector<std::string> HelpDirectoryCandidates() {
  // OSTR_SOURCE_DATA_DIR has to be defined by the build for this to compile.
  return {"help", "data/help", std::string(OSTR_SOURCE_DATA_DIR) + "/help"};
}

std::string LocateHelpDirectory(const std::vector<std::string>& candidates) {
  for (const std::string& dir : candidates) {
    struct stat st{};
    // The folder counts only when its index page exists as a regular file, so a folder with that
    // name but without the page, or a directory named like the page, is passed over.
    if (::stat((dir + "/" + std::string(HelpPageOf(HelpTopic::Index).file)).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      return dir;
  }
  return {};
}

}  // namespace dialogs
