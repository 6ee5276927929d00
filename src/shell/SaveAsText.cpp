#include "shell/SaveAsText.h"

#include <fstream>

namespace shell {

bool SaveMessagesAsText(const std::string& file, const std::vector<std::string>& messagePaths, TextFileMode mode,
                        TextSeparator separator) {
  std::ofstream out(file, std::ios::binary | (mode == TextFileMode::Append ? std::ios::app : std::ios::trunc));
  if (!out) return false;
  for (const std::string& path : messagePaths) {
    if (separator == TextSeparator::DashedLine) {
      for (int i = 0; i < 7; ++i) out << "----------";
      out << "\n\n";
    }
    std::ifstream in(path, std::ios::binary);
    // An empty or unreadable message would set the failure bit of `out` through operator<<.
    if (in && in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
  }
  out.flush();
  return bool(out);
}

}  // namespace shell
