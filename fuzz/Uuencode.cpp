// Uuencoded attachments in message text: decoding writes only inside the attachment directory,
// names only files it wrote, always moves on through the text, and reads back what the encoder
// wrote. Taking the blocks out for sending never yields more than the text held, and gives back a
// forwarded message byte for byte.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "FuzzSupport.h"
#include "editor/Uuencode.h"

namespace {

void CheckName(std::string_view raw) {
  std::string name = editor::AttachmentFileName(raw);
  if (name.empty()) return;
  FUZZ_CHECK(name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos && name != "." && name != "..",
             "unusable attachment name \"%s\"", name.c_str());
}

void CheckDecode(std::string_view text, editor::Overwrite overwrite) {
  auto& sandbox = fuzzing::Sandbox::Instance();
  std::string names;
  std::size_t position = 0;
  for (int calls = 0;; ++calls) {
    FUZZ_CHECK(calls <= 1 + static_cast<int>(text.size()), "decoding does not end");
    const std::size_t before = position;
    std::string target;
    int status = editor::UudecodeNext(text, sandbox.Box(), overwrite, names, position, &target);
    if (status == editor::kUudecodeNoMore) break;
    FUZZ_CHECK(status == editor::kUudecodeDone || status == editor::kUudecodeCannotCreate ||
                   status == editor::kUudecodeExists,
               "status %d", status);
    FUZZ_CHECK(position > before && position <= text.size(), "position %zu after %zu", position, before);
  }
  FUZZ_CHECK(sandbox.StrayOutsideBox().empty(), "%s appeared outside the attachment directory",
             sandbox.StrayOutsideBox().c_str());
  for (std::string_view name : fuzzing::SplitLines(names)) {
    std::string path = sandbox.Path(name);
    struct stat st {};
    FUZZ_CHECK(name.find('\0') == std::string_view::npos && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode),
               "\"%.*s\" is named but was not written", int(name.size()), name.data());
  }
}

void CheckRoundTrip(std::string_view bytes) {
  auto& sandbox = fuzzing::Sandbox::Instance();
  sandbox.Reset();
  const std::string source = sandbox.Path("payload.bin");
  fuzzing::Sandbox::WriteFile(source, bytes);
  std::string block;
  FUZZ_CHECK(editor::UuencodeFile(source, block) == 0, "encoding failed");
  std::filesystem::remove(source);
  std::string names;
  std::size_t position = 0;
  FUZZ_CHECK(editor::UudecodeNext(block, sandbox.Box(), editor::Overwrite::No, names, position) ==
                 editor::kUudecodeDone,
             "the encoder's block is not decoded");
  FUZZ_CHECK(names == "payload.bin\n", "names \"%s\"", names.c_str());
  FUZZ_CHECK(fuzzing::Sandbox::ReadFile(source) == bytes, "the decoded file differs");
}

void CheckTakeBlocks(std::string_view text) {
  std::vector<editor::AttachmentBlock> blocks;
  const std::string rest = editor::TakeAttachmentBlocks(text, blocks);
  std::size_t taken = 0;
  for (const editor::AttachmentBlock& b : blocks) {
    FUZZ_CHECK(!b.name.empty() && b.name.find_first_of("/\\") == std::string::npos, "block name \"%s\"",
               b.name.c_str());
    taken += b.bytes.size();
  }
  // A data line whose trailing blanks were lost is padded back: a line of two characters (its count
  // and its line feed) stands for up to 63 bytes, and never for more.
  FUZZ_CHECK(taken <= 32 * text.size() && rest.size() <= text.size() + 1, "%zu bytes taken and %zu left of %zu",
             taken, rest.size(), text.size());
  FUZZ_CHECK(blocks.empty() == (rest.size() == text.size() && rest == text), "text changed without a block");

  const std::string forwarded = "See below." + editor::UuencodeForwardedMessage(text);
  blocks.clear();
  FUZZ_CHECK(editor::TakeAttachmentBlocks(forwarded, blocks) == "See below.\n", "text around a forward changed");
  FUZZ_CHECK(blocks.size() == 1 && blocks[0].kind == editor::AttachmentBlock::Kind::ForwardedMessage &&
                 blocks[0].bytes == text,
             "the forwarded message did not come back whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const auto overwrite = (in.Byte() & 1) ? editor::Overwrite::Yes : editor::Overwrite::No;
  std::string_view text = in.Rest();
  // The decoder reads the text as far as its first NUL.
  for (std::string_view line : fuzzing::SplitLines(text.substr(0, text.find('\0'))))
    if (line.starts_with("begin ")) CheckName(line.substr(6));
  fuzzing::Sandbox::Instance().Reset();
  CheckDecode(text, overwrite);
  CheckRoundTrip(text);
  CheckTakeBlocks(text);
  return 0;
}
