#include <gtest/gtest.h>

#include <ctime>

#include "kit/Clock.h"
#include "store/ComposeHeader.h"
#include "store/HeaderFields.h"
#include "support/ScopedEnvironment.h"

namespace {

using store::MailMessage;
using testing_support::ScopedEnvironment;

std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return ::timegm(&when);
}

TEST(FormatHeaderDate, LocalTimeWithEnglishNamesWholeYearAndAlwaysAZone) {
  struct Case {
    const char* tz;
    std::time_t when;
    const char* text;
  } cases[] = {
      {"CET-1", Utc(1995, 12, 11, 8, 5, 33), "Mon, 11 Dec 1995 09:05:33 +0100"},
      {"EST5", Utc(1996, 1, 1, 14, 5, 0), "Mon, 01 Jan 1996 09:05:00 -0500"},
      {"IST-5:30", Utc(2024, 2, 29, 0, 0, 0), "Thu, 29 Feb 2024 05:30:00 +0530"},
      {"UTC0", Utc(2001, 7, 4, 23, 59, 59), "Wed, 04 Jul 2001 23:59:59 +0000"},  // never left out
  };
  ScopedEnvironment locale("LC_ALL", "de_DE.UTF-8");  // names stay English whatever the locale
  for (const Case& c : cases) {
    ScopedEnvironment tz("TZ", c.tz);
    EXPECT_EQ(store::FormatHeaderDate(c.when), c.text) << c.tz;
  }
}

TEST(FormatHeaderDate, TakesTheZoneFromTzWhenTheSystemKnowsNone) {
  // A TZ the C library cannot read leaves local time at UTC; its number still names the zone.
  ScopedEnvironment tz("TZ", "5");
  EXPECT_EQ(store::LocalZoneMinutes(0), -300);
}

TEST(AddAddressField, FoldsLongValuesAfterCommas) {
  std::string header;
  const std::string value = "anna@example.org, bert@example.org, carla.longname@example.org";  // 62
  store::AddAddressField(header, "To", value, 40);
  EXPECT_EQ(header, "To: anna@example.org,\n     bert@example.org,\n     carla.longname@example.org\n");

  // Up to the limit nothing is folded: wrap column 74 and a value of 70 characters.
  header.clear();
  std::string seventy = value + ", x@y.zz";
  ASSERT_EQ(seventy.size(), 70u);
  store::AddAddressField(header, "To", seventy, 74);
  EXPECT_EQ(header, "To: " + seventy + "\n");

  // Wrap columns of 79 and more use 78; a comma with at most one character after it is no fold.
  header.clear();
  std::string longer = std::string(70, 'a') + "@b.cd," + std::string(6, 'e') + ", ";
  store::AddAddressField(header, "Cc", longer, 200);
  EXPECT_EQ(header, "Cc: " + std::string(70, 'a') + "@b.cd,\n    " + std::string(6, 'e') + ", \n");
}

TEST(ComposeHeader, BuildsTheLinesInOrder) {
  ScopedEnvironment tz("TZ", "CET-1");
  kit::VirtualClock clock(Utc(1995, 12, 11, 8, 5, 33));
  store::SenderSettings settings;
  settings.fromAddress = "me@home.org";

  MailMessage message("Old: header\n", "body");
  store::OutgoingFields fields;
  fields.to = "you@there.org";
  fields.subject = "Lunch";
  store::ComposeHeader(message, fields, settings, clock);
  EXPECT_EQ(message.header,
            "From: me@home.org\n"
            "Date: Mon, 11 Dec 1995 09:05:33 +0100\n"
            "To: you@there.org\n"
            "Subject: Lunch\n");

  settings.replyToAddress = "lists@home.org";
  fields.requestReceipt = true;
  fields.inReplyTo = "<1@x>";
  fields.cc = "c@d";
  fields.bcc = "secret@e";
  store::ComposeHeader(message, fields, settings, clock);
  EXPECT_EQ(message.header,
            "From: me@home.org\n"
            "Reply-to: lists@home.org\n"
            "Return-receipt-to: lists@home.org\n"
            "Date: Mon, 11 Dec 1995 09:05:33 +0100\n"
            "To: you@there.org\n"
            "Subject: Lunch\n"
            "In-Reply-To: <1@x>\n"
            "Cc: c@d\n"
            "Bcc: secret@e\n");

  // An override replaces the settings' Reply-to; the receipt still goes to the user's own address.
  fields.replyTo = "other@home.org";
  fields.bcc.clear();
  settings.replyToAddress.clear();
  store::ComposeHeader(message, fields, settings, clock);
  EXPECT_NE(message.header.find("Reply-to: other@home.org\nReturn-receipt-to: me@home.org\n"), std::string::npos);

  // Bcc is always last, so taking it out leaves every other line.
  fields.bcc = "secret@e";
  store::ComposeHeader(message, fields, settings, clock);
  std::string withoutBcc = message.header.substr(0, message.header.find("Bcc:"));
  EXPECT_EQ(store::TakeBccField(message), "secret@e");
  EXPECT_EQ(message.header, withoutBcc);
}

TEST(MakeReplyMessage, AddressesTheSenderAndRefersToTheMessage) {
  ScopedEnvironment tz("TZ", "UTC0");
  kit::VirtualClock clock(Utc(2000, 1, 2, 3, 4, 5));
  store::SenderSettings settings;
  settings.fromAddress = "me@home.org";
  MailMessage source = MailMessage::FromText(
      "From: ann@x.org\nReply-to: list@y.org\nSubject: Plans\nMessage-ID: <abc@x.org>\n\nHello\n");
  source.requestReceipt = true;

  MailMessage reply = store::MakeReplyMessage(source, std::nullopt, std::nullopt, "cc@z.org", settings, clock);
  EXPECT_EQ(reply.header,
            "From: me@home.org\n"
            "Return-receipt-to: me@home.org\n"
            "Date: Sun, 02 Jan 2000 03:04:05 +0000\n"
            "To: list@y.org\n"
            "Subject: Plans\n"
            "In-Reply-To: <abc@x.org>\n"
            "Cc: cc@z.org\n");
  EXPECT_EQ(reply.body, "");

  // A given To wins; long values are cut (To and Subject at 160, the Message-ID at 82).
  MailMessage longOne = MailMessage::FromText("Subject: " + std::string(200, 's') + "\nMessage-ID: <" +
                                              std::string(100, 'm') + ">\n\nx");
  MailMessage cut = store::MakeReplyMessage(longOne, std::string("r@r"), std::string(200, 't'), "", settings, clock);
  std::string value;
  EXPECT_EQ(store::GetHeaderValue(cut, "To", value), 1);
  EXPECT_EQ(value.size(), 160u);
  EXPECT_EQ(store::GetHeaderValue(cut, "Subject", value), 1);
  EXPECT_EQ(value.size(), 160u);
  EXPECT_EQ(store::GetHeaderValue(cut, "In-Reply-To", value), 1);
  EXPECT_EQ(value.size(), 82u);
  EXPECT_EQ(store::GetHeaderValue(cut, "Reply-to", value), 1);
  EXPECT_EQ(value, "r@r");

  // A subject only in the body (a bounced message) is still found.
  MailMessage bounced = MailMessage::FromText("From: daemon@x\n\nSubject: Original\n");
  MailMessage answer = store::MakeReplyMessage(bounced, std::nullopt, std::nullopt, "", settings, clock);
  EXPECT_NE(answer.header.find("Subject: Original\n"), std::string::npos);
}

// A hostile sender chooses the Subject, From and Message-ID; the reply's header still has exactly
// our lines, one each, and no NUL or CR.
TEST(MakeReplyMessage, ValuesFromTheMessageAddNoHeaderLine) {
  using namespace std::string_literals;
  ScopedEnvironment tz("TZ", "UTC0");
  kit::VirtualClock clock(Utc(2000, 1, 2, 3, 4, 5));
  store::SenderSettings settings;
  settings.fromAddress = "me@home.org";
  MailMessage source = MailMessage::FromText(
      "From: ann\0@x.org\rBcc: spy@evil.org\n"
      "Subject: Plans\0\rX-Injected: 1\r\r\n"
      "Message-ID: <abc\0@x.org>\r\n"
      " \rTo: more@evil.org\n"
      "\nHello\n"s);
  MailMessage reply = store::MakeReplyMessage(source, std::nullopt, std::nullopt, "cc@z.org\r\n\r\nbody", settings,
                                              clock);
  EXPECT_EQ(reply.header,
            "From: me@home.org\n"
            "Date: Sun, 02 Jan 2000 03:04:05 +0000\n"
            "To: ann@x.org Bcc: spy@evil.org\n"
            "Subject: Plans X-Injected: 1 \n"
            "In-Reply-To: <abc@x.org>  To: more@evil.org\n"
            "Cc: cc@z.org body\n");
  EXPECT_EQ(reply.header.find('\0'), std::string::npos);
  EXPECT_EQ(reply.header.find('\r'), std::string::npos);

  // Values given by the caller are made one line as well.
  MailMessage given = store::MakeReplyMessage(source, std::string("r@r\nX: y"), std::string("t@t\r\nBcc: z@z"), "",
                                              settings, clock);
  EXPECT_NE(given.header.find("\nTo: t@t Bcc: z@z\n"), std::string::npos) << given.header;
  EXPECT_NE(given.header.find("\nReply-to: r@r X: y\n"), std::string::npos) << given.header;
}

}  // namespace
