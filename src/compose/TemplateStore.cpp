#include "compose/TemplateStore.h"

#include <sys/stat.h>

#include <fstream>

#include "kit/ObjectRegistry.h"
#include "kit/Trace.h"
#include "store/Problem.h"
#include "store/TextLines.h"

namespace compose {
namespace {

std::int64_t Position(std::istream& in) {
  return static_cast<std::int64_t>(in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
}

// Interprets the lines of one part of a section, from the stream's position on.
class SectionReader {
 public:
  SectionReader(store::MailMessage& source, std::string& output, NewMessage isNew, const store::MacroContext& words,
                store::MacroState& state)
      : m_source(source), m_output(output), m_isNew(isNew), m_words(words), m_state(state) {
    m_words.source = &source;
  }

  int Run(std::istream& in, SectionPart part) {
    std::string line;
    if (part == SectionPart::Second && !SkipFirstPart(in)) return kSectionApplied;

    int result = 0;
    bool skipping = false;
    bool wroteText = false;
    while (store::ReadTextLine(in, line, kTemplateLineCapacity) == 0) {
      if (IsSectionHeader(line)) break;
      if (line.starts_with(";;")) continue;
      if (StartsWithIgnoringCase(line, "$end")) {
        skipping = false;
        continue;
      }
      if (skipping) continue;
      if (StartsWithIgnoringCase(line, "$BODY")) {
        // The first part ends in LF so that the quoted text starts on a line of its own.
        if (wroteText) m_output += '\n';
        break;
      }

      store::MacroLine expanded = store::ExpandMacroLine(line, m_words, m_state);
      if (IsDirective(expanded, "$file:")) {
        if (!Include(expanded)) return kTemplateUnreadable;
      } else if (IsDirective(expanded, "$header")) {
        m_output += m_source.header;
      } else if (IsDirective(expanded, "$noquote")) {
        result |= kSectionNoQuote;
      } else if (IsConditionLine(expanded)) {
        if (!ConditionHolds(expanded, m_isNew)) skipping = true;
      } else {
        if (wroteText) m_output += '\n';
        m_output += expanded.Text();
        wroteText = true;
      }
    }
    return result | kSectionApplied;
  }

 private:
  // Moves past the line that opens the second part. False when the section has no second part: a
  // line beginning with a backquote comes first, or the file ends.
  static bool SkipFirstPart(std::istream& in) {
    std::string line;
    while (store::ReadTextLine(in, line, kTemplateLineCapacity) == 0) {
      if (StartsWithIgnoringCase(line, "$BODY")) return true;
      if (!line.empty() && line[0] == '`') return false;
    }
    return false;
  }

  // Included lines are text only: their words are expanded, nothing in them is a directive, and
  // every one of them, empty or not, ends in LF.
  bool Include(const store::MacroLine& directive) {
    std::optional<std::string> fileName = IncludeFileName(directive);
    if (!fileName) {
      TraceLine("Templates::Include refused a file name taken from the message: %s\n", directive.Text().c_str());
      return false;
    }
    // Only a regular file ends: a device never would ("/dev/zero"), and opening a FIFO waits for
    // a writer that may never come.
    struct stat info {};
    if (::stat(fileName->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      TraceLine("Templates::Include: %s is not a readable file\n", fileName->c_str());
      return false;
    }
    std::ifstream file(*fileName, std::ios::binary);
    if (!file) {
      TraceLine("Templates::Include cannot open %s\n", fileName->c_str());
      return false;
    }
    std::string line;
    while (store::ReadTextLine(file, line, kTemplateLineCapacity) == 0) {
      if (!line.empty()) m_output += store::ExpandMacroLine(line, m_words, m_state).Text();
      m_output += '\n';
    }
    return true;
  }

  store::MailMessage& m_source;
  std::string& m_output;
  const NewMessage m_isNew;
  store::MacroContext m_words;
  store::MacroState& m_state;
};

// Positions the stream at the section's first line, after checking that its header line still
// stands at the remembered offset.
bool SeekToSection(std::istream& in, const MessageTemplate& section) {
  in.clear();
  if (!in.seekg(section.header)) return false;
  std::string line;
  if (store::ReadTextLine(in, line, kTemplateLineCapacity) != 0) return false;
  return IsSectionHeader(line) && SectionName(line) == section.name && Position(in) == section.start;
}

}  // namespace

TemplateStore::TemplateStore(std::string fileName) : m_fileName(std::move(fileName)) {
  std::lock_guard lock(m_lock);
  BuildIndexLocked();
}

std::optional<TemplateStore::FileStamp> TemplateStore::StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modifiedSeconds = info.st_mtim.tv_sec;
  stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
  return stamp;
}

void TemplateStore::BuildIndexLocked() {
  store::ProblemBatch problems;
  m_sections.clear();
  // Taken before reading: a change made while the index is being built shows at the next use.
  m_stamp = StampOf(m_fileName);
  std::ifstream in(m_fileName, std::ios::binary);
  if (!in) return;
  std::string line;
  std::int64_t before = 0;
  while (store::ReadTextLine(in, line, kTemplateLineCapacity) == 0) {
    const std::int64_t after = Position(in);
    if (IsSectionHeader(line)) {
      if (!m_sections.empty()) m_sections.back().end = before;
      m_sections.push_back(MessageTemplate{SectionName(line), before, after, after});
    }
    before = after;
  }
  if (!m_sections.empty()) m_sections.back().end = before;
}

void TemplateStore::Rebuild() {
  std::lock_guard lock(m_lock);
  BuildIndexLocked();
}

std::vector<MessageTemplate> TemplateStore::Sections() {
  std::lock_guard lock(m_lock);
  std::optional<FileStamp> now = StampOf(m_fileName);
  if (now && now != m_stamp) BuildIndexLocked();
  return m_sections;
}

std::optional<MessageTemplate> TemplateStore::FindSection(std::string_view name, bool rebuild) {
  std::lock_guard lock(m_lock);
  // A file that has gone keeps its old index, so that using it fails as unreadable.
  std::optional<FileStamp> now = StampOf(m_fileName);
  if (rebuild || (now && now != m_stamp)) BuildIndexLocked();
  for (const MessageTemplate& section : m_sections)
    if (section.name == name) return section;
  return std::nullopt;
}

int TemplateStore::ApplySection(store::MailMessage& source, std::string& output, std::string_view name,
                                SectionPart part, NewMessage isNew, const store::MacroContext& words,
                                store::MacroState& state) {
  store::ProblemBatch problems;
  // The second attempt follows a header that was not where the index said: the file changed
  // without its stamp showing it, so the index is built again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<MessageTemplate> section = FindSection(name, attempt > 0);
    if (!section) return kSectionNotFound;
    std::ifstream in(m_fileName, std::ios::binary);
    if (!in) return kTemplateUnreadable;
    if (!SeekToSection(in, *section)) continue;
    return SectionReader(source, output, isNew, words, state).Run(in, part);
  }
  TraceLine("Templates::ApplySection: section %.*s keeps moving in %s\n", static_cast<int>(name.size()), name.data(),
            m_fileName.c_str());
  return kTemplateUnreadable;
}

TemplateStore* RegisteredTemplates() {
  return kit::ObjectRegistry::Instance().GetObject<TemplateStore>(kTemplatesObjectName);
}

std::optional<std::size_t> DefaultForwardSection(const std::vector<MessageTemplate>& sections) {
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (StartsWithIgnoringCase(sections[i].name, "Forward")) return i;
  return std::nullopt;
}

}  // namespace compose
