// The SHELX instruction file of the first phase of a pattern, and the
// pieces the inputs of the other structure programs share with it: the
// run's title and the cell contents by species.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>  // gcd
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"  // Set_Phase_Lattice
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_structure_inputs_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_structure_files.h"  // the symmetry lines and labels of SHELX files

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

namespace structure_inputs {

std::string Run_Title_Text() {
  std::string_view title = Pcr_Title;
  if (title.substr(0, 4) == "COMM") title = title.substr(4);
  return std::string(text::trimmed(text::cut_to(title, title_width)));
}

long Whole_Count(float content) { return std::isfinite(content) ? std::lround(content) : 0; }

Phase_Contents First_Phase_Contents(int pattern) {
  Phase_Contents c;
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  const float factor = static_cast<float>(s.Cen * cs::Lat_Num * s.Nsym);
  const int nat = std::min(at1(Phase_Flags, 1).Nat, Max_Atoms);
  for (int i = 1; i <= nat; ++i) {
    const int sp = std::abs(Atom_Species(i, 1, pattern));
    if (sp < 1 || sp > static_cast<int>(c.contents.size())) continue;
    at1(c.contents, sp) += factor * Atom_Parameters.Atom_Value(i, 5);
    if (std::find(c.species.begin(), c.species.end(), sp) == c.species.end()) c.species.push_back(sp);
  }
  return c;
}

int Formula_Units(const Phase_Contents& c) {
  long z = 0;
  for (int sp = 1; sp <= static_cast<int>(c.species.size()); ++sp) z = std::gcd(z, std::labs(Whole_Count(at1(c.contents, sp))));
  return z >= 1 && z <= 9999 ? static_cast<int>(z) : 1;
}

}  // namespace structure_inputs

namespace {

// The SHELX lattice number of the library's lattice code (1 P, 2 A, 3 B,
// 4 C, 5 I, 6 R, 7 F).
int shelx_lattice(int code) {
  constexpr int table[] = {1, 5, 6, 7, 2, 3, 4};
  return code >= 1 && code <= 7 ? table[code - 1] : 1;
}

void report(const std::string& line) {
  Report_Screen_And_Listing(line);
}

// The instructions every SHELX file of the engine holds after its UNIT
// line, the lines that mark it as the engine's (its head is the format's,
// a user's file begins alike).
constexpr std::array<std::string_view, 6> fixed_instructions = {
    "OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ", "GRID -2  -2  -2   2   2   2", "FVAR  1.0"};

Engine_File_Mark shelx_mark() {
  Engine_File_Mark mark;
  mark.anywhere = true;
  for (std::string_view line : fixed_instructions) mark.lines.emplace_back(line);
  return mark;
}

}  // namespace

void Write_Shelx_Ins(int pattern) {
  using namespace structure_inputs;
  const Phase_Symmetry_Type& s = at1(Phase_Symmetry, 1);
  // A lattice letter the library does not know (a Z or X lattice without
  // its centring vectors) has no SHELX number: no file.
  Set_Phase_Lattice(1);
  if (cs::symm_error || cs::Lat_Type > 7) {
    report(" => No SHELX file written: the lattice of phase 1 (" + std::string(text::trimmed(s.Space_Group_Symbol)) +
           ") is not one of P, A, B, C, I, R, F");
    cs::init_err_symm();
    return;
  }
  const int lattice = cs::Lat_Type;
  // A SHELX file of the user's under the name (the structure imported into
  // the control file) is kept.
  const std::array<Engine_File_Mark, 1> marks = {shelx_mark()};
  if (!Open_Engine_Run_File(17, 0, 0, marks, "SHELX file")) {
    Stop_On_Output_Open_Error();
    return;
  }
  const int u = 21;
  fio::write_formatted(u, "(A,A)", "TITL ", Run_Title_Text());

  float w = Pattern_Slot(pattern).Lambda[0];
  if (std::abs(Phase_Pattern(1, pattern).Irf) == 4 || Run_Flags.Cry == 4) w = Phase_Pattern(1, pattern).Integrated_Lambda;
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(1, pattern);
  fio::write_formatted(u, "(A,F8.4,6F10.4)", "CELL ", w, cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                       cell.Angles[0], cell.Angles[1], cell.Angles[2]);
  // ZERR: the formula units in the cell (those of the UNIT line below) and
  // the standard deviations the refinement gave the cell (0 where a value
  // was not refined), with the digits that show them.
  const Phase_Contents contents = First_Phase_Contents(pattern);
  fio::write_readable(u, "(A,I4,6F10.6)", "ZERR ", Formula_Units(contents), cell.Lengths_Sig[0], cell.Lengths_Sig[1],
                      cell.Lengths_Sig[2], cell.Angles_Sig[0], cell.Angles_Sig[1], cell.Angles_Sig[2]);
  // The LATT code and SYMM lines from which a SHELX reader builds the
  // group back, as the library's instruction file writes them: a group
  // whose inversion is off the origin has a negative code and its
  // inverted operators listed.
  const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, 1);
  if (g.Multiplicity > 0 && !g.SymOp.empty()) {
    const structure_files::Shx_Symmetry symmetry = structure_files::shx_symmetry(g);
    fio::write_formatted(u, "(A,I3)", "LATT ", symmetry.latt);
    for (const std::string& op : symmetry.symm) fio::write_formatted(u, "(A,A)", "SYMM ", text::pad_to(op, 50));
  } else {
    fio::write_formatted(u, "(A,I3)", "LATT ", s.Cen == 1 ? -shelx_lattice(lattice) : shelx_lattice(lattice));
  }

  const Phase_Contents& c = contents;
  std::string sfac = "SFAC";
  for (int sp : c.species)
    sfac = text::cut_to(std::string(text::trimmed(sfac)) + "  " + text::pad_to(Species_Symbol(sp, pattern), 4), 80);
  fio::write_record(u, text::trimmed(sfac));
  std::string unit_line = "UNIT ";
  for (int k = 1; k <= static_cast<int>(c.species.size()); ++k) {
    const long count = Whole_Count(at1(c.contents, k));
    unit_line += count <= 999 ? fio::fmt("(I4)", static_cast<int>(count)) : " " + std::to_string(count);
  }
  fio::write_record(u, unit_line);
  for (std::string_view line : fixed_instructions) fio::write_record(u, line);

  // The site factors 10 + occupancy x S, S taken from the first atom with an
  // occupancy so that it gets the site multiplicity over the general one.
  const int nat = std::min(at1(Phase_Flags, 1).Nat, Max_Atoms);
  const Atom_Parameters_Type& a = Atom_Parameters;
  const int gm = g.Multiplicity;
  float scale = 0.0f;
  bool scaled = false;
  for (int i = 1; i <= nat && !scaled; ++i) {
    const float occ = a.Atom_Value(i, 5);
    if (occ != 0.0f && gm != 0) {
      scale = static_cast<float>(at1(a.Mult, i)) / (static_cast<float>(gm) * occ);
      scaled = true;
    }
  }
  if (nat > 0 && !scaled) report(" => No atom of phase 1 has an occupancy: the site factors of the SHELX file are 10");
  const bool isotropic_phase = std::abs(at1(Phase_Flags, 1).Jbt) == 4;
  // Labels a SHELX file holds (four letters and digits, distinct), as the
  // library's writer gives them; those changed are said.
  std::vector<atom_lists::Structure_Atom_Type> named(static_cast<std::size_t>(std::max(nat, 0)));
  for (int i = 1; i <= nat; ++i) {
    at1(named, i).label = at1(a.Atom_Label, i);
    at1(named, i).chem_symbol = at1(a.Atom_Type, i);
  }
  std::vector<std::string> notes;
  const std::vector<std::string> labels = structure_files::shx_atom_labels(named, &notes);
  for (const std::string& note : notes) report(" => " + note);
  for (int i = 1; i <= nat; ++i) {
    const std::string label = text::pad_to(i <= static_cast<int>(labels.size()) ? at1(labels, i) : at1(a.Atom_Label, i), 6);
    const int t = Atom_Species(i, 1, pattern);
    const float f = 10.0f + a.Atom_Value(i, 5) * scale;
    const float x = a.Atom_Value(i, 1), y = a.Atom_Value(i, 2), z = a.Atom_Value(i, 3);
    if (at1(a.N_t, i) != 2 || isotropic_phase) {
      fio::write_formatted(u, "(A,1X,I2,1X,5F12.5)", label, t, x, y, z, f, a.Atom_Value(i, 4) / 78.95683f);
      continue;
    }
    const crystal_metrics::Tensor6 beta = {a.Atom_Value(i, 13), a.Atom_Value(i, 14), a.Atom_Value(i, 15),
                                           a.Atom_Value(i, 16), a.Atom_Value(i, 17), a.Atom_Value(i, 18)};
    const crystal_metrics::Tensor6 uij = crystal_metrics::convert_betas_u(beta, cell);
    fio::write_formatted(u, "(A,1X,I2,1X,6F12.5,A)", label, t, x, y, z, f, uij[0], uij[1], " = ");
    fio::write_formatted(u, "(A,4F12.5)", std::string(10, ' '), uij[2], uij[5], uij[4], uij[3]);
  }
  // HKLF ends the instructions for every reader of the format: it comes
  // after the atoms.
  fio::write_record(u, "HKLF 3");
  fio::write_record(u, "END  ");
  fio::close_unit(u);
}

}  // namespace tlvr::engine
