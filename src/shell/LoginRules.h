#pragma once
// The checks behind the log-in and new-profile dialogs, without the dialogs.
#include <optional>
#include <string>
#include <vector>

#include "shell/UserSettings.h"

namespace shell {

enum class LoginOutcome { Accepted, UnknownUser, WrongPassword, AlreadyRegistered, InvalidName };

struct LoginCheck {
  LoginOutcome outcome = LoginOutcome::UnknownUser;
  std::string message;      // for the dialog's message line; empty when accepted
  std::string profileFile;  // the matching "*.cfg" file, when there is one
  bool Accepted() const { return outcome == LoginOutcome::Accepted; }
};

// Log-in: the user must have a profile in the list (letter case ignored), and the password must match
// `loginPassword` — or the user name, for profiles created on or before 26 December 1996 — also
// without regard to letter case.
LoginCheck CheckLogin(const std::vector<std::string>& profiles, const std::string& userName,
                      const std::string& password, std::time_t now = std::time(nullptr));

// New profile: the name must not be registered yet, and must be usable as one directory name.
LoginCheck CheckNewProfile(const std::vector<std::string>& profiles, const std::string& userName);

// Counts failed attempts; the third one ends the dialog.
class LoginAttempts {
 public:
  static constexpr int kMaxAttempts = 3;
  // Returns true when this failure was the last one allowed.
  bool RecordFailure() { return ++m_failures >= kMaxAttempts; }
  int Failures() const { return m_failures; }

 private:
  int m_failures = 0;
};

inline constexpr const char* kRetriesExceededTitle = "Error";
inline constexpr const char* kRetriesExceededText = "Maximum retries exceeded";

// Creates the directory of a new profile. False when it exists already or cannot be made.
bool CreateProfileDirectory(const std::string& userName);
std::string ProfileCreationFailedText(const std::string& userName);
inline constexpr const char* kProfileCreationFailedTitle = "New User Profile Creation Failed";

// Makes `settings` the given user's profile: fresh defaults, the user's directory, then the stored
// settings over them. Returns what LoadSettings returned.
int LoadUserProfile(UserSettings& settings, const std::string& userName, const std::string& profileFile,
                    std::time_t now = std::time(nullptr));

}  // namespace shell
