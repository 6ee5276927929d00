#include "store/MessageFileName.h"

#include <cstdio>
#include <strings.h>
#include <sys/stat.h>

#include "kit/Directory.h"
#include "store/StoreLayout.h"

namespace store {
namespace {

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string TimeName(std::string_view prefix, std::time_t seconds, std::string_view extension) {
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%08lX", static_cast<unsigned long>(seconds) & 0xFFFFFFFFul);
  std::string name(prefix);
  name += stamp;
  name += '.';
  name += extension;
  return name;
}

}  // namespace

int UniqueMessageName(std::string& name, std::string_view prefix, std::string_view extension, kit::Clock& clock) {
  using namespace std::chrono_literals;
  for (int attempt = 1; attempt <= 20; ++attempt) {
    name = TimeName(prefix, clock.Now(), extension);
    if (!Exists(name)) return 0;
    clock.Sleep(500ms);
  }
  name = std::string(prefix) + "UFILEERR." + std::string(extension);
  if (!Exists(name)) return 0;
  name.clear();
  return -1;
}

bool IsReceivedMessageFile(std::string_view fileName) {
  auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = fileName.substr(dot + 1);
  return ext.size() == 3 && ::strncasecmp(ext.data(), "rcv", 3) == 0;
}

std::vector<std::string> ListMessageFiles(const std::string& directory, unsigned kinds, std::string_view except) {
  std::vector<std::string> files;
  for (auto& name : kit::ListDirectory(directory)) {
    if (name == except) continue;
    auto dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4) continue;
    const char* ext = name.c_str() + dot + 1;
    bool wanted = ((kinds & kOutgoingFiles) && ::strncasecmp(ext, "out", 3) == 0) ||
                  ((kinds & kReceivedFiles) && ::strncasecmp(ext, "rcv", 3) == 0);
    if (wanted && kit::IsRegularFile(directory + "/" + name)) files.push_back(std::move(name));
  }
  return files;
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  std::string out(path);
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    out += '.';
  else
    out.resize(dot + 1);
  out += extension;
  return out;
}

}  // namespace store
