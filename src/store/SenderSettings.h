#pragma once
// The part of the user's settings that message composition reads. The settings record itself lives
// above the store; whoever composes a message fills one of these from it.
#include <string>

namespace store {

struct SenderSettings {
  std::string fromAddress;
  std::string replyToAddress;
  int wrapColumn = 74;
  bool returnReceipt = false;
  bool sendImmediately = false;
  bool saveOutgoing = false;
};

}  // namespace store
