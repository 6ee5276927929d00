#pragma once
// Message files and their index, as a fixture: the files are written below a temporary directory
// and listed in the index in the order given (first message first), with "MessageCtr" set.
#include <string>
#include <vector>

#include "store/IndexLine.h"
#include "store/MessageCounter.h"
#include "support/TempDir.h"

namespace testing_support {

struct IndexedMessage {
  std::string name;
  std::string text;
};

// `index` is relative to the temporary directory; the messages lie beside it.
inline void WriteIndexedMessages(const TempDir& dir, const std::string& index,
                                 const std::vector<IndexedMessage>& messages) {
  const std::string folder = index.substr(0, index.rfind('/') + 1);
  std::string content;
  for (const auto& m : messages) {
    dir.Write(folder + m.name, m.text);
    std::string line, path = dir / (folder + m.name);
    store::BuildIndexLine(m.text, line, path);
    content += line + "\r\n";
  }
  dir.Write(index, content);
  store::WriteMessageCtr(dir / index, long(messages.size()));
}

}  // namespace testing_support
