#pragma once
// The display settings every editor window starts from, kept in the program profile beside the
// message window's ("ED..." names; the tab width "TABS" is shared with it). Read when an editor is
// created; each one written when the user changes it.
#include <cstdint>
#include <string>

#include "compose/MessageWindowSettings.h"
#include "kit/Profile.h"

namespace editor {

struct EditorSettings {
  std::int32_t toolbarShown = 1;                        // "EDTOOLBAR"
  std::int32_t toolbarLocation = compose::kToolbarTop;  // "EDTBLOC"
  std::int32_t foreground = compose::kDefaultColor;     // "EDFORE"
  std::int32_t background = compose::kDefaultColor;     // "EDBACK"
  std::int32_t tabWidth = 64;                           // "TABS"
  std::string normalFont;                               // "EDFONT"; empty: the standard window font
  std::string monoFont;                                 // "EDMONOFONT"; empty: a standard fixed-pitch font
  std::int32_t normalFontInUse = 4;                     // "FEDCURRFONT"; 0: the alternate (mono) font

  // Missing entries keep their initial values; a location or tab width out of range reads as the
  // initial one.
  static EditorSettings Read(const kit::Profile& profile);
};

inline constexpr const char* kSetEdToolbar = "EDTOOLBAR";
inline constexpr const char* kSetEdToolbarLocation = "EDTBLOC";
inline constexpr const char* kSetEdForeground = "EDFORE";
inline constexpr const char* kSetEdBackground = "EDBACK";
inline constexpr const char* kSetEdNormalFont = "EDFONT";
inline constexpr const char* kSetEdMonoFont = "EDMONOFONT";
inline constexpr const char* kSetEdCurrentFont = "FEDCURRFONT";

}  // namespace editor
