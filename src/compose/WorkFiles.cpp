/*
 * Builds the path of a form's work file and saves a draft into it through the kit's atomic file
 * writer.
 */
#include "compose/WorkFiles.h"

#include "kit/AtomicFile.h"

namespace compose {

std::string WorkFileName(std::string_view directory, std::string_view formName, int number) {
  std::string name(directory);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  if (!name.empty()) name += '/';
  name += formName.substr(0, 3);
  // The number is written without its sign: -2 and 2 give the same name.
  name += std::to_string(number < 0 ? -number : number);
  name += ".b$$";
  return name;
}

int SaveWorkFile(const std::string& path, std::string_view text) { return kit::WriteFileAtomically(path, text); }

}  // namespace compose
