/*
 * Covers how a message is put together before sending. It checks mailto parsing, the initial
 * header values for new messages, replies, forwards and edits, how typed values go into the
 * header, and how the edited text is taken back. It also checks storing an outgoing message in the
 * outbox with its index entry, and the naming and saving of work files. Two tests mount a small
 * tmpfs to force write failures and skip when it cannot be mounted. Header fields are read back
 * through store::GetHeaderValue.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "compose/Composition.h"
#include "compose/MailtoUri.h"
#include "compose/WorkFiles.h"
#include "kit/AtomicFile.h"
#include "store/HeaderFields.h"
#include "store/MailList.h"
#include "support/SkipOrFail.h"
#include "support/SmallTmpfs.h"
#include "support/TempDir.h"

namespace {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // the table leaves empty fields out

using compose::HeaderMode;
using compose::HeaderValues;
using testing_support::TempDir;

// Returns "" when the header has no such field, since value starts empty.
std::string Field(store::MailMessage& m, const char* name) {
  std::string value;
  store::GetHeaderValue(m, name, value);
  return value;
}

TEST(Mailto, ReadsAddressesAndFieldsAndKeepsHostileTextOutOfTheHeader) {
  struct Case {
    const char* what;
    const char* uri;
    // Fields in the order to, cc, bcc, subject, inReplyTo, body; omitted ones are empty.
    compose::MailtoFields fields;
  } cases[] = {
      {"a plain address", "mailto:ann@example.org", {"ann@example.org"}},
      {"the scheme in capitals", "MAILTO:ann@example.org", {"ann@example.org"}},
      {"several addresses, percent-encoded", "mailto:ann@example.org,%20bob%40example.org",
       {"ann@example.org, bob@example.org"}},
      {"subject and body decoded; + is no blank", "mailto:ann@example.org?subject=Hello%20there&body=a+b%0D%0Aline2",
       {"ann@example.org", "", "", "Hello there", "", "a+b\nline2"}},
      {"to, cc and bcc fields add up", "mailto:a@x?to=b@x&cc=c@x,d@x&bcc=e@x&CC=f@x",
       {"a@x, b@x", "c@x, d@x, f@x", "e@x"}},
      {"no path address", "mailto:?to=a@x&subject=s", {"a@x", "", "", "s"}},
      {"CR LF in a header field becomes a blank", "mailto:a@x?subject=Hi%0D%0ABcc:%20evil@x",
       {"a@x", "", "", "Hi Bcc: evil@x"}},
      {"CR LF in an address becomes a blank", "mailto:a@x%0D%0ABcc:evil@x", {"a@x Bcc:evil@x"}},
      {"unknown and unsafe fields are ignored", "mailto:a@x?X-Priority=1&from=boss@x&received=x", {"a@x"}},
      {"a broken escape stays as written", "mailto:a@x?subject=100%&body=%zz%4", {"a@x", "", "", "100%", "", "%zz%4"}},
      {"NULs are dropped", "mailto:a@x?subject=a%00b&body=c%00d", {"a@x", "", "", "ab", "", "cd"}},
      {"a fragment is no part of it", "mailto:a@x?subject=s#frag", {"a@x", "", "", "s"}},
      {"in-reply-to is kept", "mailto:a@x?In-Reply-To=%3C1@x%3E", {"a@x", "", "", "", "<1@x>"}},
      {"a field without = is passed over", "mailto:a@x?subject&body=b", {"a@x", "", "", "", "", "b"}},
  };
  for (const Case& c : cases) {
    auto parsed = compose::ParseMailto(c.uri);
    ASSERT_TRUE(parsed) << c.what;
    EXPECT_EQ(parsed->to, c.fields.to) << c.what;
    EXPECT_EQ(parsed->cc, c.fields.cc) << c.what;
    EXPECT_EQ(parsed->bcc, c.fields.bcc) << c.what;
    EXPECT_EQ(parsed->subject, c.fields.subject) << c.what;
    EXPECT_EQ(parsed->inReplyTo, c.fields.inReplyTo) << c.what;
    EXPECT_EQ(parsed->body, c.fields.body) << c.what;
  }
  EXPECT_FALSE(compose::ParseMailto("http://example.org"));
  EXPECT_FALSE(compose::ParseMailto("mailt"));
  // A URI longer than kMaxMailtoLength is refused entirely.
  EXPECT_FALSE(compose::ParseMailto("mailto:a@x?body=" + std::string(compose::kMaxMailtoLength, 'x')));
}

TEST(HeaderValues, StartFromTheMessageOrTheSettingsByMode) {
  store::MailMessage source(
      "From: ann@example.org\nTo: me@example.org\nCc: cc@example.org\nSubject: Plans\nIn-Reply-To: <1@x>\n", "b\n");
  source.sendNow = true;
  source.keepCopy = false;
  compose::HeaderDefaults defaults{false, true, true, true};

  HeaderValues reply = compose::InitialHeaderValues(&source, HeaderMode::NewOrReply, defaults);
  EXPECT_EQ(reply.subject, "Re: Plans");
  // The reply takes the source's To and Cc, not its From, and prefixes "Re: " to the subject.
  EXPECT_EQ(reply.to, "me@example.org");
  EXPECT_EQ(reply.cc, "cc@example.org");
  EXPECT_EQ(reply.inReplyTo, "<1@x>");
  EXPECT_TRUE(reply.sendNow);
  EXPECT_FALSE(reply.keepCopy);
  EXPECT_TRUE(reply.quote);

  HeaderValues forward = compose::InitialHeaderValues(&source, HeaderMode::Forward, defaults);
  EXPECT_EQ(forward.subject, "Plans");
  EXPECT_EQ(forward.to, "");
  EXPECT_EQ(forward.cc, "");
  EXPECT_TRUE(forward.quote);

  EXPECT_EQ(compose::InitialHeaderValues(&source, HeaderMode::Edit, defaults).subject, "Plans");
  EXPECT_FALSE(compose::InitialHeaderValues(&source, HeaderMode::Edit, defaults).quote);

  // Without a source, keepCopy and requestReceipt come from the defaults and nothing is quoted.
  HeaderValues fresh = compose::InitialHeaderValues(nullptr, HeaderMode::NewOrReply, defaults);
  EXPECT_TRUE(fresh.keepCopy);
  EXPECT_TRUE(fresh.requestReceipt);
  EXPECT_FALSE(fresh.sendNow);
  EXPECT_FALSE(fresh.quote);

  // Any letter case of "Re:", with or without a blank, counts as already prefixed. An empty
  // subject stays empty.
  for (const char* subject : {"Re: x", "RE: x", "re:x", "rE: x"}) EXPECT_EQ(compose::ReplySubject(subject), subject);
  EXPECT_EQ(compose::ReplySubject("Reply hazy"), "Re: Reply hazy");
  EXPECT_EQ(compose::ReplySubject(""), "");
}

TEST(HeaderValues, TypedLineBreaksNeverAddAHeaderLine) {
  store::MailMessage message;
  HeaderValues values;
  values.to = "a@x\r\nBcc: hidden@x";
  values.subject = "Hi\nX-Evil: 1";
  values.cc = "c@x\r";
  values.keepCopy = true;
  // CR and LF in typed values become blanks or are dropped, so no typed text starts a header line
  // of its own. From comes from the sender settings.
  compose::ApplyHeaderValues(message, values, store::SenderSettings{"me@example.org"});
  EXPECT_EQ(message.header.find("\nBcc:"), std::string::npos) << message.header;
  EXPECT_EQ(message.header.find("\nX-Evil"), std::string::npos) << message.header;
  EXPECT_EQ(message.header.find('\r'), std::string::npos);
  EXPECT_EQ(Field(message, "Subject"), "Hi X-Evil: 1");
  EXPECT_EQ(Field(message, "From"), "me@example.org");
  EXPECT_TRUE(message.keepCopy);
  EXPECT_FALSE(message.sendNow);
}

TEST(WrittenMessage, TakesTheTextWithOrWithoutItsHeaderAndRewrapsOnRequest) {
  store::MailMessage message("To: a@x\nSubject: s\n", "old\n");
  // With HeaderInText::No the text replaces only the body and the header is kept.
  compose::FinishWrittenMessage(message, "new body\n", compose::HeaderInText::No, compose::Reformat::No, 0);
  EXPECT_EQ(message.header, "To: a@x\nSubject: s\n");
  EXPECT_EQ(message.body, "new body\n");

  // With HeaderInText::Yes the header is read from the text up to the empty line.
  compose::FinishWrittenMessage(message, "To: b@x\nSubject: t\n\nedited\n", compose::HeaderInText::Yes,
                                compose::Reformat::No, 0);
  EXPECT_EQ(Field(message, "To"), "b@x");
  EXPECT_EQ(message.body, "edited\n");

  std::string paragraph;
  for (int i = 0; i < 30; ++i) paragraph += "word ";
  // Re-wrapping at 40 must keep every line, without its LF, at 40 bytes or fewer.
  compose::FinishWrittenMessage(message, paragraph + "\n", compose::HeaderInText::No, compose::Reformat::Yes, 40);
  for (std::size_t start = 0; start < message.body.size();) {
    std::size_t lf = message.body.find('\n', start);
    EXPECT_LE((lf == std::string::npos ? message.body.size() : lf) - start, 40u) << message.body;
    start = lf == std::string::npos ? message.body.size() : lf + 1;
  }
}

TEST(OutgoingMessage, IsStoredInANewOutboxFileWithItsEntry) {
  TempDir dir;
  dir.Write("mail/ostr.out", "");
  auto outbox = store::LoadMailList(dir / "mail/ostr.out");
  store::MailMessage message("From: me@x\nTo: a@x\nSubject: Sent\n", "text\n");
  std::string problem;
  store::MailEntry* entry = compose::StoreOutgoingMessage(*outbox, message, problem);
  ASSERT_NE(entry, nullptr) << problem;
  // The outbox file name has an eight-character base followed by ".OUT".
  EXPECT_EQ(entry->fileName().substr(8), ".OUT");
  std::string stored;
  ASSERT_TRUE(kit::ReadWholeFile(dir / ("mail/" + entry->fileName()), stored));
  // The stored file is the header, one empty line and the body.
  EXPECT_EQ(stored, message.header + "\n" + message.body);
  // The index file lists it too.
  EXPECT_NE(store::FindMailEntry(*store::LoadMailList(dir / "mail/ostr.out"), entry->fileName()), nullptr);

  // A second message never reuses the first one's file.
  store::MailEntry* second = compose::StoreOutgoingMessage(*outbox, message, problem);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->fileName(), entry->fileName());
}

TEST(OutgoingMessage, AFullDiskLeavesNoFileAndSaysWhy) {
  // A 64k tmpfs makes the 200 KiB message fail to write.
  testing_support::SmallTmpfs disk("64k");
  if (!disk.Mounted()) SKIP_OR_FAIL(disk.SkipReason());
  ASSERT_EQ(kit::WriteFileAtomically(disk.Path() + "/ostr.out", ""), 0);
  auto outbox = store::LoadMailList(disk.Path() + "/ostr.out");
  store::MailMessage big("To: a@x\n", std::string(200 * 1024, 'x'));
  std::string problem;
  EXPECT_EQ(compose::StoreOutgoingMessage(*outbox, big, problem), nullptr);
  EXPECT_NE(problem.find("could not be stored"), std::string::npos) << problem;
  // The failure leaves neither an index entry nor a .OUT file behind.
  EXPECT_EQ(outbox->entries.Count(), 0u);
  for (const auto& e : std::filesystem::directory_iterator(disk.Path()))
    EXPECT_NE(e.path().extension(), ".OUT") << e.path();
}

TEST(WorkFiles, AreNamedByFormAndNumberAndAFailedSaveKeepsThePreviousCopy) {
  // The name uses the form name without a leading "Out", cut to three letters, plus the number
  // without its sign. A slash is added when the folder lacks one.
  EXPECT_EQ(compose::WorkFileName("mail/", "OutMessage", 2), "mail/Out2.b$$");
  EXPECT_EQ(compose::WorkFileName("mail", "Message", -3), "mail/Mes3.b$$");
  EXPECT_NE(compose::WorkFileName("mail", "Message", 1), compose::WorkFileName("mail", "Message", 2));

  testing_support::SmallTmpfs disk("64k");
  if (!disk.Mounted()) SKIP_OR_FAIL(disk.SkipReason());
  const std::string path = compose::WorkFileName(disk.Path(), "Message", 1);
  ASSERT_EQ(compose::SaveWorkFile(path, "first draft\n"), 0);
  // The 100 KiB save fails on the 64k disk, yet the first draft is still readable.
  EXPECT_NE(compose::SaveWorkFile(path, std::string(100 * 1024, 'y')), 0);
  std::string kept;
  ASSERT_TRUE(kit::ReadWholeFile(path, kept));
  EXPECT_EQ(kept, "first draft\n");
  // Nothing but the work file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(disk.Path())) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
