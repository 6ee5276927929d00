#pragma once
// The line format of "ostr.flt": "+" or "-", then description, alias, search flags, search text,
// Rexx search script, folder id, auto-reply text, forward-to, linked filter alias, Rexx program,
// size limit and line limit, each ended by a backslash, then thirteen code letters:
// process when (I O D), type (S F R P), sense (M N A), smart search, translate, reserved flag, copy,
// auto-reply, forward (Y N), notify (N Y V), link to filter, link to Rexx (Y N), disposition (N A Y).
#include <string>
#include <string_view>

namespace addressing {

class Filter;

// Reads a line over the filter's fields. A field is taken only when the backslash after it is
// there: at the first missing one the reading ends and the rest keep what they had. The code
// letters are read only after the last backslash; a letter they lack counts as an unknown one.
void ReadFilterLine(std::string_view line, Filter& filter);

// The stored line, without its line end.
std::string WriteFilterLine(const Filter& filter);

}  // namespace addressing
