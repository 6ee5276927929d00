/*
 * Form placement runs through posted messages: set-up restores the stored placement and posts
 * UM_FORMREADY, whose handling marks the form initialised and posts a save; later resizes post
 * saves too, and each save goes to the profile found in the object registry.
 */
#include "kit/ui/BaseForm.h"

#include "kit/ObjectRegistry.h"
#include "kit/ui/WindowPlacement.h"

namespace kit::ui {
namespace {

kit::Profile* TheProgramProfile() {
  return kit::ObjectRegistry::Instance().GetObject<kit::Profile>(kPlacementProfileObject);
}

}  // namespace

BaseForm::BaseForm(QWidget* owner, std::string placementName)
    : PostTarget<QDialog>(owner), m_placementName(placementName.substr(0, 29)) {}

void BaseForm::FinishInitialisation() {
  if (!m_placementName.empty())
    if (auto* profile = TheProgramProfile()) RestoreWindowPlacement(*profile, this, m_placementName);
  Post(UM_FORMREADY);
}

bool BaseForm::Layout(bool) { return true; }

void BaseForm::OnMessage(kit::PostedMessage&) {}

void BaseForm::OnPosted(kit::PostedMessage& message) {
  switch (message.id) {
    case UM_FORMREADY:
      m_initialised = true;
      // The first save waits until the form is ready, so it stores the placement that set-up
      // produced.
      Post(UM_SAVEPLACEMENT);
      return;
    case UM_SAVEPLACEMENT:
      SavePlacement();
      return;
    case UM_LAYOUT:
      Layout(true);
      return;
    default:
      OnMessage(message);
  }
}

void BaseForm::SavePlacement() {
  if (!Layout(false) || m_placementName.empty()) return;
  if (auto* profile = TheProgramProfile()) SaveWindowPlacement(*profile, this, m_placementName);
}

void BaseForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Before the form is ready no resize is stored, so neither the restore nor set-up sizing
  // overwrites the stored placement.
  if (m_initialised) Post(UM_SAVEPLACEMENT);
}

}  // namespace kit::ui
