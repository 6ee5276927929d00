#pragma once
// Our own reader of the RTF that the print templates produce: the document header, a font table,
// document information, page size and margins, paragraphs with alignment, and character runs with
// font, size, bold, italic and underline. Destinations it does not show (pictures, style sheets,
// colour tables, headers, anything marked "\*") are skipped whole; unknown control words are
// ignored. The result is a small document model that the window side lays out and prints.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace work {

enum class FontFamily { Nil, Roman, Swiss, Modern, Script, Decor, Tech };

struct RtfFont {
  std::string name;  // UTF-8, without the closing ";"
  FontFamily family = FontFamily::Nil;
};

struct RtfRun {
  std::string text;  // UTF-8; "\t" for a tab, "\n" for a line break inside the paragraph
  int font = 0;      // a key of RtfDocument::fonts (may be missing there)
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

struct RtfParagraph {
  enum class Align { Left, Right, Center, Justify };
  Align align = Align::Left;
  bool pageBreakBefore = false;
  std::vector<RtfRun> runs;  // empty for an empty line
};

struct RtfDocument {
  std::string title;  // from the document information; may be empty
  std::map<int, RtfFont> fonts;
  int defaultFont = 0;
  // Page geometry in twips (1/1440 inch); RTF's own defaults (US Letter, 1.25" and 1" margins).
  int paperWidth = 12240, paperHeight = 15840;
  int marginLeft = 1800, marginRight = 1800, marginTop = 1440, marginBottom = 1440;
  std::vector<RtfParagraph> paragraphs;
};

// Parse failures; the number is what the user is shown ("Printing error: %d").
enum RtfError : int {
  kRtfOk = 0,
  kRtfNotRtf = 1,       // the text does not begin with "{\rtf"
  kRtfUnbalanced = 2,   // a group is not closed before the end (a truncated file)
  kRtfTooDeep = 3,      // groups nested deeper than kRtfMaxDepth
};
inline constexpr int kRtfMaxDepth = 200;

struct RtfReadResult {
  int error = kRtfOk;
  std::size_t offset = 0;  // where the error was found
  RtfDocument document;    // empty unless error is kRtfOk
};

// Reads a whole RTF text. Characters above 127 are taken as UTF-8 when the whole text is valid
// UTF-8 and as Windows-1252 otherwise, like "\'hh" escapes. Text after the document's closing brace
// is ignored.
RtfReadResult ReadRtf(std::string_view rtf);

}  // namespace work
