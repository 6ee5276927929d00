#include "shell/ProgramProfile.h"

#include <cstring>

namespace shell {

std::int32_t ProgramProfile::ToolbarLocation() const {
  std::int32_t where = Int("TBLOC", TB_TOP);
  return where >= TB_TOP && where <= TB_BOTTOM ? where : TB_TOP;
}

std::optional<std::pair<std::int32_t, std::int32_t>> ProgramProfile::ReadPair(const std::string& app,
                                                                              const char* key) const {
  auto value = m_profile.Read(app, key);
  if (!value || value->size() < 8) return std::nullopt;
  std::int32_t a, b;
  std::memcpy(&a, value->data(), 4);
  std::memcpy(&b, value->data() + 4, 4);
  return std::make_pair(a, b);
}

bool ProgramProfile::WritePair(const std::string& app, const char* key, std::int32_t a, std::int32_t b) {
  char bytes[8];
  std::memcpy(bytes, &a, 4);
  std::memcpy(bytes + 4, &b, 4);
  return m_profile.Write(app, key, std::string_view(bytes, 8));
}

std::optional<WindowSize> ProgramProfile::ReadSize(const std::string& app) const {
  auto p = ReadPair(app, "SIZE");
  if (!p || p->first <= 0 || p->second <= 0) return std::nullopt;
  return WindowSize{p->first, p->second};
}

std::optional<WindowPos> ProgramProfile::ReadPos(const std::string& app) const {
  auto p = ReadPair(app, "POS");
  if (!p) return std::nullopt;
  return WindowPos{p->first, p->second};
}

bool ProgramProfile::WriteSize(const std::string& app, WindowSize size) {
  return WritePair(app, "SIZE", size.width, size.height);
}

bool ProgramProfile::WritePos(const std::string& app, WindowPos pos) { return WritePair(app, "POS", pos.x, pos.y); }

}  // namespace shell
