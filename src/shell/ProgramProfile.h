#pragma once
// The program-wide profile ("OSTRC.INI"): view settings of the main window and the size and position
// of every window, each under its own application name.
#include <cstdint>
#include <optional>
#include <string>

#include "kit/Profile.h"

namespace shell {

// "VIEWMODE" bits. 0x01 and 0x08 have no visible effect but are written back as read.
inline constexpr std::int32_t kViewToolbar = 0x02;
inline constexpr std::int32_t kViewStatusBar = 0x04;
inline constexpr std::int32_t kViewMajorTabs = 0x10;

// "TBLOC": where the tool bar sits.
enum ToolbarLocation : std::int32_t { TB_TOP = 2, TB_LEFT = 3, TB_RIGHT = 4, TB_BOTTOM = 5 };

struct WindowSize {
  std::int32_t width, height;
};
struct WindowPos {
  std::int32_t x, y;
};

class ProgramProfile {
 public:
  explicit ProgramProfile(const std::string& path) : m_profile(path) {}

  std::int32_t ViewMode() const { return Int("VIEWMODE", 15); }
  std::int32_t ToolbarLocation() const;
  std::int32_t ForegroundColor() const { return Int("FCOLOR", -1); }
  std::int32_t BackgroundColor() const { return Int("BCOLOR", -2); }
  bool SetViewMode(std::int32_t mode) { return m_profile.WriteInt("VIEWMODE", ".", mode); }
  bool SetToolbarLocation(std::int32_t where) { return m_profile.WriteInt("TBLOC", ".", where); }
  bool SetForegroundColor(std::int32_t c) { return m_profile.WriteInt("FCOLOR", ".", c); }
  bool SetBackgroundColor(std::int32_t c) { return m_profile.WriteInt("BCOLOR", ".", c); }

  // "SIZE" and "POS" under a window's application name ("Main" for the main window).
  std::optional<WindowSize> ReadSize(const std::string& app) const;
  std::optional<WindowPos> ReadPos(const std::string& app) const;
  bool WriteSize(const std::string& app, WindowSize size);
  bool WritePos(const std::string& app, WindowPos pos);

  kit::Profile& Profile() { return m_profile; }

 private:
  std::int32_t Int(const char* app, std::int32_t fallback) const {
    return m_profile.QueryInt(app, ".").value_or(fallback);
  }

  kit::Profile m_profile;
};

// The main window's size when none is stored; it is then centred on the desktop.
inline constexpr WindowSize kDefaultMainWindowSize{400, 220};

}  // namespace shell
