#pragma once
// One print job waiting for the print thread.
#include <cstdint>
#include <string>

namespace work {

inline constexpr const char* kFormattedTemplate = "printer.tf";
inline constexpr const char* kDraftTemplate = "draft.tf";

struct PrintQueueEntry {
  std::string fileName;      // the message file to print
  std::string templateName;  // kFormattedTemplate or kDraftTemplate
  std::int32_t formatted = 0;
  std::int32_t deleteAfter = 0;  // the file is a temporary copy
  std::string indexEntry;        // the message's index entry by file name; empty when none
};

}  // namespace work
