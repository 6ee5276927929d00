#pragma once
// The editor window's commands, shared by its menu, keys and tool bar, with the tool bar's buttons
// and the window's keys. The edit, insert and block commands are the text pane's (numbered as the
// pane numbers them); the main window's window-list commands and "~Folder index" are passed on to
// it (shell/Commands.h).
#include <array>
#include <string_view>

namespace editor {

enum EditorCommand : int {
  // The text pane's, as the tool bar and the keys name them.
  ED_UNDO = 201,
  ED_CUT = 202,
  ED_COPY = 203,
  ED_COPY_ALL = 204,
  ED_PASTE = 205,
  ED_PASTE_QUOTED = 206,
  ED_CLEAR = 207,
  ED_FIND = 208,
  ED_FIND_AGAIN = 209,
  ED_READ_FROM_FILE = 212,
  ED_APPEND = 213,
  ED_REMOVE_CR = 501,
  // The window's own.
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
    {463, ED_CUT, "Cut the selected\ntext to the clipboard\nand then delete it", "edit-cut"},
    {464, ED_COPY, "Copy the selected\ntext to the clipboard", "edit-copy"},
    {465, ED_APPEND, "Append the selected\ntext to the clipboard", "list-add"},
    {466, ED_PASTE, "Paste the selected text\nfrom the clipboard\ninto this message", "edit-paste"},
    {467, ED_PASTE_QUOTED, "Paste the selected text\nfrom the clipboard\ninto this message with quoting", "format-indent-more"},
    {489, ED_FIND, "Search for text", "edit-find"},
    {490, ED_FIND_AGAIN, "Search for the\nNEXT matching text", "go-down"},
}};

// Related buttons stay together: a gap after the file commands, after printing and after the
// clipboard commands.
inline constexpr std::array<int, 3> kEditorToolbarGroupEnds{5, 6, 11};

struct EditorAccelerator {
  std::string_view keys;  // in the toolkit's portable key notation
  int command;
};

// Every key of the editor, its own and the text pane's, but the window-list keys, which are the
// main window's. Del is the pane's typing key as well: it deletes the selection, or the character
// after the cursor when nothing is selected.
inline constexpr std::array<EditorAccelerator, 23> kEditorAccelerators{{
    // "~File"
    {"Ctrl+N", ED_NEW},
    {"Ctrl+O", ED_OPEN},
    {"Ctrl+S", ED_SAVE},
    {"Ctrl+P", ED_PRINT},
    {"Ctrl+C", ED_CLOSE},
    // "~Edit"
    {"Alt+Backspace", ED_UNDO},
    {"Shift+Del", ED_CUT},
    {"Ctrl+Ins", ED_COPY},
    {"Ctrl+]", ED_COPY_ALL},
    {"Alt++", ED_APPEND},
    {"Shift+Ins", ED_PASTE},
    {"Alt+Q", ED_PASTE_QUOTED},
    {"Del", ED_CLEAR},
    {"Ctrl+F", ED_FIND},
    {"Ctrl+A", ED_FIND_AGAIN},
    {"Ctrl+W", ED_WRITE_TO_FILE},
    {"Ctrl+R", ED_READ_FROM_FILE},
    // "~Block" and "~Tools"
    {"Ctrl+F9", ED_REMOVE_CR},
    {"Alt+F1", ED_THESAURUS},
    // "~Help"
    {"F11", ED_HELP_INDEX},
    {"F2", ED_HELP_GENERAL},
    {"Shift+F10", ED_HELP_USING},
    {"F9", ED_HELP_KEYS},
}};

}  // namespace editor
