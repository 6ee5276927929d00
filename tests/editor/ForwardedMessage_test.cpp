#include "editor/ForwardedMessage.h"

#include <gtest/gtest.h>

#include "editor/Uuencode.h"
#include "support/TempDir.h"

namespace {

using testing_support::TempDir;

// What goes along is the message as its file holds it: text the reading decoded goes encoded as it
// came, CR LF line ends become LF, and blind copies stay blind wherever the field stands.
TEST(ForwardedMessage, IsTheStoredFileWithoutBlindCopies) {
  TempDir dir;
  const std::string body = "Gr=FC=DFe\r\nline\r\n";
  dir.Write("m.rcv", "From: a@x.test\r\nBcc: hidden@x.test,\r\n more@x.test\r\nSubject: hi\r\n"
                     "Content-Type: text/plain; charset=ISO-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n"
                     "bcc: last@x.test\r\n\r\n" + body);
  const store::MailMessage read = store::MailMessage::FromFile(dir / "m.rcv");
  ASSERT_TRUE(read.wasDecoded);
  EXPECT_EQ(editor::ForwardedOriginal(read),
            "From: a@x.test\nSubject: hi\nContent-Type: text/plain; charset=ISO-8859-1\n"
            "Content-Transfer-Encoding: quoted-printable\n\nGr=FC=DFe\nline\n");

  // Without its file, the message in memory; a text without a header stays as it is.
  store::MailMessage gone("Bcc: x@y\nSubject: s\n", "text\n");
  gone.filePath = dir / "missing";
  EXPECT_EQ(editor::ForwardedOriginal(gone), "Subject: s\n\ntext\n");
  EXPECT_EQ(editor::ForwardedOriginal(store::MailMessage("", "just text")), "just text");

  store::MailMessage draft("To: b@x.test\n", "See below.");
  editor::AppendForwardedMessage(draft, gone);
  std::vector<editor::AttachmentBlock> blocks;
  EXPECT_EQ(editor::TakeAttachmentBlocks(draft.body, blocks), "See below.\n");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].bytes, "Subject: s\n\ntext\n");
}

}  // namespace
