/*
 * Builds EditorSettings from the profile, laying whichever entries exist over the defaults and
 * bringing the toolbar location and tab width back into range.
 */
#include "editor/EditorSettings.h"

namespace editor {

EditorSettings EditorSettings::Read(const kit::Profile& profile) {
  EditorSettings s;
  auto number = [&](const char* name, std::int32_t& field) {
    if (auto v = profile.QueryInt(name, ".")) field = *v;
  };
  number(kSetEdToolbar, s.toolbarShown);
  number(kSetEdToolbarLocation, s.toolbarLocation);
  // A location outside top to bottom, for instance a hand-edited value, falls back to the top.
  if (s.toolbarLocation < compose::kToolbarTop || s.toolbarLocation > compose::kToolbarBottom)
    s.toolbarLocation = compose::kToolbarTop;
  number(kSetEdForeground, s.foreground);
  number(kSetEdBackground, s.background);
  number(compose::kSetTabs, s.tabWidth);
  // Accepted tab widths are 1 to 1000; zero, negative and larger values become 64.
  if (s.tabWidth <= 0 || s.tabWidth > 1000) s.tabWidth = 64;
  number(kSetEdCurrentFont, s.normalFontInUse);
  s.normalFont = profile.QueryString(kSetEdNormalFont, ".", compose::kFontNameCapacity);
  s.monoFont = profile.QueryString(kSetEdMonoFont, ".", compose::kFontNameCapacity);
  return s;
}

}  // namespace editor
