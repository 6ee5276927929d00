#pragma once
// The parts of the user's settings that writing a message reads, taken when they are needed: the
// notebook may change the settings between two messages.
#include "compose/ComposeFromTemplate.h"
#include "compose/Composition.h"
#include "shell/UserSettings.h"
#include "store/SenderSettings.h"

namespace compose::ui {

store::SenderSettings SenderOf(const shell::UserSettings& settings);
HeaderDefaults HeaderDefaultsOf(const shell::UserSettings& settings);
// A template request with the user's macro words and the given section; no quoting yet.
ComposeRequest TemplateRequestOf(const shell::UserSettings& settings, const std::string& section);

}  // namespace compose::ui
