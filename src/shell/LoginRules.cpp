/*
 * Decides log-in and new-profile requests against the list of profile files, and prepares a user's
 * directory and settings. CheckLogin finds the profile, loads its settings and compares the
 * password. CheckNewProfile only checks the name; CreateProfileDirectory then makes the directory.
 * LoadUserProfile lays the stored profile over fresh defaults.
 */
#include "shell/LoginRules.h"

#include <cerrno>
#include <strings.h>
#include <sys/stat.h>

#include "kit/AtomicFile.h"
#include "shell/ProfileList.h"
#include "shell/SettingsStore.h"

namespace shell {
namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  // The size test comes first because strcasecmp stops at a NUL; without it, "ab" and "ab"
  // followed by a NUL and more text would compare equal.
  return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

LoginCheck Refuse(LoginOutcome outcome, std::string message, std::string file = {}) {
  return LoginCheck{outcome, std::move(message), std::move(file)};
}

std::string NotRegistered(const std::string& user) { return "Invalid User - \"" + user + "\" is not registered"; }

// A user name becomes a directory and a file name: it must be one plain path component.
bool UsableAsDirectoryName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

LoginCheck CheckLogin(const std::vector<std::string>& profiles, const std::string& userName,
                      const std::string& password, std::time_t now) {
  auto file = FindProfile(profiles, userName);
  if (!file) return Refuse(LoginOutcome::UnknownUser, NotRegistered(userName));

  UserSettings stored = UserSettings::Defaults(now);
  // A profile that cannot be read has no password to check against; never let defaults stand in.
  if (LoadSettings(stored, *file) < 0) return Refuse(LoginOutcome::UnknownUser, NotRegistered(userName), *file);

  static const long kPasswordsSince = ProfileDate::FromYmd(1996, 12, 26).DayNumber();
  // Profiles created on or before 26 December 1996 use the user name as the password. A creation
  // day equal to kPasswordsSince is not greater, so it also takes the user name.
  std::string expected =
      stored.profileCreated.DayNumber() > kPasswordsSince ? FieldText(stored.loginPassword) : userName;
  if (!EqualsIgnoringCase(password, expected))
    return Refuse(LoginOutcome::WrongPassword, "Sorry, invalid password", *file);
  return LoginCheck{LoginOutcome::Accepted, {}, *file};
}

LoginCheck CheckNewProfile(const std::vector<std::string>& profiles, const std::string& userName) {
  if (FindProfile(profiles, userName))
    return Refuse(LoginOutcome::AlreadyRegistered, "User \"" + userName + "\" already registered");
  if (!UsableAsDirectoryName(userName)) return Refuse(LoginOutcome::InvalidName, ProfileCreationFailedText(userName));
  // The new profile file is the user name plus ".cfg"; for example, "guest" gives "guest.cfg".
  return LoginCheck{LoginOutcome::Accepted, {}, userName + ".cfg"};
}

bool CreateProfileDirectory(const std::string& userName) {
  if (!UsableAsDirectoryName(userName)) return false;
  // Fails when the name exists already or cannot be made. The directory is private to its owner
  // (0700).
  if (::mkdir(userName.c_str(), 0700) != 0) return false;
  kit::SyncDirectoryOf(userName);
  return true;
}

std::string ProfileCreationFailedText(const std::string& userName) {
  return "A directory based on this new user name \"" + userName +
         "\" could not be created.  Please check that a directory by that name does not already and/or try "
         "again with a new login name such that it can represent a valid directory name.";
}

int LoadUserProfile(UserSettings& settings, const std::string& userName, const std::string& profileFile,
                    std::time_t now) {
  settings = UserSettings::Defaults(now);
  SetField(settings.userDirectory, userName);
  const int version = LoadSettings(settings, profileFile);
  // A negative version means no stored profile was read, so the connection settings start from the
  // protected ones.
  if (version < 0) settings.connection = ConnectionSettings::Protected();  // a new profile
  return version;
}

}  // namespace shell
