/*
 * Parses RTF text into an RtfDocument: paragraphs of formatted runs, plus the font table, the
 * title and the page geometry. On failure it returns an error code and an input offset instead.
 * Reader walks the input once. Run handles braces and plain characters, ControlWord reads a
 * control word or symbol and hands it to Word, and Text sends each piece where the current group's
 * destination says. A stack holds one State per open group; it is copied from the parent on "{"
 * and dropped on "}", so formatting set inside a group ends with it.
 */
#include "work/RtfReader.h"

#include <cstdint>

#include "text/Utf8.h"

namespace work {
namespace {

// Windows-1252 in 0x80-0x9F; the rest of the range is ISO-8859-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes from 0xA0 up are their own code point, so 0xE9 becomes U+00E9, which is two UTF-8 bytes.
void AppendCp1252(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0xA0) {
    text::AppendUtf8(out, kCp1252High[c - 0x80]);
  } else {
    text::AppendUtf8(out, c);
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the text of a group goes.
enum class Destination { Body, FontTable, Info, Title, Skip };

// The formatting and destination of one open group; Word changes only the innermost copy.
struct State {
  Destination destination = Destination::Body;
  int font = 0;
  int halfPoints = 24;
  bool bold = false, italic = false, underline = false;
  RtfParagraph::Align align = RtfParagraph::Align::Left;
  int unicodeSkip = 1;  // characters that stand in for the last "\u" (RTF's \ucN)
  int fontEntry = -1;   // inside the font table: the font being described
};

class Reader {
 public:
  // Validity is checked once for the whole input: if any sequence is invalid, every high byte is
  // read as Windows-1252 instead.
  explicit Reader(std::string_view rtf) : m_in(rtf), m_utf8(text::IsValidUtf8(rtf)) {}

  RtfReadResult Run() {
    RtfReadResult result;
    std::size_t start = m_in.find_first_not_of(" \t\r\n");
    // Leading whitespace is allowed; after it the document must begin with "{\rtf", exactly as
    // written, in lower case.
    if (start == std::string_view::npos || m_in.substr(start, 5) != "{\\rtf") return Fail(kRtfNotRtf, start);
    m_pos = start;
    while (m_pos < m_in.size()) {
      char c = m_in[m_pos];
      if (c == '{') {
        if (m_stack.size() >= std::size_t(kRtfMaxDepth)) return Fail(kRtfTooDeep, m_pos);
        // The outermost group starts from the defaults, and every other group starts from a copy
        // of its parent's state.
        m_stack.push_back(m_stack.empty() ? State{} : Current());
        ++m_pos;
        m_skipPending = 0;
        m_groupStart = true;
        continue;
      }
      if (c == '}') {
        if (m_stack.empty()) break;  // cannot happen: the loop ends when the outer group closes
        m_stack.pop_back();
        ++m_pos;
        m_skipPending = 0;
        m_groupStart = false;
        // Once the outer group closes, anything after it is ignored.
        if (m_stack.empty()) {
          m_closed = true;
          break;
        }
        continue;
      }
      if (c == '\\') {
        ControlWord();
        m_groupStart = false;
        continue;
      }
      ++m_pos;
      m_groupStart = false;
      if (c == '\r' || c == '\n') continue;  // line ends in RTF source are not text
      if (c == '\t') {
        Text("\t");
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20) continue;
      if (m_skipPending > 0) {
        --m_skipPending;
        continue;
      }
      std::string piece;
      if (static_cast<unsigned char>(c) >= 0x80 && m_utf8) {
        // Copy the whole sequence; the text is known to be valid UTF-8.
        piece += c;
        while (m_pos < m_in.size() && (static_cast<unsigned char>(m_in[m_pos]) & 0xC0) == 0x80) piece += m_in[m_pos++];
      } else {
        AppendCp1252(piece, static_cast<unsigned char>(c));
      }
      Text(piece);
    }
    // Running out of input with groups still open is an error, reported at the end offset.
    if (!m_closed) return Fail(kRtfUnbalanced, m_in.size());
    // A last paragraph without a closing \par is kept when it has text or a pending page break.
    if (!m_paragraph.runs.empty() || m_paragraph.pageBreakBefore) FinishParagraph();
    result.document = std::move(m_doc);
    return result;
  }

 private:
  State& Current() { return m_stack.back(); }

  RtfReadResult Fail(int error, std::size_t offset) {
    RtfReadResult r;
    r.error = error;
    r.offset = offset == std::string_view::npos ? 0 : offset;
    return r;
  }

  void ControlWord() {
    ++m_pos;  // the backslash
    if (m_pos >= m_in.size()) return;
    char c = m_in[m_pos];
    if (!IsLetter(c)) {
      ++m_pos;
      switch (c) {
        case '\\':
        case '{':
        case '}':
          Symbol(std::string(1, c));
          return;
        case '~':
          Symbol("\xC2\xA0");
          return;
        case '_':
          Symbol("-");
          return;
        case '\'': {
          // This needs two hex digits; otherwise nothing is produced and what follows is read as
          // ordinary text. The byte is always read as Windows-1252, even in UTF-8 input: "\'e9"
          // gives U+00E9.
          if (m_pos + 1 < m_in.size() && HexValue(m_in[m_pos]) >= 0 && HexValue(m_in[m_pos + 1]) >= 0) {
            int v = HexValue(m_in[m_pos]) * 16 + HexValue(m_in[m_pos + 1]);
            m_pos += 2;
            std::string piece;
            AppendCp1252(piece, static_cast<unsigned char>(v));
            Symbol(piece);
          }
          return;
        }
        case '*':
          // "\*" marks the rest of the group, and every group nested in it, as skipped.
          Current().destination = Destination::Skip;
          return;
        // A backslash before a line end acts as \par.
        case '\r':
        case '\n':
          Word("par", false, 0);
          return;
        default:
          return;  // "\-" (optional hyphen) and other symbols show nothing
      }
    }
    std::size_t begin = m_pos;
    while (m_pos < m_in.size() && IsLetter(m_in[m_pos])) ++m_pos;
    std::string_view word = m_in.substr(begin, m_pos - begin);
    bool negative = false, hasValue = false;
    long long value = 0;
    // A minus is taken as a sign only when a digit follows it.
    if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() && IsDigit(m_in[m_pos + 1])) {
      negative = true;
      ++m_pos;
    }
    while (m_pos < m_in.size() && IsDigit(m_in[m_pos])) {
      hasValue = true;
      // Once the value reaches 100000000, further digits are still consumed but ignored, so the
      // value stays at most 999999999 and fits an int.
      if (value < 100000000) value = value * 10 + (m_in[m_pos] - '0');  // larger values are clamped
      ++m_pos;
    }
    if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;  // the delimiter belongs to the word
    // Words longer than 32 letters are consumed together with their parameter, then ignored.
    if (word.size() > 32) return;
    Word(word, hasValue, int(negative ? -value : value));
  }

  // A character given by a control symbol; it stands in for a "\u" like any other character.
  void Symbol(const std::string& piece) {
    if (m_skipPending > 0) {
      --m_skipPending;
      return;
    }
    Text(piece);
  }

  void Word(std::string_view w, bool hasValue, int v) {
    State& s = Current();
    // Whether this word is the first thing in its group decides which destinations it can open.
    const bool groupStart = m_groupStart;
    if (w == "u") {
      if (!hasValue) return;
      std::uint32_t cp = std::uint32_t(v < 0 ? v + 65536 : v) & 0xFFFF;
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        m_highSurrogate = cp;
      } else {
        std::string piece;
        if (cp >= 0xDC00 && cp <= 0xDFFF && m_highSurrogate)
          text::AppendUtf8(piece, 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (cp - 0xDC00));
        else
          text::AppendUtf8(piece, cp);
        m_highSurrogate = 0;
        Text(piece);
      }
      m_skipPending = s.unicodeSkip;
      return;
    }
    if (m_skipPending > 0) {  // a control word counts as one of the characters that stand in for "\u"
      --m_skipPending;
      return;
    }
    if (w == "uc") {
      s.unicodeSkip = hasValue && v >= 0 && v <= 8 ? v : 1;
      return;
    }
    if (s.destination == Destination::Skip) return;
    if (s.destination == Destination::FontTable) {
      // \fN opens entry N in the font table, creating it if it is new; the text up to ";" becomes
      // its name.
      if (w == "f" && hasValue) {
        s.fontEntry = v;
        m_doc.fonts[v];
      } else if (s.fontEntry >= 0) {
        static const std::pair<std::string_view, FontFamily> kFamilies[] = {
            {"fnil", FontFamily::Nil},     {"froman", FontFamily::Roman},   {"fswiss", FontFamily::Swiss},
            {"fmodern", FontFamily::Modern}, {"fscript", FontFamily::Script}, {"fdecor", FontFamily::Decor},
            {"ftech", FontFamily::Tech}};
        for (const auto& [name, family] : kFamilies)
          if (w == name) m_doc.fonts[s.fontEntry].family = family;
      }
      // A nested group in the font table that opens with any word other than \f is skipped whole.
      if (groupStart && w != "f") s.destination = Destination::Skip;  // {\*\panose ...} and the like
      return;
    }
    if (s.destination == Destination::Info) {
      // Inside \info only the text of a group opened by \title is kept; every other subgroup is
      // skipped.
      if (groupStart) s.destination = w == "title" ? Destination::Title : Destination::Skip;
      return;
    }
    if (groupStart && IsSkippedDestination(w)) {
      s.destination = Destination::Skip;
      return;
    }
    if (w == "fonttbl") {
      s.destination = Destination::FontTable;
    } else if (w == "info") {
      s.destination = Destination::Info;
    } else if (w == "par") {
      if (s.destination == Destination::Body) FinishParagraph();
    } else if (w == "line") {
      Text("\n");
    } else if (w == "tab") {
      Text("\t");
    } else if (w == "page") {
      if (s.destination == Destination::Body) {
        // \page closes the paragraph in progress only if it has text, then marks the next
        // paragraph to start on a new page.
        if (!m_paragraph.runs.empty()) FinishParagraph();
        m_paragraph.pageBreakBefore = true;
      }
    } else if (w == "pard") {
      s.align = RtfParagraph::Align::Left;
    } else if (w == "ql" || w == "qr" || w == "qc" || w == "qj") {
      s.align = w == "ql"   ? RtfParagraph::Align::Left
                : w == "qr" ? RtfParagraph::Align::Right
                : w == "qc" ? RtfParagraph::Align::Center
                            : RtfParagraph::Align::Justify;
    } else if (w == "plain") {
      s.bold = s.italic = s.underline = false;
      s.halfPoints = 24;
      // \plain resets the size and styles, and sets the font to the document's \deff font, not to
      // font 0.
      s.font = m_doc.defaultFont;
    } else if (w == "b" || w == "i") {
      (w == "b" ? s.bold : s.italic) = !hasValue || v != 0;
    } else if (w == "ul") {
      s.underline = !hasValue || v != 0;
    } else if (w == "ulnone") {
      s.underline = false;
    } else if (w == "fs") {
      // A size outside 1 to 3276 half-points leaves the size unchanged.
      if (hasValue && v > 0 && v <= 3276) s.halfPoints = v;
    } else if (w == "f") {
      if (hasValue) s.font = v;
    } else if (w == "deff") {
      if (hasValue) m_doc.defaultFont = s.font = v;
    } else if (hasValue && v >= 0 && v <= 31680) {  // page geometry; at most 22 inches
      if (w == "paperw" && v > 0) m_doc.paperWidth = v;
      if (w == "paperh" && v > 0) m_doc.paperHeight = v;
      if (w == "margl") m_doc.marginLeft = v;
      if (w == "margr") m_doc.marginRight = v;
      if (w == "margt") m_doc.marginTop = v;
      if (w == "margb") m_doc.marginBottom = v;
    }
  }

  static bool IsSkippedDestination(std::string_view w) {
    static const std::string_view kSkipped[] = {
        "colortbl", "stylesheet", "pict",    "object",  "header",  "headerl", "headerr",  "headerf",
        "footer",   "footerl",    "footerr", "footerf", "footnote", "annotation", "xe",    "tc",
        "listtable", "listoverridetable", "rsidtbl", "generator", "fldinst", "themedata", "latentstyles"};
    for (std::string_view s : kSkipped)
      if (w == s) return true;
    return false;
  }

  void Text(const std::string& piece) {
    State& s = Current();
    switch (s.destination) {
      case Destination::Skip:
      case Destination::Info:
        return;
      case Destination::Title:
        m_doc.title += piece;
        return;
      case Destination::FontTable: {
        // Font text before any \f, or after the entry's ";", is dropped; the ";" itself ends the
        // entry.
        if (s.fontEntry < 0) return;
        RtfFont& font = m_doc.fonts[s.fontEntry];
        for (char c : piece) {
          if (c == ';') {
            s.fontEntry = -1;
            return;
          }
          font.name += c;
        }
        return;
      }
      case Destination::Body:
        break;
    }
    std::vector<RtfRun>& runs = m_paragraph.runs;
    // The paragraph takes the alignment in force at its first character.
    if (runs.empty()) m_paragraph.align = s.align;
    // Text joins the last run while every format attribute matches; any change starts a new run.
    if (runs.empty() || runs.back().font != s.font || runs.back().halfPoints != s.halfPoints ||
        runs.back().bold != s.bold || runs.back().italic != s.italic || runs.back().underline != s.underline) {
      RtfRun run;
      run.font = s.font;
      run.halfPoints = s.halfPoints;
      run.bold = s.bold;
      run.italic = s.italic;
      run.underline = s.underline;
      runs.push_back(std::move(run));
    }
    runs.back().text += piece;
  }

  void FinishParagraph() {
    // A paragraph with no text, such as the one the second \par of "\par\par" closes, takes the
    // current group's alignment instead.
    if (m_paragraph.runs.empty()) m_paragraph.align = m_stack.empty() ? m_paragraph.align : Current().align;
    m_doc.paragraphs.push_back(std::move(m_paragraph));
    m_paragraph = RtfParagraph{};
  }

  std::string_view m_in;
  bool m_utf8;
  std::size_t m_pos = 0;
  std::vector<State> m_stack;
  bool m_groupStart = false;  // the next control word is the first thing in its group
  bool m_closed = false;
  int m_skipPending = 0;
  std::uint32_t m_highSurrogate = 0;
  RtfParagraph m_paragraph;
  RtfDocument m_doc;
};

}  // namespace

RtfReadResult ReadRtf(std::string_view rtf) { return Reader(rtf).Run(); }

}  // namespace work
