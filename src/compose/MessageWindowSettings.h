#pragma once
// The display settings every message window starts from, kept in the program profile under one
// application name each (key "."): numbers as 4-byte signed values, font names as text. A window
// reads them when it is created and writes one whenever the user changes it.
#include <cstdint>
#include <string>

#include "kit/Profile.h"

namespace compose {

inline constexpr std::int32_t kDefaultColor = -100;  // the system's own colour
inline constexpr std::size_t kFontNameCapacity = 63;  // up to 62 characters and a NUL

// Where the tool bar sits; the "~Toolbar" items are 720 plus the value.
enum MessageToolbarLocation : std::int32_t { kToolbarTop = 2, kToolbarLeft = 3, kToolbarRight = 4, kToolbarBottom = 5 };

struct MessageWindowSettings {
  std::int32_t toolbarShown = 1;              // "MSGTOOLBAR"
  std::int32_t toolbarLocation = kToolbarTop;  // "MSGTBLOC"
  std::int32_t foreground = kDefaultColor;     // "FCOLOR"
  std::int32_t background = kDefaultColor;     // "BCOLOR"
  std::int32_t wrapMessage = 0;                // "WRAPMSG"
  std::int32_t wrapReply = 1;                  // "WRAPREP"
  std::int32_t tabWidth = 64;                  // "TABS"
  std::int32_t buttonsShown = 1;               // "fBUTTONS"
  std::string normalFont;                      // "WFONT"; empty: the standard window font
  std::string monoFont;                        // "WMONOFONT"; empty: a standard fixed-pitch font
  std::int32_t normalFontInUse = 4;            // "FCURRFONT"; 0: the alternate (mono) font

  // Missing entries keep their initial values; a location out of range reads as the top.
  static MessageWindowSettings Read(const kit::Profile& profile);
};

// The application names, for the writers below and for tests.
inline constexpr const char* kSetToolbar = "MSGTOOLBAR";
inline constexpr const char* kSetToolbarLocation = "MSGTBLOC";
inline constexpr const char* kSetForeground = "FCOLOR";
inline constexpr const char* kSetBackground = "BCOLOR";
inline constexpr const char* kSetWrapMessage = "WRAPMSG";
inline constexpr const char* kSetWrapReply = "WRAPREP";
inline constexpr const char* kSetTabs = "TABS";
inline constexpr const char* kSetButtons = "fBUTTONS";
inline constexpr const char* kSetNormalFont = "WFONT";
inline constexpr const char* kSetMonoFont = "WMONOFONT";
inline constexpr const char* kSetCurrentFont = "FCURRFONT";

// Writes one number setting. False when the profile file could not be written.
bool WriteSetting(kit::Profile& profile, const char* name, std::int32_t value);
// Writes a font name, cut to 62 characters and stored with its NUL.
bool WriteFontSetting(kit::Profile& profile, const char* name, const std::string& fontName);

}  // namespace compose
