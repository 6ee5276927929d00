#include "mime/StructureScan.h"

#include <gtest/gtest.h>

namespace mime {
namespace {

// Where the scan cuts, with small limits: at the start of the line that would make one part or
// field too many, counting only what the parser would make of it, or more, never less.
TEST(StructureScanTest, CutsAtTheLineThatPassesALimit) {
  struct Case {
    const char* name;
    std::string_view message;
    std::size_t maxParts, maxFields;
    std::string_view cutBefore;  // the rest of the message from the cut; empty when none
  } cases[] = {
      {"third part", "Content-Type: multipart/mixed; boundary=b\n\n--b\n\na\n--b\n\nb\n--b\nX: 1\n\nc\n--b--\n", 2, 10,
       "--b\nX: 1\n\nc\n--b--\n"},
      {"closing delimiter is no part", "Content-Type: multipart/mixed; boundary=b\n\n--b\n\na\n--b--\n", 1, 10, ""},
      {"dash lines that are no boundary", "Content-Type: multipart/mixed; boundary=b\n\n--b\n\n--bb\n-- \n--c\n", 1, 10,
       ""},
      {"CR LF and blanks", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\n--b \t\r\nX: 1\r\n", 1, 10,
       "--b \t\r\nX: 1\r\n"},
      {"field past the limit", "A: 1\nB: 2\n folded\nC: 3\nD: 4\n\nbody\n", 10, 3, "D: 4\n\nbody\n"},
      {"body lines are no fields", "A: 1\n\nB: 2\nC: 3\n", 10, 1, ""},
      {"fields of a part's header", "Content-Type: multipart/mixed; boundary=b\n\n--b\nX: 1\nY: 2\n\nZ: 3\n", 10, 2,
       "Y: 2\n\nZ: 3\n"},
      {"enclosed message's header", "Content-Type: message/rfc822\n\nA: 1\nB: 2\n\nC: 3\n", 10, 2, "B: 2\n\nC: 3\n"},
      {"comment before the type", "Content-Type: (a/b) message/rfc822\n\nA: 1\nB: 2\n", 10, 2, "B: 2\n"},
      {"a text named like a message",
       "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain; name=message.txt\n\nA: 1\nB: 2\n",
       10, 2, ""},
      {"enclosed message is a part", "Content-Type: message/rfc822\n\nContent-Type: message/rfc822\n\nA: 1\n", 1, 10,
       "\nA: 1\n"},
      {"boundary the scan cannot read: every dash line counts",
       "Content-Type: multipart/mixed; boundary*=utf-8''b\n\n--x\n\n--y\n", 1, 10, "--y\n"},
      {"boundary declared by a part", "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: multipart/"
       "alternative;\n\tboundary=\"in ner\"\n\n--in ner\n\n--in ner--\n--b--\n", 1, 10,
       "--in ner\n\n--in ner--\n--b--\n"},
  };
  for (const Case& c : cases) {
    StructureScan whole(c.maxParts, c.maxFields);
    whole.Feed(c.message);
    whole.Finish();
    std::optional<std::uint64_t> expected;
    if (!c.cutBefore.empty()) expected = c.message.size() - c.cutBefore.size();
    EXPECT_EQ(whole.Cut(), expected) << c.name;
    // Fed a byte at a time, as a file is read in blocks that split lines anywhere.
    StructureScan bytes(c.maxParts, c.maxFields);
    for (char ch : c.message) bytes.Feed(std::string_view(&ch, 1));
    bytes.Finish();
    EXPECT_EQ(bytes.Cut(), expected) << c.name << " (a byte at a time)";
  }
}

}  // namespace
}  // namespace mime
