#pragma once
// The whole run of the delivery agent, from command line to exit code.
#include <cstdio>

namespace lda {

// Exit codes, as a mail transfer agent reads them (sysexits.h values).
enum ExitCode : int {
  kDelivered = 0,
  kNoInput = 66,        // the input file cannot be opened
  kNoUser = 67,         // not exactly one argument after the switches
  kCannotCreate = 71,   // the message file cannot be created
  kCannotDeliver = 73,  // ETC not set in simple mode, or every candidate name taken
  kWriteFailed = 74,    // reading the input or writing the message file failed
  kMapFailed = 78,      // the user map cannot be opened or parsed
  kNoMemory = 100,
};

// Every message goes to `messages` (the error stream in the program).
int RunLda(int argc, char** argv, std::FILE* messages = stderr);

}  // namespace lda
