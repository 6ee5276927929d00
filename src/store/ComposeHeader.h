#pragma once
// Headers of outgoing messages and replies, built line by line in a fixed order.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Clock.h"
#include "store/MailMessage.h"
#include "store/SenderSettings.h"

namespace store {

struct OutgoingFields {
  std::string to;
  std::string subject;
  std::string cc;
  std::string bcc;
  std::string inReplyTo;
  bool requestReceipt = false;
  std::optional<std::string> replyTo;  // overrides the user's Reply-to address
};

// Replaces the message's header by From, Reply-to, Return-receipt-to, Date, To, Subject,
// In-Reply-To, Cc and Bcc lines, in that order; optional lines only when they have a value. Bcc is
// always last, which TakeBccField relies on. Every value is made one line first (SingleLineValue):
// no value adds a header line or ends the header.
void ComposeHeader(MailMessage& message, const OutgoingFields& fields, const SenderSettings& settings,
                   kit::Clock& clock = kit::DefaultClock());

// Appends "name: value" and LF, the value made one line first. A value longer than the line limit (the wrap column, at most 78) is
// folded after each comma that has more than one character after it, the next line indented by the
// name's length plus two blanks.
void AddAddressField(std::string& header, std::string_view name, std::string_view value, int wrapColumn);

// The Date field's value for a moment: "Mon, 11 Dec 95 09:05:33 +0100" in local time, English names;
// the zone is left out when it is zero or unknown.
std::string FormatHeaderDate(std::time_t when);

// Minutes east of UTC of local time at `when`: the system's zone, or, when that says nothing, the
// number in TZ (hours west of UTC, letters before it ignored). 0 when unknown.
int LocalZoneMinutes(std::time_t when);

// A new message answering `source`: To (given, else the chosen reply address), the source's
// Subject (without any prefix) and Message-ID as In-Reply-To, the given Cc, the source's receipt
// flag and the Reply-to override.
MailMessage MakeReplyMessage(MailMessage& source, const std::optional<std::string>& replyTo,
                             const std::optional<std::string>& to, std::string_view cc,
                             const SenderSettings& settings, kit::Clock& clock = kit::DefaultClock());

}  // namespace store
