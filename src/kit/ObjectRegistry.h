#pragma once
// The application object's registry of named shared objects ("AddressBook", "Templates", "AppFrame",
// ...). The registry does not own what it lists: an owner registers its object and removes it before
// the object goes away. Looking up a missing name, or a name registered with another type, gives null.
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace kit {

class ObjectRegistry {
 public:
  static ObjectRegistry& Instance();

  template <class T>
  void PutObject(const std::string& name, T* object) {
    std::lock_guard lock(m_lock);
    if (object)
      m_objects.insert_or_assign(name, Entry{const_cast<void*>(static_cast<const void*>(object)), std::type_index(typeid(T))});
    else
      m_objects.erase(name);
  }

  template <class T>
  T* GetObject(const std::string& name) const {
    std::lock_guard lock(m_lock);
    auto it = m_objects.find(name);
    if (it == m_objects.end() || it->second.type != std::type_index(typeid(T))) return nullptr;
    return static_cast<T*>(it->second.object);
  }

  // Removes the name only while it still names this object (a newer registration stays).
  void RemoveObject(const std::string& name, const void* object);
  void Clear();

 private:
  struct Entry {
    void* object;
    std::type_index type;
  };
  mutable std::mutex m_lock;
  std::unordered_map<std::string, Entry> m_objects;
};

}  // namespace kit
