/*
 * Window-list marks: j 0–8 give '1'–'9', then j 9 gives 'A'.
 */
#include "shell/Commands.h"

namespace shell {

char WindowListMark(int j) { return j < 9 ? char('1' + j) : char('A' + (j - 9)); }

}  // namespace shell
