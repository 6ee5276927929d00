#pragma once
// The text of a message that is one text part: what a search reads of it without building the
// message's part tree.
#include <optional>
#include <string>
#include <string_view>

namespace mime {

// The decoded UTF-8 text of a single-part body, given the values of its Content-Type and
// Content-Transfer-Encoding fields (empty when absent). None when the part is not plain text (HTML,
// a multipart, anything else): the whole message must then be read with MimeMessage.
std::optional<std::string> SinglePartText(std::string_view contentType, std::string_view transferEncoding,
                                          std::string_view body);

}  // namespace mime
