#pragma once
// The library is set up once per process, by whichever thread reads mail first.
namespace mime {

void EnsureGMime();

}  // namespace mime
