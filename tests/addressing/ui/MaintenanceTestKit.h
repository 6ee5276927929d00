#pragma once
// Helpers of the maintenance dialog tests: finding controls by their numbers and answering the modal
// dialog a button opens.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "support/ModalScript.h"
#include "support/QtTestApp.h"

namespace maintenance_test {

template <class W>
W* Control(QWidget* form, int id) {
  W* control = form->findChild<W*>(QString::number(id));
  if (!control) throw std::runtime_error("no control " + std::to_string(id));
  return control;
}

inline void SetText(QWidget* form, int id, const QString& text) { Control<QLineEdit>(form, id)->setText(text); }
inline void Press(QWidget* form, int id) { Control<QPushButton>(form, id)->click(); }

using testing_support::WhenModalTitled;

// Saves a picture of the widget beside the test binary (or where OSTR_SCREENSHOT_DIR says).
inline bool SavePicture(QWidget& widget, const std::string& name) {
  const char* dir = std::getenv("OSTR_SCREENSHOT_DIR");
  std::string target = std::string(dir ? dir : SCREENSHOT_DIR) + "/" + name;
  QApplication::processEvents();
  return widget.grab().save(QString::fromStdString(target));
}

}  // namespace maintenance_test
