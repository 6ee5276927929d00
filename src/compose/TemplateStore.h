#pragma once
// The user's template file ("ostr.tf"): an index of its sections by byte offset, and the
// interpretation of one section's text before or after the quoted message.
//
// The editor writes single sections back into the file, which moves the sections after it. The
// store therefore checks the file before every use and builds its index again when the file is
// another one than the index was built from, and it reads a section only after finding that
// section's header line at the remembered offset. Stale offsets are never used.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/MessageTemplate.h"
#include "compose/TemplateLine.h"
#include "store/MacroWords.h"
#include "store/MailMessage.h"

namespace compose {

// The name under which the program registers its one store.
inline constexpr char kTemplatesObjectName[] = "Templates";
inline constexpr char kTemplateFileName[] = "ostr.tf";
// Template and included lines hold at most 619 characters.
inline constexpr std::size_t kTemplateLineCapacity = 620;

enum class SectionPart { First, Second };

// Results of ApplySection: -1, 0, or bit values 1 and 2.
inline constexpr int kTemplateUnreadable = -1;
inline constexpr int kSectionNotFound = 0;
inline constexpr int kSectionApplied = 1;
inline constexpr int kSectionNoQuote = 2;

class TemplateStore {
 public:
  // Builds the index of the named file; a file that cannot be read gives no sections.
  explicit TemplateStore(std::string fileName = kTemplateFileName);

  const std::string& FileName() const { return m_fileName; }

  // The sections in file order, the index built again first when the file changed.
  std::vector<MessageTemplate> Sections();

  // Builds the index again at once; for whoever has just rewritten the file.
  void Rebuild();

  // Appends one part of the named section (exact name, first of that name) to `output`, with macro
  // words expanded against `source`. Returns 0 when there is no such section, -1 when the template
  // file or a file it includes cannot be read (what was appended stays), else 1, plus 2 when a
  // "$noquote" line was met. `words` supplies the user's settings; its source is `source`.
  int ApplySection(store::MailMessage& source, std::string& output, std::string_view name, SectionPart part,
                   NewMessage isNew, const store::MacroContext& words = {},
                   store::MacroState& state = store::ProgramMacroState());

 private:
  struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };

  static std::optional<FileStamp> StampOf(const std::string& path);
  void BuildIndexLocked();
  std::optional<MessageTemplate> FindSection(std::string_view name, bool rebuild);

  const std::string m_fileName;
  std::mutex m_lock;
  std::vector<MessageTemplate> m_sections;
  std::optional<FileStamp> m_stamp;  // of the file the index was built from
};

// The registered store, or null when the program has none.
TemplateStore* RegisteredTemplates();

// The first section whose name begins with "Forward" in any letter case: the forward dialog's
// default. None when no section does.
std::optional<std::size_t> DefaultForwardSection(const std::vector<MessageTemplate>& sections);

}  // namespace compose
