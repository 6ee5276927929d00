/*
 * Checks the data files shipped with the program: the default templates composed against a fixed
 * message, the print and draft templates, the address book, the signature and the file note.
 * Shipped reads a file whole from the OSTR_SHIPPED_DATA directory. The fixture copies the template
 * and signature files into a fresh working directory, fixes TZ and a virtual clock, and registers
 * a TemplateStore under kTemplatesObjectName until it is destroyed. Compose fills a fresh
 * MailMessage from m_source for one section, so each expected body depends on the fixture's clock,
 * time zone, source message and the request fields set so far.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "compose/ComposeFromTemplate.h"
#include "compose/TemplateStore.h"
#include "kit/Clock.h"
#include "kit/ObjectRegistry.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace {

using compose::ComposeRequest;
using compose::NewMessage;
using testing_support::TempDir;
using testing_support::WorkingDirectory;

std::string Shipped(const std::string& name) {
  // The file is read in binary mode so its CR LF line ends reach the tests unchanged.
  std::ifstream in(std::string(OSTR_SHIPPED_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The default templates as a first start leaves them: copied into the working directory.
class ShippedTemplates : public ::testing::Test {
 protected:
  // Members are built in declaration order, so m_dir exists before m_cwd takes its path, and m_tz
  // is set before anything else.
  ShippedTemplates() : m_tz("TZ", "UTC0"), m_cwd(m_dir.Path()), m_clock(818338200) {  // 7 Dec 1995 12:10 UTC
    m_dir.Write("ostr.tf", Shipped("ostrtf.org"));
    m_dir.Write("ostr.sig", Shipped("ostrsig.org"));
    m_store = std::make_unique<compose::TemplateStore>();
    kit::ObjectRegistry::Instance().PutObject(compose::kTemplatesObjectName, m_store.get());
    m_request.words.fromAddress = "me@home.org";
    m_request.words.clock = &m_clock;
  }
  // The destructor body runs before the members are destroyed, so the registry drops this pointer
  // while m_store still owns a live object.
  ~ShippedTemplates() override {
    kit::ObjectRegistry::Instance().RemoveObject(compose::kTemplatesObjectName, m_store.get());
  }

  // Only the section changes per call. The prefix, width and newMessage fields carry over from
  // earlier calls in the same test.
  std::string Compose(const std::string& section) {
    m_request.section = section;
    store::MailMessage target;
    ComposeFromTemplate(target, m_source, m_request);
    return target.body;
  }

  testing_support::ScopedEnvironment m_tz;
  TempDir m_dir;
  WorkingDirectory m_cwd;
  kit::VirtualClock m_clock;
  std::unique_ptr<compose::TemplateStore> m_store;
  store::MailMessage m_source{
      "From: Ann Smith <ann@x.org>\nTo: me@home.org\nCc: bob@y.org\nSubject: Plans\n"
      "Date: Thu, 7 Dec 1995 14:30:00 +0100\n",
      "Shall we meet on Friday?\n\nAnn\n-- \nAnn's signature\n"};
  ComposeRequest m_request;
};

TEST_F(ShippedTemplates, OfferReplyForwardAndNewSections) {
  std::vector<std::string> names;
  for (const auto& section : m_store->Sections()) names.push_back(section.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Reply", "Reply to all", "Short reply", "Forward", "New message",
                                             "default.tf"}));
  // Index 3 is the "Forward" entry in the list above.
  EXPECT_EQ(compose::DefaultForwardSection(m_store->Sections()), 3u);

  // Each quoted line gets ">" with no blank, the empty line stays empty, and the quote stops
  // before the source's "-- " signature. The shipped signature with fromAddress follows.
  m_request.quotePrefix = ">";
  m_request.width = 74;
  EXPECT_EQ(Compose("Reply"),
            "On Thu, 07 Dec 1995 at 14:30, Ann Smith <ann@x.org> wrote:\n"
            ">Shall we meet on Friday?\n\n>Ann\n\n"
            "\n\n-- \nme@home.org\n");
  // Reply to all adds a line naming the Cc recipients under the attribution.
  EXPECT_EQ(Compose("Reply to all"),
            "On Thu, 07 Dec 1995 at 14:30, Ann Smith <ann@x.org> wrote:\n(Copies went to bob@y.org.)\n"
            ">Shall we meet on Friday?\n\n>Ann\n\n"
            "\n\n-- \nme@home.org\n");
  EXPECT_EQ(Compose("Short reply"), "Regarding your message \"Plans\" of 07 December 1995:\n\n\n\n-- \nme@home.org\n");
  EXPECT_EQ(Compose("default.tf"),
            "Ann Smith <ann@x.org> wrote on 07 Dec 1995:\n>Shall we meet on Friday?\n\n>Ann\n\n"
            "\n\n-- \nme@home.org\n");

  // Forwarding copies the source header as it is and the body unquoted, still without the source's
  // signature block.
  m_request.quotePrefix = "";
  m_request.width = compose::kForwardWidth;
  EXPECT_EQ(Compose("Forward"),
            "Forwarded by me@home.org on 07 December 1995:\n---------- Forwarded message ----------\n" +
                m_source.header + "\nShall we meet on Friday?\n\nAnn\n\n---------- End of forwarded message ----------");

  // For a new message without a quote prefix, even the Reply section gives only blank lines and
  // the signature, with no attribution and no quote.
  m_request.newMessage = NewMessage::Yes;
  m_request.quotePrefix.reset();
  EXPECT_EQ(Compose("New message"), "Hello,\n\n\n\n-- \nme@home.org\n");
  EXPECT_EQ(Compose("Reply"), "\n\n-- \nme@home.org\n");
}

TEST(ShippedFiles, PrintTemplatesFrameHeaderAndBody) {
  const std::string printer = Shipped("printer.tf");
  const std::string draft = Shipped("draft.tf");
  for (const std::string* file : {&printer, &draft}) {
    EXPECT_NE(file->find("\n$header\n"), std::string::npos);
    EXPECT_NE(file->find("\n$Body\n"), std::string::npos);
  }
  // The RTF frame opens before the header and closes after the body, braces balanced.
  ASSERT_TRUE(printer.starts_with("{\\rtf1"));
  // The character after each backslash is skipped, so escaped braces are not counted. closed
  // records where the depth first returns to zero.
  int depth = 0;
  std::size_t closed = std::string::npos;
  for (std::size_t i = 0; i < printer.size() && closed == std::string::npos; ++i) {
    if (printer[i] == '\\') {
      ++i;
      continue;
    }
    if (printer[i] == '{') ++depth;
    if (printer[i] == '}' && --depth == 0) closed = i;
  }
  // The frame's closing brace must be the file's last brace and come after $Body.
  EXPECT_EQ(closed, printer.rfind('}'));
  EXPECT_GT(closed, printer.find("$Body"));
  EXPECT_EQ(depth, 0);
  // Lines other than $header and $Body are copied without escaping: no mail text belongs in them.
  EXPECT_EQ(printer.find("HEADERINFO"), std::string::npos);
}

TEST(ShippedFiles, AddressBookSignatureAndDictionaryNote) {
  // Address book lines: CR LF ends; entry lines with four fields; notes blocks whose length counts
  // each line end as one character.
  std::istringstream book(Shipped("ostradr.org"));
  std::string line;
  int entries = 0;
  while (std::getline(book, line)) {
    ASSERT_TRUE(line.ends_with("\r")) << line;
    line.pop_back();
    // A line that starts with \x01 gives a notes length. For notes "ab" and "c" the length is 4;
    // the lines read as "ab\r" and "c\r" subtract 3 and 2, leaving -1.
    if (line[0] == '\x01') {
      long remaining = std::stol(line.substr(1));
      while (remaining > 0 && std::getline(book, line)) remaining -= static_cast<long>(line.size());  // CR for LF
      EXPECT_EQ(remaining, -1);  // the line end after the text is not counted
      continue;
    }
    // Three backslashes separate the four fields of an entry line.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\\'), 3) << line;
    ++entries;
  }
  EXPECT_GE(entries, 1);

  // The signature must open with the "-- " line that replies stop quoting at.
  EXPECT_TRUE(Shipped("ostrsig.org").starts_with("-- \n"));
  const std::string note = Shipped("ostfiles.txt");
  for (const char* name : {"OSTDICT.BIN", "OSTUSER.BIN", "OSTTHSRS.BIN", "OSTDATA", "OSEDATA"})
    EXPECT_NE(note.find(name), std::string::npos) << name;
}

}  // namespace
