#pragma once
// One mail filter: a test on a message (a search expression, or always) and what to do when it
// applies — copy the message into a folder, and leave it in the inbox, keep it out of the inbox, or
// keep it out and stop looking at further filters. Stored as one line of "ostr.flt" (FilterLine.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/Window.h"

namespace store {
class MailMessage;
}

namespace addressing {

enum class ProcessWhen : std::uint32_t { Inbound = 0, Outbound = 1, OnDemand = 2 };
enum class MatchSense : std::uint32_t { Matches = 0, DoesNotMatch = 1, Always = 2 };
enum class FilterType : std::uint32_t { Simple = 0, FreeForm = 1, Rexx = 2, Special = 3 };
enum class Notify : std::uint16_t { No = 0, Popup = 1, Third = 2 };
enum class Disposition : std::uint32_t { ShowInInbox = 0, NotInInbox = 1, DeleteNow = 2 };

// Search flags. A simple filter combines the five areas; a special filter holds exactly one of the
// circumstances.
enum SearchFlags : std::uint32_t {
  kSearchFrom = 1,
  kSearchTo = 2,
  kSearchSubject = 4,
  kSearchHeader = 8,
  kSearchBody = 16,
  kSearchAllAreas = 24,
  kSpecialUuencoded = 32,
  kSpecialMime = 64,
  kSpecialBinHex = 128,
  kSpecialSizeAbove = 256,
  kSpecialLinesAbove = 512,
};

// Evaluate's answers.
inline constexpr int kFilterKeepsInInbox = 1;
inline constexpr int kFilterTakesOut = 0;
inline constexpr int kFilterDeletesNow = 2;

// A simple filter's expression ("{areas}" and its text) is cut to this many characters.
inline constexpr std::size_t kMaxSimpleExpression = 127;

// A text field of the stored record: at most Size−1 characters, and nothing the one-line format
// cannot hold. A backslash would shift every later field when the line is read back, and a line end
// would split the filter in two, so they become "/" and a blank; a NUL ends the text as it would end
// the record's character array.
template <std::size_t Size>
class FilterText {
 public:
  FilterText() = default;
  FilterText(std::string_view text) { Assign(text); }  // NOLINT: assigned like a string
  FilterText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  const std::string& str() const { return m_text; }
  operator std::string_view() const { return m_text; }  // NOLINT
  bool empty() const { return m_text.empty(); }
  bool operator==(std::string_view other) const { return m_text == other; }

  static constexpr std::size_t kCapacity = Size - 1;

 private:
  void Assign(std::string_view text);
  std::string m_text;
};

// Cleans a text for a filter line: cut at a NUL, backslashes to "/", line ends to blanks.
std::string StorableFilterText(std::string_view text);

template <std::size_t Size>
void FilterText<Size>::Assign(std::string_view text) {
  m_text = StorableFilterText(text.substr(0, std::min(text.size(), kCapacity)));
}

// Receives the send-status texts of a filter run ("Copying to %s ..."); an empty text clears the
// status. Called on the thread that runs the filters.
using StatusSink = std::function<void(const std::string& statusText)>;

// Where a filter run reports. Either may be left empty.
struct FilterOutlets {
  kit::WindowRef folderView;  // the folder list view: receives UM_FOLDERUPDATED
  StatusSink status;          // the main window's send-status text
};

class Filter {
 public:
  // All defaults: enabled, inbound, simple, matches, smart search on, all areas.
  Filter() = default;
  // A stored line; an empty line gives the defaults.
  explicit Filter(std::string_view line);

  // Reads a stored line over the present fields (see FilterLine.h).
  void ParseFilterLine(std::string_view line);
  // The line as stored, without its line end.
  std::string FilterLine() const;

  // 1 when the filter does not apply, or applies and shows the message in the inbox; 0 when it
  // applies and keeps the message out of the inbox; 2 when it applies and the message is to leave
  // the inbox at once. Sets the matched flag when it applies.
  int Evaluate(const store::MailMessage& message);

  // Copies the message of the inbox index line into the filter's folder. 1 when copied (or there is
  // nothing to copy), 0 when the file could not be copied, -1 when the folder's index could not be
  // written (the copy has then been taken back).
  int CopyToFolder(const std::string& inboxIndexPath, std::string_view indexLine, const FilterOutlets& outlets) const;

  // The expression a simple filter evaluates: "{", the area letters, "}" and the search text.
  std::string SimpleExpression() const;

  const std::string& SearchText() const { return m_searchText; }
  // Stores the text normalised as a search expression, so that a filter matches the same before and
  // after the next start.
  void SetSearchText(std::string_view text);

  bool Matched() const { return m_matched; }
  void ClearMatched() { m_matched = false; }

  bool enabled = true;
  ProcessWhen processWhen = ProcessWhen::Inbound;
  MatchSense matchSense = MatchSense::Matches;
  FilterText<62> description;
  FilterText<22> alias;
  FilterType filterType = FilterType::Simple;
  bool smartSearch = true;
  std::uint32_t searchFlags = kSearchAllAreas;
  FilterText<82> rexxSearchScript;
  bool translate = false;
  bool reservedFlag = false;
  bool copyToFolder = false;
  FilterText<10> folderId;
  bool autoReply = false;
  FilterText<82> autoReplyText;
  bool forward = false;
  FilterText<82> forwardTo;
  Notify notify = Notify::No;
  bool linkToFilter = false;
  FilterText<22> linkedFilterAlias;
  bool linkToRexx = false;
  FilterText<82> rexxProgram;
  Disposition disposition = Disposition::ShowInInbox;
  std::int32_t sizeLimit = 0;
  std::int32_t lineLimit = 0;

 private:
  bool m_matched = false;
  std::string m_searchText;
};

}  // namespace addressing
