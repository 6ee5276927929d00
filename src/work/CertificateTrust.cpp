/*
 * Asks the user once per host and certificate fingerprint, for the life of the process, whether to
 * trust a certificate refused as untrusted. The answer is remembered in a process-wide map. A yes
 * writes the fingerprint into the account settings passed in. A first yes is also posted to the
 * main window as a pin, with the account's profile file.
 */
#include "work/CertificateTrust.h"

#include <map>
#include <mutex>
#include <utility>

#include "kit/DialogService.h"
#include "shell/SettingsStore.h"
#include "shell/WindowMessages.h"

namespace work {
namespace {

struct Answers {
  // Held while a question is open: the check and the send may be refused at the same moment, and
  // the user is asked once.
  std::mutex lock;
  std::map<std::pair<std::string, std::string>, bool> given;  // (host, fingerprint) → trusted
};

Answers& RunAnswers() {
  static Answers answers;
  return answers;
}

}  // namespace

bool TrustOnRequest(const net::TlsProblem& problem, shell::SettingsSnapshot& account, const kit::WindowRef& main) {
  if (problem.kind != net::TlsProblem::Kind::Untrusted || problem.fingerprint.empty() || problem.host.empty())
    return false;
  Answers& answers = RunAnswers();
  // The lock stays held across the dialog, so a second caller with the same key waits, then finds
  // the stored answer without asking.
  std::lock_guard hold(answers.lock);
  const auto key = std::make_pair(problem.host, problem.fingerprint);
  auto found = answers.given.find(key);
  if (found == answers.given.end()) {
    const std::string text = "The certificate of " + problem.host + " is not trusted: " + problem.reason +
                             ".\n\nSHA-256 fingerprint:\n" + problem.fingerprint +
                             "\n\nTrust exactly this certificate for " + problem.host +
                             "? Any other certificate it shows later will be refused.";
    kit::MessageBoxRequest question{"Untrusted Certificate", text, kit::MessageButtons::YesNo,
                                    kit::MessageIcon::Warning};
    question.defaultButton = kit::MBID_NO;  // Enter, or nobody to ask, never trusts
    const int button = kit::Dialogs().MessageBox(question);
    // Only a first yes posts the pin; later calls with the same key skip the question and the
    // post.
    found = answers.given.emplace(key, button == kit::MBID_YES).first;
    if (found->second)
      main.Post(shell::UM_TRUSTCERTIFICATE, 0, 0,
                kit::MakePayload(shell::CertificatePin{account.profileFile, problem.host, problem.fingerprint}));
  }
  if (!found->second) return false;
  // This is set on every trusted call, remembered answers included, so each settings snapshot
  // passed in gets the fingerprint, not only the one that saw the question.
  account.settings.connection.trustedCertificates[problem.host] = problem.fingerprint;
  return true;
}

}  // namespace work
