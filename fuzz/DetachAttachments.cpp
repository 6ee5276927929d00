// Detaching the attachments of a message: nothing is written outside the attachment directory,
// the user is asked about each file that exists, and problems are told once per detach, not once
// per broken line.
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "editor/DetachAttachments.h"
#include "support/ScriptedDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const std::uint8_t answers = in.Byte();
  std::string_view text = in.Rest();
  auto& sandbox = fuzzing::Sandbox::Instance();
  sandbox.Reset();

  testing_support::ScriptedDialogs dialogs;
  // The answers to "overwrite?": two bits each, Yes, No or Cancel.
  for (int i = 0; i < 4; ++i) {
    const int pick = (answers >> (2 * i)) & 3;
    dialogs.Answer(pick == 0 ? kit::MBID_NO : pick == 1 ? kit::MBID_CANCEL : kit::MBID_YES);
  }
  editor::DetachResult result = editor::DetachAttachments(text, sandbox.Box());

  FUZZ_CHECK(sandbox.StrayOutsideBox().empty(), "%s appeared outside the attachment directory",
             sandbox.StrayOutsideBox().c_str());
  const auto boxes = dialogs.Boxes();
  const auto errors = std::count_if(boxes.begin(), boxes.end(), [](const kit::MessageBoxRequest& box) {
    return box.icon == kit::MessageIcon::Error || box.icon == kit::MessageIcon::Warning;
  });
  FUZZ_CHECK(errors <= 1, "%ld error boxes for one detach", static_cast<long>(errors));
  FUZZ_CHECK(result.count >= 0 && result.summary.has_value() == (result.count > 0), "count %d, summary %d",
             result.count, result.summary.has_value());
  const auto named = std::count(result.names.begin(), result.names.end(), '\n');
  FUZZ_CHECK(named <= result.count, "%ld names for %d attachments", static_cast<long>(named), result.count);
  return 0;
}
