#pragma once
// The message window's commands, shared by its menu, keys, tool bar and the form's buttons, with
// the tool bar's buttons and the window's keys. The main window's window-list commands and
// "~Folder index" (806) are passed on to it (shell/Commands.h).
#include <array>
#include <string_view>

#include "compose/MessageWindowSettings.h"

namespace compose {

enum MessageCommand : int {
  MC_CLOSE_BUTTON = 2,  // the form's "~Close" button
  MC_UNDO = 201,
  MC_CUT = 202,
  MC_COPY = 203,
  MC_COPY_ALL = 204,
  MC_PASTE = 205,
  MC_PASTE_QUOTED = 206,
  MC_CLEAR = 207,
  MC_FIND = 208,
  MC_FIND_AGAIN = 209,
  MC_SELECT_ALL = 210,
  MC_WRITE_TO_FILE = 211,
  MC_READ_FROM_FILE = 212,
  MC_APPEND = 213,
  MC_NEXT = 301,
  MC_PREVIOUS = 302,
  MC_DELETE = 303,
  MC_DELETE_NEXT = 304,
  MC_DELETE_PREVIOUS = 305,
  MC_COPY_TO_FOLDER = 306,
  MC_MOVE_TO_FOLDER = 307,
  MC_FORWARD = 336,
  MC_NEXT_HIT = 342,
  MC_PREVIOUS_HIT = 343,
  MC_DATE_TIME = 401,
  MC_SYMBOL = 402,
  MC_PHRASE = 426,
  MC_SPELL = 601,
  MC_THESAURUS = 602,
  MC_SPELL_FILE = 603,
  MC_SPELL_REST = 604,
  MC_SPELL_BLOCK = 605,
  MC_SPELL_WORD = 606,
  MC_EDIT_EXTERNALLY = 607,
  MC_TOOLBAR_DISPLAY = 702,
  MC_BUTTONS = 704,
  MC_COLORS = 710,
  MC_FONT = 711,
  MC_WORD_WRAP = 713,
  MC_TAB_STOPS = 714,
  MC_TOOLBAR_BASE = 720,  // + the tool bar location (722 top ... 725 bottom)
  MC_TILE = 801,
  MC_CASCADE = 802,
  MC_FOLDER_INDEX = 806,
  MC_CLOSE = 1003,
  MC_SAVE_AS = 1006,
  MC_PRINT_FORMATTED = 1008,
  MC_PRINT_DRAFT = 1009,
  MC_PRINTER_SETUP = 1010,
  MC_REPLY = 1030,
  MC_ATTACH = 1033,
  MC_DETACH = 1034,
  MC_SPLIT = 1035,
  MC_BROWSER = 1061,
  MC_FTP = 1062,
  MC_HELP_BUTTON = 998,  // the form's "Help" button
  MC_SAVE_ADDRESS = 1120,
  MC_HEADER = 304,  // the form's "Hea~der" button shares its number with "delete, next"
  MC_HEADER_DISPLAY_BUTTON = 1789,
  MC_HELP_INDEX = 2011,
  MC_HELP_GENERAL = 2012,
  MC_HELP_USING = 2013,
  MC_HELP_KEYS = 2014,
  MC_PRODUCT_INFO = 2015,
  MC_MESSAGE_PANE = 2032,
  MC_REPLY_PANE = 2034,
  MC_FONT_SWITCH_BUTTON = 2090,
  MC_EDIT_FILE = 3036,
  MC_ALTERNATE_FONT = 7001,
  MC_HEADER_DISPLAY = 7002,
  MC_SHOW_SOURCE = 7003,
};

// The "~Toolbar" item that puts the bar at a location (2 top ... 5 bottom), and back. The editor's
// items are the same.
inline constexpr int ToolbarPlaceCommand(int location) { return int(MC_TOOLBAR_BASE) + location; }
inline constexpr int ToolbarLocationOf(int command) { return command - int(MC_TOOLBAR_BASE); }
inline constexpr bool IsToolbarPlaceCommand(int command) {
  return command >= ToolbarPlaceCommand(kToolbarTop) && command <= ToolbarPlaceCommand(kToolbarBottom);
}

struct MessageToolbarButton {
  int hint;  // the hint string's number, also its picture's
  int command;
  std::string_view text;
  std::string_view iconName;  // freedesktop icon name for the picture
};

inline constexpr int kSendHint = 460;
inline constexpr std::string_view kSendHintText = "Save this message\nto the Outbox\nand send it";

inline constexpr std::array<MessageToolbarButton, 20> kMessageToolbar{{
    {461, MC_REPLY, "Create a reply\nto the\ncurrent message", "mail-reply-sender"},
    {462, MC_FORWARD, "Forward the current\nmessage to\nanother user", "mail-forward"},
    {482, MC_CLOSE, "Close the selected,\nopen items", "window-close"},
    {483, MC_PRINT_FORMATTED, "Print the selected\nitems in\nformatted mode", "document-print"},
    {484, MC_PRINT_DRAFT, "Print the selected\nitems in\ndraft mode", "document-print-preview"},
    {463, MC_CUT, "Cut the selected\ntext to the clipboard\nand then delete it", "edit-cut"},
    {464, MC_COPY, "Copy the selected\ntext to the clipboard", "edit-copy"},
    {465, MC_APPEND, "Append the selected\ntext to the clipboard", "list-add"},
    {466, MC_PASTE, "Paste the selected text\nfrom the clipboard\ninto this message", "edit-paste"},
    {467, MC_PASTE_QUOTED, "Paste the selected text\nfrom the clipboard\ninto this message with quoting",
     "format-indent-more"},
    {468, MC_SAVE_AS, "Save the current\nmessage to\na disk file", "document-save-as"},
    {485, MC_COPY_TO_FOLDER, "Copy the\nselected items\nto a folder", "edit-copy"},
    {486, MC_MOVE_TO_FOLDER, "Move the\nselected items\nto a folder", "mail-move"},
    {487, MC_DELETE, "Delete the\nselected\nmessages", "edit-delete"},
    {469, MC_NEXT, "Switch to the\n\"next\" message in\nthe message index", "go-next"},
    {470, MC_PREVIOUS, "Switch to the\n\"previous\" message in\nthe message index", "go-previous"},
    {471, MC_DELETE_NEXT, "Delete the current\nmessage and switch to\nthe \"next\" message", "go-last"},
    {472, MC_DELETE_PREVIOUS, "Delete the current\nmessage and switch to\nthe \"previous\" message", "go-first"},
    {489, MC_FIND, "Search for text\nwithin the item\nselection list", "edit-find"},
    {490, MC_FIND_AGAIN, "Search for the\nNEXT match in\nthe selection list", "go-down"},
}};

// Buttons are 30 pixels square. In a row (top, bottom) the bar is 34 pixels high; in a column
// (left, right) 34 wide, with the buttons 28 pixels apart and an extra 10-pixel gap after the
// 3rd, 5th, 10th, 14th and 18th, so that related buttons stay together.
inline constexpr int kToolbarButtonSize = 30;
inline constexpr int kToolbarThickness = 34;
inline constexpr int kToolbarColumnStep = 28;
inline constexpr int kToolbarGroupGap = 10;
// Offset of the button with 0-based index `i` along the bar.
int ToolbarButtonOffset(int i, bool column);

struct MessageAccelerator {
  std::string_view keys;  // in the toolkit's portable key notation
  int command;
};

// Keys that are plain typing in an editable pane ("+", "-", Del) act as commands only while the
// active pane is read-only; the window looks at those itself.
inline constexpr std::array<MessageAccelerator, 3> kReadingKeys{{
    {"+", MC_NEXT},
    {"-", MC_PREVIOUS},
    {"Del", MC_DELETE},
}};

// The window's own keys. The edit, insert and block commands bring theirs with the pane's items in
// the "~Edit", "~Insert" and "~Block" menus; the window-list keys are the main window's.
inline constexpr std::array<MessageAccelerator, 22> kMessageAccelerators{{
    {"Alt+R", MC_REPLY},           {"Alt+F", MC_FORWARD},         {"Alt+A", MC_SAVE_ADDRESS},
    {"Ctrl+S", MC_SAVE_AS},        {"Ctrl+P", MC_PRINT_FORMATTED}, {"Ctrl+Q", MC_PRINT_DRAFT},
    {"Ctrl+C", MC_CLOSE},          {"Ctrl+W", MC_WRITE_TO_FILE},  {"Ctrl+E", MC_EDIT_FILE},
    {"Ctrl+D", MC_SPLIT},          {"Ctrl+1", MC_MESSAGE_PANE},   {"Ctrl+2", MC_REPLY_PANE},
    {"Ctrl++", MC_DELETE_NEXT},    {"Ctrl+-", MC_DELETE_PREVIOUS}, {"Ctrl+N", MC_NEXT_HIT},
    {"Ctrl+L", MC_PREVIOUS_HIT},   {"Alt+F1", MC_THESAURUS},      {"F11", MC_HELP_INDEX},
    {"F2", MC_HELP_GENERAL},       {"Shift+F10", MC_HELP_USING},  {"F9", MC_HELP_KEYS},
    {"Ctrl+H", MC_HEADER_DISPLAY_BUTTON},
}};

}  // namespace compose
