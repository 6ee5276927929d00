#pragma once
// Header values with RFC 2047 encoded words, read and written.
#include <functional>
#include <string>
#include <string_view>

namespace mime {

// Decodes the encoded words of a header value (its continuation lines unfolded first) into UTF-8.
// Raw 8-bit bytes are read as UTF-8 when valid, else as ISO-8859-1. The result holds no CR, LF or
// NUL.
std::string DecodeHeaderText(std::string_view value);

// Whether a header value needs decoding at all: it holds an encoded word or 8-bit bytes.
bool NeedsHeaderDecoding(std::string_view value);

// Unstructured text (a Subject) for a header we write: ASCII text comes back as it is, anything
// else as RFC 2047 encoded words in UTF-8.
std::string EncodeHeaderText(std::string_view utf8);

// An address list (From, To, Cc, Reply-To) for a header we write: display names that are not ASCII
// become encoded words; the addresses themselves are kept as they are.
std::string EncodeAddressList(std::string_view utf8);

// A header rebuilt field by field (a field is its line and the continuation lines after it, the
// line feeds kept): `rewrite` gets each field with the offset of its colon (npos without one) and
// appends that field's new text without its final line feed; every field then ends with one.
std::string RewriteHeaderFields(std::string_view header,
                                const std::function<void(std::string_view field, std::size_t colon, std::string& out)>& rewrite);

}  // namespace mime
