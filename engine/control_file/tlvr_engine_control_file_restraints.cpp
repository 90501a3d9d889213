// The soft restraints of a phase, its last records: distances and angles,
// whose atom labels are resolved to the global atom numbers, and magnetic
// moments.
#include <algorithm>  // find, max, min
#include <array>
#include <string>
#include <vector>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

using namespace detail;

namespace {

namespace fio = tlvr::fortran_io;

// A sigma below the floor, including 0 or a negative one, is replaced by the default, which is
// larger than the floor. A distance sigma of 0 becomes 1.0e-5, while 5.0e-8 is above the floor and
// is kept as given.
constexpr float distance_sigma_floor = 1.0e-8f;
constexpr float distance_sigma_default = 1.0e-5f;
// The angle limits are ten times those of the distances: 5.0e-8 is below this floor and becomes
// 1.0e-4.
constexpr float angle_sigma_floor = 1.0e-7f;
constexpr float angle_sigma_default = 1.0e-4f;

// Atoms numbered over all phases: phase n starts after the atoms of phases
// 1..n-1; an offset beyond the atom slots leaves nothing to resolve.
int atom_offset(int phase) {
  // Summed in a wider type so that large counts cannot overflow before the cap; a negative Nat
  // counts as 0. With Nat of 10, -1 and 5, phase 4 gets offset 15 and its first atom is number 16.
  long long offset = 0;
  for (int k = 1; k < phase; ++k) offset += std::max(at1(Phase_Flags, k).Nat, 0);
  return static_cast<int>(std::min<long long>(offset, Max_Atoms));
}

// Each restraint takes, for each of its labels, the number of the last atom
// of the phase bearing it that is met before all its labels are found.
template <std::size_t N>
void resolve_labels(const std::array<std::string, N>& labels, std::array<int, N>& atoms, std::array<bool, N>& found,
                    int atom) {
  // Ends the search for this restraint once every label has an atom. For labels Fe1 and O1 and
  // atoms 3 Fe1, 5 Fe1, 6 O1, 7 Fe1, the result is 5 and 6: atom 5 overwrites 3, and atom 7 comes
  // too late.
  if (std::find(found.begin(), found.end(), false) == found.end()) return;
  const std::string& label = at1(Atom_Parameters.Atom_Label, atom);
  // The loop does not stop at a match, so one atom can fill several places when a restraint names
  // the same label twice.
  for (std::size_t k = 0; k < N; ++k) {
    if (!text::blank_padded_equal(label, labels[k])) continue;
    atoms[k] = atom;
    found[k] = true;
  }
}

// N is the number of labels in a restraint, 2 for distances and 3 for angles. One pass over the
// atoms of the phase serves all restraints; a label that no atom bears leaves its Atom entry as
// constructed.
template <class Restraint, std::size_t N>
void resolve_all(int phase, std::vector<Restraint>& restraints) {
  const int offset = atom_offset(phase);
  const int nat = at1(Phase_Flags, phase).Nat;
  // The flags start out false and are kept per restraint, so one restraint being complete does not
  // stop the search for the others.
  std::vector<std::array<bool, N>> found(restraints.size());
  for (int j = 1; j <= nat && offset + j <= Max_Atoms; ++j)
    for (std::size_t r = 0; r < restraints.size(); ++r)
      resolve_labels<N>(restraints[r].Label, restraints[r].Atom, found[r], offset + j);
}

// A negative count passes, and the reading loops then take no records. The message spells out 500,
// so it has to be changed along with Max_Restraints.
bool count_within_limit(int count, const char* kind, int phase) {
  if (count <= Max_Restraints) return true;
  Set_Reader_Error(100, {std::string(" More than 500 ") + kind + " restraints for phase " + fio::fmt("(I3)", phase)});
  return false;
}

}  // namespace

// Takes the records in the fixed order distances, angles, moments, as many as the phase's flags
// state. The atoms of the phase must already be stored, since labels are compared with them. A
// failed read returns at once: restraints read so far stay stored, but those of the unfinished
// kind are not yet resolved.
void Read_Soft_Constraints(int phase) {
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  Soft_Restraints_Type& restraints = at1(Soft_Restraints, phase);
  // Cleared before the counts are checked, so a phase that fails the check keeps nothing from an
  // earlier reading.
  restraints = Soft_Restraints_Type{};
  if (!count_within_limit(flags.Dis, "distance", phase) || !count_within_limit(flags.Ang, "angle", phase) ||
      !count_within_limit(flags.Mom, "moment", phase))
    return;

  for (int r = 0; r < flags.Dis; ++r) {
    // The field string has one character per value: "44ifffff" is two labels, the code, three
    // translation components, the distance and its sigma. It must stay in step with the labels
    // text and the variables passed.
    Distance_Restraint_Type d;
    if (!Read_Data_Record({.fields = "44ifffff",
                           .what = "distance restraint " + std::to_string(r + 1) + " of phase " + std::to_string(phase) +
                                   " (Dis = " + std::to_string(flags.Dis) + ")",
                           .labels = "Atom1 Atom2 Code x y z Distance Sigma"},
                          d.Label[0], d.Label[1], d.Code, d.Translation, d.Distance, d.Sigma)) return;
    // Labels are cut to the restraint width before resolve_all() compares them with the atom
    // labels.
    for (std::string& l : d.Label) l = text::cut_to(l, restraint_label_width);
    if (d.Sigma < distance_sigma_floor) d.Sigma = distance_sigma_default;
    restraints.Distances.push_back(d);
  }
  resolve_all<Distance_Restraint_Type, 2>(phase, restraints.Distances);

  for (int r = 0; r < flags.Ang; ++r) {
    Angle_Restraint_Type a;
    if (!Read_Data_Record({.fields = "444iiffffffff",
                           .what = "angle restraint " + std::to_string(r + 1) + " of phase " + std::to_string(phase) +
                                   " (Ang = " + std::to_string(flags.Ang) + ")",
                           .labels = "Atom1 Atom2 Atom3 Code1 Code2 x1 y1 z1 x2 y2 z2 Angle Sigma"},
                          a.Label[0], a.Label[1], a.Label[2], a.Code[0], a.Code[1], a.Translation,
                          a.Angle, a.Sigma))
      return;
    for (std::string& l : a.Label) l = text::cut_to(l, restraint_label_width);
    if (a.Sigma < angle_sigma_floor) a.Sigma = angle_sigma_default;
    restraints.Angles.push_back(a);
  }
  resolve_all<Angle_Restraint_Type, 3>(phase, restraints.Angles);

  for (int r = 0; r < flags.Mom; ++r) {
    Moment_Restraint_Type m;
    if (!Read_Data_Record({.fields = "2ff",
                           .what = "moment restraint " + std::to_string(r + 1) + " of phase " + std::to_string(phase) +
                                   " (Mom = " + std::to_string(flags.Mom) + ")",
                           .labels = "Atom Moment Sigma"},
                          m.Label, m.Moment, m.Sigma))
      return;
    // Moment restraints keep a label of at most two characters and are not resolved to atom
    // numbers; their sigma is stored as read, with no floor.
    m.Label = text::cut_to(m.Label, 2);
    restraints.Moments.push_back(m);
  }
}

}  // namespace tlvr::engine
