#pragma once
// User names and passwords prepared the way SCRAM hashes them (RFC 4013 with unassigned code
// points allowed, as for stored-string queries): the server prepared the password the same way
// when it was set, so "I\u00ADX" and "IX" are one password.
#include <string>

namespace net {

// The prepared form of UTF-8 text. Text the profile refuses (control characters, broken UTF-8,
// mixed writing directions) comes back unchanged: the bytes the other mechanisms send, which a
// server that stored them raw still accepts.
std::string SaslPrep(const std::string& text);

}  // namespace net
