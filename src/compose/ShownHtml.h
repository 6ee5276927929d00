#pragma once
// The cleaned HTML of a message made quick to lay out. The toolkit's rich-text layout takes time
// that grows steeply with nesting: each level of tables within tables costs it about twice the
// time of the level above (20 levels in 800 bytes hold the window for a minute), and each element
// it reads costs time in proportion to how many are open around it (20,000 unclosed "<b>" take
// seconds). So before the text is shown, nesting is bounded: tables deeper than a few levels are
// flattened into lines of text, an element that would open past the limits is left out (what it
// encloses stays), and long words get break marks (LongWords.h).
#include <cstddef>
#include <string>
#include <string_view>

namespace compose {

struct HtmlNesting {
  // Tables within tables: real newsletters nest five or six; each level more doubles the layout.
  std::size_t tables = 6;
  // Inline elements (b, i, font, span, a, ...) open at once: formatting needs a handful.
  std::size_t inlines = 24;
  // Elements of any kind open at once: room for long chains of quoted replies.
  std::size_t elements = 100;
};

// `html` is the output of mime::SafeHtml, which writes each tag in one plain form ("<name
// attr=\"value\">", "</name>", no "<" or ">" inside a value). The result is that HTML with the
// closings a reader's parser would imply written out (a "<p>" ends an open paragraph, a "<td>" an
// open cell), deep tables flattened, elements past the limits left out, and stray closings dropped.
// Linear in the length of the text.
std::string ShownHtml(std::string_view html, const HtmlNesting& limits = {});

}  // namespace compose
