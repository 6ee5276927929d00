#pragma once
// One line of an index file ("ostr.ndx", its outbox twin, a folder's "folder.ndx"): the list columns
// of one message, so that a list can be shown, sorted and counted without opening a message file.
//
// A fixed part of 83 columns (file name at 27, extension at 36, line count right-aligned in 41-50,
// YY/MM/DD at 53, HH:MM at 62, status at 77, blanks elsewhere), then From, Subject, a reserved
// field and To, separated by the byte 0x01.
#include <cstddef>
#include <string>
#include <string_view>

#include "kit/Clock.h"

namespace store {

inline constexpr std::size_t kNameColumn = 27;
inline constexpr std::size_t kNameSeparatorColumn = 35;
inline constexpr std::size_t kExtensionColumn = 36;
inline constexpr std::size_t kLineCountColumn = 41;
inline constexpr std::size_t kLineCountWidth = 10;
inline constexpr std::size_t kDateColumn = 53;
inline constexpr std::size_t kDateWidth = 8;
inline constexpr std::size_t kTimeColumn = 62;
inline constexpr std::size_t kTimeWidth = 5;
inline constexpr std::size_t kStatusColumn = 77;
inline constexpr std::size_t kFixedPartLength = 83;
// Shorter lines have no variable part and are skipped when an index is read.
inline constexpr std::size_t kMinimumIndexLine = 84;
// Buffers for one line: the longest line this program writes is well below it.
inline constexpr std::size_t kIndexLineCapacity = 512;
inline constexpr char kFieldSeparator = '\x01';

inline constexpr std::size_t kFromCut = 80;
inline constexpr std::size_t kSubjectCut = 120;
inline constexpr std::size_t kToCut = 80;

// Status characters of column 77.
inline constexpr char kStatusNew = ' ';
inline constexpr char kStatusRead = 'Y';
inline constexpr char kStatusReplied = 'R';
inline constexpr char kStatusSent = 'S';

enum class AssignNewName { No, Yes };

// Builds the index line of a message from its whole text. With AssignNewName::Yes the directory of
// `messagePath` is created when missing and `messagePath` is replaced by a fresh received-message name
// in it (the caller then writes the message there); the result is -1 when no free name exists.
// Otherwise the result is 0.
int BuildIndexLine(std::string_view messageText, std::string& line, std::string& messagePath,
                   AssignNewName assign = AssignNewName::No, kit::Clock& clock = kit::DefaultClock());

// Columns 27-38 for a file name: up to 8 characters before the first ".", a blank, up to 3 after it.
void WriteFileNameColumns(std::string& line, std::string_view fileName);

}  // namespace store
