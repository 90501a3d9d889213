// vantor's settings file over the bytes: read into a fresh store as the
// program starts, written, read again into a fresh store and written again:
// the two written files must be the same text (what the writer writes, the
// reader reads back to the same options).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "settings_reader.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_fuzz_vantor_store.h"

namespace {

// The store started from the settings file as the program starts; the
// settings written back.
std::string started_and_written(const std::string& settings) {
  using vantor::vp;
  vp = vantor::Vantor_Params{};
  vp.vantor_file_setup = settings;
  tlvr::fuzz::start_vantor_store();
  return vantor::settings_file_text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tlvr::fuzz::start_vantor_kit();
  const tlvr::fuzz::Scratch_File input(tlvr::fuzz::as_text(data, size), ".set");
  const std::string once = started_and_written(input.name());
  const tlvr::fuzz::Scratch_File again(once, ".set");
  if (started_and_written(again.name()) != once) std::abort();  // read back to other options
  return 0;
}
