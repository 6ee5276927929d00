#pragma once
// The main window's commands, with its tool bar and keys. The numbers are the design's; the tool
// bar and the keys name commands here, and each command is one action of the window
// (kit/ui/CommandActions.h). Message windows and editors pass the window-list commands and
// "~Folder index" on to the main window.
#include <array>
#include <string_view>

namespace shell {

enum MainCommand : int {
  CMD_SORT = 221,
  CMD_ADDRESS_BOOK = 451,
  CMD_CALENDAR = 452,
  CMD_EDITOR = 453,
  CMD_EDIT_SIGNATURE = 454,
  CMD_CALCULATOR = 456,
  CMD_ADDRESS_GROUPS = 457,
  CMD_FILTERS = 458,
  CMD_MAJOR_TABS = 701,
  CMD_TOOLBAR_DISPLAY = 702,
  CMD_STATUSBAR = 703,
  CMD_SETTINGS_NETWORK = 706,
  CMD_SETTINGS_PREFERENCES = 707,
  CMD_SETTINGS_PRINTING = 708,
  CMD_SETTINGS_PROMPTS = 709,
  CMD_COLORS = 710,
  CMD_FONT = 711,
  CMD_LOGIN = 716,
  CMD_LOGOUT = 717,
  CMD_ADD_PROFILE = 718,
  CMD_TOOLBAR_TOP = 722,
  CMD_TOOLBAR_LEFT = 723,
  CMD_TOOLBAR_RIGHT = 724,
  CMD_TOOLBAR_BOTTOM = 725,
  CMD_TILE = 801,
  CMD_CASCADE = 802,
  CMD_FOLDER_INDEX = 806,
  CMD_NEW_MESSAGE = 1001,
  CMD_OPEN = 1002,
  CMD_CLOSE_SELECTED = 1003,
  CMD_SAVE_AS_TEXT = 1006,
  CMD_PRINT_FORMATTED = 1008,
  CMD_PRINT_DRAFT = 1009,
  CMD_PRINTER_SETUP = 1010,
  CMD_EXIT = 1016,
  CMD_CLOSE_ALL = 1018,
  CMD_MOVE_TO_FOLDER = 1020,
  CMD_DELETE = 1021,
  CMD_COPY_TO_FOLDER = 1022,
  CMD_PURGE = 1030,
  CMD_RESET_POP_COUNTER = 1031,
  CMD_CHECK_MAIL = 1032,
  CMD_HELP_INDEX = 2011,
  CMD_HELP_GENERAL = 2012,
  CMD_HELP_USING = 2013,
  CMD_HELP_KEYS = 2014,
  CMD_PRODUCT_INFO = 2015,
  CMD_FIND = 2020,
  CMD_FIND_AGAIN = 2030,
  CMD_FIND_PREVIOUS = 2031,
  CMD_TEXT_SEARCH = 2032,
  CMD_SELECT_HITS = 2035,
  CMD_TEMPLATE_NEW = 4500,    // "~New" of the template maintenance menu (no function)
  CMD_TEMPLATE_FIRST = 4501,  // + the section's place in the template file
  CMD_WINDOW_LIST_FIRST = 8100,  // 8100 + 100 × slot + k
};

// The window list: slot s (0 inbox, 1 outbox, 3 + f the f-th folder page) and item k (0 or 1: the
// view's page; 2 + j: its j-th open message window) make command 8100 + 100 × s + k.
inline constexpr int kWindowListBase = CMD_WINDOW_LIST_FIRST;
inline constexpr int kWindowListLast = 28400;
inline constexpr int WindowListCommand(int slot, int k) { return kWindowListBase + 100 * slot + k; }
inline constexpr bool IsWindowListCommand(int command) { return command >= kWindowListBase && command <= kWindowListLast; }
struct WindowListEntry {
  int slot;
  int item;
};
inline constexpr WindowListEntry WindowListEntryOf(int command) {
  return {(command - kWindowListBase) / 100, (command - kWindowListBase) % 100};
}
// The commands another window (a message window, an editor) passes on to the main window.
inline constexpr bool IsMainWindowCommand(int command) {
  return IsWindowListCommand(command) || command == CMD_FOLDER_INDEX;
}

// "~Toolbar"'s place items carry the location they choose (TB_TOP ... TB_BOTTOM) above this.
inline constexpr int kToolbarPlaceBase = CMD_TOOLBAR_TOP - 2;
inline constexpr int ToolbarPlaceCommand(int location) { return kToolbarPlaceBase + location; }
inline constexpr int ToolbarLocationOf(int command) { return command - kToolbarPlaceBase; }
inline constexpr bool IsToolbarPlaceCommand(int command) {
  return command >= CMD_TOOLBAR_TOP && command <= CMD_TOOLBAR_BOTTOM;
}

// The settings notebook page a "~Options" settings item opens.
inline constexpr int SettingsPageOf(int command) { return command - CMD_SETTINGS_NETWORK; }

// "~Template maintenance": the item of the n-th section of the template file.
inline constexpr int TemplateSectionCommand(int n) { return CMD_TEMPLATE_FIRST + n; }
inline constexpr int TemplateSectionOf(int command) { return command - CMD_TEMPLATE_FIRST; }

struct ToolbarButton {
  int bitmap;
  int command;
  std::string_view hint;
  std::string_view iconName;  // freedesktop icon name for the button's picture
};

inline constexpr std::array<ToolbarButton, 15> kMainToolbar{{
    {480, CMD_NEW_MESSAGE, "Create a\nnew message", "mail-message-new"},
    {481, CMD_OPEN, "Open the selected\nexisting items", "document-open"},
    {482, CMD_CLOSE_SELECTED, "Close the selected,\nopen items", "window-close"},
    {483, CMD_PRINT_FORMATTED, "Print the selected\nitems in\nformatted mode", "document-print"},
    {484, CMD_PRINT_DRAFT, "Print the selected\nitems in\ndraft mode", "document-print-preview"},
    {485, CMD_COPY_TO_FOLDER, "Copy the\nselected items\nto a folder", "edit-copy"},
    {486, CMD_MOVE_TO_FOLDER, "Move the\nselected items\nto a folder", "mail-move"},
    {487, CMD_DELETE, "Delete the\nselected\nmessages", "edit-delete"},
    {488, CMD_SORT, "Sort the\nlist of items\ndifferently", "view-sort-ascending"},
    {489, CMD_FIND, "Search for text\nwithin the item\nselection list", "edit-find"},
    {490, CMD_FIND_AGAIN, "Search for the\nNEXT match in\nthe selection list", "go-down"},
    {491, CMD_FIND_PREVIOUS, "Search for the\nPREVIOUS match in\nthe selection list", "go-up"},
    {492, CMD_CHECK_MAIL, "Check the mail\nserver for new\nmail messages", "mail-receive"},
    {493, CMD_ADDRESS_BOOK, "Access the Address\nBook Maintenance\nutility", "x-office-address-book"},
    {494, CMD_CALENDAR, "Toggle the\ndisplay of the\ncalendar window", "x-office-calendar"},
}};

struct Accelerator {
  std::string_view keys;  // in the toolkit's portable key notation
  int command;
};

// The window-list keys, the same in every window: the inbox and outbox pages, the folder list and
// the first two folder pages.
inline constexpr std::array<Accelerator, 5> kWindowListKeys{{
    {"Alt+1", WindowListCommand(0, 0)},
    {"Alt+2", WindowListCommand(1, 0)},
    {"Alt+3", CMD_FOLDER_INDEX},
    {"Alt+4", WindowListCommand(3, 0)},
    {"Alt+5", WindowListCommand(4, 0)},
}};

// The table counts 34 entries where upper- and lower-case letters are listed apart; the toolkit
// matches a letter in either case, so each key appears once here. The window-list keys follow.
inline constexpr std::array<Accelerator, 26> kMainAccelerators{{
    {"Alt+N", CMD_NEW_MESSAGE},
    {"Alt+Shift+N", CMD_NEW_MESSAGE},
    {"Ctrl+N", CMD_NEW_MESSAGE},
    {"Ctrl+O", CMD_OPEN},
    {"Ctrl+S", CMD_SAVE_AS_TEXT},
    {"Ctrl+C", CMD_CLOSE_SELECTED},
    {"Ctrl+P", CMD_PRINT_FORMATTED},
    {"Ctrl+Q", CMD_PRINT_DRAFT},
    {"Alt+F", CMD_MOVE_TO_FOLDER},
    {"Alt+C", CMD_COPY_TO_FOLDER},
    {"Alt+D", CMD_DELETE},
    {"Alt+P", CMD_PURGE},
    {"Alt+R", CMD_RESET_POP_COUNTER},
    {"Alt+S", CMD_SORT},
    {"Ctrl+F", CMD_FIND},
    {"Ctrl+A", CMD_FIND_AGAIN},
    {"Ctrl+L", CMD_FIND_PREVIOUS},
    {"Ctrl+G", CMD_TEXT_SEARCH},
    {"Ctrl+M", CMD_SELECT_HITS},
    {"Alt+A", CMD_ADDRESS_BOOK},
    {"Alt+G", CMD_ADDRESS_GROUPS},
    {"Alt+T", CMD_CALENDAR},
    {"Alt+/", CMD_CALCULATOR},
    {"Ctrl+E", CMD_EDITOR},
    {"F2", CMD_CHECK_MAIL},
    {"F3", CMD_EXIT},
}};

// The mark of the j-th open message window in the window list: 1–9, then A, B, ...
char WindowListMark(int j);

}  // namespace shell
