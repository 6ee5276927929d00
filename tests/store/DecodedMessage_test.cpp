#include "store/DecodedMessage.h"

#include <gtest/gtest.h>

#include "store/MailMessage.h"
#include "support/HostileMime.h"

namespace store {
namespace {

using testing_support::HtmlMessage;
using testing_support::Repeated;

// Filters and searches decode every message they meet on the retrieval thread: a hostile one must
// neither stall fetching nor fill memory. Generous bounds: each took tens of seconds or hundreds
// of megabytes before.
TEST(DecodeForSearchTest, HostileMessagesAreDecodedInBoundedTimeAndMemory) {
  struct Case {
    const char* name;
    std::string text;
    std::string_view bodyStarts;
  } cases[] = {
      {"a million empty parts", testing_support::ManyEmptyParts(), ""},
      {"a million header fields", testing_support::ManyHeaderFields(), ""},
      {"200,000 \"<\" opening nothing", HtmlMessage(Repeated("<", 200000)), "<<<<"},
      {"a megabyte of \"&\"", HtmlMessage(Repeated("&", 1 << 20)), "&&&&"},
      {"a style that loads a file", HtmlMessage("<p style=\"background: u&#114;l(/dev/zero)\">word</p>"), "word"},
  };
  for (const Case& c : cases) {
    testing_support::ResourceGuard guard;
    std::optional<DecodedMessage> decoded = DecodeForSearch(MailMessage::FromText(c.text));
    EXPECT_LT(guard.Seconds(), 5.0) << c.name;
    EXPECT_LT(guard.PeakGrowthMegabytes(), 200) << c.name;
    ASSERT_TRUE(decoded) << c.name;
    EXPECT_TRUE(decoded->body.starts_with(c.bodyStarts)) << c.name;
  }
}

}  // namespace
}  // namespace store
