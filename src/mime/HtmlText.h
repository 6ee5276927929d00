#pragma once
// HTML from mail: made safe to show, and turned into plain text.
#include <string>
#include <string_view>

namespace mime {

// The HTML with everything taken out that could run code, send data or reach the network when it is
// shown: script, style sheets by reference, forms and their controls, frames, objects, embeds, meta
// refreshes, "on..." event attributes, styles that could load anything, and every src, background
// or srcset reference that is not a "cid:" part of the message itself. Links stay as text to
// follow by hand. Attributes are judged as the viewer reads them, references decoded, and kept
// tags are written in one plain form (see SafeTag); a "<" that opens no tag becomes "&lt;".
// Linear in the length of the HTML.
std::string SafeHtml(std::string_view html);

// The text of an HTML document: tags dropped, block ends as line breaks, character references
// decoded, script and style content left out. Linear in the length of the HTML.
std::string HtmlToText(std::string_view html);

}  // namespace mime
