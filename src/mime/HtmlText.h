#pragma once
// HTML from mail: made safe to show, and turned into plain text.
#include <string>
#include <string_view>

namespace mime {

// The HTML with everything taken out that could run code, send data or reach the network when it is
// shown: script, style sheets by reference, forms and their controls, frames, objects, embeds, meta
// refreshes, "on..." event attributes, and every src, href-to-load, background or srcset reference
// that is not a "cid:" part of the message itself. Links stay as text to follow by hand.
std::string SafeHtml(std::string_view html);

// The text of an HTML document: tags dropped, block ends as line breaks, entities decoded, script
// and style content left out.
std::string HtmlToText(std::string_view html);

}  // namespace mime
