/*
 * Provides a single process-wide registry created on first use (function-local statics are
 * initialised once, even with several threads); every access takes m_lock.
 */
#include "kit/ObjectRegistry.h"

namespace kit {

ObjectRegistry& ObjectRegistry::Instance() {
  static ObjectRegistry registry;
  return registry;
}

void ObjectRegistry::RemoveObject(const std::string& name, const void* object) {
  std::lock_guard lock(m_lock);
  auto it = m_objects.find(name);
  // Compares the stored pointer, so a late removal by an old owner leaves a newer object
  // registered under the name.
  if (it != m_objects.end() && it->second.object == object) m_objects.erase(it);
}

void ObjectRegistry::Clear() {
  std::lock_guard lock(m_lock);
  m_objects.clear();
}

}  // namespace kit
