/*
 * Records the variable's value, or its absence, at construction and then applies the new one; the
 * destructor restores the old state through the same Apply.
 */
#include "support/ScopedEnvironment.h"

#include <cstdlib>
#include <ctime>

namespace testing_support {

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
  if (const char* old = std::getenv(m_name.c_str())) m_previous = old;
  Apply(value);
}

ScopedEnvironment::~ScopedEnvironment() { Apply(m_previous); }

void ScopedEnvironment::Apply(const std::optional<std::string>& value) {
  if (value)
    ::setenv(m_name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(m_name.c_str());
  // tzset makes the C library re-read the time zone, so later local-time conversions follow the
  // change.
  if (m_name == "TZ") ::tzset();
}

}  // namespace testing_support
