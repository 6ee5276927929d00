#pragma once
// Asking the user, from a background conversation, whether to trust a certificate that no authority
// vouches for.
#include "kit/Window.h"
#include "net/Tls.h"
#include "shell/Session.h"

namespace work {

// For a conversation refused because the server's certificate is not trusted, asks once whether to
// trust exactly that certificate for that host. On Yes the pin goes to the main window, which
// stores it in the user's profile, and is added to `account` so that the caller can try the
// conversation again at once; returns true. Returns false for every other problem (a pinned host
// whose certificate changed is never asked about), on No, and for a certificate the user already
// declined in this run, which is not asked about again.
bool TrustOnRequest(const net::TlsProblem& problem, shell::SettingsSnapshot& account, const kit::WindowRef& main);

}  // namespace work
