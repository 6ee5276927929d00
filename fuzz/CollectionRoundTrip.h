#pragma once
// The address book and the group file are read and saved alike: whatever the file holds, what is
// read is saved, and the saved file reads back and saves as the same bytes, with every entry kept.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "addressing/DataFileText.h"

namespace fuzzing {

template <class Collection>
void CheckLoadSaveRoundTrip(const std::uint8_t* data, std::size_t size, const char* fileName) {
  auto& sandbox = Sandbox::Instance();
  sandbox.Reset();
  const std::string original = sandbox.Path(fileName), saved = sandbox.Path("saved"), again = sandbox.Path("again");
  Sandbox::WriteFile(original, std::string_view(reinterpret_cast<const char*>(data), size));

  Collection first;
  FUZZ_CHECK(first.Load(original, addressing::ClearFirst::Yes) == 0, "the file could not be read");
  FUZZ_CHECK(first.Save(saved) == 0, "saving failed");
  Collection second;
  FUZZ_CHECK(second.Load(saved, addressing::ClearFirst::Yes) == 0, "the saved file could not be read");
  FUZZ_CHECK(second.Count() == first.Count(), "%zu entries read back as %zu", first.Count(), second.Count());
  FUZZ_CHECK(second.Save(again) == 0, "saving again failed");
  FUZZ_CHECK(Sandbox::ReadFile(saved) == Sandbox::ReadFile(again), "the saved file reads back as another");
  FUZZ_CHECK(sandbox.StrayOutsideBox().empty(), "%s appeared", sandbox.StrayOutsideBox().c_str());
}

}  // namespace fuzzing
