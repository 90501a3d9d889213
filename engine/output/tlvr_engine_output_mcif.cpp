// The magnetic CIF of a commensurate magnetic phase: every atom of the
// magnetic cell (at most four nuclear cells along each axis) in P1, with its
// position and its moment along the crystal axes. The moment of each copy in
// each translated cell is the one the structure factors take
// (Modulated_Moment): m cos(2 pi k.L + phi) for a real moment and one
// vector, the sum of its vectors for an atom of several, each atom with the
// vectors it belongs to. A phase no such cell holds, a phase of helices, a
// phase with a vector not equivalent to its opposite whose opposite the
// list does not hold (its cosine scatters at -k, where the run calculates
// nothing) and a phase with an atom that scatters into the satellites of k
// without those of -k (no real structure does) get no file, the listing and
// the screen say why, and a file an earlier run left under the name is
// removed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>  // lcm
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"  // Set_Phase_Lattice
#include "tlvr_engine_data.h"          // Vector_Equivalent_To_Opposite, Opposite_Vector
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_cif_internal.h"  // Cif_Block_Name
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_propagation_vectors.h"  // k_repeat_cells, k_commensurate_point
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
namespace cs = tlvr::crystallographic_symmetry;
using math_3d::Vec3f;

namespace {

constexpr int largest_multiple = propagation_vectors::largest_commensurate_denominator;
constexpr float duplicate_distance = 0.001f;  // |dx| + |dy| + |dz| in the magnetic cell

struct Entry {
  Vec3f x{};
  Vec3f m{};
  const std::string* label = nullptr;
  const std::string* type = nullptr;
};

void report(const std::string& line) { detail::Report_Line(line); }

int vectors_used(const Phase_Flags_Type& f) {
  if (f.Nvk == 0) return 1;
  return f.Nvk_Minus == "Y" ? f.Nvk / 2 : f.Nvk;
}

std::array<float, 3> stored_vector(int phase, int i) {
  const auto& kv = at1(Phase_Blocks, phase).K_Vector;
  return i >= 1 && i <= static_cast<int>(kv.size()) ? at1(kv, i) : std::array<float, 3>{};
}

// The centring vectors of the phase's lattice, the origin left out.
std::vector<Vec3f> centring_vectors(int phase) {
  Set_Phase_Lattice(phase);
  std::vector<Vec3f> vectors;
  for (int c = 2; c <= cs::Lat_Num; ++c) {
    const auto& t = at1(cs::Lat_Tr, c);
    vectors.push_back({t[0], t[1], t[2]});
  }
  cs::init_err_symm();
  return vectors;
}

Vec3f operator_image(const crystallographic_symmetry::Seitz_Operator_Type& op, const Vec3f& x) {
  Vec3f y{};
  for (int r = 0; r < 3; ++r)
    y[r] = op.Rotation[r][0] * x[0] + op.Rotation[r][1] * x[1] + op.Rotation[r][2] * x[2] + op.Translation[r];
  return y;
}

// The kept entries: an entry is dropped when an earlier kept one lies within
// the duplicate distance, compared across the cell edges. Kept positions are
// binned on a grid of that spacing, so each test looks at 27 bins.
std::vector<bool> keep_flags(const std::vector<Entry>& entries) {
  constexpr int bins = static_cast<int>(1.0f / duplicate_distance);
  const auto bin = [](float u) { return std::clamp(static_cast<int>(std::floor(u * bins)), 0, bins - 1); };
  const auto key = [](int i, int j, int k) {
    const auto wrap = [](int n) { return (n % bins + bins) % bins; };
    return (static_cast<long long>(wrap(i)) * bins + wrap(j)) * bins + wrap(k);
  };
  const auto near = [](float a, float b) {
    const float d = a - b;
    return std::fabs(d - std::round(d));
  };
  std::unordered_map<long long, std::vector<std::size_t>> kept;
  std::vector<bool> keep(entries.size(), false);
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const Vec3f& x = entries[n].x;
    const int i = bin(x[0]), j = bin(x[1]), k = bin(x[2]);
    bool duplicate = false;
    for (int di = -1; di <= 1 && !duplicate; ++di)
      for (int dj = -1; dj <= 1 && !duplicate; ++dj)
        for (int dk = -1; dk <= 1 && !duplicate; ++dk) {
          const auto found = kept.find(key(i + di, j + dj, k + dk));
          if (found == kept.end()) continue;
          for (std::size_t m : found->second) {
            const Vec3f& y = entries[m].x;
            if (near(x[0], y[0]) + near(x[1], y[1]) + near(x[2], y[2]) <= duplicate_distance) {
              duplicate = true;
              break;
            }
          }
        }
    if (duplicate) continue;
    keep[n] = true;
    kept[key(i, j, k)].push_back(n);
  }
  return keep;
}

// The first vector of the list, as it stands (a refined k included), that
// is not equivalent to its opposite and has no opposite in the list: the
// real structure of its cosine scatters into the satellites of -k too,
// which the run does not calculate. 0 when there is none.
int vector_without_opposite(int phase) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  for (int v = 1; v <= f.Nvk; ++v)
    if (!Vector_Equivalent_To_Opposite(phase, v) && Opposite_Vector(phase, v) == 0) return v;
  return 0;
}

// The first magnetic atom of the phase that takes a vector not equivalent to
// its opposite without the opposite (Vek n > 0): it scatters into the
// satellites of k and not into those of -k, which no real arrangement of
// moments does. 0 when every atom takes both (Vek 0 or -n).
int atom_without_opposite_vector(int phase, int first, int last) {
  for (int i = first; i <= last; ++i) {
    const int nt = at1(Atom_Parameters.N_t, i);
    if (nt == 0 || nt == 2) continue;
    const int vek = at1(Atom_Parameters.Vek, i);
    if (vek > 0 && !Vector_Equivalent_To_Opposite(phase, vek)) return i;
  }
  return 0;
}

// The name of the file's data block: the phase's name as CIF allows it.
std::string block_name(int phase) {
  const std::string name = detail::Cif_Block_Name(text::cut_to(at1(Phase_Commands, phase).Phase_Name, 30),
                                                  "phase_" + std::to_string(phase));
  return su::l_case(name) == "global" ? "phase_" + std::to_string(phase) : name;
}

// A vector as the control file holds it: "(0.5000079,0,0)", each component
// with at most seven decimals, so that one the rule does not take for a
// fraction is not written as that fraction.
std::string vector_text(const std::array<float, 3>& k) {
  std::string text = "(";
  for (std::size_t c = 0; c < 3; ++c) {
    if (c > 0) text += ",";
    text += std::string(text::stripped(fio::fmt("(F12.7)", k[c])));
    while (text.back() == '0' && text.find('.') != std::string::npos) text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text + ")";
}

std::string with_sd(float value, float sd) {
  std::string t;
  su::setnum_std(value, sd, t);
  return std::string(text::trimmed(t));
}

}  // namespace

void Write_Mcif_File(int phase, int atom_offset) {
  if (phase < 1 || phase > Max_Phases) return;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const std::string symbol(text::trimmed(sym.Space_Group_Symbol));

  // 1-2. Propagation vectors and the multiples of the magnetic cell: the
  // smallest cell that every vector repeats in, by the rule that decides the
  // kind of each vector for the structure factors too (an incommensurate
  // vector repeats in none).
  const int m = vectors_used(f);
  std::array<int, 3> N{1, 1, 1};
  bool repeats = true;
  if (f.Nvk != 0)
    for (int i = 1; i <= m; ++i) {
      const std::array<float, 3> k = stored_vector(phase, i);
      const std::optional<std::array<int, 3>> cells = propagation_vectors::k_repeat_cells(k);
      if (!cells) {
        repeats = false;
        break;
      }
      for (std::size_t c = 0; c < 3; ++c) N[c] = std::lcm(N[c], (*cells)[c]);
    }
  const std::string name = std::string(text::trimmed(Control_Code)) + std::to_string(phase) + ".mcif";
  const std::array<Engine_File_Mark, 1> marks = {detail::Mcif_Mark()};
  // No file: the reason on the screen and in the listing, and a file of the
  // engine's that an earlier run left under the name is removed and said
  // so, so that none is taken for this run's structure (a user's file is
  // kept).
  const auto no_file = [&](const std::string& reason) {
    report(" => WARNING!: no magnetic CIF file for phase " + std::to_string(phase) + ": " + reason);
    for (const std::string& removed : Remove_Earlier_Engine_File(name, marks))
      report(" => The magnetic CIF file " + removed + " of an earlier run is removed: it describes no structure of "
             "this run");
  };
  if (!repeats || N[0] > largest_multiple || N[1] > largest_multiple || N[2] > largest_multiple) {
    no_file("its propagation vectors repeat in no magnetic cell of at most 4 nuclear cells along each axis");
    return;
  }
  if (f.Hel == 2) {
    no_file("its moments are described by helices in real space");
    return;
  }
  if (const int v = vector_without_opposite(phase); v != 0) {
    const std::string k = "k" + std::to_string(v);
    no_file("its propagation vector " + k + " = " + vector_text(stored_vector(phase, v)) +
            " is not equivalent to its opposite and the list holds no -" + k +
            ": its moments would scatter into the satellites of -" + k + " too, which the run does not calculate");
    return;
  }
  const int first = std::max(atom_offset, 0) + 1;
  const int last = std::min(std::max(atom_offset, 0) + f.Nat, Max_Atoms);
  if (const int atom = atom_without_opposite_vector(phase, first, last); atom != 0) {
    const int vek = at1(Atom_Parameters.Vek, atom);
    const std::string k = "k" + std::to_string(vek);
    no_file("its atom " + std::string(text::trimmed(at1(Atom_Parameters.Atom_Label, atom))) + " (Vek " +
            std::to_string(vek) + ") scatters into the satellites of " + k + " and not into those of -" + k +
            ", as no real arrangement of moments does (Vek 0 or -" + std::to_string(vek) + " takes both)");
    return;
  }

  // 4-5. Translations of the magnetic cell.
  const std::vector<Vec3f> centrings = centring_vectors(phase);
  std::vector<Vec3f> translations;
  for (int i = 0; i < N[0]; ++i)
    for (int j = 0; j < N[1]; ++j)
      for (int k = 0; k < N[2]; ++k) {
        const Vec3f L{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
        translations.push_back(L);
        for (const Vec3f& c : centrings) translations.push_back({L[0] + c[0], L[1] + c[1], L[2] + c[2]});
      }

  // 7-9. The entries of every atom, operator and translation, each with the
  // moment of its copy in its cell.
  const bool basis = f.Isy == -2;
  const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  const int nsym = std::min({sym.Nsym, static_cast<int>(group.SymOp.size()), Max_Symmetry_Operators});
  const bool centric = sym.Cen == 2;
  const Atom_Parameters_Type& a = Atom_Parameters;
  std::vector<std::string> labels, types;
  labels.reserve(static_cast<std::size_t>(std::max(last - first + 1, 0)));
  types.reserve(labels.capacity());
  for (int i = first; i <= last; ++i) {
    labels.emplace_back(text::trimmed(at1(a.Atom_Label, i)));
    types.emplace_back(text::trimmed(at1(a.Atom_Type, i)));
  }
  std::vector<Entry> entries;
  const auto add = [&](const Vec3f& p, const std::array<double, 3>& moment, std::size_t atom) {
    Entry e;
    for (int c = 0; c < 3; ++c) {
      e.x[c] = math_general::modulo_lat(p[c] / static_cast<float>(N[c]));
      e.m[c] = static_cast<float>(moment[static_cast<std::size_t>(c)]);
    }
    e.label = &labels[atom];
    e.type = &types[atom];
    entries.push_back(e);
  };
  for (int i = first; i <= last; ++i) {
    const int nt = at1(a.N_t, i);
    if (basis && (nt == 0 || nt == 2)) continue;
    const auto atom = static_cast<std::size_t>(i - first);
    const Vec3f x{a.Atom_Value(i, 1), a.Atom_Value(i, 2), a.Atom_Value(i, 3)};
    for (int s = 1; s <= nsym; ++s) {
      const Vec3f p = operator_image(at1(group.SymOp, s), x);
      const Vec3f q{-p[0], -p[1], -p[2]};
      for (const Vec3f& L : translations) {
        const std::array<double, 3> cell{L[0], L[1], L[2]};
        add({p[0] + L[0], p[1] + L[1], p[2] + L[2]}, Modulated_Moment(phase, i, s, false, cell), atom);
        if (centric) add({q[0] + L[0], q[1] + L[1], q[2] + L[2]}, Modulated_Moment(phase, i, s, true, cell), atom);
      }
    }
  }
  const std::vector<bool> keep = keep_flags(entries);  // 10

  // 12. The file.
  // A file of the user's under the name is kept.
  const std::string file = Engine_Output_Name_Said(name, marks, "magnetic CIF");
  if (file.empty()) return;
  int unit = -1;
  su::get_logunit(unit);
  if (unit < 0 || fio::open_unit(unit, file, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    report(" => Error opening the magnetic CIF file: " + file);
    Note_Output_Not_Opened(file);
    return;
  }
  const auto line = [unit](std::string_view text) { fio::write_record(unit, text); };
  for (const std::string& head : marks[0].lines) line(head);
  line("#  ---------------------------------------------");
  line("# This is a simple mCIF in P1 in the magnetic unit cell");
  line("# This is valid only for simple commensurate structures");
  line("# (waiting for a more appropriate tool in the future...)");
  line("# MagCIF file for: " + std::string(text::trimmed(at1(Phase_Commands, phase).Phase_Name)));
  std::string date;
  system_helpers::print_date_time(std::nullopt, &date);
  line(text::trimmed(date));
  line(" ");
  line("data_" + block_name(phase));
  for (const char* l :
       {"_citation_journal_abbrev ?", "_citation_journal_volume ?", "_citation_page_first     ?",
        "_citation_page_last      ?", "_citation_article_id     ?", "_citation_year           ?", "loop_",
        "_citation_author_name", "?", "", "_atomic_positions_source_database_code_ICSD  ?",
        "_atomic_positions_source_other    .  ", "", "_Neel_temperature  ?", "_magn_diffrn_temperature  ?",
        "_exptl_crystal_magnetic_properties_details", ";", ";", "_active_magnetic_irreps_details", ";", ";", " ",
        "_magnetic_space_group_standard_setting  'no'"})
    line(l);
  line("_parent_space_group.name_H-M  \"" + symbol + "\"");
  for (const char* l : {"", "_space_group.magn_number_BNS  ?", "_space_group.magn_name_BNS    ?",
                        "_space_group.magn_number_OG   ?", "_space_group.magn_name_OG     ?", "", "loop_",
                        "_irrep_id", "_irrep_dimension", "_small_irrep_dimension", "_irrep_direction_type",
                        "_irrep_action", "_irrep_modes_number", " ?  ?  ?  ?  ?  ?", ""})
    line(l);
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
  const char* lengths[3] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    "};
  const char* angles[3] = {"_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
  for (int c = 0; c < 3; ++c)
    line(lengths[c] + with_sd(static_cast<float>(N[c]) * cell.Lengths[c], static_cast<float>(N[c]) * cell.Lengths_Sig[c]));
  for (int c = 0; c < 3; ++c) line(angles[c] + with_sd(cell.Angles[c], cell.Angles_Sig[c]));
  line("");
  line("loop_");
  line("_magnetic_propagation_vector_seq_id");
  line("_magnetic_propagation_vector_kxkykz");
  for (int i = 1; i <= m; ++i) {
    // The fractions the vector stands for, as its moments are written.
    std::string k = su::frac_trans_2dig(propagation_vectors::k_commensurate_point(stored_vector(phase, i)));
    k = std::string(text::trimmed(k));
    if (k.size() >= 2 && k.front() == '(' && k.back() == ')') k = k.substr(1, k.size() - 2);
    line((f.Nvk == 0 ? std::string("GM") : "Kv_" + std::to_string(i)) + "  '" + k + "'");
  }
  for (const char* l : {"", "loop_", "_space_group_symop.magn_id", "_space_group_symop.magn_operation_xyz",
                        "_space_group_symop.magn_operation_mxmymz", "1   x,y,z,+1  mx,my,mz", "", "loop_",
                        "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                        "_atom_site_fract_z", "_atom_site_occupancy"})
    line(l);
  // 11. Labels numbered within each run of one atom label.
  std::vector<std::string> site_labels(entries.size());
  const std::string* group_label = nullptr;
  int counter = 0;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    if (!keep[n]) continue;
    if (group_label == nullptr || *entries[n].label != *group_label) {
      group_label = entries[n].label;
      counter = 0;
    }
    site_labels[n] = text::cut_to(*entries[n].label + "_" + std::to_string(++counter), 8);
  }
  for (std::size_t n = 0; n < entries.size(); ++n) {
    if (!keep[n]) continue;
    const Entry& e = entries[n];
    line(fio::fmt("(A8,A6,3F14.5,F8.4)", text::pad_to(site_labels[n], 8),
                  std::string(6 - std::min<std::size_t>(e.type->size(), 6), ' ') + text::cut_to(*e.type, 6), e.x,
                  1.0f));
  }
  for (const char* l : {"", "loop_", "_atom_site_moment_label", "_atom_site_moment_crystalaxis_x",
                        "_atom_site_moment_crystalaxis_y", "_atom_site_moment_crystalaxis_z"})
    line(l);
  for (std::size_t n = 0; n < entries.size(); ++n)
    if (keep[n]) line(fio::fmt("(A8,3F14.5)", text::pad_to(site_labels[n], 8), entries[n].m));
  line("");
  fio::close_unit(unit);
}

}  // namespace tlvr::engine
