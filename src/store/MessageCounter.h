#pragma once
// The "MessageCtr" attribute of an index file: its number of entries, so that a folder's size is
// known without reading its index. A signed 32-bit little-endian value; missing reads as 0.
#include <string>

namespace store {

long ReadMessageCtr(const std::string& indexPath);
// False when the index file is missing or the attribute could not be stored.
bool WriteMessageCtr(const std::string& indexPath, long value);
// Reads, adds and stores; returns the new value.
long AddToMessageCtr(const std::string& indexPath, long delta);

}  // namespace store
