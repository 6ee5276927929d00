#pragma once
// What a message window shows of a message. Every pane that reads a message takes its text from
// here, so that a change in how a message is turned into text (decoding its parts) is made once.
#include <cstddef>
#include <string>

#include "store/MailEntry.h"
#include "store/MailMessage.h"

namespace compose {

struct PaneContent {
  std::string text;       // bytes as stored; the pane decides how to display them
  std::size_t bodyLine;   // 0-based line of `text` where the body begins (after the empty line)
};

// The header, one LF, then the body. A message file without an empty line is read as all body, so
// its text begins with that LF.
PaneContent MessagePaneContent(const store::MailMessage& message);

// The caption of a window that shows an index entry: "    Subject - From [file name]".
std::string EntryBanner(const store::MailEntry& entry);

// The caption of a message being written: "Subject - To [tag]", where the tag is the given text,
// else the entry's file name, else "New".
std::string WritingTitle(store::MailMessage& message, const std::string& tag, const std::string& entryFileName);

}  // namespace compose
