#pragma once
// "Save as text" of the index views: message files written one after another to a chosen file,
// unchanged, each optionally preceded by a dashed line.
#include <string>
#include <vector>

namespace shell {

enum class TextFileMode { Replace, Append };
enum class TextSeparator { None, DashedLine };

// Returns false when the file cannot be written completely. An unreadable message adds nothing.
bool SaveMessagesAsText(const std::string& file, const std::vector<std::string>& messagePaths, TextFileMode mode,
                        TextSeparator separator);

}  // namespace shell
