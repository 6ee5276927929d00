#include "mime/GMimeSetup.h"

#include <gmime/gmime.h>

#include <mutex>

namespace mime {

void EnsureGMime() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_mime_init();
    // Raw 8-bit header text is tried as UTF-8 first, then read as ISO-8859-1, which never fails:
    // the same rule the program applies to text it shows.
    static const char* fallback[] = {"UTF-8", "ISO-8859-1", nullptr};
    g_mime_parser_options_set_fallback_charsets(g_mime_parser_options_get_default(), fallback);
  });
}

}  // namespace mime
