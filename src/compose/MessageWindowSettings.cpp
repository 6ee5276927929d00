/*
 * Loads the message window's display settings from the profile and writes single settings back,
 * each under its own application name with the key ".".
 */
#include "compose/MessageWindowSettings.h"

namespace compose {

MessageWindowSettings MessageWindowSettings::Read(const kit::Profile& profile) {
  MessageWindowSettings s;
  auto number = [&](const char* name, std::int32_t& field) {
    if (auto v = profile.QueryInt(name, ".")) field = *v;
  };
  number(kSetToolbar, s.toolbarShown);
  number(kSetToolbarLocation, s.toolbarLocation);
  // A location outside 2 to 5 falls back to the top; a stored 7, for example, reads as 2.
  if (s.toolbarLocation < kToolbarTop || s.toolbarLocation > kToolbarBottom) s.toolbarLocation = kToolbarTop;
  number(kSetForeground, s.foreground);
  number(kSetBackground, s.background);
  number(kSetWrapMessage, s.wrapMessage);
  number(kSetWrapReply, s.wrapReply);
  number(kSetTabs, s.tabWidth);
  // A tab width outside 1 to 1000 reads as 64.
  if (s.tabWidth <= 0 || s.tabWidth > 1000) s.tabWidth = 64;
  number(kSetButtons, s.buttonsShown);
  number(kSetCurrentFont, s.normalFontInUse);
  s.normalFont = profile.QueryString(kSetNormalFont, ".", kFontNameCapacity);
  s.monoFont = profile.QueryString(kSetMonoFont, ".", kFontNameCapacity);
  return s;
}

bool WriteSetting(kit::Profile& profile, const char* name, std::int32_t value) {
  return profile.WriteInt(name, ".", value);
}

bool WriteFontSetting(kit::Profile& profile, const char* name, const std::string& fontName) {
  // Cut to kFontNameCapacity-1 = 62 characters, so that the name and its appended NUL fit in 63
  // bytes.
  std::string value = fontName.substr(0, kFontNameCapacity - 1);
  value += '\0';
  return profile.Write(name, ".", value);
}

}  // namespace compose
