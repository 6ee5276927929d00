#pragma once
// Header values with RFC 2047 encoded words, read and written.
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

}  // namespace mime
