// Profile files: the binary layout read from disk, and the writer's output read back.
#include <cstdint>

#include "FuzzSupport.h"
#include "kit/Profile.h"

namespace {

std::size_t TextBytes(const std::vector<kit::Profile::Application>& apps) {
  std::size_t total = 0;
  for (const auto& app : apps) {
    total += app.name.size();
    for (const auto& key : app.keys) total += key.name.size() + key.value.size();
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto apps = kit::Profile::Parse(bytes);
  if (!apps) return 0;

  // Reading costs memory in proportion to the file: records that point at each other or share one
  // large value are damage, not a licence to copy the same bytes again and again.
  FUZZ_CHECK(TextBytes(*apps) <= 8 * size + 64, "%zu bytes of text from a %zu-byte profile", TextBytes(*apps),
             size);

  // What was read is written and read back unchanged. Names are stored up to their NUL and values
  // and names longer than the layout's 16-bit lengths cannot be written, so those are left aside.
  for (const auto& app : *apps) {
    if (app.name.size() >= 0xFFFF) return 0;
    for (const auto& key : app.keys)
      if (key.name.size() >= 0xFFFF || key.value.size() > 0xFFFF) return 0;
  }
  std::string written = kit::Profile::Serialize(*apps);
  auto again = kit::Profile::Parse(written);
  FUZZ_CHECK(again.has_value(), "the writer's own output does not parse");
  FUZZ_CHECK(again->size() == apps->size(), "%zu applications became %zu", apps->size(), again->size());
  for (std::size_t i = 0; i < apps->size(); ++i) {
    const auto& a = (*apps)[i];
    const auto& b = (*again)[i];
    FUZZ_CHECK(a.name == b.name && a.keys.size() == b.keys.size(), "application %zu changed", i);
    for (std::size_t k = 0; k < a.keys.size(); ++k)
      FUZZ_CHECK(a.keys[k].name == b.keys[k].name && a.keys[k].value == b.keys[k].value,
                 "key %zu of application %zu changed", k, i);
  }
  FUZZ_CHECK(kit::Profile::Serialize(*again) == written, "writing is not stable");
  return 0;
}
