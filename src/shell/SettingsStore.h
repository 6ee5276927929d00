#pragma once
// Reading and writing a user profile file: the settings block and the two counters kept beside it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "shell/UserSettings.h"

namespace shell {

// Reads "Mail"/"." into the persisted part of the record. A stored block shorter than 1280 bytes fills
// only its own length. Returns the version read, or −1 (record unchanged) when the file or the block
// is missing. Passwords come back plain; a record older than version 98 loses `localMailPath`.
int LoadSettings(UserSettings& settings, const std::string& profileFile);

// Writes the record as version 98 with both passwords scrambled; the record in memory stays plain.
// Returns false when the file could not be written.
bool SaveSettings(UserSettings& settings, const std::string& profileFile);

// A certificate the user chose to trust for a host, on its way from a background conversation to
// the window thread, which alone changes the profile and the settings.
struct CertificatePin {
  std::string profileFile;  // of the user whose conversation was refused
  std::string host;
  std::string fingerprint;
};

// Window thread: writes the pin into its profile and, when that is the present user's profile, into
// the settings, which are published again so that the next check or send trusts the certificate.
// Returns false when the profile could not be written.
bool AdoptCertificatePin(const CertificatePin& pin);

// "POP3Count": the number of server messages already handled; missing reads as 0.
std::int32_t ReadPopCounter(const std::string& profileFile);
bool WritePopCounter(const std::string& profileFile, std::int32_t count);

// "SMTPDate": the time stamp of the newest locally delivered file already taken in.
using SmtpDate = std::array<std::uint8_t, 8>;
std::optional<SmtpDate> ReadSmtpDate(const std::string& profileFile);
bool WriteSmtpDate(const std::string& profileFile, const SmtpDate& stamp);

}  // namespace shell
