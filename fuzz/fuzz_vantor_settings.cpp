// vantor's settings file over the bytes: read into a fresh store as the
// program reads its settings again (the arrays made to the file's
// dimensions, the options set to their start values, then the file read),
// written, read again into a fresh store and written again: the two written
// files must be the same text (what the writer writes, the reader reads back
// to the same options).
//
// The program's start (the folders of its environment, and the box that
// says when they are not set) is made once per process: it names the
// settings file of the current folder, not the one of the input. Files whose
// dimensions make a store larger than the program's default one are left
// out: they only make the arrays larger, and zeroing those on every input
// would keep the fuzzer to a few inputs a second.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings_reader.h"
#include "store_setup.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_fuzz_vantor_store.h"
#include "vantor_params.h"

namespace {

constexpr long long largest_store_points =
    static_cast<long long>(vantor::DEFAULT_MAX_PATTERNS) * vantor::DEFAULT_MAX_POINTS;

// The settings file read into a fresh store; false when its dimensions are
// beyond the store this target works with.
bool read_into_fresh_store(const std::string& settings) {
  using vantor::vp;
  vp = vantor::Vantor_Params{};
  vp.vantor_file_setup = settings;
  vantor::get_dimensions_arrays();
  if (static_cast<long long>(vp.MaxCourbes) * vp.MaxPoints > largest_store_points ||
      vp.MaxRefl > vantor::DEFAULT_MAX_REFL)
    return false;
  vantor::allocate_arrays();
  vantor::allocate_tmp_arrays();
  vantor::init_param();
  bool report = false;
  vantor::read_vantor_set(report);
  vantor::definition_couleurs();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tlvr::fuzz::start_vantor_kit();
  const tlvr::fuzz::Scratch_File input(tlvr::fuzz::as_text(data, size), ".set");
  if (!read_into_fresh_store(input.name())) return 0;
  const std::string once = vantor::settings_file_text();
  const tlvr::fuzz::Scratch_File again(once, ".set");
  // The dimensions written are those read: the second store is as large.
  if (!read_into_fresh_store(again.name())) std::abort();
  if (vantor::settings_file_text() != once) std::abort();  // read back to other options
  return 0;
}
