#pragma once
// "mailto:" addresses (RFC 6068) as the desktop hands them to the program: the fields of a new
// message. The text comes from outside (a web page's link), so nothing in it may add a header line,
// choose a header of its own or grow without bound.
#include <optional>
#include <string>
#include <string_view>

namespace compose {

// Longer texts are refused whole: a link is a few hundred bytes, a body of a few pages at most.
inline constexpr std::size_t kMaxMailtoLength = 64 * 1024;

struct MailtoFields {
  std::string to;       // addresses separated by ", "
  std::string cc;
  std::string bcc;
  std::string subject;  // one line
  std::string inReplyTo;
  std::string body;     // LF line ends
};

// Parses "mailto:" (the scheme in any letter case) with its percent-encoded addresses and header
// fields. Addresses from the path and from every "to", "cc" and "bcc" field are collected in order;
// "subject", "in-reply-to" and "body" take their last value. Other fields are ignored, as the RFC
// advises for headers an agent does not know to be safe. Header values lose CR, LF and NUL (a line
// break becomes one blank); the body keeps its lines with LF ends and loses NULs. A "%" not followed
// by two hex digits stays as written. None when the text is no mailto address or is too long.
std::optional<MailtoFields> ParseMailto(std::string_view uri);

}  // namespace compose
