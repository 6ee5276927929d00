#pragma once
// Character references of HTML ("&amp;", "&#114;", "&#x72;"), read as an HTML parser reads them.
#include <cstddef>
#include <string>
#include <string_view>

namespace mime {

// Where a reference stands: in an attribute value a legacy name without ";" followed by a letter,
// a digit or "=" is left as written ("?a=1&copy=2" stays a URL), as HTML parsers do.
enum class ReferenceIn { Text, AttributeValue };

// Decodes the reference that starts at html[at] (an "&") and appends its UTF-8 form to `out`;
// returns how many bytes it took, 0 when it is none (nothing appended). Numeric references may
// lack their ";"; a NUL, a surrogate or a number beyond Unicode becomes U+FFFD. Looks ahead no
// further than the longest known name, or the digits of a numeric reference, which it takes.
std::size_t DecodeCharacterReference(std::string_view html, std::size_t at, std::string& out, ReferenceIn where);

// An attribute value as the viewer reads it: every reference decoded.
std::string DecodeAttributeValue(std::string_view raw);

}  // namespace mime
