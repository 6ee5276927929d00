#pragma once
// Sets (or removes) an environment variable for a scope and puts the old value back afterwards.
// Setting TZ also makes the C library read the zone again.
#include <optional>
#include <string>

namespace testing_support {

class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, std::optional<std::string> value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Apply(const std::optional<std::string>& value);

  std::string m_name;
  std::optional<std::string> m_previous;
};

}  // namespace testing_support
