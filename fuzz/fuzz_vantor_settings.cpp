// vantor's settings file over the bytes: read into a fresh store as the
// program reads its settings again (the arrays made to the file's
// dimensions, the options set to their start values, then the file read),
// written, read again into a fresh store and written again: the two written
// files must be the same text (what the writer writes, the reader reads back
// to the same options).
//
// The program's first start (the folders of its environment, and the box
// that says when they are not set) is left out: it names the settings file
// of the current folder, not the one of the input. The data
// arrays (points by patterns, and the reflections) are made for one point
// and one reflection, the dimensions read being restored before the
// writing: the settings never touch the data, and zeroing arrays of a
// pattern's size on every input would keep the fuzzer to a few inputs a
// second. Files of more than 100 patterns are left out (the options of each
// pattern are read and written, and such a file only repeats them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "settings_reader.h"
#include "store_setup.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_fuzz_vantor_store.h"
#include "vantor_params.h"

namespace {

constexpr int largest_pattern_count = 100;

// The settings file read into a fresh store; false when it has more
// patterns than this target works with.
bool read_into_fresh_store(const std::string& settings) {
  using vantor::vp;
  vp = vantor::Vantor_Params{};
  vp.vantor_file_setup = settings;
  vantor::get_dimensions_arrays();
  if (vp.MaxCourbes > largest_pattern_count) return false;
  const int points = vp.MaxPoints, reflections = vp.MaxRefl;
  vp.MaxPoints = vp.MaxRefl = 1;
  tlvr::fuzz::read_vantor_settings();
  vp.MaxPoints = points;
  vp.MaxRefl = reflections;
  return true;
}

// The settings of the input written, read again and written again; the
// run stops, saying why, when the second writing is not the first.
void written_settings_read_back(const std::string& input) {
  if (!read_into_fresh_store(input)) return;
  const std::string once = vantor::settings_file_text();
  const tlvr::fuzz::Scratch_File again(once, ".set");
  // The dimensions written are those read: the second file has as many patterns.
  if (!read_into_fresh_store(again.name())) {
    std::cerr << "the settings written have other dimensions\n--- written:\n" << once << "\n";
    std::abort();
  }
  if (const std::string twice = vantor::settings_file_text(); twice != once) {
    std::cerr << "the settings written read back to other options\n--- written:\n"
              << once << "\n--- written again:\n" << twice << "\n";
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tlvr::fuzz::start_vantor_kit();
  const tlvr::fuzz::Scratch_File input(tlvr::fuzz::as_text(data, size), ".set");
  written_settings_read_back(input.name());
  // The store emptied again: a run that frees all it took is not suspected
  // of a leak (and run again to look for one).
  vantor::vp = vantor::Vantor_Params{};
  return 0;
}
