/*
 * Reads and writes profile files in the binary layout the header describes. Parse follows the
 * header's chain of application records and each one's chain of key records into a vector of
 * applications, and Serialize writes such a vector back; the constructor parses the file once and
 * every query searches that copy. Writes gather Changes; Apply, under the file's PathLock, rereads
 * the file, replays changes a failed write left behind and then the new ones, and rewrites the
 * whole file, leaving m_apps as the result.
 */
#include "kit/Profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "kit/AtomicFile.h"
#include "kit/PathLock.h"
#include "kit/Trace.h"

namespace kit {
namespace {

constexpr std::uint32_t kSignature = 0xFFFFFFFFu;
constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kAppRecordSize = 20;
constexpr std::size_t kKeyRecordSize = 24;

std::uint32_t U32(std::string_view b, std::size_t at) {
  auto p = reinterpret_cast<const unsigned char*>(b.data() + at);
  // p[3] is widened before the shift, because shifting a byte of 0x80 or more by 24 as an int
  // would overflow. Example: bytes 01 02 00 00 read as 513.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t U16(std::string_view b, std::size_t at) {
  auto p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return std::uint16_t(p[0] | (p[1] << 8));
}

void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void PutU16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}

// Lengths are 16-bit in the layout.
bool Storable(std::string_view app, std::string_view key, std::string_view value) {
  // Stored name lengths count the NUL, so a name may have at most 65534 characters; a value has no
  // NUL and may fill all 65535.
  return value.size() <= 0xFFFF && !app.empty() && !key.empty() && app.size() < 0xFFFF && key.size() < 0xFFFF;
}

std::string IntBytes(std::int32_t value) {
  std::string bytes(4, '\0');
  PutU32(bytes, 0, std::uint32_t(value));
  return bytes;
}

using Applications = std::vector<Profile::Application>;

void SetKey(Applications& apps, std::string_view app, std::string_view key, std::string_view value) {
  // A new application or key goes at the end, so Serialize keeps first-written order; an existing
  // key's value is replaced in place.
  auto a = std::find_if(apps.begin(), apps.end(), [&](const Profile::Application& x) { return x.name == app; });
  if (a == apps.end()) {
    apps.push_back(Profile::Application{std::string(app), {}});
    a = std::prev(apps.end());
  }
  auto k = std::find_if(a->keys.begin(), a->keys.end(), [&](const Profile::Key& x) { return x.name == key; });
  if (k == a->keys.end())
    a->keys.push_back(Profile::Key{std::string(key), std::string(value)});
  else
    k->value = std::string(value);
}

// False when there was no such key.
bool RemoveKey(Applications& apps, std::string_view app, std::string_view key) {
  auto a = std::find_if(apps.begin(), apps.end(), [&](const Profile::Application& x) { return x.name == app; });
  if (a == apps.end()) return false;
  auto k = std::find_if(a->keys.begin(), a->keys.end(), [&](const Profile::Key& x) { return x.name == key; });
  if (k == a->keys.end()) return false;
  a->keys.erase(k);
  // An application without keys does not exist in a profile.
  if (a->keys.empty()) apps.erase(a);
  return true;
}

bool RemoveApplication(Applications& apps, std::string_view app) {
  auto a = std::find_if(apps.begin(), apps.end(), [&](const Profile::Application& x) { return x.name == app; });
  if (a == apps.end()) return false;
  apps.erase(a);
  return true;
}

bool InRange(std::string_view b, std::size_t offset, std::size_t length) {
  // Written as two comparisons so that offset + length cannot wrap: with 100 bytes, offset 90 and
  // length 20 fail because 20 exceeds the 10 remaining.
  return offset <= b.size() && length <= b.size() - offset;
}

// A name stored with its NUL; the length counts the NUL. Text after a NUL inside is not part of it.
std::optional<std::string> NameAt(std::string_view b, std::size_t offset, std::size_t length) {
  if (length == 0 || !InRange(b, offset, length)) return std::nullopt;
  std::string_view raw = b.substr(offset, length);
  // find returns npos when there is no NUL; the min then keeps the whole stretch.
  return std::string(raw.substr(0, std::min(raw.find('\0'), raw.size())));
}

}  // namespace

std::optional<std::vector<Profile::Application>> Profile::Parse(std::string_view b) {
  std::vector<Application> apps;
  if (b.size() < kHeaderSize || U32(b, 0) != kSignature) return std::nullopt;
  if (U32(b, 8) > b.size()) return std::nullopt;  // the file was cut short
  // A sound file's records never overlap one another, and its names and values are stored once
  // each. A damaged one can chain a record back to itself or let thousands of keys share one large
  // value, which would copy gigabytes out of a small file; both are damage. So every record claims
  // its bytes (the header's too), and what is copied out may not exceed the file's own size twice.
  std::vector<bool> claimed(b.size(), false);
  const auto claim = [&claimed](std::size_t at, std::size_t length) {
    // InRange is checked before every claim, so the loop stays inside the vector. A record reached
    // twice finds its bytes claimed, which ends cycles; as each record claims at least 20 bytes, a
    // walk takes at most size / 20 steps.
    for (std::size_t i = at; i < at + length; ++i) {
      if (claimed[i]) return false;
      claimed[i] = true;
    }
    return true;
  };
  claim(0, kHeaderSize);
  // Example: a 1000-byte file may yield at most 2000 bytes of names and values.
  std::size_t budget = 2 * b.size();
  const auto take = [&budget](std::size_t length) {
    if (length > budget) return false;
    budget -= length;
    return true;
  };
  for (std::uint32_t at = U32(b, 4); at != 0;) {
    if (!InRange(b, at, kAppRecordSize) || !claim(at, kAppRecordSize)) return std::nullopt;
    // Only the first copy of each doubled length field is read; the second copies are not checked.
    auto name = NameAt(b, U32(b, at + 16), U16(b, at + 12));
    if (!name || !take(name->size())) return std::nullopt;
    Application app{*name, {}};
    for (std::uint32_t k = U32(b, at + 4); k != 0;) {
      if (!InRange(b, k, kKeyRecordSize) || !claim(k, kKeyRecordSize)) return std::nullopt;
      auto keyName = NameAt(b, U32(b, k + 12), U16(b, k + 8));
      std::size_t valueLength = U16(b, k + 16);
      std::size_t valueOffset = U32(b, k + 20);
      if (!keyName || !InRange(b, valueOffset, valueLength) || !take(keyName->size() + valueLength))
        return std::nullopt;
      app.keys.push_back(Key{*keyName, std::string(b.substr(valueOffset, valueLength))});
      k = U32(b, k);
    }
    apps.push_back(std::move(app));
    at = U32(b, at);
  }
  return apps;
}

std::string Profile::Serialize(const std::vector<Application>& apps) {
  // The header's last eight bytes stay zero; offset 4 and the length at 8 are filled in as records
  // are placed.
  std::string out(kHeaderSize, '\0');
  PutU32(out, 0, kSignature);
  std::size_t previousApp = 0;
  for (const auto& app : apps) {
    std::size_t appAt = out.size();
    // A record's next-offset field is its first four bytes, so linking writes at previousApp
    // itself; 0 can mean no predecessor because the header occupies offset 0.
    if (previousApp)
      PutU32(out, previousApp, std::uint32_t(appAt));
    else
      PutU32(out, 4, std::uint32_t(appAt));
    out.append(kAppRecordSize, '\0');
    std::size_t nameAt = out.size();
    out += app.name;
    out += '\0';
    // Lengths are cast to 16 bits; Apply's Storable check keeps written names and values within
    // that range.
    auto nameLength = std::uint16_t(app.name.size() + 1);
    PutU16(out, appAt + 12, nameLength);
    PutU16(out, appAt + 14, nameLength);
    PutU32(out, appAt + 16, std::uint32_t(nameAt));
    std::size_t previousKey = 0;
    for (const auto& key : app.keys) {
      std::size_t keyAt = out.size();
      PutU32(out, previousKey ? previousKey : appAt + 4, std::uint32_t(keyAt));
      out.append(kKeyRecordSize, '\0');
      std::size_t keyNameAt = out.size();
      out += key.name;
      out += '\0';
      std::size_t valueAt = out.size();
      // Values are stored without a NUL. Example: one application "A" with key "k" = "v" puts the
      // application at 20, "A\0" at 40, the key at 42, "k\0" at 66, "v" at 68, and a length of 69.
      out += key.value;
      auto keyLength = std::uint16_t(key.name.size() + 1);
      auto valueLength = std::uint16_t(key.value.size());
      PutU16(out, keyAt + 8, keyLength);
      PutU16(out, keyAt + 10, keyLength);
      PutU32(out, keyAt + 12, std::uint32_t(keyNameAt));
      PutU16(out, keyAt + 16, valueLength);
      PutU16(out, keyAt + 18, valueLength);
      PutU32(out, keyAt + 20, std::uint32_t(valueAt));
      previousKey = keyAt;
    }
    previousApp = appAt;
  }
  PutU32(out, 8, std::uint32_t(out.size()));
  return out;
}

}  // namespace kit

namespace kit {

Profile::Profile(std::string path) : m_path(std::move(path)) {
  std::string bytes;
  // A file that cannot be read leaves the profile empty with FileExisted false, as for a missing
  // file.
  if (!ReadWholeFile(m_path, bytes)) return;
  m_existed = true;
  if (bytes.empty()) return;  // a new, empty file
  auto apps = Parse(bytes);
  if (!apps) {
    m_damaged = true;
    TraceLine("Profile: %s is damaged or not a profile file; reading it as empty\n", m_path.c_str());
    return;
  }
  m_apps = std::move(*apps);
}

const Profile::Key* Profile::FindKey(std::string_view app, std::string_view key) const {
  for (const auto& a : m_apps) {
    // The loop keeps looking past an application of the right name, so with duplicate names from a
    // parsed file the first matching key among them wins.
    if (a.name != app) continue;
    for (const auto& k : a.keys)
      if (k.name == key) return &k;
  }
  return nullptr;
}

std::optional<std::size_t> Profile::QuerySize(std::string_view app, std::string_view key) const {
  const Key* k = FindKey(app, key);
  if (!k) return std::nullopt;
  return k->value.size();
}

std::optional<std::string> Profile::Read(std::string_view app, std::string_view key) const {
  const Key* k = FindKey(app, key);
  if (!k) return std::nullopt;
  return k->value;
}

long Profile::QueryData(std::string_view app, std::string_view key, void* buffer, std::size_t capacity) const {
  const Key* k = FindKey(app, key);
  if (!k) return -1;
  // A capacity of 0 copies nothing and returns 0 without touching the buffer.
  std::size_t n = std::min(capacity, k->value.size());
  if (n) std::memcpy(buffer, k->value.data(), n);
  return long(n);
}

std::string Profile::QueryString(std::string_view app, std::string_view key, std::size_t capacity) const {
  const Key* k = FindKey(app, key);
  // A capacity of 0 returns early because capacity − 1 would wrap around. Example: value "abc\0x"
  // with capacity 3 gives "ab".
  if (!k || capacity == 0) return {};
  std::string_view v = k->value;
  v = v.substr(0, std::min(v.find('\0'), v.size()));
  return std::string(v.substr(0, std::min(v.size(), capacity - 1)));
}

std::optional<std::int32_t> Profile::QueryInt(std::string_view app, std::string_view key) const {
  const Key* k = FindKey(app, key);
  // Longer values are accepted and only their first four bytes read; bytes FF FF FF FF give −1.
  if (!k || k->value.size() < 4) return std::nullopt;
  return std::int32_t(U32(k->value, 0));
}

std::optional<std::pair<std::int32_t, std::int32_t>> Profile::QueryIntPair(std::string_view app,
                                                                          std::string_view key) const {
  const Key* k = FindKey(app, key);
  if (!k || k->value.size() < 8) return std::nullopt;
  return std::make_pair(std::int32_t(U32(k->value, 0)), std::int32_t(U32(k->value, 4)));
}

Profile::Changes& Profile::Changes::Write(std::string_view app, std::string_view key, std::string_view value) {
  m_changes.push_back(Change{Change::Kind::Write, std::string(app), std::string(key), std::string(value)});
  return *this;
}

Profile::Changes& Profile::Changes::WriteInt(std::string_view app, std::string_view key, std::int32_t value) {
  return Write(app, key, IntBytes(value));
}

Profile::Changes& Profile::Changes::DeleteKey(std::string_view app, std::string_view key) {
  m_changes.push_back(Change{Change::Kind::DeleteKey, std::string(app), std::string(key), {}});
  return *this;
}

Profile::Changes& Profile::Changes::DeleteApplication(std::string_view app) {
  m_changes.push_back(Change{Change::Kind::DeleteApplication, std::string(app), {}, {}});
  return *this;
}

std::vector<Profile::Application> Profile::CurrentApplications(bool& damaged) {
  damaged = false;
  std::string bytes;
  if (!ReadWholeFile(m_path, bytes)) {
    struct stat st{};
    // Unreadable but there: what this profile read is the best guess, and better than nothing.
    if (::stat(m_path.c_str(), &st) == 0) return m_apps;
    // No file at all: the write starts from an empty profile and creates it.
    return {};
  }
  if (bytes.empty()) return {};
  if (auto apps = Parse(bytes)) return std::move(*apps);
  // A file that does not parse is reported as damaged and read as empty, so the rewrite holds only
  // the changes being applied.
  damaged = true;
  return {};
}

bool Profile::Apply(const Changes& changes) {
  // The lock is held until return, across the reread, the rename aside and the rewrite, so no
  // other writer's file can slip in between.
  PathLock lock(m_path);
  bool damaged = false;
  std::vector<Application> apps = CurrentApplications(damaged);
  // Changes a failed write left only in memory go first, as they would have with a file of our own.
  std::vector<Changes::Change> all = std::move(m_unwritten);
  m_unwritten.clear();
  all.insert(all.end(), changes.m_changes.begin(), changes.m_changes.end());
  bool storable = true;
  bool changed = false;
  for (const auto& change : all) {
    switch (change.kind) {
      case Changes::Change::Kind::Write:
        if (!Storable(change.app, change.key, change.value)) {
          storable = false;
          // continue moves on to the next change; the unstorable write is dropped, not kept for a
          // retry.
          continue;
        }
        SetKey(apps, change.app, change.key, change.value);
        changed = true;
        break;
      case Changes::Change::Kind::DeleteKey:
        // A delete of something absent counts as no change, so on its own it causes no rewrite.
        changed = RemoveKey(apps, change.app, change.key) || changed;
        break;
      case Changes::Change::Kind::DeleteApplication:
        changed = RemoveApplication(apps, change.app) || changed;
        break;
    }
  }
  // Even when nothing changed, the profile now reads the file's current content with these changes
  // applied.
  m_apps = std::move(apps);
  m_damaged = damaged;
  // With no change, a damaged file is neither moved nor rewritten, and Damaged() still reports it.
  if (!changed) return storable;
  if (damaged) {
    // Keep the unreadable file for whoever wants to rescue it.
    const std::string aside = m_path + "-damaged";
    if (std::rename(m_path.c_str(), aside.c_str()) == 0)
      TraceLine("Profile: damaged %s kept as %s\n", m_path.c_str(), aside.c_str());
    // Cleared whether or not the rename succeeded.
    m_damaged = false;
  }
  if (int err = WriteFileAtomically(m_path, Serialize(m_apps))) {
    TraceLine("Profile: writing %s failed (%s)\n", m_path.c_str(), std::strerror(err));
    // All replayed changes, old and new, wait for the next Apply, while m_apps already shows them.
    m_unwritten = std::move(all);
    return false;
  }
  m_existed = true;
  return storable;
}

bool Profile::Write(std::string_view app, std::string_view key, std::string_view value) {
  return Apply(Changes().Write(app, key, value));
}

bool Profile::WriteInt(std::string_view app, std::string_view key, std::int32_t value) {
  return Apply(Changes().WriteInt(app, key, value));
}

bool Profile::WriteIntPair(std::string_view app, std::string_view key, std::int32_t first, std::int32_t second) {
  return Write(app, key, IntBytes(first) + IntBytes(second));
}

bool Profile::DeleteKey(std::string_view app, std::string_view key) { return Apply(Changes().DeleteKey(app, key)); }

bool Profile::DeleteApplication(std::string_view app) { return Apply(Changes().DeleteApplication(app)); }

}  // namespace kit
