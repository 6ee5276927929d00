/*
 * Converts a Filter to and from its one-line stored form. ReadFilterLine takes the enabled sign,
 * then up to twelve backslash-ended fields, handing each to the Filter's own fields (the search
 * text goes through SetSearchText, so it is normalised), then the code letters after the last
 * backslash, where each unknown letter gives a default. WriteFilterLine emits the same fields in
 * the order ReadFilterLine expects, and writes each enum back as a letter taken from a code
 * string.
 */
#include "addressing/FilterLine.h"

#include <cstdint>
#include <limits>

#include "addressing/Filter.h"
#include "store/AsciiCase.h"

namespace addressing {
namespace {

// Leading blanks, an optional sign and the decimal digits after it; anything else ends the number.
// Values beyond 32 bits stop at the nearest bound instead of wrapping.
std::int64_t LeadingNumber(std::string_view text, std::int64_t low, std::int64_t high) {
  // An empty or non-numeric text yields 0, since no digit is consumed.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // Once the value exceeds high, further digits are skipped, so it cannot overflow 64 bits; e.g.
  // "99999999999" with high 2147483647 stops at 9999999999 after ten digits, and the clamp below
  // returns 2147483647.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value <= high) value = value * 10 + (text[i] - '0');
  // Negating before the clamp sends a huge negative number to low rather than high.
  value = negative ? -value : value;
  return value < low ? low : (value > high ? high : value);
}

char Letter(std::string_view letters, std::size_t position) {
  // Past the end of the letters this gives NUL, which matches no case label, so a short letter
  // section falls to each switch's default. Lower-case letters count as their upper-case ones.
  return position < letters.size() ? store::AsciiUpper(letters[position]) : '\0';
}

// Only "Y" or "y" turns a flag on; any other letter, or none, turns it off.
bool Flag(std::string_view letters, std::size_t position) { return Letter(letters, position) == 'Y'; }

char YesNo(bool on) { return on ? 'Y' : 'N'; }

// A letter from a code string; a value outside it (never set by this program) writes the first.
template <class E>
char Code(const char* codes, std::size_t count, E value) {
  // The code string must list letters in the enum's value order: Disposition::DeleteNow is 2, so
  // "NAY" gives "Y", which ReadFilterLine maps back to DeleteNow.
  auto index = static_cast<std::size_t>(value);
  return codes[index < count ? index : 0];
}

}  // namespace

void ReadFilterLine(std::string_view line, Filter& filter) {
  // Any first character other than "+" leaves the filter disabled.
  filter.enabled = !line.empty() && line.front() == '+';
  std::string_view rest = line.empty() ? line : line.substr(1);

  // Fields in file order, each handed over only when its backslash is present.
  std::size_t field = 0;
  while (field < 12) {
    std::size_t slash = rest.find('\\');
    // Returning here also skips the code letters, so they keep their previous values too.
    if (slash == std::string_view::npos) return;
    std::string_view text = rest.substr(0, slash);
    // A stored text field never holds a backslash (FilterText turns it into "/"), so the first
    // backslash always ends the current field.
    rest.remove_prefix(slash + 1);
    switch (field++) {
      case 0: filter.description = text; break;
      case 1: filter.alias = text; break;
      case 2:
        // The range spans both signed and unsigned 32 bits: "-1" and "4294967295" both give all
        // bits set, and WriteFilterLine writes them back as "-1".
        filter.searchFlags = static_cast<std::uint32_t>(LeadingNumber(text, std::numeric_limits<std::int32_t>::min(),
                                                                      std::numeric_limits<std::uint32_t>::max()));
        break;
      case 3: filter.SetSearchText(text); break;
      case 4: filter.rexxSearchScript = text; break;
      case 5: filter.folderId = text; break;
      case 6: filter.autoReplyText = text; break;
      case 7: filter.forwardTo = text; break;
      case 8: filter.linkedFilterAlias = text; break;
      case 9: filter.rexxProgram = text; break;
      case 10:
        filter.sizeLimit = static_cast<std::int32_t>(LeadingNumber(text, std::numeric_limits<std::int32_t>::min(),
                                                                   std::numeric_limits<std::int32_t>::max()));
        break;
      case 11:
        filter.lineLimit = static_cast<std::int32_t>(LeadingNumber(text, std::numeric_limits<std::int32_t>::min(),
                                                                   std::numeric_limits<std::int32_t>::max()));
        break;
    }
  }

  // Everything after the twelfth backslash; letters beyond the thirteenth are ignored.
  std::string_view letters = rest;
  switch (Letter(letters, 0)) {
    case 'I': filter.processWhen = ProcessWhen::Inbound; break;
    case 'O': filter.processWhen = ProcessWhen::Outbound; break;
    default: filter.processWhen = ProcessWhen::OnDemand; break;
  }
  switch (Letter(letters, 1)) {
    case 'F': filter.filterType = FilterType::FreeForm; break;
    case 'R': filter.filterType = FilterType::Rexx; break;
    case 'P': filter.filterType = FilterType::Special; break;
    default: filter.filterType = FilterType::Simple; break;
  }
  switch (Letter(letters, 2)) {
    case 'A': filter.matchSense = MatchSense::Always; break;
    case 'N': filter.matchSense = MatchSense::DoesNotMatch; break;
    default: filter.matchSense = MatchSense::Matches; break;
  }
  filter.smartSearch = Flag(letters, 3);
  filter.translate = Flag(letters, 4);
  filter.reservedFlag = Flag(letters, 5);
  filter.copyToFolder = Flag(letters, 6);
  filter.autoReply = Flag(letters, 7);
  filter.forward = Flag(letters, 8);
  switch (Letter(letters, 9)) {
    case 'V': filter.notify = Notify::Third; break;
    case 'Y': filter.notify = Notify::Popup; break;
    default: filter.notify = Notify::No; break;
  }
  filter.linkToFilter = Flag(letters, 10);
  filter.linkToRexx = Flag(letters, 11);
  switch (Letter(letters, 12)) {
    case 'A': filter.disposition = Disposition::NotInInbox; break;
    case 'Y': filter.disposition = Disposition::DeleteNow; break;
    default: filter.disposition = Disposition::ShowInInbox; break;
  }
}

std::string WriteFilterLine(const Filter& filter) {
  std::string line;
  // One reservation covers the fixed fields and the search text, which has no length cap here.
  line.reserve(128 + filter.SearchText().size());
  // The sign first, matching the enabled test in ReadFilterLine.
  line += filter.enabled ? '+' : '-';
  auto text = [&line](std::string_view field) {
    line += field;
    line += '\\';
  };
  text(filter.description);
  text(filter.alias);
  // The flags are written as the signed 32-bit number they were read as.
  text(std::to_string(static_cast<std::int32_t>(filter.searchFlags)));
  text(filter.SearchText());
  text(filter.rexxSearchScript);
  text(filter.folderId);
  text(filter.autoReplyText);
  text(filter.forwardTo);
  text(filter.linkedFilterAlias);
  text(filter.rexxProgram);
  text(std::to_string(filter.sizeLimit));
  text(std::to_string(filter.lineLimit));
  // The thirteen letters follow the twelfth backslash with no separator, in the positions
  // ReadFilterLine reads them.
  line += Code("IOD", 3, filter.processWhen);
  line += Code("SFRP", 4, filter.filterType);
  line += Code("MNA", 3, filter.matchSense);
  line += YesNo(filter.smartSearch);
  line += YesNo(filter.translate);
  line += YesNo(filter.reservedFlag);
  line += YesNo(filter.copyToFolder);
  line += YesNo(filter.autoReply);
  line += YesNo(filter.forward);
  line += Code("NYV", 3, filter.notify);
  line += YesNo(filter.linkToFilter);
  line += YesNo(filter.linkToRexx);
  line += Code("NAY", 3, filter.disposition);
  return line;
}

}  // namespace addressing
