#pragma once
// One tag of mail HTML judged and written again: what is kept can load nothing from outside the
// message, and reads to the viewer exactly as it was judged.
#include <string>
#include <string_view>

#include "mime/HtmlTag.h"

namespace mime {

// The tag with only the attributes that may stay: no "on..." handler, no reference loaded from
// anywhere but a "cid:" part, no style that could load anything, no link that runs script. Values
// are judged after their character references are decoded, and written back in one plain form: in
// double quotes, with only "&amp;", "&quot;", "&lt;" and "&gt;" as references, so that the viewer
// reads the very value that was judged.
std::string SafeTag(std::string_view tagText, const HtmlTag& tag);

// An <img> whose picture is a part of the message (its src is a "cid:" reference).
bool ShowsOwnImage(std::string_view tagText);

}  // namespace mime
