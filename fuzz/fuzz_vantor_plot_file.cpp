// vantor's .jzx plot file over the bytes: read into a started store; when
// the read succeeds, written, read again into the started store and written
// again: the two written files must be the same text (what the writer writes,
// the reader reads back to the same model). A refused read must leave the
// store as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "plot_file.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_fuzz_vantor_store.h"

namespace {

// The store as the program starts it, made once.
const vantor::Vantor_Params& started() {
  static const vantor::Vantor_Params store = [] {
    tlvr::fuzz::start_vantor_kit();
    tlvr::fuzz::start_vantor_store();
    return vantor::vp;
  }();
  return store;
}

[[noreturn]] void fault(const char* what, const std::string& once = {}, const std::string& twice = {}) {
  std::cerr << what << "\n";
  if (!once.empty()) std::cerr << "--- written:\n" << once << "\n--- written again:\n" << twice << "\n";
  std::abort();
}

// The session of the store written to a file and its text.
std::string written(const tlvr::fuzz::Scratch_File& file) {
  using vantor::vp;
  vp.borne_inf_x = vp.first_grad_X, vp.borne_sup_x = vp.last_grad_X;
  vp.borne_inf_y = vp.first_grad_Y, vp.borne_sup_y = vp.last_grad_Y;
  vp.first_file = 1, vp.last_file = vp.Npat, vp.step_file = 1;
  vp.pattern = vp.set_pattern;
  if (!vantor::write_jzx_file(file.name())) fault("a session read is not written");
  std::ifstream in(file.name(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vantor::vp;
  vp = started();
  const tlvr::fuzz::Scratch_File input(tlvr::fuzz::as_text(data, size), ".jzx");
  vp.current_file_name = input.name();
  vantor::lecture_fichier_jzx();
  if (!vp.Lecture_ok) {
    // Refused: the store is the started one.
    if (vp.Npat != started().Npat || vp.legend_main.text != started().legend_main.text ||
        vp.data_directory != started().data_directory || vp.zoom_Xmin != started().zoom_Xmin)
      fault("a refused session changed the store");
    return 0;
  }
  const tlvr::fuzz::Scratch_File first("", ".jzx");
  const std::string once = written(first);
  vp = started();
  vp.current_file_name = first.name();
  vantor::lecture_fichier_jzx();
  if (!vp.Lecture_ok) fault("a written session does not read back", once);
  const tlvr::fuzz::Scratch_File second("", ".jzx");
  if (const std::string twice = written(second); twice != once)
    fault("a written session reads back to another session", once, twice);
  return 0;
}
