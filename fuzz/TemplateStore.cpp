// The template file: its sections found, each part interpreted against a received message. The
// message never picks a file to include, the output stays bounded, and one operation shows at most
// one message box whatever the file holds.
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "compose/TemplateStore.h"
#include "kit/Clock.h"
#include "store/AsciiCase.h"
#include "support/ScriptedDialogs.h"

namespace {

// A file that only a name from the message could include: the template may not write "~", and
// nothing but this file holds the byte 0x7F.
constexpr const char* kMailPickedFile = "~pick";
constexpr char kPickedByte = '\x7f';

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (store::EqualsIgnoringCase(text.substr(i, word.size()), word)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("TZ", "UTC", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const std::uint8_t flags = in.Byte();
  std::string_view templateText = in.Part();
  std::string_view mail = in.Rest();
  // Included files stay in the sandbox: a name with a "/" could reach a device that never ends.
  if (ContainsIgnoringCase(templateText, "$file:") && templateText.find('/') != std::string_view::npos) return 0;

  auto& sandbox = fuzzing::Sandbox::Instance();
  sandbox.Reset();
  FUZZ_CHECK(::chdir(sandbox.Box().c_str()) == 0, "cannot enter the sandbox");
  fuzzing::Sandbox::WriteFile(compose::kTemplateFileName, templateText);
  fuzzing::Sandbox::WriteFile(kMailPickedFile, std::string(2, kPickedByte));

  testing_support::ScriptedDialogs dialogs;
  compose::TemplateStore templates;
  FUZZ_CHECK(dialogs.Boxes().size() <= 1, "%zu message boxes while the file was indexed", dialogs.Boxes().size());
  std::vector<compose::MessageTemplate> sections = templates.Sections();

  const auto fileSize = static_cast<std::int64_t>(templateText.size());
  for (const auto& section : sections)
    FUZZ_CHECK(section.header < section.start && section.start <= section.end && section.end <= fileSize,
               "section \"%s\" at %lld %lld %lld", section.name.c_str(), (long long)section.header,
               (long long)section.start, (long long)section.end);

  store::MailMessage source = store::MailMessage::FromText(mail);
  kit::VirtualClock clock(1'700'000'000);
  store::MacroContext words{&source, "user@example.org", 74, &clock};
  const compose::NewMessage isNew = (flags & 1) ? compose::NewMessage::Yes : compose::NewMessage::No;
  const std::size_t lines = static_cast<std::size_t>(std::count(templateText.begin(), templateText.end(), '\n')) + 1;
  const std::size_t bound = 2 * lines * (compose::kTemplateLineCapacity * 16 + 4096 + source.header.size());
  const bool mayPick = templateText.find('~') != std::string_view::npos ||
                       templateText.find(kPickedByte) != std::string_view::npos ||
                       mail.find(kPickedByte) != std::string_view::npos ||
                       ContainsIgnoringCase(templateText, "ENVIRONMENT");

  std::size_t applied = 0;
  for (const auto& section : sections) {
    if (++applied > 6) break;
    for (compose::SectionPart part : {compose::SectionPart::First, compose::SectionPart::Second}) {
      std::size_t boxesBefore = dialogs.Boxes().size();
      std::string output;
      store::MacroState state;
      int result = templates.ApplySection(source, output, section.name, part, isNew, words, state);
      FUZZ_CHECK(result == compose::kTemplateUnreadable || result == compose::kSectionApplied ||
                     result == (compose::kSectionApplied | compose::kSectionNoQuote),
                 "result %d for the section \"%s\" of the index", result, section.name.c_str());
      FUZZ_CHECK(dialogs.Boxes().size() - boxesBefore <= 1, "%zu message boxes for one section",
                 dialogs.Boxes().size() - boxesBefore);
      FUZZ_CHECK(output.size() <= bound, "%zu bytes of output from %zu lines", output.size(), lines);
      if (!mayPick)
        FUZZ_CHECK(output.find(kPickedByte) == std::string::npos, "the message named a file that was included");
    }
  }
  FUZZ_CHECK(sandbox.StrayOutsideBox().empty(), "%s appeared", sandbox.StrayOutsideBox().c_str());
  return 0;
}
