#include "store/ComposeHeader.h"

#include <cstdlib>

#include "store/HeaderFields.h"

namespace store {
namespace {

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Hours west of UTC as TZ writes them after the zone's letters ("EST5EDT", "CET-1").
int ZoneMinutesFromTz() {
  const char* tz = std::getenv("TZ");
  if (!tz) return 0;
  const char* p = tz;
  while (*p && !(*p >= '0' && *p <= '9') && *p != '+' && *p != '-') ++p;
  char* end = nullptr;
  long hoursWest = std::strtol(p, &end, 10);
  if (end == p || hoursWest < -24 || hoursWest > 24) return 0;
  return static_cast<int>(-hoursWest * 60);
}

std::string Truncated(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Values come from the message answered as well as from the user: none may add a line to the
// header, or end it, with a line break or cut it short with a NUL.
void AddField(std::string& header, std::string_view name, std::string_view value) {
  header.append(name);
  header += ": ";
  header += SingleLineValue(value);
  header += '\n';
}

}  // namespace

int LocalZoneMinutes(std::time_t when) {
  std::tm local{};
  if (::localtime_r(&when, &local) && local.tm_gmtoff != 0) return static_cast<int>(local.tm_gmtoff / 60);
  return ZoneMinutesFromTz();
}

// Receivers date a message by this line: the year has all its digits and the zone is always
// there ("+0000" for a clock on UTC or one whose zone the system does not know), as RFC 5322 wants;
// our own readers take the last two digits of the year either way.
std::string FormatHeaderDate(std::time_t when) {
  std::tm local{};
  if (!::localtime_r(&when, &local)) return {};
  const int zone = LocalZoneMinutes(when);
  const int magnitude = zone < 0 ? -zone : zone;
  char text[80];
  const int n = std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", kDayNames[local.tm_wday % 7],
                              local.tm_mday, kMonthNames[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour,
                              local.tm_min, local.tm_sec, zone < 0 ? '-' : '+', magnitude / 60 % 100, magnitude % 60);
  return n > 0 ? std::string(text, std::size_t(n)) : std::string();
}

void AddAddressField(std::string& header, std::string_view name, std::string_view text, int wrapColumn) {
  // Only our own folds break the line.
  const std::string oneLine = SingleLineValue(text);
  std::string_view value = oneLine;
  header.append(name);
  header += ": ";
  std::size_t limit = wrapColumn < 79 ? static_cast<std::size_t>(wrapColumn < 0 ? 0 : wrapColumn) : 78;
  if (value.size() > limit) {
    std::size_t comma;
    while ((comma = value.find(',')) != std::string_view::npos) {
      header.append(value.substr(0, comma + 1));
      if (value.size() - comma - 1 > 1) {
        header += '\n';
        header.append(name.size() + 2, ' ');
      }
      value.remove_prefix(comma + 1);
    }
  }
  header.append(value);
  header += '\n';
}

void ComposeHeader(MailMessage& message, const OutgoingFields& fields, const SenderSettings& settings,
                   kit::Clock& clock) {
  std::string& h = message.header;
  h.clear();
  AddField(h, "From", settings.fromAddress);
  if (fields.replyTo)
    AddField(h, "Reply-to", *fields.replyTo);
  else if (!settings.replyToAddress.empty())
    AddField(h, "Reply-to", settings.replyToAddress);
  if (fields.requestReceipt) {
    const std::string& receiptTo = settings.replyToAddress.empty() ? settings.fromAddress : settings.replyToAddress;
    AddField(h, "Return-receipt-to", receiptTo);
  }
  AddField(h, "Date", FormatHeaderDate(clock.Now()));
  AddAddressField(h, "To", fields.to, settings.wrapColumn);
  AddField(h, "Subject", fields.subject);
  if (!fields.inReplyTo.empty()) AddField(h, "In-Reply-To", fields.inReplyTo);
  if (!fields.cc.empty()) AddAddressField(h, "Cc", fields.cc, settings.wrapColumn);
  if (!fields.bcc.empty()) AddAddressField(h, "Bcc", fields.bcc, settings.wrapColumn);
}

MailMessage MakeReplyMessage(MailMessage& source, const std::optional<std::string>& replyTo,
                             const std::optional<std::string>& to, std::string_view cc,
                             const SenderSettings& settings, kit::Clock& clock) {
  OutgoingFields fields;
  int choice = 0;
  if (to) {
    fields.to = *to;
  } else {
    choice = ChooseReplyAddress(source, fields.to);
  }
  fields.to = Truncated(fields.to, 160);
  if (!GetHeaderValue(source, "Subject", fields.subject)) GetFieldAnywhere(source, "Subject", fields.subject);
  fields.subject = Truncated(fields.subject, 160);
  if (!GetHeaderValue(source, "Message-ID", fields.inReplyTo) && choice == 2)
    GetFieldAnywhere(source, "Message-ID", fields.inReplyTo);
  fields.inReplyTo = Truncated(fields.inReplyTo, 82);
  fields.cc.assign(cc);
  fields.requestReceipt = source.requestReceipt;
  fields.replyTo = replyTo;

  MailMessage reply(settings);
  reply.body.reserve(source.body.size() + source.body.size() / 2);
  ComposeHeader(reply, fields, settings, clock);
  return reply;
}

}  // namespace store
