// The binary blocks of a cell, a space group and an atom list read from a
// stream of the fuzzer's bytes. The first byte chooses the block.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const int block = tlvr::fuzz::take_choice(text, 3);
  std::istringstream in(std::string(text), std::ios::binary);
  bool ok = false;
  if (block == 0) {
    tlvr::crystal_metrics::Cell_Type cell;
    tlvr::crystal_metrics::read_bin_crystal_cell(cell, in, ok);
  } else if (block == 1) {
    tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
    tlvr::crystallographic_symmetry::read_bin_spacegroup(group, in, ok);
  } else {
    tlvr::atom_lists::Structure_Atom_List_Type list;
    tlvr::atom_lists::Load_Atom_List_Binary(list, in, ok);
    tlvr::atom_lists::init_err_atom_lists();
  }
  return 0;
}
