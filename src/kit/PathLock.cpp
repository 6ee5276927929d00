#include "kit/PathLock.h"

#include <filesystem>
#include <map>
#include <memory>

namespace kit {
namespace {

std::string LockName(const std::string& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) resolved = std::filesystem::absolute(path, error).lexically_normal();
  return error ? path : resolved.string();
}

// Never shrinks: one small mutex for each file the program has written to, which are few. Never
// destroyed either, so that a thread still ending during the exit finds its lock.
std::recursive_mutex& LockOf(const std::string& path) {
  static auto* registryLock = new std::mutex;
  static auto* locks = new std::map<std::string, std::unique_ptr<std::recursive_mutex>>;
  const std::string name = LockName(path);
  std::lock_guard guard(*registryLock);
  auto& lock = (*locks)[name];
  if (!lock) lock = std::make_unique<std::recursive_mutex>();
  return *lock;
}

}  // namespace

PathLock::PathLock(const std::string& path) : m_lock(LockOf(path)) {}

}  // namespace kit
