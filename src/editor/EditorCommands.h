#pragma once
// Command numbers of the editor window, shared by its menu, keys and tool bar, with the tool bar's
// buttons and the window's own keys. The edit, insert and block commands are the text pane's and
// bring their keys with them.
#include <array>
#include <string_view>

namespace editor {

enum EditorCommand : int {
  ED_WRITE_TO_FILE = 211,
  ED_THESAURUS = 602,
  ED_SPELL_FILE = 603,
  ED_SPELL_REST = 604,
  ED_SPELL_BLOCK = 605,
  ED_SPELL_WORD = 606,
  ED_TOOLBAR_DISPLAY = 702,
  ED_COLORS = 710,
  ED_FONT = 711,
  ED_WORD_WRAP = 713,
  ED_TAB_STOPS = 714,
  ED_TOOLBAR_BASE = 720,  // + the tool bar location (722 top ... 725 bottom)
  ED_TILE = 801,
  ED_CASCADE = 802,
  ED_FOLDER_INDEX = 806,
  // Commands from here to ED_MAIN_LAST are the main window's: its index views and their windows.
  ED_MAIN_FIRST = 8100,
  ED_MAIN_LAST = 28400,
  ED_NEW = 1001,
  ED_OPEN = 1002,
  ED_CLOSE = 1003,
  ED_SAVE = 1005,
  ED_SAVE_AS = 1006,
  ED_PRINT = 1008,
  ED_BROWSER = 1061,
  ED_FTP = 1062,
  ED_HELP_INDEX = 2011,
  ED_HELP_GENERAL = 2012,
  ED_HELP_USING = 2013,
  ED_HELP_KEYS = 2014,
  ED_PRODUCT_INFO = 2015,
  ED_ALTERNATE_FONT = 7001,
};

struct EditorToolbarButton {
  int bitmap;  // also the picture's number
  int command;
  std::string_view hint;
  std::string_view iconName;  // freedesktop icon name for the picture
};

inline constexpr std::array<EditorToolbarButton, 13> kEditorToolbar{{
    {480, ED_NEW, "Create a\nnew file", "document-new"},
    {481, ED_OPEN, "Open an existing\nfile for editing", "document-open"},
    {33, ED_SAVE, "Save the current\ntext to disk", "document-save"},
    {35, ED_SAVE_AS, "Save the current\ntext to disk with\na new file name", "document-save-as"},
    {482, ED_CLOSE, "Close this\neditor window", "window-close"},
    {483, ED_PRINT, "Print the file in\nformatted mode", "document-print"},
    {463, 202, "Cut the selected\ntext to the clipboard\nand then delete it", "edit-cut"},
    {464, 203, "Copy the selected\ntext to the clipboard", "edit-copy"},
    {465, 213, "Append the selected\ntext to the clipboard", "list-add"},
    {466, 205, "Paste the selected text\nfrom the clipboard\ninto this message", "edit-paste"},
    {467, 206, "Paste the selected text\nfrom the clipboard\ninto this message with quoting", "format-indent-more"},
    {489, 208, "Search for text", "edit-find"},
    {490, 209, "Search for the\nNEXT matching text", "go-down"},
}};

// Related buttons stay together: a gap after the file commands, after printing and after the
// clipboard commands.
inline constexpr std::array<int, 3> kEditorToolbarGroupEnds{5, 6, 11};

struct EditorAccelerator {
  std::string_view keys;  // in the toolkit's portable key notation
  int command;
};

// Every key of the editor, its own and the text pane's. Del is the pane's typing key as well: it
// deletes the selection, or the character after the cursor when nothing is selected.
inline constexpr std::array<EditorAccelerator, 28> kEditorAccelerators{{
    // "~File"
    {"Ctrl+N", ED_NEW},
    {"Ctrl+O", ED_OPEN},
    {"Ctrl+S", ED_SAVE},
    {"Ctrl+P", ED_PRINT},
    {"Ctrl+C", ED_CLOSE},
    // "~Edit"
    {"Alt+Backspace", 201},
    {"Shift+Del", 202},
    {"Ctrl+Ins", 203},
    {"Ctrl+]", 204},
    {"Alt++", 213},
    {"Shift+Ins", 205},
    {"Alt+Q", 206},
    {"Del", 207},
    {"Ctrl+F", 208},
    {"Ctrl+A", 209},
    {"Ctrl+W", ED_WRITE_TO_FILE},
    {"Ctrl+R", 212},
    // "~Block" and "~Tools"
    {"Ctrl+F9", 501},
    {"Alt+F1", ED_THESAURUS},
    // "~Window": the inbox and outbox lists, the folder list and the next two index pages, which
    // the main window shows
    {"Alt+1", ED_MAIN_FIRST},
    {"Alt+2", ED_MAIN_FIRST + 100},
    {"Alt+3", ED_FOLDER_INDEX},
    {"Alt+4", ED_MAIN_FIRST + 300},
    {"Alt+5", ED_MAIN_FIRST + 400},
    // "~Help"
    {"F11", ED_HELP_INDEX},
    {"F2", ED_HELP_GENERAL},
    {"Shift+F10", ED_HELP_USING},
    {"F9", ED_HELP_KEYS},
}};

}  // namespace editor
