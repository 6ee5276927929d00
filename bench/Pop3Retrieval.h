#pragma once
// One measured conversation with the local Dovecot, shared by the plain and the secure fetch
// benchmarks: log in, RETR messages 1..count, QUIT, once per benchmark iteration.
#include <benchmark/benchmark.h>

#include <string>

#include "net/Pop3Client.h"
#include "support/DovecotServer.h"

inline void RetrieveEveryIteration(benchmark::State& state, const net::Pop3Options& options, int count) {
  using testing_support::DovecotServer;
  for (auto _ : state) {
    net::Pop3Client client("127.0.0.1", DovecotServer::kUser, DovecotServer::kPassword,
                           net::Pop3Client::PortChoice::ConfiguredFirst, options);
    client.GetResponse(nullptr, 0, net::Pop3Client::ReadMode::Line);
    if (!client.Login()) {
      state.SkipWithError("log-in refused");
      return;
    }
    for (int i = 1; i <= count; ++i) {
      auto text = client.Retr(i);
      if (!text || !client.TransferComplete()) {
        const std::string why = "RETR " + std::to_string(i) + " failed: " + client.LastResponse();
        state.SkipWithError(why.c_str());
        return;
      }
      benchmark::DoNotOptimize(text->data());
    }
    client.Quit();
  }
}
