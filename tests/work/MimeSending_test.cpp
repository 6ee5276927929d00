// Messages written here, read back by an independent MIME reader (Python's standard email
// package): the same text, header values and attachment bytes, whether they are prepared for a
// server that takes 8-bit text or not, and after passing through Postfix's smtp-sink.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <thread>

#include "editor/Uuencode.h"
#include "kit/Clock.h"
#include "net/Service.h"
#include "shell/Session.h"
#include "store/MailMessage.h"
#include "support/Hex.h"
#include "support/IndependentReader.h"
#include "support/LoopbackOptions.h"
#include "support/RecordingWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/SkipOrFail.h"
#include "support/SmtpSink.h"
#include "support/TempDir.h"
#include "work/OutgoingText.h"
#include "work/SendThread.h"

namespace {

using testing_support::Hex;
using testing_support::Json;
using testing_support::ReadWithPython;
using testing_support::TempDir;
using namespace std::chrono_literals;

const std::string kText = "Hallo Zoë,\nanbei die Rechnung über 100 €.\n.Punkt am Zeilenanfang\n";

std::string Attachment() {
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes += static_cast<char>((i * 7) & 0xFF);
  return bytes;
}

// A message as the message window writes it: header, text, and the file attached uuencoded.
std::string WrittenMessage(const TempDir& dir) {
  dir.Write("Rechnung-März.pdf", Attachment());
  std::string block;
  EXPECT_EQ(editor::UuencodeFile(dir / "Rechnung-März.pdf", block), 0);
  return "From: Jörg Müller <joerg@home.test>\nTo: Zoë Weiß <zoe@x.test>, plain@x.test\n"
         "Subject: Grüße – die Rechnung für März, ausführlich erklärt und mit einem sehr langen Betreff\n\n" +
         kText + block;
}

std::string Expected(std::string_view cte, bool withAttachment) {
  std::string out =
      "subject " + Json("Grüße – die Rechnung für März, ausführlich erklärt und mit einem sehr langen Betreff") + "\n" +
      "from " + Json("Jörg Müller <joerg@home.test>") + "\n" + "to " + Json("Zoë Weiß <zoe@x.test>, plain@x.test") +
      "\n" + "charset " + Json("utf-8") + "\n" + "cte " + Json(cte) + "\n";
  if (withAttachment) return out + "text " + Json(kText) + "\nattachment " + Json("Rechnung-März.pdf") +
                             " application/pdf " + Hex(Attachment()) + "\n";
  return out;
}

TEST(MimeSending, AnIndependentReaderGetsTheTextHeadersAndAttachment) {
  TempDir dir;
  const store::MailMessage message = store::MailMessage::FromText(WrittenMessage(dir));
  struct Case {
    const char* name;
    work::AttachAs attachAs;
    mime::EightBit eightBit;
    const char* cte;
  } cases[] = {
      {"8bit server", work::AttachAs::MimeParts, mime::EightBit::Yes, "8bit"},
      {"7bit server", work::AttachAs::MimeParts, mime::EightBit::No, "quoted-printable"},
  };
  for (const Case& c : cases) {
    mime::OutgoingMessage out = work::OutgoingText(message, c.attachAs, c.eightBit);
    EXPECT_EQ(out.eightBit, c.eightBit == mime::EightBit::Yes) << c.name;
    for (char ch : out.header) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << c.name << ": " << out.header;
    std::size_t longest = 0, column = 0;
    for (char ch : out.header + out.body) column = ch == '\n' ? 0 : column + 1, longest = std::max(longest, column);
    EXPECT_LE(longest, c.eightBit == mime::EightBit::Yes ? 998u : 78u) << c.name;
    EXPECT_EQ(ReadWithPython(dir, out.header + "\n" + out.body), Expected(c.cte, true)) << c.name;
  }

  // Uuencoding kept: one text part, the block in it as written.
  mime::OutgoingMessage uu = work::OutgoingText(message, work::AttachAs::Uuencoded, mime::EightBit::No);
  std::string read = ReadWithPython(dir, uu.header + "\n" + uu.body);
  EXPECT_EQ(read.find("\nattachment "), std::string::npos) << read;
  EXPECT_NE(read.find("\\n\\nUUEncoded file attachment follows...\\n-- \\nbegin 666 Rechnung-März.pdf\\n"),
            std::string::npos)
      << read;

  // Plain ASCII mail goes out as it was written.
  const store::MailMessage ascii = store::MailMessage::FromText("To: a@x.test\nSubject: hi\n\nplain\n");
  mime::OutgoingMessage same = work::OutgoingText(ascii, work::AttachAs::MimeParts, mime::EightBit::Yes);
  EXPECT_EQ(same.header, ascii.header);
  EXPECT_EQ(same.body, ascii.body);
}

// A message forwarded whole goes as an enclosed message when attachments go as MIME parts, and
// stays a uuencoded block of the text when they do not.
TEST(MimeSending, AMessageForwardedWholeArrivesEnclosed) {
  TempDir dir;
  const std::string body = "Gr\xC3\xBC\xC3\x9F" "e\n\nbegin 666 x\n";
  const std::string original = "From: a@x.test\nSubject: Plans\n\n" + body;
  const store::MailMessage draft = store::MailMessage::FromText(
      "From: me@home.test\nTo: b@x.test\nSubject: Plans\n\nHere it is.\n" + editor::UuencodeForwardedMessage(original));

  mime::OutgoingMessage out = work::OutgoingText(draft, work::AttachAs::MimeParts, mime::EightBit::Yes);
  std::string read = ReadWithPython(dir, out.header + "\n" + out.body);
  EXPECT_NE(read.find("\ntext \"Here it is.\\n\"\n"), std::string::npos) << read;
  EXPECT_NE(read.find("enclosed-at 1\nenclosed-header From " + Hex("a@x.test") + "\nenclosed-header Subject " +
                      Hex("Plans") + "\nenclosed-body " + Hex(body) + "\n"),
            std::string::npos)
      << read;
  EXPECT_EQ(read.find("defect"), std::string::npos) << read;

  mime::OutgoingMessage uu = work::OutgoingText(draft, work::AttachAs::Uuencoded, mime::EightBit::Yes);
  EXPECT_EQ(uu.body, draft.body);
}

TEST(MimeSending, PassesThroughSmtpSinkUnchanged) {
  testing_support::SmtpSink sink;
  if (!sink.Start()) SKIP_OR_FAIL(sink.Problem());
  TempDir dir;
  auto& s = shell::CurrentSettings();
  s = shell::UserSettings::Defaults();
  s.deliverVia = 0;
  s.attachAsMime = 1;
  shell::SetField(s.smtpHost, "127.0.0.1");
  shell::SetField(s.fromAddress, "joerg@home.test");
  shell::PublishSettings();
  shell::automaticWork = true;
  setenv("HOSTNAME", "client.test", 1);
  dir.Write("one.out", WrittenMessage(dir));

  net::ClientOptions smtp = testing_support::OptionsForPort(sink.Port(), 20s);
  bMutexSemaphore network;
  testing_support::RecordingWindow main, outbox;
  testing_support::ScriptedDialogs dialogs;
  kit::VirtualClock clock;
  work::SendThread thread(network, {main.Ref(), outbox.Ref()}, work::SendThread::Options{&clock, std::nullopt, smtp, false});
  thread.Enqueue(dir / "one.out", true, "one.out", work::SendThread::Release::No);
  thread.Pass();
  std::vector<std::string> arrived;
  for (int i = 0; i < 200 && (arrived = sink.Transactions()).empty(); ++i) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(arrived.size(), 1u);

  // The dump begins with the envelope as "X-" lines; the message follows, with CR LF line ends.
  std::string delivered;
  for (char c : arrived[0])
    if (c != '\r') delivered += c;
  while (delivered.rfind("X-", 0) == 0) delivered.erase(0, delivered.find('\n') + 1);
  // The classic conversation greets with HELO, so no 8-bit text is offered: quoted-printable.
  mime::OutgoingMessage sent = work::OutgoingText(store::MailMessage::FromText(WrittenMessage(dir)),
                                                  work::AttachAs::MimeParts, mime::EightBit::No);
  // Each preparation draws a boundary of its own: the one sent stands in for this one's.
  auto boundary = [](const std::string& text) {
    std::size_t at = text.find("boundary=\"");
    return at == std::string::npos ? std::string() : text.substr(at + 10, text.find('"', at + 10) - at - 10);
  };
  const std::string ours = boundary(sent.header), theirs = boundary(delivered);
  ASSERT_FALSE(ours.empty());
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::string* part : {&sent.header, &sent.body})
    for (std::size_t at = part->find(ours); at != std::string::npos; at = part->find(ours, at + 1))
      part->replace(at, ours.size(), theirs);
  // The sink puts its Received line on top and ends its dump with a line end of its own.
  const std::size_t header = delivered.find(sent.header);
  EXPECT_NE(header, std::string::npos) << delivered;
  EXPECT_EQ(delivered.rfind("Received:", 0), 0u);
  const std::size_t body = delivered.find("\n\n" + sent.body);
  ASSERT_NE(body, std::string::npos) << delivered;
  EXPECT_EQ(delivered.substr(body + 2 + sent.body.size()).find_first_not_of('\n'), std::string::npos);
  EXPECT_EQ(ReadWithPython(dir, delivered), Expected("quoted-printable", true));
}

}  // namespace
