#pragma once
// A received message whose index line could not be written: what the retrieval and the local import
// do with its file, so that it neither comes back as a duplicate nor leaves a row without a message.
#include <string>
#include <sys/types.h>

namespace work {

// A missing file counts as empty: a failed first append may leave the file created and empty.
off_t FileSize(const std::string& path);

// A message whose index line could not be written is left at its source. Its file goes too, or it
// would come back as a duplicate at the next rebuild, unless the failed append could not be cut
// off again: then the index may name the file, and a row without its message would be worse than
// the duplicate the next check brings. True when the file is gone.
bool RemoveUnindexedFile(const std::string& path, const std::string& indexPath, off_t indexBefore);

}  // namespace work
