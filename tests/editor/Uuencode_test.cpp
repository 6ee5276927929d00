/*
 * Exercises both directions of the attachment codec. UuencodeFile turns a file into a block with
 * an introduction and a begin line. UudecodeNext scans a text from a position, writes the next
 * block it finds into a directory and appends the written name to a list. One position variable is
 * carried from call to call, so repeated calls walk block by block until a further call returns
 * -3. The tests pin the block layout, round trips of many sizes, tolerance of mangled lines,
 * damaged blocks, the stripping of names, the overwrite rule and forwarded-message blocks.
 */
#include "editor/Uuencode.h"

#include <gtest/gtest.h>

#include <random>

#include "support/TempDir.h"

namespace {

using editor::Overwrite;
using editor::UudecodeNext;
using editor::UuencodeFile;
using testing_support::TempDir;

// Writes the content under the name, then returns the encoded block; a nonzero status fails the
// current test but still returns whatever out holds.
std::string Encoded(const TempDir& dir, const std::string& name, const std::string& content) {
  dir.Write(name, content);
  std::string out;
  EXPECT_EQ(UuencodeFile(dir / name, out), 0);
  return out;
}

// Concatenates piece the given number of times; zero or a negative count gives an empty string.
std::string Repeated(const std::string& piece, int times) {
  std::string out;
  while (times-- > 0) out += piece;
  return out;
}

// The block without its introduction and begin line.
std::string DataLines(const std::string& block) {
  // Skips the first "begin 666 " and the rest of its line. Without such a line, both finds give
  // npos, and npos + 1 wraps to 0, so the whole block is returned.
  auto begin = block.find("begin 666 ");
  return block.substr(block.find('\n', begin) + 1);
}

TEST(Uuencode, BlockLayout) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string content;
    std::string data;
  };
  // Each case states only the data part; 45 bytes is what one full line holds, so the empty file
  // has only the closing backquote line and "end".
  const std::vector<Case> cases = {
      {"45 bytes fill one line", std::string(45, 'a'), "M" + Repeated("86%A", 15) + "\n`\nend\n"},
      {"one zero byte", std::string(1, '\0'), "!````\n`\nend\n"},
      {"empty file", "", "`\nend\n"},
      {"two bytes", "ab", "\"86(`\n`\nend\n"},
  };
  for (const auto& c : cases) {
    std::string block = Encoded(dir, "file.bin", c.content);
    // The prefix length is the introduction plus 19: "begin 666 " is 10, "file.bin" is 8, and the
    // newline is 1.
    EXPECT_EQ(block.substr(0, editor::kAttachmentIntroduction.size() + 19),
              std::string(editor::kAttachmentIntroduction) + "begin 666 file.bin\n")
        << c.name;
    EXPECT_EQ(DataLines(block), c.data) << c.name;
  }
}

TEST(Uuencode, UnreadableFileLeavesTheOutputAlone) {
  TempDir dir;
  std::string out = "kept";
  // An unreadable file returns -1 and leaves out untouched, so a caller's text is kept as it was.
  EXPECT_EQ(UuencodeFile(dir / "missing", out), -1);
  EXPECT_EQ(out, "kept");
}

TEST(Uudecode, RoundTripsFilesOfEverySize) {
  TempDir dir;
  // A fixed seed gives the same random contents on every run.
  std::mt19937 random(7);
  // The sizes sit around the 45-byte line length and off multiples of three, so short last lines
  // and partial groups are covered.
  for (std::size_t size : {0, 1, 2, 3, 44, 45, 46, 90, 1000, 4099}) {
    std::string content(size, '\0');
    for (auto& c : content) c = static_cast<char>(random());
    std::string text = "Hello\n" + Encoded(dir, "in.bin", content) + "trailing words\n";
    std::string names;
    std::size_t position = 0;
    // The placeholder creates the out directory, since a target directory that does not exist
    // makes decoding return -2, as a later test shows.
    dir.Write("out/.keep", "");
    ASSERT_EQ(UudecodeNext(text, dir / "out", Overwrite::Yes, names, position), 1) << size;
    EXPECT_EQ(dir.Read("out/in.bin"), content) << size;
    EXPECT_EQ(names, "in.bin\n");
    // The position ends just after the block's end line, so the text that follows is left as it
    // was.
    EXPECT_EQ(text.substr(position), "trailing words\n");
    // Scanning on from there finds no further block and returns -3.
    EXPECT_EQ(UudecodeNext(text, dir / "out", Overwrite::Yes, names, position), -3);
  }
}

TEST(Uudecode, AcceptsSpacesForZeroAndLinesThatLostTrailingBlanks) {
  TempDir dir;
  // The six trailing zero bytes encode as trailing characters that the mangling below turns into
  // spaces and then trims.
  const std::string content("ab\0\0\0\0\0\0", 8);  // ends in zero values
  std::string text = Encoded(dir, "z.bin", content);
  // Backquotes as spaces, then trailing spaces trimmed as some mail systems do.
  std::string mangled;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    // Begin lines are left alone; on every other line each backquote becomes a space.
    if (line.find("begin") == std::string::npos)
      for (auto& c : line) c = c == '`' ? ' ' : c;
    while (!line.empty() && line.back() == ' ' && line != " ") line.pop_back();
    mangled += line + "\n";
    start = end + 1;
  }
  // Makes sure the mangling changed something, so the test cannot pass without exercising the
  // tolerance.
  ASSERT_NE(mangled, text);
  std::string names;
  std::size_t position = 0;
  ASSERT_EQ(UudecodeNext(mangled, dir.Path(), Overwrite::Yes, names, position), 1);
  EXPECT_EQ(dir.Read("z.bin"), content);
  EXPECT_EQ(names, "z.bin\n");
}

TEST(Uudecode, DamagedAttachmentsAreCountedButNotListed) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    std::string decoded;
  };
  // Each case still writes the decoded bytes and returns 1. A name is added to names only when the
  // block closed with a proper end line, and CR LF line ends still count as closed.
  const std::vector<Case> cases = {
      {"text ends inside the data", "begin 644 d.bin\n#86)C\n", "abc"},
      {"no end line", "begin 644 d.bin\n#86)C\n`\nfinis\n", "abc"},
      {"CR LF line ends still complete", "begin 644 d.bin\r\n#86)C\r\n`\r\nend\r\n", "abc"},
  };
  for (const auto& c : cases) {
    std::string names;
    std::size_t position = 0;
    ASSERT_EQ(UudecodeNext(c.text, dir.Path(), Overwrite::Yes, names, position), 1) << c.name;
    EXPECT_EQ(dir.Read("d.bin"), c.decoded) << c.name;
    EXPECT_EQ(names.empty(), std::string(c.name) != "CR LF line ends still complete") << c.name;
  }
}

TEST(Uudecode, MissingEndLineDoesNotSwallowTheNextAttachment) {
  TempDir dir;
  // The first block has no end line, so the decoder stops at the second begin line instead of
  // reading it as data.
  const std::string text = "begin 644 one\n#86)C\n`\nbegin 644 two\n#86)C\n`\nend\n";
  std::string names;
  std::size_t position = 0;
  EXPECT_EQ(UudecodeNext(text, dir.Path(), Overwrite::Yes, names, position), 1);
  EXPECT_EQ(UudecodeNext(text, dir.Path(), Overwrite::Yes, names, position), 1);
  // Only "two" is listed, because "one" lacked its end line, yet its file was still written.
  EXPECT_EQ(names, "two\n");
  EXPECT_TRUE(dir.Exists("one"));
}

TEST(Uudecode, NamesAreKeptInsideTheAttachmentDirectory) {
  TempDir dir;
  struct Case {
    std::string begin;
    std::string created;  // empty: refused
  };
  // Directory parts given with either slash or backslash are dropped to the last component, and a
  // name stops at its first space. A missing name, "..", a last component of "..", or a mode that
  // is not a number is refused.
  const std::vector<Case> cases = {
      {"begin 644 ../../x", "x"},     {"begin 644 /tmp/x1", "x1"},    {"begin 644 a\\b\\x2", "x2"},
      {"begin 644 my file.txt", "my"}, {"begin 644", ""},             {"begin 644 ..", ""},
      {"begin 644 sub/..", ""},        {"begin x name", ""},
  };
  dir.Write("in/.keep", "");
  for (const auto& c : cases) {
    const std::string text = c.begin + "\n#86)C\n`\nend\n";
    std::string names, target;
    std::size_t position = 0;
    int status = UudecodeNext(text, dir / "in", Overwrite::Yes, names, position, &target);
    if (c.created.empty()) {
      EXPECT_EQ(status, -2) << c.begin;
      // On a refusal the position moves just past the begin line, so the next scan starts on the
      // following line.
      EXPECT_EQ(position, c.begin.size() + 1) << c.begin;
    } else {
      EXPECT_EQ(status, 1) << c.begin;
      EXPECT_EQ(dir.Read("in/" + c.created), "abc") << c.begin;
      EXPECT_EQ(names, c.created + "\n");
      // The optional last argument receives the full path that was written.
      EXPECT_EQ(target, dir / "in/" + c.created);
    }
  }
  // Nothing escaped into the directory above "in".
  EXPECT_FALSE(dir.Exists("x"));
}

TEST(Uudecode, ExistingTargetNeedsOverwriteAndUncreatableTargetFails) {
  TempDir dir;
  dir.Write("a.txt", "old");
  const std::string text = "intro\nbegin 644 a.txt\n#86)C\n`\nend\n";
  std::string names;
  std::size_t position = 0;
  // With Overwrite::No an existing target returns -6 and the old file is kept; the position is
  // left at the first data line.
  EXPECT_EQ(UudecodeNext(text, dir.Path(), Overwrite::No, names, position), -6);
  EXPECT_EQ(position, text.find("#86"));
  EXPECT_EQ(dir.Read("a.txt"), "old");
  position = 0;
  // A target that cannot be created returns -2 with the same position and lists nothing.
  EXPECT_EQ(UudecodeNext(text, dir / "no/such/dir", Overwrite::No, names, position), -2);
  EXPECT_EQ(position, text.find("#86"));
  EXPECT_EQ(names, "");
}

}  // namespace

namespace {

// A message forwarded whole travels in a block of its own kind: taken out of the text apart from
// file attachments, with its bytes as they were, and still an ordinary file to a detaching reader.
TEST(Uuencode, ForwardedMessageBlocksAreTakenApartFromFiles) {
  TempDir dir;
  // The original holds a begin line, blank lines, a CR LF and no final line end, so the test shows
  // the bytes come back exactly and are not read as a nested block.
  const std::string original = "From: a@x.test\nSubject: hi\n\nbegin 666 not-a-block\n\n\nline\r\nlast";
  const std::string forwarded = editor::UuencodeForwardedMessage(original);
  ASSERT_EQ(forwarded.substr(0, editor::kForwardIntroduction.size() + 24),
            std::string(editor::kForwardIntroduction) + "begin 644 forwarded.eml\n");
  const std::string text = "See below." + Encoded(dir, "a.bin", "file bytes") + "between\n" + forwarded + "after\n";

  std::vector<editor::AttachmentBlock> blocks;
  // Both blocks are cut out together with their introductions, and the text around them is joined
  // as it stood.
  EXPECT_EQ(editor::TakeAttachmentBlocks(text, blocks), "See below.between\nafter\n");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].kind, editor::AttachmentBlock::Kind::File);
  EXPECT_EQ(blocks[0].bytes, "file bytes");
  EXPECT_EQ(blocks[1].kind, editor::AttachmentBlock::Kind::ForwardedMessage);
  EXPECT_EQ(blocks[1].name, "forwarded.eml");
  EXPECT_EQ(blocks[1].bytes, original);

  std::string names;
  // Decoding from the forward introduction treats the forwarded block like a file block under its
  // own name.
  std::size_t position = text.find(editor::kForwardIntroduction);
  EXPECT_EQ(UudecodeNext(text, dir.Path(), Overwrite::No, names, position), editor::kUudecodeDone);
  EXPECT_EQ(names, "forwarded.eml\n");
  EXPECT_EQ(dir.Read("forwarded.eml"), original);
}

}  // namespace
