#pragma once
// The files a message window writes: "~Save as..." into a file the user names, and the copy of a
// pane's text that a print job prints and then deletes.
#include <optional>
#include <string>

namespace compose {

// A pane's own text is saved or printed in place of the message file when a selection longer than
// five characters is made, or when an editable pane was changed: a shorter selection is taken for
// a slip of the mouse.
inline constexpr std::size_t kSelectionThreshold = 5;
bool UsesPaneText(std::size_t selectionLength, bool editable, bool modified);

enum class SaveMode { Replace, Append };
enum class SaveSeparator { None, DashedLine };

// With `paneText`: the separator (when chosen), the text, then CR LF CR LF. Without: the separator,
// the message file's bytes, then LF LF. The separator is CR LF, seventy dashes and CR LF CR LF.
// False when the target cannot be written completely, or the message file cannot be read (the
// target then holds no part of it).
bool SaveMessageAs(const std::string& target, SaveMode mode, SaveSeparator separator,
                   const std::optional<std::string>& paneText, const std::string& messageFile);

// "~Write to file...": the separator (when chosen) and the text as it stands.
bool WriteTextFile(const std::string& target, SaveMode mode, SaveSeparator separator, const std::string& text);

// Writes a print copy in `directory` ("" for the working directory) under a new message name with
// the extension "tmp": the header and CR LF CR LF when one is given, then the text. Returns its
// path, or empty when it could not be written (nothing is left behind).
std::string WritePrintCopy(const std::string& directory, const std::optional<std::string>& header,
                           const std::string& text);

}  // namespace compose
