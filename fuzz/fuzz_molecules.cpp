// The molecule readers: a molecule block from lines and from a unit, and the
// free-atom lines of a molecular crystal from a unit. The first byte chooses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_molecular_crystals.h"

namespace mc = tlvr::molecular_crystals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const int reader = tlvr::fuzz::take_choice(text, 3);
  mc::Rigid_Molecule_Type molecule;
  if (reader == 0) {
    const auto lines = tlvr::fuzz::split_lines(text);
    int start = 1;
    mc::Parse_Molecule_Lines(lines, start, static_cast<int>(lines.size()), molecule);
  } else {
    constexpr int unit = 92;
    tlvr::fortran_io::Unit_Redirect redirect(unit, std::string(text));
    if (reader == 1) {
      mc::Parse_Molecule_File(unit, molecule);
    } else {
      std::array<tlvr::atom_lists::Structure_Atom_Type, 8> atoms;
      int n = 0;
      mc::Parse_Free_Atoms(unit, atoms, n);
    }
  }
  mc::Init_Err_Molec();
  tlvr::fortran_io::init_err_fortran_io();
  return 0;
}
