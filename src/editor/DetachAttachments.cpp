/*
 * Walks a message text and uudecodes one begin-line block at a time into the attachment directory
 * through UudecodeNext, which moves `position` past whatever it handled. A file that already
 * exists prompts Yes, No or Cancel. Any other failure is counted and reported once after the loop.
 * The success summary is returned for the window to show rather than shown here.
 */
#include "editor/DetachAttachments.h"

#include <cstdio>

#include "editor/Uuencode.h"
#include "kit/AtomicFile.h"

namespace editor {

namespace {

constexpr const char* kDetachTitle = "Unattaching File";

// Measures the formatted length with a null buffer first, then formats into a string one byte
// longer for snprintf's terminator, which is popped afterwards.
std::string Format(const char* format, auto... args) {
  int size = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.pop_back();
  return out;
}

}  // namespace

DetachResult DetachAttachments(std::string_view text, const std::string& directory) {
  kit::MakePrivateDirectory(directory);  // a failure shows up as files that cannot be created
  DetachResult result;
  std::size_t position = 0;
  Overwrite overwrite = Overwrite::No;
  // A damaged or hostile message can hold thousands of unusable begin lines: they are told in one
  // box at the end, not one box each.
  int failures = 0;
  int firstFailure = 0;
  for (;;) {
    const std::size_t remembered = position;
    std::string target;
    int status = UudecodeNext(text, directory, overwrite, result.names, position, &target);
    if (status == kUudecodeDone) {
      ++result.count;
      overwrite = Overwrite::No;
    } else if (status == kUudecodeNoMore) {
      if (result.count == 0)
        kit::ShowMessage(kDetachTitle, "No attachments found to unattach.", kit::MessageButtons::Ok,
                         kit::MessageIcon::Information);
      break;
    } else if (status == kUudecodeExists) {
      int answer = kit::ShowMessage(
          "File Exists!",
          Format("UUDecoding target file \"%s\" already exists.  Would you like to overwrite?", target.c_str()),
          kit::MessageButtons::YesNoCancel, kit::MessageIcon::Question);
      // Yes rewinds to the same begin line and retries it with overwriting allowed for that one
      // attempt only; the flag is reset after any other outcome.
      if (answer == kit::MBID_YES) {
        position = remembered;
        overwrite = Overwrite::Yes;
      } else if (answer == kit::MBID_NO) {
        // No skips the block, since UudecodeNext has already left the position just after its
        // begin line.
        overwrite = Overwrite::No;
      } else {
        // Cancel stops the walk, but blocks already written still count toward the summary.
        break;
      }
    } else {
      // Only the first failing status is kept; e.g. three failures starting with status -2 give
      // "Error -2" and the count 3.
      if (failures++ == 0) firstFailure = status;
      overwrite = Overwrite::No;
    }
  }
  if (failures == 1)
    kit::ShowMessage(kDetachTitle, Format("Error %d while uudecoding attached file", firstFailure),
                     kit::MessageButtons::Ok, kit::MessageIcon::Error);
  else if (failures > 1)
    kit::ShowMessage(kDetachTitle,
                     Format("Error %d while uudecoding attached file\n\n%d attachments could not be unattached.",
                            firstFailure, failures),
                     kit::MessageButtons::Ok, kit::MessageIcon::Error);
  // The plural "s" is added from two attachments up.
  if (result.count > 0)
    result.summary = kit::MessageBoxRequest{
        "File Creation Successful!",
        Format("Moved %d attachment%s into the Attached directory:\n\n%s\n", result.count,
               result.count >= 2 ? "s" : "", result.names.c_str()),
        kit::MessageButtons::Ok, kit::MessageIcon::Information};
  return result;
}

}  // namespace editor
