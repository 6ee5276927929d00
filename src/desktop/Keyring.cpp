/*
 * Keeps passwords in the desktop's Secret Service through libsecret's synchronous calls. Every
 * item is matched by one shared schema with two string attributes, "profile" and "account", so
 * Store, Lookup and Remove reach the same item for the same pair. Any libsecret error goes through
 * Failed, which traces it, frees it and reports Unavailable. The keyring the settings use sits in
 * an atomic pointer that the program entry sets, and KeyringProfileName turns a profile file into
 * the absolute path that serves as the "profile" attribute.
 */
#include "desktop/Keyring.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <libsecret/secret.h>
#include <unistd.h>

#include "kit/Trace.h"

namespace desktop {
namespace {

// Built once and handed out by address on every call; the entry with a null name ends the
// attribute list.
const SecretSchema* PasswordSchema() {
  static const SecretSchema schema = {
      "org.ostrail.Ostrail.Password",
      SECRET_SCHEMA_NONE,
      {
          {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Only the failure's kind reaches the trace, never a value.
KeyringResult Failed(const char* step, GError* error) {
  ::TraceLine("Keyring: %s failed: %s\n", step, error ? error->message : "no answer");
  // Failed takes the error over, so callers must not free it again; a null error stands for a
  // failed call that gave no reason.
  if (error) g_error_free(error);
  return KeyringResult::Unavailable;
}

// Atomic so that a keyring set on one thread is seen whole by settings code on another; the object
// itself is owned by whoever sets it.
std::atomic<PasswordKeyring*> g_keyring{nullptr};

}  // namespace

KeyringResult SecretServiceKeyring::Store(const std::string& profile, const std::string& account,
                                          const std::string& secret) {
  GError* error = nullptr;
  // The label is only what the keyring's own tools show; items are found by the attributes that
  // follow.
  const std::string label = "Ostrail password (" + account + ") for " + profile;
  const gboolean ok = secret_password_store_sync(PasswordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 secret.c_str(), nullptr, &error, "profile", profile.c_str(),
                                                 "account", account.c_str(), nullptr);
  // Both the result and the error are checked, so an error reported beside a true result still
  // counts as a failure.
  return ok && !error ? KeyringResult::Done : Failed("store", error);
}

KeyringResult SecretServiceKeyring::Lookup(const std::string& profile, const std::string& account,
                                           std::string& secret) {
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(PasswordSchema(), nullptr, &error, "profile", profile.c_str(),
                                             "account", account.c_str(), nullptr);
  // The error is checked before the result, because a failed lookup also returns null and must not
  // read as NotFound.
  if (error) return Failed("lookup", error);
  if (!found) return KeyringResult::NotFound;
  secret = found;
  // The secret is copied into `secret` before libsecret's buffer is freed with its own free call.
  secret_password_free(found);
  return KeyringResult::Done;
}

KeyringResult SecretServiceKeyring::Remove(const std::string& profile, const std::string& account) {
  GError* error = nullptr;
  secret_password_clear_sync(PasswordSchema(), nullptr, &error, "profile", profile.c_str(), "account",
                             account.c_str(), nullptr);
  // Clearing a pair that matches no item sets no error, so it reports Done.
  return error ? Failed("remove", error) : KeyringResult::Done;
}

PasswordKeyring* CurrentKeyring() { return g_keyring.load(); }
void SetCurrentKeyring(PasswordKeyring* keyring) { g_keyring.store(keyring); }

std::string KeyringProfileName(const std::string& profileFile) {
  // An absolute path is already unique and is kept as given.
  if (!profileFile.empty() && profileFile.front() == '/') return profileFile;
  char cwd[PATH_MAX];
  // Without a working directory the name stays relative rather than failing.
  if (!::getcwd(cwd, sizeof cwd)) return profileFile;
  std::string name = profileFile;
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  // For example "././pop.ini" with the working directory "/home/u/data" becomes
  // "/home/u/data/pop.ini"; an empty name gives the directory followed by "/".
  return std::string(cwd) + "/" + name;
}

}  // namespace desktop
