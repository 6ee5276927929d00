#include "lda/MessageFileName.h"

#include <cstdio>

namespace lda {

std::string MessageFileName(std::time_t seconds, int attempt) {
  char name[32];
  // Eight hex digits as the mail program writes them; the stamp wraps rather than grows.
  unsigned long stamp = static_cast<unsigned long>(seconds) & 0xFFFFFFFFul;
  if (attempt == 0)
    std::snprintf(name, sizeof name, "%08lX.rcv", stamp);
  else
    std::snprintf(name, sizeof name, "%08lX.%03d", stamp, attempt);
  return name;
}

}  // namespace lda
