#pragma once
// One private Dovecot for a whole benchmark program, started at first use; null when it cannot run.
#include <memory>

#include "support/DovecotServer.h"

namespace bench_support {

inline testing_support::DovecotServer* SharedDovecot() {
  static std::unique_ptr<testing_support::DovecotServer> server = [] {
    auto s = std::make_unique<testing_support::DovecotServer>();
    if (!s->Start()) s.reset();
    return s;
  }();
  return server.get();
}

}  // namespace bench_support
