#include "mime/PartText.h"

#include <gmime/gmime.h>

#include <algorithm>

#include "mime/Charset.h"
#include "mime/GMimeSetup.h"
#include "mime/MimeMessage.h"

namespace mime {

std::optional<std::string> SinglePartText(std::string_view contentType, std::string_view transferEncoding,
                                          std::string_view body) {
  EnsureGMime();
  std::string charset;
  if (!contentType.empty()) {
    GMimeContentType* type = g_mime_content_type_parse(nullptr, std::string(contentType).c_str());
    if (!type) return std::nullopt;
    const bool plain = g_mime_content_type_is_type(type, "text", "plain");
    const char* declared = g_mime_content_type_get_parameter(type, "charset");
    if (declared) charset = declared;
    g_object_unref(type);
    if (!plain) return std::nullopt;
  }
  std::string encodingName(transferEncoding);
  while (!encodingName.empty() && (encodingName.back() == ' ' || encodingName.back() == '\t')) encodingName.pop_back();
  GMimeContentEncoding encoding = g_mime_content_encoding_from_string(encodingName.c_str());
  if (encoding != GMIME_CONTENT_ENCODING_BASE64 && encoding != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE &&
      encoding != GMIME_CONTENT_ENCODING_UUENCODE)
    return ToUtf8(body.substr(0, kMaxTextBytes), charset);
  GMimeEncoding state;
  g_mime_encoding_init_decode(&state, encoding);
  std::string decoded(g_mime_encoding_outlen(&state, body.size()) + 16, '\0');
  std::size_t n = g_mime_encoding_flush(&state, body.data(), body.size(), decoded.data());
  decoded.resize(std::min(n, kMaxTextBytes));
  return ToUtf8(decoded, charset);
}

}  // namespace mime
