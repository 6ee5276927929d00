/*
 * Parses a message with GMime and reduces it to one text body, a header list and a list of
 * attachments. Parse and FromFile first run a StructureScan over the raw bytes with part and
 * header-field limits; when it reports a cut, only the bytes before it are parsed and the message
 * is marked incomplete. Impl::Build then constructs the GMime message, reads the top headers (Full
 * detail only), walks the MIME tree collecting text segments and listing other parts as
 * attachments, and Compose joins the segments into a plain or HTML body. The parsed message stays
 * in Impl, so attachment content is decoded only when AttachmentBytes or ContentById asks.
 */
#include "mime/MimeMessage.h"

#include <gmime/gmime.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "mime/AsciiCase.h"
#include "mime/Charset.h"
#include "mime/GMimeSetup.h"
#include "mime/HeaderText.h"
#include "mime/HtmlText.h"
#include "mime/StructureScan.h"

namespace mime {
namespace {

// Compares names without regard to ASCII letter case.
bool SameName(std::string_view a, std::string_view b) { return LowerAscii(a) == LowerAscii(b); }

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

// Removes any run of "<", ">" and blanks at both ends, so "<a@b>" and "a@b" compare equal in
// ContentById.
std::string StripAngles(std::string_view id) {
  while (!id.empty() && (id.front() == '<' || id.front() == ' ')) id.remove_prefix(1);
  while (!id.empty() && (id.back() == '>' || id.back() == ' ')) id.remove_suffix(1);
  return std::string(id);
}

// A GLib object reference owned by C++ scope.
template <typename T>
struct Ref {
  // The single owner of one reference; copying is deleted, so the reference is dropped exactly
  // once, when the scope ends.
  T* p = nullptr;
  explicit Ref(T* object = nullptr) : p(object) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (p) g_object_unref(p);
  }
};

// Writes the decoded content of a part into `out`, keeping at most `limit` bytes; returns how many
// bytes the content has in all. A null stream counts without keeping.
std::uint64_t DecodedContent(GMimePart* part, std::string* out, std::size_t limit) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return 0;
  // Counting path: the content is written to a null stream and nothing is kept.
  if (!out) {
    Ref<GMimeStream> null(g_mime_stream_null_new());
    ssize_t n = g_mime_data_wrapper_write_to_stream(content, null.p);
    return n > 0 ? std::uint64_t(n) : 0;
  }
  Ref<GMimeStream> memory(g_mime_stream_mem_new());
  ssize_t n = g_mime_data_wrapper_write_to_stream(content, memory.p);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.p));
  // At most `limit` bytes are copied, while the total comes from the write's own count; a failed
  // write (negative) is reported as 0.
  if (bytes && bytes->len > 0)
    out->assign(reinterpret_cast<const char*>(bytes->data), std::min<std::size_t>(bytes->len, limit));
  return n > 0 ? std::uint64_t(n) : 0;
}

bool IsAttachmentPart(GMimeObject* object) {
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
  if (disposition && g_mime_content_disposition_is_attachment(disposition)) return true;
  // A named text part is a file the sender attached, whatever its disposition.
  return GMIME_IS_PART(object) && g_mime_part_get_filename(GMIME_PART(object)) != nullptr;
}

struct Segment {
  TextKind kind;
  std::string text;  // UTF-8
};

}  // namespace

// State filled in one pass by Build. `segments` holds each text part in document order until
// Compose joins them into `text`; `attachmentParts` runs parallel to `attachments`, index for
// index; `byContentId` maps a stripped Content-ID to its part.
struct MimeMessage::Impl {
  GMimeMessage* message = nullptr;
  Detail detail = Detail::Full;
  bool isMime = false;
  bool incomplete = false;
  std::string text;
  TextKind kind = TextKind::Plain;
  std::vector<HeaderLine> headers;
  std::vector<Attachment> attachments;
  std::vector<GMimeObject*> attachmentParts;  // owned by `message`
  std::vector<std::pair<std::string, GMimeObject*>> byContentId;
  std::vector<Segment> segments;
  // Bytes of body text kept so far over all parts; AddText keeps the sum at or below
  // kMaxTextBytes.
  std::size_t textBytes = 0;

  ~Impl() {
    if (message) g_object_unref(message);
  }

  void ReadHeaders(GMimeObject* object) {
    GMimeHeaderList* list = g_mime_object_get_header_list(object);
    int count = list ? g_mime_header_list_get_count(list) : 0;
    for (int i = 0; i < count; ++i) {
      GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
      HeaderLine line;
      line.name = ToUtf8(Str(g_mime_header_get_name(header)), "UTF-8");
      std::string raw = Str(g_mime_header_get_raw_value(header));
      // Set from the raw value before decoding, when it holds "=?".
      line.encoded = raw.find("=?") != std::string::npos;
      line.value = DecodeHeaderText(raw);
      std::size_t start = line.value.find_first_not_of(' ');
      line.value.erase(0, start == std::string::npos ? line.value.size() : start);
      headers.push_back(std::move(line));
    }
  }

  void AddAttachment(GMimeObject* object) {
    // With TextOnly detail nothing is listed, so Attachments() is empty and no index reaches
    // AttachmentBytes.
    if (detail == Detail::TextOnly) return;
    Attachment a;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (type) {
      char* mimeType = g_mime_content_type_get_mime_type(type);
      a.type = LowerAscii(Str(mimeType));
      g_free(mimeType);
    }
    a.contentId = StripAngles(Str(g_mime_object_get_content_id(object)));
    if (GMIME_IS_PART(object)) {
      a.name = ToUtf8(Str(g_mime_part_get_filename(GMIME_PART(object))), "UTF-8");
      a.size = DecodedContent(GMIME_PART(object), nullptr, 0);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
      GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      std::string subject = inner ? DecodeHeaderText(Str(g_mime_object_get_header(GMIME_OBJECT(inner), "Subject"))) : "";
      // Named from the inner message's subject, as "Report.eml", or "message.eml" when there is no
      // subject.
      a.name = (subject.empty() ? std::string("message") : subject) + ".eml";
      Ref<GMimeStream> null(g_mime_stream_null_new());
      // What the null stream took, not what the write returns: for some damaged messages the two
      // differ, and the listed size must be that of the bytes saved.
      if (inner) g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, null.p);
      a.size = GMIME_STREAM_NULL(null.p)->written;
    }
    // Only parts with a Content-ID can be found by ContentById; with duplicate ids the first one
    // listed wins, since the search runs from the front.
    if (!a.contentId.empty()) byContentId.emplace_back(a.contentId, object);
    attachments.push_back(std::move(a));
    attachmentParts.push_back(object);
  }

  void AddText(GMimePart* part, TextKind kindOfPart) {
    std::string bytes;
    // What is left of the shared text budget. If 10 bytes remain and a part decodes to 25, 10 are
    // kept and the message is marked incomplete; once the budget is spent, later parts add empty
    // segments.
    std::size_t room = kMaxTextBytes > textBytes ? kMaxTextBytes - textBytes : 0;
    std::uint64_t total = DecodedContent(part, &bytes, room);
    if (total > room) incomplete = true;
    std::string charset = Str(g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset"));
    std::string utf8 = ToUtf8(bytes, charset);
    // The cut above may have split a character; the converter turned the stub into U+FFFD.
    textBytes += bytes.size();
    segments.push_back({kindOfPart, std::move(utf8)});
  }

  // The kind of text a part would give, without reading it: for choosing among alternatives.
  static std::optional<TextKind> Offers(GMimeObject* object, int depth) {
    // Bounded by the same depth as Walk. A multipart returns Plain as soon as any descendant
    // offers it, else the last HTML it found; at most 1000 children are looked at.
    if (depth > kMaxDepth) return std::nullopt;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* multipart = GMIME_MULTIPART(object);
      std::optional<TextKind> best;
      int count = g_mime_multipart_get_count(multipart);
      for (int i = 0; i < count && i < 1000; ++i) {
        std::optional<TextKind> k = Offers(g_mime_multipart_get_part(multipart, i), depth + 1);
        if (k == TextKind::Plain) return k;
        if (k) best = k;
      }
      return best;
    }
    if (!GMIME_IS_PART(object) || IsAttachmentPart(object) || !type) return std::nullopt;
    if (g_mime_content_type_is_type(type, "text", "plain")) return TextKind::Plain;
    if (g_mime_content_type_is_type(type, "text", "html")) return TextKind::Html;
    return std::nullopt;
  }

  void Walk(GMimeObject* object, int depth) {
    if (!object) return;
    if (depth > kMaxDepth) {
      incomplete = true;
      return;
    }
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* multipart = GMIME_MULTIPART(object);
      int count = g_mime_multipart_get_count(multipart);
      // The choice goes to the first child offering plain text, else the first offering HTML, else
      // the last child; only that child is walked, so parts inside the other alternatives are
      // never listed.
      if (type && g_mime_content_type_is_type(type, "multipart", "alternative")) {
        // The plain version where there is one: it shows as the sender wrote it, and needs no
        // cleaning. The other versions say the same and are not listed.
        GMimeObject* chosen = nullptr;
        GMimeObject* html = nullptr;
        for (int i = 0; i < count; ++i) {
          GMimeObject* child = g_mime_multipart_get_part(multipart, i);
          std::optional<TextKind> k = Offers(child, depth + 1);
          if (k == TextKind::Plain && !chosen) chosen = child;
          if (k == TextKind::Html && !html) html = child;
        }
        if (!chosen) chosen = html;
        if (!chosen && count > 0) chosen = g_mime_multipart_get_part(multipart, count - 1);
        Walk(chosen, depth + 1);
        return;
      }
      // Other multiparts (mixed, related and the like) walk every child in order, so segments and
      // attachments follow the order of the message.
      for (int i = 0; i < count; ++i) Walk(g_mime_multipart_get_part(multipart, i), depth + 1);
      if (count == 0) {
        // No boundary line was found: what there is to read is the text before the first one.
        const char* prologue = g_mime_multipart_get_prologue(multipart);
        if (prologue && *prologue) segments.push_back({TextKind::Plain, ToUtf8(prologue, "")});
      }
      return;
    }
    // An attached message is listed as one attachment and not walked into.
    if (GMIME_IS_MESSAGE_PART(object)) {
      AddAttachment(object);
      return;
    }
    // Objects that are neither a multipart, a message part nor a leaf part are passed over.
    if (!GMIME_IS_PART(object)) return;
    if (!IsAttachmentPart(object) && type) {
      // text/enriched is kept as plain text, its markup unconverted.
      if (g_mime_content_type_is_type(type, "text", "plain") || g_mime_content_type_is_type(type, "text", "enriched")) {
        AddText(GMIME_PART(object), TextKind::Plain);
        return;
      }
      if (g_mime_content_type_is_type(type, "text", "html")) {
        AddText(GMIME_PART(object), TextKind::Html);
        // Images it shows by "cid:" are listed among the attachments, where they can be saved.
        return;
      }
    }
    AddAttachment(object);
  }

  void Build(GMimeStream* stream);

  void Compose() {
    bool anyHtml = false;
    // A single HTML segment makes the whole body HTML; plain segments are then escaped and wrapped
    // in "pre" blocks.
    for (const Segment& s : segments) anyHtml = anyHtml || s.kind == TextKind::Html;
    if (!anyHtml) {
      kind = TextKind::Plain;
      for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) text += "\n";
        text += segments[i].text;
      }
      return;
    }
    kind = TextKind::Html;
    // A search reads PlainText alone, which is made from the segments as they came: cleaning the
    // HTML for display would be work thrown away.
    if (detail == Detail::TextOnly) return;
    for (const Segment& s : segments) {
      if (s.kind == TextKind::Html) {
        text += SafeHtml(s.text);
      } else {
        text += "<pre>";
        // Escapes "&", "<" and ">" so that plain text cannot form markup inside the HTML body.
        for (char c : s.text) {
          if (c == '<') text += "&lt;";
          else if (c == '>') text += "&gt;";
          else if (c == '&') text += "&amp;";
          else text += c;
        }
        text += "</pre>";
      }
    }
  }
};

MimeMessage::MimeMessage(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
MimeMessage::MimeMessage(MimeMessage&&) noexcept = default;
MimeMessage& MimeMessage::operator=(MimeMessage&&) noexcept = default;
MimeMessage::~MimeMessage() = default;

void MimeMessage::Impl::Build(GMimeStream* stream) {
  Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream));
  g_mime_parser_set_format(parser.p, GMIME_FORMAT_MESSAGE);
  // When no message can be constructed, Impl stays empty: no text, kind Plain, no headers or
  // attachments.
  message = g_mime_parser_construct_message(parser.p, nullptr);
  if (!message) return;
  GMimeObject* top = GMIME_OBJECT(message);
  if (detail == Detail::Full) {
    ReadHeaders(top);
    // isMime is set by a Content-Type or MIME-Version header; since headers are read only with
    // Full detail, other details always report false.
    for (const HeaderLine& h : headers)
      if (SameName(h.name, "Content-Type") || SameName(h.name, "MIME-Version")) isMime = true;
  }
  Walk(g_mime_message_get_mime_part(message), 1);
  Compose();
}

MimeMessage MimeMessage::Parse(std::string_view text, Detail detail) {
  EnsureGMime();
  auto impl = std::make_unique<Impl>();
  impl->detail = detail;
  StructureScan scan(kMaxParts, kMaxHeaderFields);
  scan.Feed(text);
  scan.Finish();
  // The cut is a byte offset into the text; only the prefix before it is parsed.
  if (scan.Cut()) {
    text = text.substr(0, *scan.Cut());
    impl->incomplete = true;
  }
  Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
  impl->Build(stream.p);
  return MimeMessage(std::move(impl));
}

namespace {

// The scan of a whole file, read in blocks; none when it cannot be read.
std::optional<StructureScan> ScanFile(int fd) {
  StructureScan scan(kMaxParts, kMaxHeaderFields);
  std::string block(64 * 1024, '\0');
  // Stops at a reported cut, a read error or end of file; pread reads at an explicit offset, and
  // EINTR retries the same block.
  for (off_t at = 0; !scan.Cut();) {
    ssize_t n = ::pread(fd, block.data(), block.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    scan.Feed(std::string_view(block.data(), std::size_t(n)));
    at += n;
  }
  scan.Finish();
  return scan;
}

}  // namespace

MimeMessage MimeMessage::FromFile(const std::string& path) {
  EnsureGMime();
  auto impl = std::make_unique<Impl>();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened, or scanned below, gives an empty message, not marked incomplete.
  if (fd < 0) return MimeMessage(std::move(impl));
  // The file stream owns the descriptor; the parts read their content from it when asked, so a
  // large attachment is never held whole.
  Ref<GMimeStream> file(g_mime_stream_fs_new(fd));
  std::optional<StructureScan> scan = ScanFile(fd);
  if (!scan) return MimeMessage(std::move(impl));
  if (!scan->Cut()) {
    impl->Build(file.p);
    return MimeMessage(std::move(impl));
  }
  impl->incomplete = true;
  // The substream covers the bytes from 0 up to the cut offset, so the parser never sees what
  // follows the cut.
  Ref<GMimeStream> cut(g_mime_stream_substream(file.p, 0, gint64(*scan->Cut())));
  impl->Build(cut.p);
  return MimeMessage(std::move(impl));
}

bool MimeMessage::IsMime() const { return m->isMime; }
const std::string& MimeMessage::Text() const { return m->text; }
TextKind MimeMessage::Kind() const { return m->kind; }
bool MimeMessage::Incomplete() const { return m->incomplete; }
const std::vector<HeaderLine>& MimeMessage::Headers() const { return m->headers; }
const std::vector<Attachment>& MimeMessage::Attachments() const { return m->attachments; }

// For an HTML body each HTML segment is turned into text and plain segments are kept as they are,
// all joined by line feeds.
std::string MimeMessage::PlainText() const {
  if (m->kind == TextKind::Plain) return m->text;
  std::string out;
  for (std::size_t i = 0; i < m->segments.size(); ++i) {
    if (i > 0) out += "\n";
    out += m->segments[i].kind == TextKind::Html ? HtmlToText(m->segments[i].text) : m->segments[i].text;
  }
  return out;
}

// The first header of that name, letter case ignored; empty both when there is none and when its
// value is empty. Headers are read only with Full detail.
std::string MimeMessage::Header(std::string_view name) const {
  for (const HeaderLine& h : m->headers)
    if (SameName(h.name, name)) return h.value;
  return {};
}

namespace {

// A leaf part gives its whole decoded content, without a limit; a message part gives its inner
// message written out again, or an empty string when there is none; any other object gives no
// value.
std::optional<std::string> Bytes(GMimeObject* object) {
  std::string out;
  if (GMIME_IS_PART(object)) {
    DecodedContent(GMIME_PART(object), &out, std::string::npos);
    return out;
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (!inner) return out;
    Ref<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, memory.p);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.p));
    if (bytes) out.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    return out;
  }
  return std::nullopt;
}

}  // namespace

// `index` follows the order of Attachments().
std::optional<std::string> MimeMessage::AttachmentBytes(std::size_t index) const {
  if (index >= m->attachmentParts.size()) return std::nullopt;
  return Bytes(m->attachmentParts[index]);
}

std::optional<std::string> MimeMessage::ContentById(std::string_view contentId) const {
  std::string wanted = StripAngles(contentId);
  for (const auto& [id, object] : m->byContentId)
    if (id == wanted) return Bytes(object);
  return std::nullopt;
}

}  // namespace mime
