/*
 * Stores and reads the entry count of an index as a four-byte, little-endian, signed attribute.
 * AddToMessageCtr is a read followed by a write of the sum.
 */
#include "store/MessageCounter.h"

#include <cstdint>
#include <cstring>

#include "kit/ExtendedAttributes.h"

namespace store {
namespace {

constexpr const char* kMessageCtr = "MessageCtr";

}  // namespace

long ReadMessageCtr(const std::string& indexPath) {
  auto value = kit::ExtendedAttributes(indexPath).Read(kMessageCtr);
  if (!value) return 0;
  // Another writer's attribute may be shorter or longer: take what fits the 4-byte record.
  unsigned char raw[4] = {0, 0, 0, 0};
  std::memcpy(raw, value->data(), value->size() < 4 ? value->size() : 4);
  // Bytes 05 00 00 00 read as 5, and FF FF FF FF read as -1 through the signed cast.
  std::uint32_t bits = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (std::uint32_t(raw[3]) << 24);
  return static_cast<std::int32_t>(bits);
}

bool WriteMessageCtr(const std::string& indexPath, long value) {
  // The value is cut to 32 bits before its bytes are stored, lowest first.
  std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
  char raw[4] = {char(bits & 0xFF), char((bits >> 8) & 0xFF), char((bits >> 16) & 0xFF), char(bits >> 24)};
  return kit::ExtendedAttributes(indexPath).Write(kMessageCtr, std::string_view(raw, 4));
}

long AddToMessageCtr(const std::string& indexPath, long delta) {
  long value = ReadMessageCtr(indexPath) + delta;
  WriteMessageCtr(indexPath, value);
  return value;
}

}  // namespace store
