#pragma once
// The base of every form and dialog: it remembers the form's size and position under a short
// placement name in the program profile, and lays the form out once its controls exist.
//
// A form calls FinishInitialisation() at the end of its set-up. The form then restores its stored
// placement (only when both size and position are stored) and posts itself UM_FORMREADY; from then
// on every size change stores the placement again. A move alone stores nothing.
#include <QDialog>
#include <string>

#include "kit/ui/PostTarget.h"

namespace kit::ui {

// The form base's own posted messages.
inline constexpr int UM_SAVEPLACEMENT = 8706;
inline constexpr int UM_FORMREADY = 8707;
inline constexpr int UM_LAYOUT = 8719;

// The registry name of the program profile (a kit::Profile) that keeps form placements.
inline constexpr const char* kPlacementProfileObject = "ProgramProfile";


class BaseForm : public kit::ui::PostTarget<QDialog> {
 public:
  // The placement name has at most 29 characters; empty means the form keeps no placement.
  explicit BaseForm(QWidget* owner, std::string placementName = {});

  const std::string& PlacementName() const { return m_placementName; }
  bool Initialised() const { return m_initialised; }

 protected:
  void FinishInitialisation();
  // Fits the controls to the present size; returns true when the size is worth storing.
  virtual bool Layout(bool layoutFlag);
  // Posted messages other than the three the base handles.
  virtual void OnMessage(kit::PostedMessage& message);

  void OnPosted(kit::PostedMessage& message) final;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SavePlacement();

  std::string m_placementName;
  bool m_initialised = false;
};

}  // namespace kit::ui
