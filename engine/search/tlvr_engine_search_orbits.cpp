// The listing of every position equivalent to each atom of a phase.
#include <algorithm>  // min
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {
// At most this many positions are listed for one atom.
constexpr int max_orbit = 192;
}  // namespace

// The atoms of all phases lie one after another in the shared atom tables, so offset must be the
// number of atoms in the phases before this one.
void Write_Phase_Orbits(int phase, int offset, int unit) {
  namespace fio = fortran_io;
  namespace cs = crystallographic_symmetry;
  const Atom_Parameters_Type& A = Atom_Parameters;
  const int nat = at1(Phase_Flags, phase).Nat;
  fio::write_formatted(unit, "(A)", "   ");
  for (int i = 1; i <= nat; ++i) {
    const int a = offset + i;
    std::string name(16, ' ');
    // The name stays 16 blanks after the first call, because the flag cleared at the end is shared
    // by all phases.
    if (Phase_Orbits_First_Listing)
      name = text::pad_to(text::pad_to(A.Atom_Type[zero_based(a)], 4) + "  " + A.Atom_Label[zero_based(a)], 16);
    const cs::Vec3<float> x = {A.Atom_Value(a, 1), A.Atom_Value(a, 2), A.Atom_Value(a, 3)};
    int mult = 0;
    std::vector<cs::Vec3<float>> orbit;
    cs::get_orbit(x, at1(Phase_Space_Group, phase), mult, orbit);
    // Taking the smallest of the reported multiplicity, the cap and the stored size keeps the
    // index k inside orbit.
    const int shown = std::min<int>({mult, max_orbit, static_cast<int>(orbit.size())});
    for (int k = 0; k < shown; ++k) {
      const cs::Vec3<float>& p = orbit[static_cast<std::size_t>(k)];
      fio::write_formatted(unit, "(3F14.8,10X,A)", p[0], p[1], p[2], name);
    }
  }
  Phase_Orbits_First_Listing = false;
}

}  // namespace tlvr::engine
