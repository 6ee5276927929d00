#pragma once
// How one line of a template section reads: section headers, directives, conditions and include
// names. Directive words count only where the template itself wrote them; text that a macro word
// brought in from the received message stays text.
#include <optional>
#include <string>
#include <string_view>

#include "store/MacroWords.h"

namespace compose {

enum class NewMessage { No, Yes };

// A backquote first and at least one more later on the line.
bool IsSectionHeader(std::string_view line);
// The text between the first and the last backquote of a header line.
std::string SectionName(std::string_view line);

bool StartsWithIgnoringCase(std::string_view line, std::string_view word);

// The expanded line begins with `word` (any letter case), every character of it written by the
// template.
bool IsDirective(const store::MacroLine& line, std::string_view word);

// "$if " followed by a condition, or a line that reads just "$if" (an empty condition).
bool IsConditionLine(const store::MacroLine& line);

// Evaluates an expanded condition line. "NEW" makes it a test of the message kind ("!NEW" or "NOT"
// inverts it); otherwise the operand after "!" or "NOT" must be empty, or the operand after "$if "
// must not be. The operator words count only where the template wrote them.
bool ConditionHolds(const store::MacroLine& line, NewMessage isNew);

// The file an include line ("$file:" and a name) names, leading blanks skipped and trailing ones
// trimmed. None when any part of the name came from the received message: mail never picks a file.
std::optional<std::string> IncludeFileName(const store::MacroLine& line);

}  // namespace compose
