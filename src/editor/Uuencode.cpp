/*
 * Encodes files and forwarded messages as uuencoded blocks, each with an introduction, a begin
 * line and an end line, and decodes such blocks back out of message text. Each data line holds up
 * to 45 bytes: a length character, then four six-bit characters for every three bytes.
 * UudecodeNext writes one block to a file and moves the caller's position past it.
 * TakeAttachmentBlocks lifts every complete introduced block out of the text. Both decoders cut
 * names down to their last path component through AttachmentFileName.
 */
#include "editor/Uuencode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "kit/AtomicFile.h"
#include "store/TextLines.h"

namespace editor {

namespace {

// 45 bytes make 15 groups of four characters, 60 in all, after the length character.
constexpr std::size_t kBytesPerLine = 45;
constexpr std::size_t kLineCapacity = 80;  // a full data line is 61 characters and its LF

// Zero is written as a backquote: a space would be lost by mail systems that trim trailing blanks.
char EncodeSix(unsigned value) {
  value &= 63;
  return value == 0 ? '`' : static_cast<char>(value + 32);
}

// Backquote is 96, and 96 - 32 = 64 masks to 0, so both space and backquote decode as zero.
unsigned DecodeSix(char c) { return (static_cast<unsigned char>(c) - 32u) & 63u; }

// Writes the count character, then four characters per group of three bytes, padding a short last
// group with zero bytes. E.g. the bytes 0x41 0x42 give the line "\"04(`". A count of 0 writes only
// a backquote and LF, which is the end-of-data line.
void AppendDataLine(std::string& out, const unsigned char* bytes, std::size_t count) {
  out += EncodeSix(static_cast<unsigned>(count));
  for (std::size_t i = 0; i < count; i += 3) {
    unsigned b0 = bytes[i];
    unsigned b1 = i + 1 < count ? bytes[i + 1] : 0;
    unsigned b2 = i + 2 < count ? bytes[i + 2] : 0;
    out += EncodeSix(b0 >> 2);
    out += EncodeSix((b0 & 3) << 4 | b1 >> 4);
    out += EncodeSix((b1 & 15) << 2 | b2 >> 6);
    out += EncodeSix(b2 & 63);
  }
  out += '\n';
}

void AppendDataLines(std::string& out, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kBytesPerLine)
    AppendDataLine(out, reinterpret_cast<const unsigned char*>(bytes.data()) + at,
                   std::min(kBytesPerLine, bytes.size() - at));
  // The empty data line marks the end of the data for DecodeDataLines.
  AppendDataLine(out, nullptr, 0);
}

// The introduction that begins at `at`, if any.
std::string_view IntroductionAt(std::string_view text, std::size_t at) {
  for (std::string_view intro : {kAttachmentIntroduction, kForwardIntroduction})
    if (text.substr(at).starts_with(intro)) return intro;
  return {};
}

// "begin %o %s": the mode is read and ignored; the name ends at the first white space.
std::string BeginLineName(std::string_view line) {
  // Starts just past "begin " (six characters).
  std::size_t pos = 6;
  auto skipSpace = [&] {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\n')) ++pos;
  };
  skipSpace();
  std::size_t digits = pos;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '7') ++pos;
  // Without octal mode digits there is no name; the empty result marks the begin line as unusable.
  if (pos == digits) return {};
  skipSpace();
  std::size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\n' && line[pos] != '\v' &&
         line[pos] != '\f')
    ++pos;
  return std::string(line.substr(start, pos - start));
}

// Decodes the data lines from `pos` up to the end line (consumed when there is one) into `data`.
// True when the block ended with its "end" line.
bool DecodeDataLines(std::string_view text, std::size_t& pos, std::string& data) {
  std::string line;
  bool dataEnded = false;
  for (;;) {
    std::size_t next = store::CopyTextLine(line, kLineCapacity, text, pos);
    if (next == std::string_view::npos) break;
    pos = next;
    unsigned count = line.empty() ? 0 : DecodeSix(line[0]);
    // A bare line end or a zero count ends the data.
    if (line == "\n" || count == 0) {
      dataEnded = true;
      break;
    }
    if (line.back() == '\n') line.pop_back();
    // Lines whose trailing blanks were lost in transit are padded back.
    std::size_t needed = 1 + 4 * ((count + 2) / 3);
    if (line.size() < needed) line.append(needed - line.size(), ' ');
    std::size_t written = 0;
    // Stops once `count` bytes are out, so the padding of the last group is dropped.
    for (std::size_t i = 1; written < count; i += 4) {
      unsigned a = DecodeSix(line[i]), b = DecodeSix(line[i + 1]), c = DecodeSix(line[i + 2]),
               d = DecodeSix(line[i + 3]);
      const unsigned char group[3] = {static_cast<unsigned char>(a << 2 | b >> 4),
                                      static_cast<unsigned char>(b << 4 | c >> 2),
                                      static_cast<unsigned char>(c << 6 | d)};
      for (int k = 0; k < 3 && written < count; ++k, ++written) data += static_cast<char>(group[k]);
    }
  }

  bool complete = false;
  if (dataEnded) {
    std::size_t next = store::CopyTextLine(line, kLineCapacity, text, pos);
    // A missing "end" line is not consumed: it may be the begin line of the next attachment.
    if (next != std::string_view::npos && (line == "end\n" || line == "end")) {
      complete = true;
      pos = next;
    }
  }
  return complete;
}

}  // namespace

int UuencodeFile(const std::string& path, std::string& output) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  std::string block;
  struct stat info {};
  // A failed stat counts as size 0.
  std::size_t size = ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
  // About twice the file size covers the 4/3 growth plus the line overhead; 96000 is used when the
  // size is zero or unknown.
  block.reserve(size == 0 ? 96000 : std::max<std::size_t>(2 * size, 256));

  auto slash = path.find_last_of('/');
  block += kAttachmentIntroduction;
  block += "begin 666 ";
  block += slash == std::string::npos ? path : path.substr(slash + 1);
  block += '\n';
  unsigned char bytes[kBytesPerLine];
  for (;;) {
    // The loop ends only on a read of zero bytes, and that read's data line is the empty
    // terminator. A file whose size is a multiple of 45 therefore ends with no short line before
    // it.
    in.read(reinterpret_cast<char*>(bytes), kBytesPerLine);
    auto count = static_cast<std::size_t>(in.gcount());
    if (in.bad()) return -1;
    AppendDataLine(block, bytes, count);
    if (count == 0) break;
  }
  block += "end\n";
  output = std::move(block);
  return 0;
}

std::string UuencodeForwardedMessage(std::string_view message) {
  std::string block;
  // 62 characters per 45 bytes: 61 for the data line and one for its LF.
  block.reserve(message.size() * 62 / 45 + 256);
  block += kForwardIntroduction;
  block += "begin 644 ";
  block += kForwardedMessageName;
  block += '\n';
  AppendDataLines(block, message);
  block += "end\n";
  return block;
}

std::string AttachmentFileName(std::string_view name) {
  // Both slash kinds count as separators. "." and ".." come back empty, which callers treat as
  // unusable.
  auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

int UudecodeNext(std::string_view text, const std::string& directory, Overwrite overwrite, std::string& names,
                 std::size_t& position, std::string* target) {
  std::string line;
  std::size_t pos = position;
  for (;;) {
    std::size_t next = store::CopyTextLine(line, kLineCapacity, text, pos);
    if (next == std::string_view::npos) return kUudecodeNoMore;
    pos = next;
    // Skips every line until one starts with "begin "; running out of text means no more blocks.
    if (line.starts_with("begin ")) break;
  }
  const std::size_t afterBegin = pos;
  const std::string rawName = BeginLineName(line);
  // Names come from mail: only the last path component is used, so that an attachment can never be
  // written outside the attachment directory.
  const std::string name = AttachmentFileName(rawName);
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  // For an unusable name the raw name still goes into `target`, for the caller's message.
  path += name.empty() ? rawName : name;
  if (target) *target = path;

  // The position is left just after the begin line, so the next call moves on to a later block
  // instead of finding this one again.
  if (name.empty()) {
    position = afterBegin;
    return kUudecodeCannotCreate;
  }
  if (overwrite == Overwrite::No && ::access(path.c_str(), R_OK) == 0) {
    position = afterBegin;
    return kUudecodeExists;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    position = afterBegin;
    return kUudecodeCannotCreate;
  }

  std::string data;
  bool complete = DecodeDataLines(text, pos, data);
  bool written = kit::WriteAll(fd, data) == 0;
  if (::close(fd) != 0) written = false;
  // A truncated or unwritable block still returns kUudecodeDone, but its name is listed only when
  // decoding reached the end line and every byte was written.
  if (complete && written) {
    names += name;
    names += '\n';
  }
  position = pos;
  return kUudecodeDone;
}

std::string TakeAttachmentBlocks(std::string_view text, std::vector<AttachmentBlock>& blocks) {
  std::string rest;
  std::size_t done = 0;
  // Both introductions begin with the same blank lines; each candidate is checked for either.
  const std::string_view lead = kAttachmentIntroduction.substr(0, 2);
  for (std::size_t at = text.find(lead); at != std::string_view::npos; at = text.find(lead, at + 1)) {
    // Skips places that lie inside a block already taken.
    if (at < done) continue;
    std::string_view intro = IntroductionAt(text, at);
    if (intro.empty()) continue;
    std::size_t pos = at + intro.size();
    std::string line;
    std::size_t next = store::CopyTextLine(line, kLineCapacity, text, pos);
    if (next == std::string_view::npos || !line.starts_with("begin ")) continue;
    AttachmentBlock block;
    block.name = AttachmentFileName(BeginLineName(line));
    if (intro == kForwardIntroduction) block.kind = AttachmentBlock::Kind::ForwardedMessage;
    pos = next;
    // Blocks without a usable name or without an end line stay in the text.
    if (block.name.empty() || !DecodeDataLines(text, pos, block.bytes)) continue;
    // Keeps the text between the previous block and this introduction.
    rest.append(text.substr(done, at - done));
    blocks.push_back(std::move(block));
    done = pos;
  }
  rest.append(text.substr(done));
  // Once blocks were removed, the remaining text is made to end with an LF.
  if (!blocks.empty() && !rest.empty() && rest.back() != '\n') rest += '\n';
  return rest;
}

}  // namespace editor
