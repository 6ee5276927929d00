#pragma once
// Profile files in the binary INI layout of OS/2, so that profiles and the TCP/IP product's
// "tcpos2.ini" from such a system load unchanged.
//
// Layout (all numbers little-endian, all offsets from the start of the file):
//   file header, 20 bytes:  u32 0xFFFFFFFF, u32 offset of the first application, u32 file length,
//                           u32 0, u32 0
//   application, 20 bytes:  u32 offset of the next application (0 ends the chain),
//                           u32 offset of its first key, u32 0,
//                           u16 name length (with its NUL), u16 the same again, u32 offset of the name
//   key, 24 bytes:          u32 offset of the next key (0 ends the chain), u32 0,
//                           u16 name length (with its NUL), u16 the same again, u32 offset of the name,
//                           u16 value length, u16 the same again, u32 offset of the value
//
// The whole file is read when the profile is opened; reads answer from that copy. Several threads
// write the same profile (a check's counter, the window's settings save, a certificate pin), each
// through a Profile of its own, so a change is never made to that copy: every write takes the file's
// lock (kit::PathLock), reads the file as it is now, applies its own changes only and rewrites it
// atomically. No writer undoes another's keys. A file that does not follow the layout reads as empty
// (with a trace line) and is never changed by reading; a write moves it aside as "<name>-damaged"
// rather than losing it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

class Profile {
 public:
  struct Key {
    std::string name;
    std::string value;
  };
  struct Application {
    std::string name;
    std::vector<Key> keys;
  };

  // Opens the profile; a missing file is an empty profile that is created by the first write.
  explicit Profile(std::string path);

  const std::string& Path() const { return m_path; }
  bool FileExisted() const { return m_existed; }
  bool Damaged() const { return m_damaged; }

  std::optional<std::size_t> QuerySize(std::string_view app, std::string_view key) const;
  std::optional<std::string> Read(std::string_view app, std::string_view key) const;
  // Copies at most `capacity` bytes of the value; returns the number copied, or -1 when missing.
  long QueryData(std::string_view app, std::string_view key, void* buffer, std::size_t capacity) const;
  // A text value: up to its first NUL, at most capacity−1 characters; empty when missing.
  std::string QueryString(std::string_view app, std::string_view key, std::size_t capacity) const;
  // Numbers stored as 4-byte signed little-endian values.
  std::optional<std::int32_t> QueryInt(std::string_view app, std::string_view key) const;
  // Two such numbers in 8 bytes (a width and height, an x and y).
  std::optional<std::pair<std::int32_t, std::int32_t>> QueryIntPair(std::string_view app, std::string_view key) const;

  // Changes that reach the file together, in one rewrite: a settings save is never seen half done.
  class Changes {
   public:
    Changes& Write(std::string_view app, std::string_view key, std::string_view value);
    Changes& WriteInt(std::string_view app, std::string_view key, std::int32_t value);
    Changes& DeleteKey(std::string_view app, std::string_view key);
    Changes& DeleteApplication(std::string_view app);

   private:
    friend class Profile;
    struct Change {
      enum class Kind { Write, DeleteKey, DeleteApplication } kind;
      std::string app, key, value;
    };
    std::vector<Change> m_changes;
  };

  // Applies the changes, in order, to the file's present content and rewrites it. A change the
  // layout cannot hold (an empty name, a value over 65535 bytes) is left out and makes the result
  // false; so does a file that could not be written (the profile in memory then keeps the changes,
  // and the next write of this profile tries them again).
  // Afterwards the profile reads what the file holds.
  bool Apply(const Changes& changes);

  // Each a change of its own, written to disk at once, as Apply.
  bool Write(std::string_view app, std::string_view key, std::string_view value);
  bool WriteInt(std::string_view app, std::string_view key, std::int32_t value);
  bool WriteIntPair(std::string_view app, std::string_view key, std::int32_t first, std::int32_t second);
  bool DeleteKey(std::string_view app, std::string_view key);
  bool DeleteApplication(std::string_view app);

  const std::vector<Application>& Applications() const { return m_apps; }

  // The layout as bytes, and back. Parse returns nothing for data that does not follow the layout.
  static std::string Serialize(const std::vector<Application>& apps);
  static std::optional<std::vector<Application>> Parse(std::string_view bytes);

 private:
  const Key* FindKey(std::string_view app, std::string_view key) const;
  // What the file holds now (read under its lock); a damaged file reads as empty.
  std::vector<Application> CurrentApplications(bool& damaged);

  std::string m_path;
  std::vector<Application> m_apps;
  std::vector<Changes::Change> m_unwritten;  // by a write that failed; tried again with the next
  bool m_existed = false;
  bool m_damaged = false;
};

}  // namespace kit
