/*
 * Stores each attribute as the extended attribute "user.ostr.<name>" and, only when the file
 * system reports that attributes are unsupported, falls back to the companion file. The companion
 * is always rewritten whole: ReadCompanion parses it into a name-ordered map, the map is changed,
 * and WriteCompanion serialises it again. CopyAll moves only the prefixed real attributes, and
 * RemoveFile deletes the file and its companion together.
 */
#include "kit/ExtendedAttributes.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "kit/AtomicFile.h"

namespace kit {
namespace {

// CopyAll selects attributes by this same prefix, so the two must stay in step.
std::string XattrName(const std::string& name) { return "user.ostr." + name; }

// Both codes are tested because some platforms give them different values.
bool Unsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// Companion file: for each attribute, its name, a NUL, a 4-byte little-endian length and the value.
using AttributeMap = std::map<std::string, std::string>;

// A missing companion gives an empty map; parsing stops at the first damaged record and keeps the
// records before it.
AttributeMap ReadCompanion(const std::string& path) {
  AttributeMap map;
  std::string data;
  if (!ReadWholeFile(ExtendedAttributes::CompanionPath(path), data)) return map;
  std::size_t pos = 0;
  while (pos < data.size()) {
    auto nul = data.find('\0', pos);
    if (nul == std::string::npos || nul + 4 > data.size()) break;
    std::string name = data.substr(pos, nul - pos);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + nul + 1);
    // The four bytes are little-endian: 05 00 00 00 gives 5, 01 02 00 00 gives 513; the top byte
    // is widened before shifting so the shift cannot reach an int's sign bit.
    std::uint32_t len = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
    std::size_t start = nul + 5;
    // Written as a subtraction so that start plus a huge length cannot overflow.
    if (start > data.size() || len > data.size() - start) break;  // damaged: keep what was whole
    // If a name appears twice, the later record wins.
    map[name] = data.substr(start, len);
    pos = start + len;
  }
  return map;
}

bool WriteCompanion(const std::string& path, const AttributeMap& map) {
  std::string companion = ExtendedAttributes::CompanionPath(path);
  // An empty map removes the companion rather than leaving an empty file; a companion that is
  // already missing is also fine, since unlink's result is not checked.
  if (map.empty()) {
    ::unlink(companion.c_str());
    return true;
  }
  std::string data;
  for (const auto& [name, value] : map) {
    data += name;
    data += '\0';
    std::uint32_t len = std::uint32_t(value.size());
    for (int i = 0; i < 4; ++i) data += char((len >> (8 * i)) & 0xFF);
    data += value;
  }
  // Success is a zero result from WriteFileAtomically.
  return WriteFileAtomically(companion, data) == 0;
}

}  // namespace

std::string ExtendedAttributes::CompanionPath(const std::string& path) {
  auto slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // "/mail/box.idx" becomes "/mail/.box.idx.ea" and "box" becomes ".box.ea".
  return dir + "." + name + ".ea";
}

std::optional<std::string> ExtendedAttributes::Read(const std::string& name) const {
  std::string xname = XattrName(name);
  // Starts with 64 bytes; on ERANGE it asks for the size with a null buffer and retries with one
  // byte spare, up to four attempts in case the value grows between calls.
  std::vector<char> buf(64);
  for (int tries = 0; tries < 4; ++tries) {
    ssize_t n = ::getxattr(m_path.c_str(), xname.c_str(), buf.data(), buf.size());
    // The value is taken by length, so embedded NULs survive.
    if (n >= 0) return std::string(buf.data(), std::size_t(n));
    if (errno == ERANGE) {
      ssize_t need = ::getxattr(m_path.c_str(), xname.c_str(), nullptr, 0);
      if (need < 0) break;
      buf.resize(std::size_t(need) + 1);
      continue;
    }
    if (Unsupported(errno)) {
      auto map = ReadCompanion(m_path);
      auto it = map.find(name);
      // A companion entry is returned only while the file itself exists, so a companion left
      // behind by a deleted file is not read.
      if (it != map.end() && FileExists(m_path)) return it->second;
    }
    // Any other error, such as a missing attribute or file, ends in nullopt.
    break;
  }
  return std::nullopt;
}

bool ExtendedAttributes::Write(const std::string& name, std::string_view value) const {
  std::string xname = XattrName(name);
  if (::setxattr(m_path.c_str(), xname.c_str(), value.data(), value.size(), 0) == 0) return true;
  // The companion fallback is used only for an existing file, matching Read, which ignores
  // companions of missing files.
  if (!Unsupported(errno) || !FileExists(m_path)) return false;
  auto map = ReadCompanion(m_path);
  map[name] = std::string(value);
  return WriteCompanion(m_path, map);
}

bool ExtendedAttributes::Remove(const std::string& name) const {
  std::string xname = XattrName(name);
  if (::removexattr(m_path.c_str(), xname.c_str()) == 0) return true;
  // An attribute that was never there counts as removed.
  if (errno == ENODATA) return true;
  if (!Unsupported(errno)) return false;
  auto map = ReadCompanion(m_path);
  map.erase(name);
  return WriteCompanion(m_path, map);
}

void ExtendedAttributes::CopyAll(const std::string& from, const std::string& to) {
  // Companion files are named after the file, so a copy renamed over the same name keeps them; only
  // real attributes need copying.
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  // The first call only asks for the list's size; zero means no attributes, and a negative result
  // (including unsupported) copies nothing.
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::listxattr(from.c_str(), names.data(), names.size());
  if (size <= 0) return;
  for (std::size_t pos = 0; pos < std::size_t(size);) {
    // The list is a run of NUL-terminated names.
    std::string xname(names.data() + pos);
    pos += xname.size() + 1;
    // rfind at position 0 is a prefix test.
    if (xname.rfind("user.ostr.", 0) != 0) continue;
    ssize_t len = ::getxattr(from.c_str(), xname.c_str(), nullptr, 0);
    if (len < 0) continue;
    std::vector<char> value(std::size_t(len) + 1);
    len = ::getxattr(from.c_str(), xname.c_str(), value.data(), value.size());
    if (len < 0) continue;
    ::setxattr(to.c_str(), xname.c_str(), value.data(), std::size_t(len), 0);
  }
}

int ExtendedAttributes::RemoveFile(const std::string& path) {
  // errno is captured before the companion unlink can overwrite it; whether the companion existed
  // does not affect the result.
  int err = ::unlink(path.c_str()) == 0 ? 0 : errno;
  ::unlink(CompanionPath(path).c_str());
  // SyncDirectoryOf is called only when the file itself was removed.
  if (!err) SyncDirectoryOf(path);
  return err;
}

}  // namespace kit
