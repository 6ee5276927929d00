#pragma once
// Message windows opened as a user opens them: an inbox written from a table of messages, the
// first opened from its index view (index → open → LoadEntry → the reading view's Show).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "compose/ui/MessageWin.h"
#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/BaseForm.h"
#include "kit/ui/CellBox.h"
#include "shell/Session.h"
#include "shell/ui/IndexForm.h"
#include "store/IndexLine.h"
#include "store/MessageCounter.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace testing_support {

class ReadingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    shell::CurrentSettings() = shell::UserSettings::Defaults();
    shell::CurrentOptions() = shell::StartupOptions{};
    std::snprintf(shell::CurrentSettings().attachDirectory, sizeof shell::CurrentSettings().attachDirectory, "%s",
                  "Attached");
    kit::ObjectRegistry::Instance().PutObject(kit::ui::kPlacementProfileObject, &profile);
  }
  void TearDown() override {
    kit::ObjectRegistry::Instance().PutObject(kit::ui::kPlacementProfileObject, static_cast<kit::Profile*>(nullptr));
  }
  compose::ui::MessageWin* OpenMessage(const std::string& text) { return OpenFirstOf({text}); }
  // Writes an inbox of the messages in their order and opens the first.
  compose::ui::MessageWin* OpenFirstOf(const std::vector<std::string>& texts) {
    std::string index;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string name = "mail/30E7000" + std::to_string(i + 1) + ".RCV";
      dir.Write(name, texts[i]);
      std::string line, path = dir / name;
      store::BuildIndexLine(texts[i], line, path);
      index += line + "\r\n";
    }
    dir.Write("mail/ostr.ndx", index);
    store::WriteMessageCtr(dir / "mail/ostr.ndx", int(texts.size()));
    inbox = std::make_unique<shell::ui::IndexForm>(nullptr, dir / "mail/ostr.ndx");
    inbox->LoadRows();
    inbox->Box()->SelectOnly(0);
    inbox->OnCommand(1000);
    if (inbox->OpenWindows().size() != 1) return nullptr;
    return dynamic_cast<compose::ui::MessageWin*>(inbox->OpenWindows().back());
  }

  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedDialogs dialogs;
  kit::Profile profile{dir / "OSTRC.INI"};
  std::unique_ptr<shell::ui::IndexForm> inbox;
};

}  // namespace testing_support
