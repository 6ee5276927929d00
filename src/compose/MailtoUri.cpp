/*
 * Turns a mailto link into the fields of a new message. ParseMailto checks the length and the
 * scheme, cuts off the fragment, takes the path as "to" addresses and walks the query's name=value
 * pairs. Each value is percent-decoded, then passed to AddAddresses for address fields, to
 * SingleLineValue for one-line headers, or to BodyText for the body. Address fields grow across
 * repeated names, while the other fields are overwritten by each later pair.
 */
#include "compose/MailtoUri.h"

#include "store/AsciiCase.h"
#include "store/HeaderFields.h"

namespace compose {
namespace {

// Value of one hex digit in either letter case; -1 for any other character, so the caller keeps
// the "%" as written.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the "%": a "%4" at the end, or "%zz", is copied unchanged one
    // byte at a time.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // Example: "%0a" gives 0*16+10, a LF; the skip of 2 then moves past both digits.
        out += char(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void AddAddresses(std::string& field, std::string_view encoded) {
  std::string value = store::SingleLineValue(PercentDecoded(encoded));
  std::string_view rest(value);
  // Each address of the comma-separated list is added on its own, so that blanks around the
  // commas come out even and empty pieces ("a@x,,b@y") vanish.
  while (!rest.empty()) {
    // Decoding happens before splitting, so "%2C" also separates addresses; " a@x ,, b@y" adds
    // "a@x, b@y".
    std::size_t comma = rest.find(',');
    std::string_view piece = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    if (piece.empty()) continue;
    // Appends after whatever an earlier field left, so addresses from the path and from query "to"
    // pairs end in one list.
    if (!field.empty()) field += ", ";
    field += piece;
  }
}

std::string BodyText(std::string_view encoded) {
  std::string decoded = PercentDecoded(encoded);
  std::string out;
  out.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    char c = decoded[i];
    if (c == '\0') continue;
    // A CR alone and a CR LF pair each become one LF: "a%0D%0Ab%0Dc" gives "a", "b" and "c" on
    // three LF-separated lines.
    if (c == '\r') {
      out += '\n';
      if (i + 1 < decoded.size() && decoded[i + 1] == '\n') ++i;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::optional<MailtoFields> ParseMailto(std::string_view uri) {
  constexpr std::string_view kScheme = "mailto:";
  // The length test comes first, so an oversized text is refused before any decoding work.
  if (uri.size() > kMaxMailtoLength || uri.size() < kScheme.size() ||
      !store::EqualsIgnoringCase(uri.substr(0, kScheme.size()), kScheme))
    return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  // A fragment is no part of the message (RFC 6068 section 2).
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::size_t question = rest.find('?');
  MailtoFields fields;
  AddAddresses(fields.to, rest.substr(0, question));
  // A link without "?" carries only addresses.
  if (question == std::string_view::npos) return fields;
  std::string_view query = rest.substr(question + 1);
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    std::size_t equals = pair.find('=');
    // A pair without "=" is skipped, including the empty pair that "&&" produces.
    if (equals == std::string_view::npos) continue;
    // Only the name is decoded here; each value is decoded by the handler for its field.
    std::string name = PercentDecoded(pair.substr(0, equals));
    std::string_view value = pair.substr(equals + 1);
    if (store::EqualsIgnoringCase(name, "to"))
      AddAddresses(fields.to, value);
    else if (store::EqualsIgnoringCase(name, "cc"))
      AddAddresses(fields.cc, value);
    else if (store::EqualsIgnoringCase(name, "bcc"))
      AddAddresses(fields.bcc, value);
    else if (store::EqualsIgnoringCase(name, "subject"))
      fields.subject = store::SingleLineValue(PercentDecoded(value));
    else if (store::EqualsIgnoringCase(name, "in-reply-to"))
      fields.inReplyTo = store::SingleLineValue(PercentDecoded(value));
    else if (store::EqualsIgnoringCase(name, "body"))
      fields.body = BodyText(value);
  }
  return fields;
}

}  // namespace compose
