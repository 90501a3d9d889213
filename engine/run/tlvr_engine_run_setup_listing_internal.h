// Machinery the units of the set-up's echo share: the atoms of a phase and
// the lines that go to the listing, the summary or both.
#pragma once

#include <algorithm>  // max
#include <string_view>

#include "tlvr_engine_run_setup_listing.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine::detail {

// The atom slot of the first atom of phase ph: the atoms of the phases
// before it come first.
inline int first_atom_of(int phase) {
  int before = 0;
  for (int q = 1; q < phase; ++q) before += std::max(0, at1(Phase_Flags, q).Nat);
  return before + 1;
}

inline void to_listing(std::string_view line) { fortran_io::write_record(listing_unit, line); }
inline void to_summary(std::string_view line) { fortran_io::write_record(summary_unit, line); }
inline void to_both(std::string_view line) {
  to_listing(line);
  to_summary(line);
}

}  // namespace tlvr::engine::detail
