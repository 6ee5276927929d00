#pragma once
// Commands of the index views (the inbox, outbox and folder pages and the folder list): their
// pop-up menus, their Enter and Del keys, and the main window's commands it passes to the current
// view. A view's numbers are its own; the main window names what it passes on.
#include <optional>

namespace shell {

enum ViewCommand : int {
  VC_SORT = 221,
  VC_OPEN = 1000,
  VC_PRINT_FORMATTED = 1001,
  VC_RESEND = 1002,  // the outbox's "~Resend"
  VC_PRINT_DRAFT = 1009,
  VC_PRINTER_SETUP = 1010,
  VC_NEW_FOLDER = 1020,
  VC_SELECT_ALL = 1030,
  VC_UNSELECT_ALL = 1031,
  VC_DELETE = 1050,
  VC_MOVE = 1052,  // to a folder chosen from the pick list
  VC_COPY = 1053,
  VC_EDIT_FOLDER = 1054,
  VC_CLOSE = 1055,
  VC_SAVE_AS_TEXT = 1056,
  VC_REBUILD = 1088,
  VC_HELP_INDEX = 2011,
  VC_HELP_GENERAL = 2012,
  VC_HELP_USING = 2013,
  VC_HELP_KEYS = 2014,
  VC_FIND = 2020,
  VC_FIND_AGAIN = 2030,
  VC_FIND_PREVIOUS = 2031,
  VC_TEXT_SEARCH = 2032,
  VC_SELECT_HITS = 2035,
  VC_COPY_MENU = 8400,  // the copy submenu's "~+ - New"; its i-th folder follows at + 1 + i
  VC_MOVE_MENU = 8600,  // the same for the move submenu
};

// Where a move or copy files the messages: a folder of the submenu (0 up), or one of these.
inline constexpr int kPickedFolder = -1;  // asked for with the pick list
inline constexpr int kNewFolder = -2;     // made with the folder dialog first

// The move or copy submenu's item for a folder of the submenu or kNewFolder.
inline constexpr int MoveCopyMenuCommand(bool move, int folder) {
  return (move ? VC_MOVE_MENU : VC_COPY_MENU) + (folder == kNewFolder ? 0 : 1 + folder);
}

struct MoveCopyChoice {
  bool move;
  int folder;  // as MoveCopyMenuCommand takes it
};
// The choice a submenu item stands for; none for any other command.
inline constexpr std::optional<MoveCopyChoice> MoveCopyMenuChoice(int command) {
  // Each submenu holds at most the folders a list has room for.
  constexpr int kRange = 200;
  for (bool move : {false, true}) {
    const int base = move ? VC_MOVE_MENU : VC_COPY_MENU;
    if (command >= base && command < base + kRange)
      return MoveCopyChoice{move, command == base ? kNewFolder : command - base - 1};
  }
  return std::nullopt;
}

}  // namespace shell
