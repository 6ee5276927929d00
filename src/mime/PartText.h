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

namespace mime {

// The decoded readable text of a plain multipart/mixed or multipart/alternative body (given the
// value of its Content-Type field): the same text MimeMessage::PlainText gives for it, split out
// without building a part tree, which costs more than the search that reads it. None when the body
// holds anything beyond leaf parts with plain headers (nested multiparts, enclosed messages,
// dispositions, a missing closing boundary, CR line ends): such a message must be read whole.
std::optional<std::string> SimpleMultipartText(std::string_view contentType, std::string_view body);

}  // namespace mime
