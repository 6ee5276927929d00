/*
 * Each view setting is its own application in the profile, read with the single key ".". Window
 * geometry sits under the window's application name as integer pairs.
 */
#include "shell/ProgramProfile.h"

namespace shell {

std::int32_t ProgramProfile::ToolbarLocation() const {
  std::int32_t where = Int("TBLOC", TB_TOP);
  // A stored value outside 2–5, say 7, falls back to the top.
  return where >= TB_TOP && where <= TB_BOTTOM ? where : TB_TOP;
}

std::optional<WindowSize> ProgramProfile::ReadSize(const std::string& app) const {
  auto p = m_profile.QueryIntPair(app, "SIZE");
  // A zero or negative width or height counts as no stored size.
  if (!p || p->first <= 0 || p->second <= 0) return std::nullopt;
  return WindowSize{p->first, p->second};
}

std::optional<WindowPos> ProgramProfile::ReadPos(const std::string& app) const {
  auto p = m_profile.QueryIntPair(app, "POS");
  if (!p) return std::nullopt;
  return WindowPos{p->first, p->second};
}

bool ProgramProfile::WriteSize(const std::string& app, WindowSize size) {
  return m_profile.WriteIntPair(app, "SIZE", size.width, size.height);
}

bool ProgramProfile::WritePos(const std::string& app, WindowPos pos) { return m_profile.WriteIntPair(app, "POS", pos.x, pos.y); }

}  // namespace shell
