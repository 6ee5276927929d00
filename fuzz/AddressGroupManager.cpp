// The address group file: whatever it holds, what is read is saved, and the saved file reads back and saves as
// the same bytes, with every entry kept.
#include <cstdint>

#include "FuzzSupport.h"
#include "addressing/AddressGroupManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& sandbox = fuzzing::Sandbox::Instance();
  sandbox.Reset();
  const std::string original = sandbox.Path("ostr.grp"), saved = sandbox.Path("saved"), again = sandbox.Path("again");
  fuzzing::Sandbox::WriteFile(original, std::string_view(reinterpret_cast<const char*>(data), size));

  addressing::AddressGroupManager first;
  FUZZ_CHECK(first.Load(original, addressing::ClearFirst::Yes) == 0, "the file could not be read");
  FUZZ_CHECK(first.Save(saved) == 0, "saving failed");
  addressing::AddressGroupManager second;
  FUZZ_CHECK(second.Load(saved, addressing::ClearFirst::Yes) == 0, "the saved file could not be read");
  FUZZ_CHECK(second.Count() == first.Count(), "%zu entries read back as %zu", first.Count(), second.Count());
  FUZZ_CHECK(second.Save(again) == 0, "saving again failed");
  FUZZ_CHECK(fuzzing::Sandbox::ReadFile(saved) == fuzzing::Sandbox::ReadFile(again),
             "the saved file reads back as another");
  FUZZ_CHECK(sandbox.StrayOutsideBox().empty(), "%s appeared", sandbox.StrayOutsideBox().c_str());
  return 0;
}
