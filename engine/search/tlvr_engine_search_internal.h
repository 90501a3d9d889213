// Inside the search units: the walk over the places of a phase that carry
// parameter numbers, the marks of the parameters already met, and the
// listing units.
#pragma once

#include <algorithm>  // clamp, fill
#include <cstdlib>    // abs

#include <string>
#include <string_view>

#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::search_detail {

inline constexpr int listing_unit = 7;
inline constexpr int summary_unit = 8;
inline constexpr int atom_place_base = 65;  // an atom place is a x 65 + slot

// Writes the line with the format on the listing and the summary (those
// open).
inline void To_Listings(std::string_view format, std::string_view line) {
  for (int unit : {listing_unit, summary_unit})
    if (fortran_io::is_unit_open(unit)) fortran_io::write_formatted(unit, format, std::string(line));
}

// The value of a searched quantity (parameter `number`) as the reports and
// logs show it: a rigid-body angle, which the search holds in radians, in
// degrees; anything else as it is.
float Shown_Value(int number, float value);
// The note that names the unit of the angles among the searched parameters
// 1..np (ILI): "  Rigid-body angles in degrees:" and their names; empty when
// none is an angle.
std::string Angle_Unit_Note(int np);

// The magnetic-domain set of the phase, or none.
inline Magnetic_Domain_Set_Type* Domain_Set_Of(int phase) { return detail::Phase_Domain_Set(phase); }
inline int Domain_Count_Of(const Magnetic_Domain_Set_Type& set) { return std::clamp(set.Domain_Count, 0, Max_Domains); }

enum class Place_Kind { atom, profile, domain };
// One place: its value, parameter number and multiplier, and where it is
// (a x 65 + slot, the profile slot, or d / nd + d for the populations).
struct Place {
  float& value;
  int number;
  float multiplier;
  Place_Kind kind;
  int where;
};

// Calls f(place) for every place of the phase in the walking order, the
// families chosen: the atoms offset+1 .. offset+nat with their slots 1..64,
// the profile slots 1..1800 of the phase in the pattern, the two populations
// of each domain of its set.
template <class F>
void For_Each_Place(int pattern, int phase, int offset, int nat, bool atoms, bool profile, bool domains, F&& f) {
  if (atoms) {
    Atom_Parameters_Type& A = Atom_Parameters;
    offset = std::clamp(offset, 0, Max_Atoms);
    nat = std::clamp(nat, 0, Max_Atoms - offset);
    for (int a = offset + 1; a <= offset + nat; ++a)
      for (int s = 1; s <= Atom_Parameter_Slots; ++s)
        f(Place{A.Atom_Value(a, s), A.Atom_Number(a, s), A.Atom_Code(a, s), Place_Kind::atom, a * atom_place_base + s});
  }
  if (profile) {
    Profile_Parameters_Type& P = Profile_Parameters;
    if (P.Profile_Value.contains({phase, 1, pattern}))
      for (int s = 1; s <= Profile_Parameter_Slots; ++s)
        f(Place{P.Profile_Value(phase, s, pattern), P.Profile_Number(phase, s, pattern),
                P.Profile_Code(phase, s, pattern), Place_Kind::profile, s});
  }
  if (domains) {
    Magnetic_Domain_Set_Type* set = Domain_Set_Of(phase);
    if (!set) return;
    const int nd = Domain_Count_Of(*set);
    for (int d = 1; d <= nd; ++d)
      for (int c = 0; c < 2; ++c)
        f(Place{at1(set->Population, d)[static_cast<std::size_t>(c)],
                at1(set->Population_Number, d)[static_cast<std::size_t>(c)],
                at1(set->Population_Code, d)[static_cast<std::size_t>(c)], Place_Kind::domain, c == 0 ? d : nd + d});
  }
}

// The marks of the parameter numbers already met in one walk (IANA).
inline void Clear_Marks() {
  if (Parameter_Vector.IANA.allocated()) Parameter_Vector.IANA.fill(0);
}
// Whether the number is a parameter the arrays by number hold.
inline bool Has_Number(int number) { return number >= 1 && Parameter_Vector.IANA.contains({number}); }
// Whether the number is searched (it has a limits line).
inline bool Searched(int number) { return Has_Number(number) && Parameter_Vector.NUMPAR.contains({number}) &&
                                          Parameter_Vector.NUMPAR(number) != 0; }

// Gives every searched parameter of the places walked a new value: the
// first place of parameter p takes value_of(p) (SHF(p) the shift), every
// further place moves by its multiplier times that shift. The families as
// For_Each_Place takes them.
template <class F>
void Move_Searched_Places(int pattern, int phase, int offset, int nat, bool atoms, bool profile, bool domains,
                          F&& value_of) {
  Parameter_Vector_Type& V = Parameter_Vector;
  Clear_Marks();
  For_Each_Place(pattern, phase, offset, nat, atoms, profile, domains, [&](const Place& p) {
    if (!Searched(p.number)) return;
    if (V.IANA(p.number) == 0) {
      const float value = value_of(p.number);
      V.SHF(p.number) = value - p.value;
      V.IANA(p.number) = 1;
      p.value = value;
    } else {
      p.value += p.multiplier * V.SHF(p.number);
    }
  });
}

// The population of a domain place: population 2 of domain d - nd when
// d > nd, else population 1 of domain d.
inline float& Domain_Population(Magnetic_Domain_Set_Type& set, int d, float*& multiplier) {
  const int nd = Domain_Count_Of(set);
  const int domain = d > nd ? d - nd : d;
  const std::size_t member = d > nd ? 1 : 0;
  multiplier = &at1(set.Population_Code, domain)[member];
  return at1(set.Population, domain)[member];
}
// The dependent population of the set: population 1 of its last domain, or
// population 2 with the chirality flag.
inline float& Dependent_Population(Magnetic_Domain_Set_Type& set) {
  const int nd = Domain_Count_Of(set);
  return at1(set.Population, nd)[set.Chirality ? 1 : 0];
}

}  // namespace tlvr::engine::search_detail
