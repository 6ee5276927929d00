#pragma once
// Named binary attributes of a file (the index files keep "MessageCtr" and "SortSpec" this way).
//
// They are stored as the file system's user extended attributes, so they go away with the file. On a
// file system without them, they are kept in a hidden companion file ".<name>.ea" beside the file;
// RemoveFile() then removes both.
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class ExtendedAttributes {
 public:
  explicit ExtendedAttributes(std::string path) : m_path(std::move(path)) {}

  // The value, or nothing when the file or the attribute is missing.
  std::optional<std::string> Read(const std::string& name) const;
  // Returns false when the file is missing or the value could not be stored.
  bool Write(const std::string& name, std::string_view value) const;
  bool Remove(const std::string& name) const;

  // Copies every attribute of one file onto another (used before a new copy is renamed into place).
  static void CopyAll(const std::string& from, const std::string& to);
  // Deletes a file together with its attributes. Returns 0 or errno.
  static int RemoveFile(const std::string& path);

  static std::string CompanionPath(const std::string& path);

 private:
  std::string m_path;
};

}  // namespace kit
