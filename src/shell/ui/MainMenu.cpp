/*
 * Builds the main window's menu bar from a static table in which each entry is a separator, a
 * submenu bracket or a command item. The constructor walks each menu's entries with a stack of
 * open menus. A kSub entry pushes a new submenu and kEnd pops back to its parent. Command items
 * become actions made by the shared CommandActions, and those listed in kCheckable are made
 * checkable. Every top menu and submenu is recorded under its table title, so Submenu can look it
 * up and onPrepare receives that title each time the menu is about to show.
 */
#include "shell/ui/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "kit/ui/CommandActions.h"
#include "kit/ui/Mnemonics.h"
#include "shell/Commands.h"

namespace shell::ui {
namespace {

// One table row; the separator and kEnd rows carry a null label and add no text.
struct Entry {
  int command;        // 0: separator; -1: a submenu (the items up to the matching -2 belong to it)
  const char* label;  // item text with its "~" mnemonic
};

// These are tested before a row is treated as a command, so a command numbered -1 or -2 would be
// read as a submenu bracket instead.
constexpr int kSub = -1;
constexpr int kEnd = -2;

// The menu resource of the main window.
const std::vector<std::pair<const char*, std::vector<Entry>>> kMenus = {
    {"~Message",
     {{CMD_NEW_MESSAGE, "~New message..."},
      {CMD_OPEN, "~Open selected..."},
      {CMD_SAVE_AS_TEXT, "~Save as text..."},
      {CMD_CLOSE_SELECTED, "~Close selected"},
      {CMD_CLOSE_ALL, "Close ~All"},
      {0, nullptr},
      {CMD_PRINT_FORMATTED, "~Print selected (formatted)..."},
      {CMD_PRINT_DRAFT, "Print selected (~quick/draft)..."},
      {CMD_PRINTER_SETUP, "Printer S~etup..."},
      {0, nullptr},
      {CMD_MOVE_TO_FOLDER, "~Move selected to folder..."},
      {CMD_COPY_TO_FOLDER, "~Copy selected to folder..."},
      {CMD_DELETE, "~Delete selected..."},
      {0, nullptr},
      {CMD_CHECK_MAIL, "Check for new messa~ges"},
      {CMD_RESET_POP_COUNTER, "~Reset POP3 read counter..."},
      {CMD_PURGE, "P~urge messages from server..."},
      {0, nullptr},
      {CMD_EXIT, "E~xit..."}}},
    {"~List",
     {{CMD_SORT, "~Sort list..."},
      {0, nullptr},
      {CMD_FIND, "~Find in index..."},
      {CMD_FIND_AGAIN, "Find ~Again"},
      {CMD_FIND_PREVIOUS, "Find ~Last"},
      {0, nullptr},
      {CMD_TEXT_SEARCH, "~Text search messages..."},
      {CMD_SELECT_HITS, "Select all search ~Hits"}}},
    {"~Options",
     {{kSub, "~Toolbar"},
      {CMD_TOOLBAR_DISPLAY, "~Display"},
      {0, nullptr},
      {CMD_TOOLBAR_TOP, "~Top"},
      {CMD_TOOLBAR_LEFT, "~Left"},
      {CMD_TOOLBAR_RIGHT, "~Right"},
      {CMD_TOOLBAR_BOTTOM, "~Bottom"},
      {kEnd, nullptr},
      {CMD_STATUSBAR, "~Statusbar"},
      {CMD_MAJOR_TABS, "~Major tabs"},
      {CMD_COLORS, "~Colors..."},
      {CMD_FONT, "~Font..."},
      {0, nullptr},
      {CMD_SETTINGS_NETWORK, "~Network configuration..."},
      {CMD_SETTINGS_PREFERENCES, "~User preferences..."},
      {CMD_SETTINGS_PRINTING, "~Printing options..."},
      {CMD_SETTINGS_PROMPTS, "Prompting ~Options..."},
      {0, nullptr},
      {CMD_LOGIN, "~Log in..."},
      {CMD_LOGOUT, "Log ~out..."},
      {CMD_ADD_PROFILE, "~Add user profile..."}}},
    {"~Utilities",
     {{CMD_ADDRESS_BOOK, "~Address book maintenance..."},
      {CMD_ADDRESS_GROUPS, "~Address group maintenance..."},
      {CMD_FILTERS, "~Filter maintenance..."},
      {0, nullptr},
      {CMD_CALENDAR, "~Calendar..."},
      {CMD_CALCULATOR, "~Calculator..."},
      {0, nullptr},
      {CMD_EDITOR, "Internal text ~editor..."},
      {CMD_EDIT_SIGNATURE, "Edit ~signature file..."},
      {kSub, "~Template maintenance"},
      {CMD_TEMPLATE_NEW, "~New"},
      {0, nullptr},
      {kEnd, nullptr}}},
    {"~Window",
     {{CMD_TILE, "~Tile"}, {CMD_CASCADE, "~Cascade"}, {0, nullptr}, {CMD_FOLDER_INDEX, "~Folder index"}}},
    {"~Help",
     {{CMD_HELP_INDEX, "Help ~index"},
      {CMD_HELP_GENERAL, "~General help"},
      {CMD_HELP_USING, "~Using help"},
      {CMD_HELP_KEYS, "~Keys help"},
      {0, nullptr},
      {CMD_PRODUCT_INFO, "~Product information..."}}},
};

// These commands get checkable actions; each item is looked up here with a linear search over the
// seven values.
constexpr int kCheckable[] = {CMD_TOOLBAR_DISPLAY, CMD_TOOLBAR_TOP,  CMD_TOOLBAR_LEFT, CMD_TOOLBAR_RIGHT,
                              CMD_TOOLBAR_BOTTOM,  CMD_STATUSBAR,    CMD_MAJOR_TABS};

}  // namespace

MainMenu::MainMenu(QWidget* parent, kit::ui::CommandActions& commands) : QMenuBar(parent), m_commands(commands) {
  for (const auto& [title, entries] : kMenus) {
    QMenu* top = addMenu(kit::ui::MnemonicText(title));
    m_menus[title] = top;
    // The innermost open menu is at the back. Each kEnd must close a kSub opened in the same top
    // menu, since the next entry reads stack.back().
    std::vector<QMenu*> stack{top};
    for (const auto& e : entries) {
      QMenu* menu = stack.back();
      if (e.command == 0) {
        menu->addSeparator();
      } else if (e.command == kSub) {
        QMenu* sub = menu->addMenu(kit::ui::MnemonicText(e.label));
        // Submenus share the map with the top titles and are keyed by their label, tilde included,
        // so a label equal to an earlier title replaces that map entry.
        m_menus[e.label] = sub;
        stack.push_back(sub);
      } else if (e.command == kEnd) {
        stack.pop_back();
      } else {
        // The action comes from the shared CommandActions, so the keys and tool bar act on the
        // same object this item shows.
        const bool checkable = std::find(std::begin(kCheckable), std::end(kCheckable), e.command) != std::end(kCheckable);
        menu->addAction(commands.Add(e.command, e.label, checkable));
      }
    }
  }
  // Connected after the whole table is built, once for each recorded menu. The title is copied
  // into the lambda so the C string handed to onPrepare stays valid for the call.
  for (auto& [title, menu] : m_menus) {
    std::string name = title;
    connect(menu, &QMenu::aboutToShow, this, [this, name, menu = menu] {
      // onPrepare may be assigned after construction, because it is read each time a menu shows;
      // an empty one is skipped.
      if (onPrepare) onPrepare(name.c_str(), menu);
    });
  }
}

// Looks the action up in the shared CommandActions rather than in this table.
QAction* MainMenu::Item(int command) const { return m_commands.Find(command); }

// Takes the title exactly as written in the table, tilde included, e.g. "~Toolbar"; returns null
// when no menu was recorded under it.
QMenu* MainMenu::Submenu(const char* title) const {
  auto it = m_menus.find(title);
  return it == m_menus.end() ? nullptr : it->second;
}

}  // namespace shell::ui
