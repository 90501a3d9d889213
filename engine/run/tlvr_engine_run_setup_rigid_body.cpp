// The atom table of a rigid-body phase: sixteen parameters per atom with
// their codewords, the multiplicity of each atom, and the turning of the
// groups' angles, and of the annealing limits on them, into radians.
#include <algorithm>  // clamp
#include <array>
#include <cmath>      // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::to_listing;

namespace {

constexpr double degree = 0.017453292519943295;  // pi / 180
constexpr std::string_view lead = "                 ";  // 17 blanks
constexpr std::string_view warning_lead = "               ";  // 15 blanks

void to_radians(float& value) { value = static_cast<float>(static_cast<double>(value) * degree); }

// The limits and steps of a search (an annealing or a Monte Carlo run) on
// the groups' angles, each line once in a run: a line is on an angle when
// its parameter is one, whatever name the line gives it.
void convert_search_limits() {
  Parameter_Vector_Type& pv = Parameter_Vector;
  const int lines = std::clamp(Run_Flags.Nre, 0, pv.ILI.allocated() ? pv.ILI.extent(0) : 0);
  for (int k = 1; k <= lines; ++k) {
    const int n = pv.ILI(k);
    if (n < 1 || n > pv.VLIM1.extent(0)) continue;
    const std::string name(text::trimmed(pv.NAMPAR(n)));
    if (!Rigid_Body_Angle_Parameter(n) || pv.VL_Ch(k)) continue;
    pv.VL_Ch(k) = true;
    to_radians(pv.VLIM1(n));
    to_radians(pv.VLIM2(n));
    to_radians(pv.DVX(k));
    to_listing(std::string(warning_lead) + "WARNING! (Angular parameters changed internally to radians: ");
    to_listing(std::string(warning_lead) + "Limits and step for Simulated Annealing: " + name +
               fio::fmt_apart("(3F10.4)", pv.VLIM1(n), pv.VLIM2(n), pv.DVX(k)));
  }
}

void write_header() {
  for (std::string_view line :
       {"", " => Initial parameters ==>", "", " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
        "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
        "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR",
        "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY", "",
        " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ",
        "                               P9       P10       P11       P12       P13       P14       P15       P16", ""})
    to_listing(line);
}

// The angles of a rigid-body atom, read in degrees, in radians: the group
// angles of a group's first atom and the angles of its internal
// coordinates.
void angles_to_radians(int atom) {
  for (int slot : Rigid_Body_Angle_Slots(atom)) to_radians(Atom_Parameters.Atom_Value(atom, slot));
}

void rigid_body_atom(int phase, int atom, int index, const std::array<float, 3>& position) {
  Atom_Parameters_Type& A = Atom_Parameters;
  const std::size_t i = zero_based(atom);
  detail::store_multiplicity(phase, atom, index, position);
  const int group = A.Vek[i];  // Ikv: the atom's rigid group, 0 outside one
  const std::vector<float> p = detail::atom_parameters(atom, 1, 16, false);
  const auto values = [&](int first, int count) {
    return std::vector<float>(p.begin() + (first - 1), p.begin() + (first - 1 + count));
  };
  if (group != 0) {
    to_listing(detail::atom_row_start(atom) + std::string(12, ' ') +
               fio::fmt_apart("(6F10.5,2F10.3,2I5)", values(1, 6), p[6], p[7], A.Spc[i], A.Mult[i]));
  } else {
    to_listing(detail::atom_row_start(atom) + std::string(12, ' ') +
               fio::fmt_apart("(8F10.5,2I5)", values(1, 8), A.Spc[i], A.Mult[i]));
  }
  to_listing(std::string(lead) + "Codes: " + fio::fmt_apart("(8F10.2)", detail::atom_parameters(atom, 1, 8, true)));
  if (group != 0) {
    to_listing(std::string(lead) + " P9--> " +
               fio::fmt_apart("(F10.5,2F10.3,3F10.5,2F10.3)", p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]));
  } else {
    to_listing(std::string(lead) + " P9--> " + fio::fmt_apart("(8F10.5)", values(9, 8)));
  }
  to_listing(std::string(lead) + "Codes: " + fio::fmt_apart("(7F10.2)", detail::atom_parameters(atom, 9, 7, true)));
  if (group < 1) return;
  angles_to_radians(atom);
  // The driver runs an annealing for Cry 3 and -3 alike, a Monte Carlo
  // search for Cry 2 and -2.
  if (std::abs(Run_Flags.Cry) == 2 || std::abs(Run_Flags.Cry) == 3) convert_search_limits();
}

}  // namespace

float detail::atom_codeword(int atom, int slot) {
  const float cell = Atom_Parameters.Atom_Code(atom, slot);
  if (!Codeword_State.Codes_Decoded) return cell;
  return Encode_Codeword(Atom_Parameters.Atom_Number(atom, slot), cell);
}

std::vector<float> detail::atom_parameters(int atom, int first, int count, bool codes) {
  std::vector<float> v;
  for (int k = first; k < first + count; ++k)
    v.push_back(codes ? atom_codeword(atom, k) : Atom_Parameters.Atom_Value(atom, k));
  return v;
}

void List_Rigid_Body_Atoms(int phase) {
  const int first = detail::first_atom_of(phase);
  const int atoms = detail::atom_count(phase);
  Relative_Occupancy.assign(static_cast<std::size_t>(atoms), 0.0f);
  write_header();
  // The multiplicities are those of the positions the groups give the
  // atoms (their atom lines may hold placeholders): placed from the values
  // in radians, which the rows list in degrees.
  Atom_Parameters_Type& A = Atom_Parameters;
  std::vector<std::array<float, Atom_Parameter_Slots>> given(static_cast<std::size_t>(atoms));
  for (int j = 1; j <= atoms; ++j)
    for (int s = 1; s <= Atom_Parameter_Slots; ++s) at1(given, j)[zero_based(s)] = A.Atom_Value(first + j - 1, s);
  for (int j = 1; j <= atoms; ++j) angles_to_radians(first + j - 1);
  const std::vector<std::array<float, 3>> x = detail::atom_positions(phase);
  for (int j = 1; j <= atoms; ++j)
    for (int s = 1; s <= Atom_Parameter_Slots; ++s) A.Atom_Value(first + j - 1, s) = at1(given, j)[zero_based(s)];
  for (int j = 1; j <= atoms && j <= static_cast<int>(x.size()); ++j) rigid_body_atom(phase, first + j - 1, j, at1(x, j));
}

}  // namespace tlvr::engine
