#pragma once
// Reading what the threads posted to a recording window.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/Window.h"

namespace work_testing {

// The texts of every message with this id, in order.
inline std::vector<std::string> Texts(const std::vector<kit::PostedMessage>& messages, int id) {
  std::vector<std::string> texts;
  for (const auto& m : messages)
    if (m.id == id)
      if (auto* text = m.PayloadAs<std::string>()) texts.push_back(*text);
  return texts;
}

inline bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace work_testing
