#pragma once
// Files carried inside message text as uuencoded blocks: the encoder that builds the block appended
// to an outgoing message, and the decoder that writes one block back into a file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// What precedes every attachment. The signature separator keeps reply quoting and reflow away from
// the encoded lines.
inline constexpr std::string_view kAttachmentIntroduction = "\n\nUUEncoded file attachment follows...\n-- \n";
// What precedes a message forwarded whole. Kept apart from file attachments so that the message
// can go as a message of its own (message/rfc822) when attachments are sent as MIME parts; sent
// uuencoded, it arrives as the file "forwarded.eml".
inline constexpr std::string_view kForwardIntroduction = "\n\nUUEncoded forwarded message follows...\n-- \n";
inline constexpr std::string_view kForwardedMessageName = "forwarded.eml";

// Replaces `output` by the attachment block for the file at `path`. Returns 0, or -1 when the file
// cannot be read (the output is then untouched).
int UuencodeFile(const std::string& path, std::string& output);

// The block carrying a whole message forwarded as it came.
std::string UuencodeForwardedMessage(std::string_view message);

enum UudecodeStatus : int {
  kUudecodeDone = 1,          // one attachment handled; position is after it
  kUudecodeCannotCreate = -2, // the target could not be created (or its name is unusable)
  kUudecodeNoMore = -3,       // no further "begin " line
  kUudecodeExists = -6,       // the target exists and overwriting was not allowed
};

enum class Overwrite { No, Yes };

// Decodes the next attachment at or after `position` into `directory`. On success the file's name and
// a LF are appended to `names`, unless the attachment was damaged (it is still decoded as far as it
// goes and reported as done). For -2 and -6 the position is left after the begin line; `target`
// receives the path the attachment was meant for.
int UudecodeNext(std::string_view text, const std::string& directory, Overwrite overwrite, std::string& names,
                 std::size_t& position, std::string* target = nullptr);

struct AttachmentBlock {
  enum class Kind { File, ForwardedMessage };
  std::string name;  // as AttachmentFileName gives it
  std::string bytes;
  Kind kind = Kind::File;
};

// Takes out of a message text the attachment blocks this program appends (either introduction, a
// begin line, the data, the end line), so that they can be sent as MIME parts instead. Only complete
// blocks with a usable name are taken; anything else stays in the text as it is. Returns the text
// without them.
std::string TakeAttachmentBlocks(std::string_view text, std::vector<AttachmentBlock>& blocks);

// The name an attachment may be stored under: the last path component of the name in its begin line;
// empty when nothing usable is left ("", ".", "..").
std::string AttachmentFileName(std::string_view name);

}  // namespace editor
