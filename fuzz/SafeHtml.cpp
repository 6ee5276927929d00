// HTML cleaned for showing, alone: the viewer reads every tag as it was judged (ShownHtml.h), the
// output stays within a fixed multiple of the input, and cleaning what was cleaned changes nothing.
// The text of the same HTML is valid UTF-8 when the HTML is.
#include <cstdint>

#include "FuzzSupport.h"
#include "ShownHtml.h"
#include "mime/Charset.h"
#include "mime/HtmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  std::string_view html = in.Rest();
  const std::string safe = mime::SafeHtml(html);
  fuzzing::CheckShownHtml(safe);
  // "&" in a value becomes "&amp;", a lone "<" "&lt;": nothing grows more.
  FUZZ_CHECK(safe.size() <= html.size() * 5 + 16, "%zu bytes from %zu", safe.size(), html.size());
  FUZZ_CHECK(mime::SafeHtml(safe) == safe, "cleaning again changes it");
  if (mime::IsValidUtf8(html)) FUZZ_CHECK(mime::IsValidUtf8(mime::HtmlToText(html)), "text is not UTF-8");
  return 0;
}
