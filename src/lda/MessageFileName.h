#pragma once
// Names of delivered message files, shared by convention with the mail program's local import:
// "<directory><time as %08lX>.rcv", and when that is taken the same time with ".001" to ".999".
#include <ctime>
#include <string>

namespace lda {

inline constexpr int kNameCandidates = 1000;  // ".rcv" and ".001" … ".999"

// The file name (without directory) of candidate `attempt` (0 for ".rcv") for the time `seconds`.
std::string MessageFileName(std::time_t seconds, int attempt);

}  // namespace lda
