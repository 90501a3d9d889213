// The structures of a phase refined by symmetry modes: the structure of each
// single mode (or of each irreducible representation) on the listing and in
// a scene file with its displacements as arrows, and the final structure of
// all modes with standard deviations on the listing, the summary and in the
// QZF file that the bond-valence analysis reads. The final positions then
// replace the reference positions of the phase's atoms.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_pxt_internal.h"
#include "tlvr_engine_output_qzf_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using qzf::Put_At;
using qzf::Value_Text;

namespace {

// Turns the refined mode amplitudes of one phase into atom positions and writes them out. prepare
// first copies the reference positions, mode records and symmetry texts into a Mode_Phase; the
// structures per mode or per irreducible representation and the final one are all built from that
// copy, as x0 plus coefficient times mode vector times amplitude. The final step writes the sums
// back to Atom_Parameters. Listing and summary lines are dropped when their unit is not open, and
// an output file that cannot be opened is reported without stopping the rest.
constexpr int first_amplitude_slot = 97;  // amplitude k in profile slot 97 + k
constexpr int summary_unit = 8;
constexpr int max_irreps = 48;
constexpr const char* box_line = "box -0.29 1.29  -0.31 1.31 -0.25 1.25";

using V3 = std::array<double, 3>;

void listing(std::string_view line) {
  if (fio::is_unit_open(listing_file_unit)) fio::write_record(listing_file_unit, line);
}
void summary(std::string_view line) {
  if (fio::is_unit_open(summary_unit)) fio::write_record(summary_unit, line);
}
void report(const std::string& line) { detail::Report_Line(line); }

// A copy taken before any position changes. Atom j of the phase, counted from 1, is atom offset +
// j of the shared tables and element j - 1 of reference; symm and msym have the same length and
// are read with one index.
struct Mode_Phase {
  int phase = 0;
  int offset = 0;
  int nat = 0;
  int amplitudes = 0;
  std::string stem;
  std::vector<Mode_Vector_Type> records;
  std::vector<V3> reference;  // x0 of each atom
  std::vector<std::string> symm, msym;
  std::string spaceg, cell;
  char lattice = 'P';
};

// Reads amplitude k, counted from 1: k = 3 is slot 100. A number outside the slots gives 0, so a
// record that names such a mode moves nothing.
float amplitude(const Mode_Phase& m, int k) {
  if (k < 1 || first_amplitude_slot + k > Profile_Parameter_Slots) return 0.0f;
  return Profile_Parameters.Profile_Value(m.phase, first_amplitude_slot + k, 1);
}
float amplitude_sd(const Mode_Phase& m, int k) {
  if (k < 1 || first_amplitude_slot + k > Profile_Parameter_Slots) return 0.0f;
  return qzf::Refined_Sd(Profile_Parameters.Profile_Number(m.phase, first_amplitude_slot + k, 1));
}
std::string amplitude_name(const Mode_Phase& m, int k) {
  const std::vector<std::string>& names = at1(Symmetry_Modes.Phase, m.phase).Amplitude_Name;
  return k >= 1 && k <= static_cast<int>(names.size()) ? text::pad_to(at1(names, k), 14) : std::string(14, ' ');
}
// A mode without a flag gets -1, which means listing only. A flag of 0 or above gives a single
// mode its scene file, and 1 adds arrows; on the first amplitude, 2 or -2 selects whole
// representations instead, 2 with arrows.
int display_flag(const Mode_Phase& m, int k) {
  const auto& flags = at1(Symmetry_Modes.Phase, m.phase).Amplitude_Flags;
  return k >= 1 && k <= static_cast<int>(flags.size()) ? at1(flags, k) : -1;
}

std::string label_of(int atom) { return std::string(text::trimmed(at1(Atom_Parameters.Atom_Label, atom))); }

// The MSYM text of an operator: translations blanked, x, y, z as u, v, w.
std::string msym_text(std::string_view symop) {
  std::string t(symop.substr(0, std::min<std::size_t>(symop.size(), 40)));
  for (char& c : t) {
    if (c == '+' || c == '/' || (c >= '1' && c <= '9')) c = ' ';
    if (c == 'x') c = 'u';
    if (c == 'y') c = 'v';
    if (c == 'z') c = 'w';
  }
  // Blanking the digits of a translation can leave a lone minus: "x-1/2,y,z" packs to "u-,v,w",
  // and dropping a minus that stands before a comma gives "u,v,w".
  std::string packed = string_utilities::pack_string(t), out;
  for (std::size_t i = 0; i < packed.size(); ++i)
    if (!(packed[i] == '-' && i + 1 < packed.size() && packed[i + 1] == ',')) out += packed[i];
  return string_utilities::pack_string(out);
}

Mode_Phase prepare(int phase, int atoms) {
  Mode_Phase m;
  m.phase = phase;
  // After phases with 4 and 3 atoms the offset is 7, and the first atom of this phase is number 8.
  // A negative count adds nothing.
  for (int p = 1; p < phase; ++p) m.offset += std::max(at1(Phase_Flags, p).Nat, 0);
  // The atom count is cut to the room left behind the offset, so offset + j stays within
  // Max_Atoms.
  m.nat = std::clamp(atoms, 0, std::max(Max_Atoms - m.offset, 0));
  m.amplitudes = at1(Symmetry_Modes.Phase, phase).N_Amplitudes;
  m.stem = std::string(text::trimmed(Control_Code)) + "_" + std::to_string(phase);
  // Without a list of records for the phase, records stays empty and every structure equals the
  // reference.
  if (static_cast<std::size_t>(phase) <= Symmetry_Modes.Vector_Modes.size()) {
    const std::vector<Mode_Vector_Type>& v = at1(Symmetry_Modes.Vector_Modes, phase);
    const int n = std::min(at1(Symmetry_Modes.Phase, phase).N_vector_modes, static_cast<int>(v.size()));
    m.records.assign(v.begin(), v.begin() + std::max(n, 0));
  }
  for (int j = 1; j <= m.nat; ++j) {
    const int a = m.offset + j;
    // These are the undisplaced positions only as long as final_structure has not yet overwritten
    // them.
    m.reference.push_back({Atom_Parameters.Atom_Value(a, 1), Atom_Parameters.Atom_Value(a, 2),
                           Atom_Parameters.Atom_Value(a, 3)});
  }
  const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, phase);
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
  m.spaceg = "SPACEG " + text::pad_to(g.HM_Symbol, space_group_symbol_width);
  m.cell = fio::fmt("(A,3F11.5,3F11.4)", "CELL ", cell.Lengths, cell.Angles);
  m.lattice = g.Latt_Letter == ' ' ? text::pad_to(g.HM_Symbol, 1)[0] : g.Latt_Letter;
  // A Centro_Code of 0 doubles the operators just as 2 does: 4 reduced operators give 4 for code 1
  // and 8 for code 0 or 2. The size of the operator list caps the count.
  const int product = g.Num_Reduced * g.Centro_Code;
  const int count = std::min(product == 0 ? 2 * g.Num_Reduced : product, static_cast<int>(g.SymopSymb.size()));
  for (int i = 1; i <= count; ++i) {
    const std::string& op = at1(g.SymopSymb, i);
    m.symm.push_back("SYMM " + std::string(text::trimmed(op)));
    m.msym.push_back("MSYM " + msym_text(op) + ", 0.0");
  }
  return m;
}

// The structure of a set of records: x0 plus the records of each atom.
using Record_Filter = bool (*)(const Mode_Vector_Type&, int, const std::string&);
// Records are matched to atoms by label, so atoms with equal labels are shifted alike. take picks
// the records; being a plain function pointer it can hold no captures, so key and irrep are handed
// through to it. An x of 0.25 with Coeff 0.5, Vx 0.1 and amplitude 0.4 becomes 0.27.
std::vector<V3> structure_of(const Mode_Phase& m, int key, const std::string& irrep, Record_Filter take) {
  std::vector<V3> x = m.reference;
  for (int j = 1; j <= m.nat; ++j) {
    const std::string label = label_of(m.offset + j);
    for (const Mode_Vector_Type& r : m.records) {
      if (!take(r, key, irrep) || std::string(text::trimmed(r.Atm)) != label) continue;
      const double A = amplitude(m, r.Nm);
      V3& p = x[static_cast<std::size_t>(j - 1)];
      p[0] += r.Coeff * r.Vx * A;
      p[1] += r.Coeff * r.Vy * A;
      p[2] += r.Coeff * r.Vz * A;
    }
  }
  return x;
}

// d is in cell fractions, and the metric tensor GD makes it a length: 0.02 along a 5 angstrom axis
// gives sqrt(0.02 * 25 * 0.02) = 0.1. A sum that rounds below 0 is cut to 0 before the root.
double distance(const V3& d, const crystal_metrics::Cell_Type& cell) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += d[i] * cell.GD[i][j] * d[j];
  return std::sqrt(std::max(s, 0.0));
}

std::string coordinate(double x) { return Value_Text(static_cast<float>(x), 0.0f); }

// The display text of an atom on its ATOM line in a mode's scene file.
std::string display_text(int atom) {
  return scene::Apply_Colour_Rule(scene::Atom_Display_Text(at1(Atom_Parameters.Atom_Remark, atom)));
}

void arrow_block(int unit, const Mode_Phase& m, const std::vector<V3>& table) {
  double largest = 0.0;
  for (const V3& row : table)
    for (double c : row) largest = std::max(largest, std::fabs(c));
  // The scale brings the largest component to 1.2: with 0.6 in the table it is 2. A structure
  // without displacements takes 1 instead of dividing by 0.
  const float scale = largest > 0.0 ? static_cast<float>(1.2 / largest) : 1.0f;
  fio::write_record(unit, "arrow_disp");
  fio::write_record(unit, "{");
  fio::write_record(unit, std::string("LATTICE ") + m.lattice);
  fio::write_record(unit, "K   0.0   0.0   0.0");
  for (std::size_t i = 0; i < m.symm.size(); ++i) {
    fio::write_record(unit, m.symm[i]);
    fio::write_record(unit, m.msym[i]);
  }
  for (int j = 1; j <= m.nat; ++j) {
    const V3& row = table[static_cast<std::size_t>(j - 1)];
    // An atom that practically does not move gets no arrow.
    if (std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]) < 1.0e-5) continue;
    const int a = m.offset + j;
    std::string line = "MATOM " + label_of(a) + " " + std::string(text::trimmed(at1(Atom_Parameters.Atom_Type, a)));
    line = text::pad_to(line, 17);
    const V3& x0 = m.reference[static_cast<std::size_t>(j - 1)];
    line += fio::fmt("(3F10.5)", static_cast<float>(x0[0]), static_cast<float>(x0[1]), static_cast<float>(x0[2]));
    fio::write_record(unit, std::string(text::trimmed(line)) + "   Scale " + fio::fmt("(F8.4)", scale));
    fio::write_record(unit, "SKP    1   1  " +
                                fio::fmt("(3F10.5)", static_cast<float>(row[0]), static_cast<float>(row[1]),
                                         static_cast<float>(row[2])) +
                                "  0.00000  0.00000  0.00000    0.00000");
  }
  fio::write_record(unit, "}");
}

// One mode's or one irrep's structure: listing lines and, with a unit, the
// scene file's atoms; the displacement table (in tenths of angstrom along
// the axes) for the arrows.
void structure_lines(const Mode_Phase& m, const std::vector<V3>& x, bool reference_positions, int unit,
                     std::vector<V3>& table) {
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(m.phase);
  table.assign(static_cast<std::size_t>(m.nat), V3{});
  for (int j = 1; j <= m.nat; ++j) {
    const int a = m.offset + j;
    const auto i = static_cast<std::size_t>(j - 1);
    const V3& x0 = m.reference[i];
    const V3 d = {x[i][0] - x0[0], x[i][1] - x0[1], x[i][2] - x0[2]};
    // With arrows the atoms stand at x0 and the arrows carry the displacement; otherwise the
    // displaced positions are shown. d is the difference from x0 in both cases.
    const V3& shown = reference_positions ? x0 : x[i];
    std::string line = "Atom ";
    Put_At(line, 6, label_of(a));
    Put_At(line, 13, text::pad_to(at1(Atom_Parameters.Atom_Type, a), 4));
    Put_At(line, 17, coordinate(shown[0]));
    Put_At(line, 29, coordinate(shown[1]));
    Put_At(line, 41, coordinate(shown[2]));
    // Written before the displacement columns are added, since those go to the listing only.
    if (unit > 0) fio::write_record(unit, std::string(text::trimmed(line)) + "  " + display_text(a));
    Put_At(line, 52,
           fio::fmt("(3F10.5,F12.5)", static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]),
                    static_cast<float>(distance(d, cell))));
    listing("     " + line);
    // The axis lengths turn fractions into angstroms and the 10 into tenths: 0.02 along a 5
    // angstrom axis gives 1.
    table[i] = {10.0 * cell.Lengths[0] * d[0], 10.0 * cell.Lengths[1] * d[1], 10.0 * cell.Lengths[2] * d[2]};
  }
}

// Gives -1 on failure, after reporting it; callers write to the unit and close it only when it is
// above 0.
int open_scene(const std::string& name) {
  int unit = -1;
  string_utilities::get_logunit(unit);
  if (unit < 0 || fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    report(" => Error opening the scene file: " + name);
    Note_Output_Not_Opened(name);
    return -1;
  }
  return unit;
}

void scene_head(int unit, const Mode_Phase& m, const std::string& title) {
  fio::write_record(unit, title);
  fio::write_record(unit, m.spaceg);
  fio::write_record(unit, m.cell);
  fio::write_record(unit, box_line);
}

const char* const structure_header =
    "                         X           Y           Z           dx         dy        dz       Dist(A)";

// Each mode gets its listing whatever its flag. Its scene file is opened, filled and closed within
// one pass of the loop, so two modes never share an open unit.
void single_modes(const Mode_Phase& m) {
  for (int k = 1; k <= m.amplitudes; ++k) {
    const int flag = display_flag(m, k);
    const float A = amplitude(m, k);
    int unit = -1;
    if (flag >= 0) {
      unit = open_scene(m.stem + "_mode_" + std::to_string(k) + ".pxt");
      if (unit > 0)
        scene_head(unit, m,
                   fio::fmt("(A,I3,A,F10.5)", "!Title: Structure corresponding to the single mode #", k,
                            " with amplitude " + std::string(text::trimmed(amplitude_name(m, k))) + " :", A));
    }
    listing("");
    listing(fio::fmt_apart("(A,I3,A,F10.5)", " => Structure corresponding to the single mode #", k,
                           " with amplitude " + amplitude_name(m, k) + " :", A));
    listing(structure_header);
    const std::vector<V3> x = structure_of(m, k, {}, [](const Mode_Vector_Type& r, int key, const std::string&) {
      return r.Nm == key;
    });
    std::vector<V3> table;
    // Flag 1 puts the atoms at the reference here and draws the arrows below. The two conditions
    // have to agree, as arrows on displaced atoms would show the shift twice.
    structure_lines(m, x, flag == 1, unit, table);
    if (unit > 0) {
      scene::Write_Bond_Commands(unit, m.phase, m.offset);
      if (flag == 1) arrow_block(unit, m, table);
      fio::close_unit(unit);
    }
    listing("");
  }
}

// Groups the records by representation name instead of by amplitude number. first_flag, taken from
// amplitude 1, holds for all the representations.
void irreps(const Mode_Phase& m, int first_flag) {
  std::vector<std::string> names;
  bool warned = false;
  for (const Mode_Vector_Type& r : m.records) {
    const std::string name = text::pad_to(r.Irrep, 12);
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    // Names already kept are passed over before this test, so the limit stops new ones only, and
    // the warning appears once.
    if (static_cast<int>(names.size()) >= max_irreps) {
      if (!warned)
        report(" => WARNING!: phase " + std::to_string(m.phase) + " has more than " + std::to_string(max_irreps) +
               " irreducible representations: only the first " + std::to_string(max_irreps) + " are written");
      warned = true;
      continue;
    }
    names.push_back(name);
  }
  // The global amplitude of each irrep: every amplitude counted once, also
  // across irreps.
  std::vector<bool> counted(static_cast<std::size_t>(std::max(m.amplitudes, 0)) + 1, false);
  std::vector<std::pair<float, float>> global;
  for (const std::string& r : names) {
    double sum = 0.0, sum_sd = 0.0;
    for (const Mode_Vector_Type& v : m.records) {
      if (text::pad_to(v.Irrep, 12) != r || v.Nm < 1 || v.Nm > m.amplitudes) continue;
      // Several records can carry the same amplitude, and without these marks its square would be
      // added for each of them. The first representation to reach an amplitude keeps it.
      if (counted[static_cast<std::size_t>(v.Nm)]) continue;
      counted[static_cast<std::size_t>(v.Nm)] = true;
      const double A = amplitude(m, v.Nm), s = amplitude_sd(m, v.Nm);
      sum += A * A;
      sum_sd += (A * s) * (A * s);
    }
    const double G = std::sqrt(sum);
    // The deviation is propagated through G = sqrt(sum of A^2): amplitudes 0.3 and 0.4, each with
    // deviation 0.01, give G = 0.5 and sqrt(0.003^2 + 0.004^2) / 0.5 = 0.01. A G near 0 takes
    // deviation 0 instead of a division.
    global.push_back({static_cast<float>(G), G > 1.0e-6 ? static_cast<float>(std::sqrt(sum_sd) / G) : 0.0f});
  }
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string& r = names[n];
    const std::string trimmed(text::trimmed(r));
    const std::string file_name = m.stem + "_Irrep_" + trimmed + ".pxt";
    const int unit = open_scene(file_name);
    if (unit > 0)
      scene_head(unit, m, "!Title: Structure corresponding to the single Irreducible representation:" + trimmed);
    listing("");
    listing(" => Structure corresponding to the single Irreducible representation:" + trimmed);
    listing(structure_header);
    const std::vector<V3> x = structure_of(m, 0, r, [](const Mode_Vector_Type& v, int, const std::string& irrep) {
      return text::pad_to(v.Irrep, 12) == irrep;
    });
    std::vector<V3> table;
    // A first flag of 2 keeps the atoms at the reference for the arrows written below; -2 shows
    // them displaced and without arrows.
    structure_lines(m, x, first_flag == 2, unit, table);
    const std::string line =
        "   => Global Amplitude of Representation " + r + " : " + Value_Text(global[n].first, global[n].second);
    listing("");
    listing(line);
    summary(line);
    if (unit > 0) {
      scene::Write_Bond_Commands(unit, m.phase, m.offset);
      if (first_flag == 2) arrow_block(unit, m, table);
      fio::close_unit(unit);
    }
    listing("");
  }
  summary("");
}

// The final structure of all modes with its deviations, into the QZF file
// (open on `unit`, or -1), the summary and the listing; the atoms take it.
void final_structure(const Mode_Phase& m, int unit) {
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(m.phase);
  listing("");
  listing(" => Final Complete Structure with contribution of all modes ");
  listing(std::string("                           X             Y             Z           Biso           Occ     ") +
          "        dx        dy        dz" + "       Dist(A)");
  summary("");
  summary("                           X             Y             Z           Biso           Occ     ");
  if (unit > 0) fio::write_record(unit, "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  Atom_Parameters_Type& a = Atom_Parameters;
  for (int j = 1; j <= m.nat; ++j) {
    const int atom = m.offset + j;
    const auto i = static_cast<std::size_t>(j - 1);
    const std::string label = label_of(atom);
    // The variance adds up the squared contributions of the refined amplitudes for each
    // coordinate, without covariances: terms of 0.003 and 0.004 give a deviation of 0.005.
    V3 x = m.reference[i], variance{};
    for (const Mode_Vector_Type& r : m.records) {
      if (std::string(text::trimmed(r.Atm)) != label) continue;
      const double A = amplitude(m, r.Nm), s = amplitude_sd(m, r.Nm);
      const double v[3] = {r.Vx, r.Vy, r.Vz};
      for (int c = 0; c < 3; ++c) {
        x[c] += r.Coeff * v[c] * A;
        // An amplitude with parameter number 0 is not refined: it still moves the atom but adds no
        // deviation. The range is tested first so that no slot outside the table is read.
        const bool refined = r.Nm >= 1 && first_amplitude_slot + r.Nm <= Profile_Parameter_Slots &&
                             Profile_Parameters.Profile_Number(m.phase, first_amplitude_slot + r.Nm, 1) != 0;
        if (refined) variance[c] += (r.Coeff * v[c] * s) * (r.Coeff * v[c] * s);
      }
    }
    std::string line = "Atom ";
    Put_At(line, 6, label);
    Put_At(line, 13, text::pad_to(qzf::Atom_Species(m.phase, atom), 4));
    constexpr std::size_t columns[3] = {19, 33, 47};
    for (int c = 0; c < 3; ++c)
      Put_At(line, columns[c], Value_Text(static_cast<float>(x[c]), static_cast<float>(std::sqrt(variance[c]))));
    Put_At(line, 61, Value_Text(a.Atom_Value(atom, 4), qzf::Refined_Sd(a.Atom_Number(atom, 4))));
    Put_At(line, 75, Value_Text(a.Atom_Value(atom, 5), qzf::Refined_Sd(a.Atom_Number(atom, 5))));
    // Copied before the displacement columns are added: the QZF file and the summary get the atom
    // fields only, the listing the whole line.
    const std::string trimmed(text::trimmed(line));
    if (unit > 0) fio::write_record(unit, trimmed);
    summary("     " + trimmed);
    const V3 d = {x[0] - m.reference[i][0], x[1] - m.reference[i][1], x[2] - m.reference[i][2]};
    Put_At(line, 88,
           fio::fmt("(3F10.5,F12.5)", static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]),
                    static_cast<float>(distance(d, cell))));
    listing("     " + line);
    // Atom_Parameters now holds the final position in single precision. The displacements printed
    // above come from the copy in m.reference, so this update does not disturb them.
    for (int c = 0; c < 3; ++c) a.Atom_Value(atom, c + 1) = static_cast<float>(x[c]);
  }
  if (unit > 0) fio::write_record(unit, "!");
  summary("");
  listing("");
}

}  // namespace

// A further call for the same phase starts from the positions this one left and adds the
// displacements again, unless the reference positions are restored in between. A phase number out
// of range does nothing.
void Write_Mode_Structures(int phase, int atoms) {
  if (phase < 1 || phase > Max_Phases) return;
  const Mode_Phase m = prepare(phase, atoms);

  // 1. Header.
  const std::string rule = "   =======================================================================";
  listing("");
  listing(rule);
  listing(fio::fmt_apart("(A,I3)", "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase));
  listing("   ===    Preceded by the structures corresponding to single modes     ===");
  listing(rule);
  listing("");
  summary("");
  summary(rule);
  summary(fio::fmt_apart("(A,I3)", "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", phase));
  summary(rule);
  summary("");

  // 2-3. The QZF file and its head.
  const std::string qzf_name = m.stem + ".qzf";
  // -1 stands for no file: after a failed opening the listing, the summary and the update of the
  // atoms still go ahead.
  int qzf = -1;
  string_utilities::get_logunit(qzf);
  if (qzf < 0 || fio::open_unit(qzf, qzf_name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    report(" => Error opening the QZF file: " + qzf_name);
    Note_Output_Not_Opened(qzf_name);
    qzf = -1;
  }
  if (qzf > 0) {
    const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
    fio::write_record(qzf, "!");
    fio::write_record(qzf, "Title " + std::string(text::trimmed(" QZF-file generated from Pradex for phase: " +
                                                                 at1(Phase_Commands, phase).Phase_Name)));
    std::string cell_line = "CELL";
    for (int c = 0; c < 3; ++c) cell_line += " " + Value_Text(cell.Lengths[c], cell.Lengths_Sig[c]);
    for (int c = 0; c < 3; ++c) cell_line += " " + Value_Text(cell.Angles[c], cell.Angles_Sig[c]);
    fio::write_record(qzf, cell_line);
    fio::write_record(qzf, "!");
    fio::write_record(qzf, "SpGR  " + std::string(text::trimmed(at1(Phase_Space_Group, phase).HM_Symbol)));
    fio::write_record(qzf, "!");
  }

  // 5. Single modes or irreducible representations.
  if (m.nat > 0) {
    // Only the flag of the first amplitude chooses the branch; a 2 on a later amplitude does not
    // switch to representations.
    const int first_flag = display_flag(m, 1);
    if (std::abs(first_flag) == 2)
      irreps(m, first_flag);
    else
      single_modes(m);
  }

  // 8. The final structure.
  final_structure(m, qzf);

  // 9. Kelvra instructions.
  if (qzf > 0) {
    // The instructions go behind the atom lines, so final_structure must have written to this unit
    // first.
    qzf::Write_Kelvra_Block(qzf, phase, at1(Phase_Flags, phase).Jdi != 4);
    fio::flush_unit(qzf);
    fio::close_unit(qzf);
    // Set only once the file is complete and closed, so a failed opening leaves the mark as it
    // was.
    at1(Mode_Structure_Qzf_Written, phase) = true;
  }
}

}  // namespace tlvr::engine
