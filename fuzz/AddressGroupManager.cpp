// The address group file: whatever it holds, what is read is saved, and the saved file reads back and saves as
// the same bytes, with every entry kept.
#include <cstdint>

#include "CollectionRoundTrip.h"
#include "addressing/AddressGroupManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::CheckLoadSaveRoundTrip<addressing::AddressGroupManager>(data, size, "ostr.grp");
  return 0;
}
