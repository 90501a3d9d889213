// The CIF report of one pattern: the global block of a structure report and
// one data block per phase with its cell, symmetry, atom sites, displacement
// parameters, scattering factors, radiation, ranges and fit statistics, every
// item the run does not know written "?" for the user; and the CIF files of
// the run (reports and powder profiles) in their order.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_cif_internal.h"
#include "tlvr_engine_output_final_internal.h"  // Report_Line
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using detail::Cif_Template;
using B = detail::Cif_Template_Block;

namespace {

// Factor between the isotropic B and U of an atom, U = B / (8 pi^2); atom_rows divides both the
// value and its deviation by it, so B = 0.80 is written as about 0.0101.
constexpr double eight_pi2 = 78.95683520871486;

// Gives 0 when the vector is not allocated or does not hold index k. Callers test the parameter
// number for 0 first, because 0 means the quantity was not refined and its stored value has to be
// used instead.
float final_value(int k) {
  const auto& v = Parameter_Vector.VALX;
  return v.allocated() && v.contains({k}) ? v(k) : 0.0f;
}
// A missing deviation comes back as 0, the same value the callers use for a parameter that was not
// refined.
float final_sigma(int k) {
  const auto& s = Parameter_Vector.SVALX;
  return s.allocated() && s.contains({k}) ? s(k) : 0.0f;
}

// The value with its uncertainty as setnum_std writes it into a buffer of
// `width` characters, trailing blanks removed (its leading blank kept).
std::string su_text(float value, float sigma, std::size_t width = 30) {
  std::string t;
  string_utilities::setnum_std(value, sigma, t, width);
  return std::string(text::trimmed(t));
}
// A tag followed directly by the left-adjusted value text.
std::string tag_value(std::string_view tag, const std::string& value) {
  // The blanks at the end of the tag set the column of the value, so the leading blank that
  // su_text keeps is stripped here.
  return std::string(tag) + std::string(text::stripped(value));
}
std::string trim(std::string_view s) { return std::string(text::trimmed(s)); }

// Collects the report in memory; the order of the calls is the order of the lines in the file, and
// Write_Cif_Report writes them in one go at the end.
struct Report {
  std::vector<std::string> lines;
  void add(const std::vector<std::string>& block) { lines.insert(lines.end(), block.begin(), block.end()); }
  void line(std::string l) { lines.push_back(std::move(l)); }
};

// Atoms of all phases stand one after another in the atom arrays. With 4 atoms in phase 1 and 6 in
// phase 2 the offset of phase 3 is 10, so its first atom is number 11; phase 1 gets 0.
int atom_offset(int phase) {
  int offset = 0;
  for (int q = 1; q < phase; ++q) offset += at1(Phase_Flags, q).Nat;
  return offset;
}

// Item C: the atom-type loop of the phase; species already listed in the
// file add nothing.
void atom_types(Report& R, int phase, int n, std::array<bool, Max_Scattering_Entries>& listed) {
  // Types 0, 2 and 4 get the nine form-factor coefficients and two dispersion terms, all others a
  // single scattering length. Tags, rows and the "?" row all follow this one choice, so their
  // column counts agree.
  const bool xray = [&] {
    const int j = Phase_Pattern(phase, n).Jtyp;
    return j == 0 || j == 2 || j == 4;
  }();
  if (xray) {
    // These tags continue the loop that the chemical block opened with _atom_type_symbol. Their
    // order has to be the order of the values in the rows below: nine coefficients, the two
    // dispersion terms, then the source.
    for (std::string_view t : {"a1 ", "b1 ", "a2 ", "b2 ", "a3 ", "b3 ", "a4 ", "b4 ", "c "})
      R.line("    _atom_type_scat_Cromer_Mann_" + std::string(t));
    R.line("    _atom_type_scat_dispersion_real ");
    R.line("    _atom_type_scat_dispersion_imag ");
  } else {
    R.line("    _atom_type_scat_length_neutron      ");
  }
  R.line("    _atom_type_scat_source          ");
  const int first = atom_offset(phase);
  bool rows = false;
  for (int a = first + 1; a <= first + at1(Phase_Flags, phase).Nat && a <= Max_Atoms; ++a) {
    const int s = Atom_Species(a, 1, n);
    // The range test comes before at1(listed, s), which needs a valid species number. A species
    // shared with an earlier atom or an earlier phase is skipped, as listed is kept for the whole
    // file.
    if (s < 1 || s > Max_Scattering_Entries || at1(listed, s)) continue;
    rows = true;
    at1(listed, s) = true;
    const std::string symbol = text::pad_to(Species_Symbol(s, n), scattering_symbol_width);
    if (xray) {
      // One row is spread over three lines: the symbol with coefficients 1 to 6, coefficients 7 to
      // 9 with the two dispersion terms, and the source. That makes 13 values for 13 tags; a CIF
      // loop counts values, not lines.
      std::vector<float> first_row, second_row;
      for (int i = 1; i <= 6; ++i) first_row.push_back(Species_Coeff(i, s, n));
      for (int i = 7; i <= 9; ++i) second_row.push_back(Species_Coeff(i, s, n));
      second_row.push_back(Species_Dfp(s, n));
      second_row.push_back(Species_Dfpp(s, n));
      R.line(fio::fmt("(A,6F10.5)", symbol, first_row));
      R.line(fio::fmt("(A,5F10.5)", "    ", second_row));
      R.line(" International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
    } else {
      // For neutrons the scattering length is read from Species_Dfp, the same place that gives the
      // real dispersion term in the other branch.
      R.line(fio::fmt("(A,F10.5,A)", symbol, Species_Dfp(s, n), std::string(Neutron_Scattering_Length_Source)));
    }
  }
  // A loop needs values: a block whose species were all listed before gets
  // one row of "?".
  if (!rows) R.line(xray ? "?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?" : "?   ?   ?");
}

// Item E: the cell texts of the phase in pattern n.
void cell_lines(Report& R, int phase, int n) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  std::array<std::string, 6> t;
  // Cell item i has its parameter number in profile slot 5 + i, so a is in slot 6 and gamma in
  // slot 11. A refined item takes value and deviation from the final vectors, a fixed one the
  // stored cell with no deviation.
  auto cell_text = [&](int i) {
    const int k = P.Profile_Number(phase, 5 + i, n);
    return k != 0 ? su_text(final_value(k), final_sigma(k)) : su_text(P.Phase_Pattern_Cell(phase, i, n), 0.0f);
  };
  const int laue = at1(Phase_Symmetry, phase).Laue;
  // For these Laue numbers b repeats the text of a, uncertainty included, and the angles come from
  // the stored cell with zero deviation, whatever parameter numbers b and the angles may carry.
  if (laue >= 8 && laue <= 12) {
    t[0] = cell_text(1);
    t[1] = t[0];
    t[2] = cell_text(3);
    for (int i = 4; i <= 6; ++i) at1(t, i) = su_text(P.Phase_Pattern_Cell(phase, i, n), 0.0f);
  } else {
    for (int i = 1; i <= 6; ++i) at1(t, i) = cell_text(i);
  }
  const char* tags[6] = {"_cell_length_a                       ", "_cell_length_b                       ",
                         "_cell_length_c                       ", "_cell_angle_alpha                    ",
                         "_cell_angle_beta                     ", "_cell_angle_gamma                    "};
  for (int i = 0; i < 6; ++i) R.line(tag_value(tags[i], t[static_cast<std::size_t>(i)]));
  const float volume = P.Phase_Volume_Terms(phase, 1, n);
  // The second volume term is a variance, hence the square root; fabs keeps the root real if
  // rounding leaves the term slightly negative.
  const float variance = P.Phase_Volume_Terms(phase, 2, n);
  R.line(tag_value("_cell_volume                         ",
                   su_text(volume, std::sqrt(std::fabs(variance)), 132)));
  R.line("_cell_formula_units_Z                ?");
  R.line("_cell_measurement_temperature        ?");
}

// Item F: the radiation lines.
void radiation_lines(Report& R, int phase, int n) {
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  // Prepared once for the three branches that write it: synchrotron, electrons and
  // constant-wavelength neutrons. The X-ray tube and time-of-flight branches leave the wavelength
  // out.
  const std::string W = fio::fmt("(A,F12.5)", "_diffrn_radiation_wavelength      ", s.Lambda[0]);
  const int jtyp = Phase_Pattern(phase, n).Jtyp;
  if (jtyp == 0 || jtyp == 2) {
    if (s.Ilo == 3) {
      R.line("_diffrn_source          'Synchrotron' ");
      // The quote the value opens is closed, so that the line parses.
      R.line("_diffrn_radiation_type  '?'  # Put here the name of the beam-line and site ");
      R.line(W);
    } else {
      R.line("_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ");
      R.line("_diffrn_radiation_type     'X-ray' ");
      R.line("_diffrn_source_target       ? # Put here the chemical symbol of the anode");
    }
  } else if (jtyp == 4) {
    R.line("_diffrn_source                   'Electron Microscope' ");
    R.line("_diffrn_radiation_type           'Electrons' ");
    R.line(W);
    R.line("_diffrn_source_type  ?  # Put here the type of electron microscope and site");
  } else if (s.Uni == 1) {
    R.line("_diffrn_source           'spallation source'");
    R.line("_diffrn_source_target     ?  # Put here the type of target ");
    R.line("_diffrn_radiation_type   'TOF Neutron Diffraction' ");
    R.line("_diffrn_source_type       ?  # Put here the diffractometer and site ");
  } else {
    R.line("_diffrn_source           'nuclear reactor' ");
    R.line("_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' ");
    R.line(W);
    R.line("_diffrn_source_type      ?  # Put here the diffractometer and site");
  }
}

// Item G: the measured pattern (powder kind).
void measured_lines(Report& R, int n) {
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  auto number = [](std::string_view tag, const std::string& value) { return tag_value(tag, value); };
  // These four items are the ones announced by the last comment of the powder_measurement block,
  // so they must directly follow it. The limits are written as stored, without the zero correction
  // that refinement_lines applies.
  R.line(number("_pd_meas_number_of_points         ", fio::fmt("(I6)", at1(Measured_Patterns, n).NPTS)));
  R.line(number("_pd_meas_2theta_range_min         ", fio::fmt("(F12.5)", s.Thmin)));
  R.line(number("_pd_meas_2theta_range_max         ", fio::fmt("(F12.5)", s.Thmax)));
  R.line(number("_pd_meas_2theta_range_inc         ", fio::fmt("(F12.6)", s.Step)));
  // Patterns in other units end here; only time-of-flight ones get the flight paths and the bank
  // angle.
  if (s.Uni != 1) return;
  R.line(" ");
  R.line("# The following three items are used for time-of-flight measurements only.");
  R.line(" ");
  R.line("_pd_instr_dist_src/spec           ?");
  R.line("_pd_instr_dist_spec/detc          ?");
  R.line(number("_pd_meas_2theta_fixed             ", fio::fmt("(F10.4)", at1(Global_Parameters.Bank_Angle, n))));
}

// Item H: the refinement results (powder kind), with the blocks between them.
void refinement_lines(Report& R, int phase, int n) {
  const Pattern_Statistics_Type& st = at1(Pattern_Statistics, n);
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  // Both helpers keep the fixed Fortran width, so the numbers are right-aligned, unlike the
  // left-adjusted values of tag_value.
  auto f124 = [&](std::string_view tag, float v) { R.line(fio::fmt("(A,F12.4)", std::string(tag), v)); };
  auto i12 = [&](std::string_view tag, int v) { R.line(fio::fmt("(A,I12)", std::string(tag), v)); };
  // Each template block ends with the comment that introduces the values written after it, so the
  // calls and the values between them have to stay in this order.
  R.add(Cif_Template(B::powder_refinement));
  f124("_pd_proc_ls_prof_R_factor          ", st.Rp);
  f124("_pd_proc_ls_prof_wR_factor         ", st.Rwp);
  f124("_pd_proc_ls_prof_wR_expected       ", st.Rexp);
  R.add(Cif_Template(B::corrected_r));
  f124("_pd_proc_ls_prof_cR_factor          ", st.Rp_Conv);
  f124("_pd_proc_ls_prof_cwR_factor         ", st.Rwp_Conv);
  f124("_pd_proc_ls_prof_cwR_expected       ", st.Rexp_Conv);
  R.add(Cif_Template(B::chi2_items));
  f124("_pd_proc_ls_prof_chi2           ", st.Chi2);
  f124("_pd_proc_ls_prof_echi2          ", st.Chi2_B);
  R.add(Cif_Template(B::ls_items));
  // R_Bragg and the reflection count belong to this phase, whereas the profile factors above
  // belong to the pattern and are repeated in the block of each phase.
  f124("_refine_ls_R_I_factor           ", Phase_Pattern(phase, n).R_Bragg);
  i12("_refine_ls_number_reflns          ", Phase_Reflection_Count(phase, n));
  // Count for the whole run, not for the phase.
  i12("_refine_ls_number_parameters      ", Run_Flags.Refined_Parameter_Count);
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  i12("_refine_ls_number_restraints      ", f.Dis + f.Ang);
  if (s.Uni == 0) {
    R.add(Cif_Template(B::angular_ranges));
    // The processed range is the measured one less the zero shift: Thmin 10.0 with a zero of 0.05
    // gives 9.95. The step needs no correction because it is a difference.
    const float zero = Global_Parameters.Global_Value(1, n);
    f124("_pd_proc_2theta_range_min          ", s.Thmin - zero);
    f124("_pd_proc_2theta_range_max          ", s.Thmax - zero);
    R.line(fio::fmt("(A,F12.6)", "_pd_proc_2theta_range_inc          ", s.Step));
    R.line(fio::fmt("(A,F12.6)", "_pd_proc_wavelength                ", s.Lambda[0]));
  }
  R.add(Cif_Template(B::powder_tail));
}

// The betas of an atom and the deviations of the refined ones, as U.
struct Atom_U {
  // Six components in the order U11, U22, U33, U12, U13, U23, as the tags of the aniso_loop block
  // expect; atom_rows averages the first three for the equivalent value.
  crystal_metrics::Tensor6 u{}, su{};
};
Atom_U atom_u(int atom, const crystal_metrics::Cell_Type& cell) {
  crystal_metrics::Tensor6 beta{}, sbeta{};
  for (int i = 0; i < 6; ++i) {
    // The tensor stands in atom slots 13 to 18, and the parameter numbers use the same slots. A
    // component that was not refined enters with zero deviation.
    beta[static_cast<std::size_t>(i)] = Atom_Parameters.Atom_Value(atom, 13 + i);
    const int k = Atom_Parameters.Atom_Number(atom, 13 + i);
    sbeta[static_cast<std::size_t>(i)] = k != 0 ? final_sigma(k) : 0.0f;
  }
  return {crystal_metrics::convert_betas_u(beta, cell), crystal_metrics::convert_betas_u(sbeta, cell)};
}

// The uncertainties of the coordinates of an atom of a symmetry-mode phase.
std::array<float, 3> mode_sigmas(int phase, int atom) {
  // Sums of squares, one per coordinate. They stay zero, and so do the sigmas, if the phase has no
  // mode list or no refined mode moves this atom.
  std::array<double, 3> sum{};
  const auto& all = Symmetry_Modes.Vector_Modes;
  if (static_cast<std::size_t>(phase) <= all.size()) {
    const std::string label = text::pad_to(Atom_Parameters.Atom_Label[static_cast<std::size_t>(atom - 1)], 6);
    for (const Mode_Vector_Type& m : all[static_cast<std::size_t>(phase - 1)]) {
      // Both labels are brought to six characters first, so different trailing blanks do not
      // prevent a match.
      if (text::pad_to(m.Atm, 6) != label) continue;
      // Mode 1 has its amplitude in profile slot 98, mode 2 in slot 99 and so on; numbers that
      // fall outside the slots are skipped before the lookup.
      const int slot = 97 + m.Nm;
      if (m.Nm < 1 || slot > Profile_Parameter_Slots) continue;
      // The amplitude is looked up under pattern 1, whichever pattern the report is for.
      const int q = Profile_Parameters.Profile_Number(phase, slot, 1);
      if (q == 0) continue;
      const double sq = final_sigma(q);
      const std::array<double, 3> v = {m.Vx, m.Vy, m.Vz};
      // The contributions of the modes add in quadrature, without correlations. Two modes with
      // Coeff 0.5, component 1 and sigma 0.002 add 0.001 squared each, which gives about 0.0014.
      for (std::size_t j = 0; j < 3; ++j) sum[j] += std::pow(m.Coeff * v[j] * sq, 2);
    }
  }
  return {static_cast<float>(std::sqrt(sum[0])), static_cast<float>(std::sqrt(sum[1])),
          static_cast<float>(std::sqrt(sum[2]))};
}

// Items I and J: the atom-site rows and the anisotropic rows of the phase, the
// U of the atoms on its cell in pattern n.
void atom_rows(Report& R, int phase, int n) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(phase, n);
  const int M = at1(Phase_Space_Group, phase).Multiplicity;
  const float F = at1(Phase_Atom_Summary, phase).First_Site_Factor;
  const int first = atom_offset(phase);
  const int last = std::min(first + f.Nat, Max_Atoms);
  auto value_sigma = [&](int atom, int slot) {
    const int k = A.Atom_Number(atom, slot);
    return std::pair<float, float>{A.Atom_Value(atom, slot), k != 0 ? final_sigma(k) : 0.0f};
  };
  for (int a = first + 1; a <= last; ++a) {
    const std::size_t i = static_cast<std::size_t>(a - 1);
    std::string row = " " + text::pad_to(A.Atom_Label[i], atom_label_width);
    const std::array<float, 3> modes = f.Jbt == 6 ? mode_sigmas(phase, a) : std::array<float, 3>{};
    for (int j = 1; j <= 3; ++j) {
      auto [v, s] = value_sigma(a, j);
      // In a symmetry-mode phase the deviation comes from the mode amplitudes and replaces the one
      // of the coordinate itself.
      if (f.Jbt == 6) s = at1(modes, j);
      row += " " + su_text(v, s);
    }
    const int nt = A.N_t[i];
    if (nt == 0) {
      const int k = A.Atom_Number(a, 4);
      const double b = k != 0 ? final_value(k) : A.Atom_Value(a, 4);
      const double sb = k != 0 ? final_sigma(k) : 0.0;
      row += " " + su_text(static_cast<float>(b / eight_pi2), static_cast<float>(sb / eight_pi2));
    } else if (nt == 2 || nt == 3) {
      const Atom_U u = atom_u(a, cell);
      // Equivalent isotropic value, a third of the sum of the diagonal terms. The deviation is the
      // plain mean of the three deviations, not a sum in quadrature.
      row += " " + su_text((u.u[0] + u.u[1] + u.u[2]) / 3.0f, (u.su[0] + u.su[1] + u.su[2]) / 3.0f);
    } else {
      row += " ?";  // no isotropic value for this atom model: the loop keeps its column
    }
    // Share of the general multiplicity that the site has: 4 of 8 positions give 0.5. A
    // multiplicity of 0 counts as a full share.
    const float q = M != 0 ? static_cast<float>(A.Mult[i]) / static_cast<float>(M) : 1.0f;
    // The stored occupancy contains the site share and the factor F, so both are divided out; a
    // zero in either is replaced by 1. Stored 0.25 with q = 0.5 and F = 0.5 is written as 1.0.
    const float divisor = (q != 0.0f ? q : 1.0f) * (F != 0.0f ? F : 1.0f);
    const int ko = A.Atom_Number(a, 5);
    const float occ = A.Atom_Value(a, 5);
    const float socc = ko != 0 ? final_sigma(ko) : 0.0f;
    row += " " + su_text(occ / divisor, socc / divisor);
    // The dot is the CIF mark for a value that does not apply; it goes with the "?" written above
    // for the same atom.
    const char* adp = nt == 0 ? "Uiso" : (nt == 2 || nt == 3) ? "Uani" : ".";
    row = trim(row) + " " + adp + " " + text::pad_to(A.Atom_Type[i], atom_type_width);
    R.line(row);
  }
  // A level of 0 leaves out the whole anisotropic loop, its tags included.
  if (at1(Codeword_State.Atom_Kind_Level, phase) == 0) return;
  R.add(Cif_Template(B::aniso_loop));
  for (int a = first + 1; a <= last; ++a) {
    const std::size_t i = static_cast<std::size_t>(a - 1);
    // The same two models that were marked "Uani" in the rows above.
    if (A.N_t[i] != 2 && A.N_t[i] != 3) continue;
    const Atom_U u = atom_u(a, cell);
    std::string row = " " + text::pad_to(A.Atom_Label[i], atom_label_width);
    for (std::size_t c = 0; c < 6; ++c) row += " " + su_text(u.u[c], u.su[c]);
    row += "  " + text::pad_to(A.Atom_Type[i], atom_type_width);
    R.line(row);
  }
}

// Writes one data block. Several template blocks end in an open loop or an announcing comment, so
// the call that fills them must come next. The caller owns listed and names and passes the same
// two for every phase.
void phase_block(Report& R, int phase, int n, bool crystal, std::array<bool, Max_Scattering_Entries>& listed,
                 std::set<std::string>& names) {
  const std::string title = text::cut_to(at1(Phase_Commands, phase).Phase_Name, 30);
  std::string name = detail::Cif_Block_Name(title, "phase_" + std::to_string(phase));
  std::string key = name;
  // CIF block names are compared without regard to case, so the key is lower case while the
  // written name keeps its letters. The unsigned char keeps tolower defined for characters above
  // 127.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  // "global" is already used by data_global at the top of the file. Two phases both named Fe2O3
  // become data_Fe2O3 and data_Fe2O3_phase2.
  if (key == "global" || names.contains(key)) {
    name += "_phase" + std::to_string(phase);
    key += "_phase" + std::to_string(phase);
  }
  names.insert(key);
  R.line(" ");
  R.line("data_" + name);
  R.add(Cif_Template(B::chemical));
  atom_types(R, phase, n, listed);
  R.add(Cif_Template(B::crystal_data_frame));
  R.line(crystal ? "# 6. CRYSTAL DATA" : "# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  R.line(" ");
  const crystallographic_symmetry::Group_Symmetry_Type& g = at1(Phase_Space_Group, phase);
  R.line("_symmetry_cell_setting                " + trim(g.Cryst_System));
  R.line("_symmetry_space_group_name_H-M       '" + cs::hm_symbol_with_setting(g) + "'");
  R.line("_symmetry_space_group_name_Hall      '" + trim(g.Hall_Symbol) + "'");
  R.add(Cif_Template(B::symmetry_loop));
  // Limits the rows to the operator strings the group can hold.
  const int ops = std::min<int>(g.Multiplicity, static_cast<int>(g.SymopSymb.size()));
  for (int k = 1; k <= ops; ++k) R.line("'" + trim(at1(g.SymopSymb, k)) + "'");
  R.line(" ");
  cell_lines(R, phase, n);
  R.add(Cif_Template(B::cell_details));
  R.add(Cif_Template(crystal ? B::crystal_items : B::specimen_items));
  R.add(Cif_Template(B::absorption));
  if (!crystal) R.add(Cif_Template(B::instrument_location));
  R.add(Cif_Template(B::ambient));
  radiation_lines(R, phase, n);
  R.add(Cif_Template(B::monochromator));
  if (!crystal) {
    R.add(Cif_Template(B::powder_measurement));
    measured_lines(R, n);
  } else {
    R.add(Cif_Template(B::crystal_reflections));
  }
  R.add(Cif_Template(B::refinement_head));
  if (!crystal)
    refinement_lines(R, phase, n);
  else
    R.add(Cif_Template(B::crystal_refinement));
  R.add(Cif_Template(B::programs, crystal));
  R.add(Cif_Template(B::atom_sites));
  atom_rows(R, phase, n);
  R.add(Cif_Template(B::closing));
}

}  // namespace

void Write_Cif_Report(const std::string& file_name, int nphase, int n) {
  Report R;
  // A report is of the crystal kind if the whole run is or if this pattern holds integrated data;
  // this decides which sections each phase block gets.
  const bool crystal = Run_Flags.Cry != 0 || Pattern_Slot(n).Int;
  R.add(Cif_Template(B::header));
  R.add(Cif_Template(B::global_head));
  // Padding gives the title a fixed length, so that cutting off its first four characters below
  // does not depend on what was typed.
  const std::string title = text::pad_to(Pcr_Title, title_width);
  const bool whole = Dimension_Limits.NPATT == 1 && !title.starts_with("COMM");
  // This line opens the text field of _publ_section_title, the last tag of global_head; the first
  // line of global_tail closes it. With several patterns, or a title starting with "COMM", the
  // first four characters are dropped.
  R.line("; '" + trim(whole ? std::string_view(title) : std::string_view(title).substr(4)) + "'");
  R.add(Cif_Template(B::global_tail));
  std::array<bool, Max_Scattering_Entries> listed{};
  std::set<std::string> names;
  for (int phase = 1; phase <= std::min(nphase, Max_Phases); ++phase) phase_block(R, phase, n, crystal, listed, names);
  R.add(Cif_Template(B::trailer));
  Write_Output_Lines(file_name, R.lines);
}

namespace {

// The name the report of pattern n is written under by default.
std::string default_report_name(int n) {
  const std::string code = trim(Control_Code);
  // Only a run with several powder patterns gets numbers: code "run" gives run_2.cif for pattern
  // 2, and run.cif in the other cases.
  const bool numbered = Run_Flags.Cry == 0 && Dimension_Limits.NPATT > 1;
  return code + (numbered ? "_" + std::to_string(n) : std::string()) + ".cif";
}

// The report of pattern n, under the name the rule of the engine's outputs
// gives it, which the run says when it is not the default one.
void write_report(int n, int nph) {
  const std::array<Engine_File_Mark, 1> marks = {Cif_Report_Mark()};
  const std::string chosen = Engine_Output_Name_Said(default_report_name(n), marks, "CIF report");
  // An empty name means that no report is written for this pattern.
  if (!chosen.empty()) Write_Cif_Report(chosen, nph, n);
}

}  // namespace

// The mark is the first two lines of the header block, taken from the template itself, so a change
// to those lines changes the mark too. The min keeps the range valid if the header had fewer
// lines.
Engine_File_Mark Cif_Report_Mark() {
  const std::vector<std::string> head = Cif_Template(B::header);
  return {{head.begin(), head.begin() + std::min<std::ptrdiff_t>(2, std::ssize(head))}};
}

// Uses the same default name and mark as write_report but calls the variant without a message
// text, and writes nothing.
std::string Cif_Report_File(int n) {
  const std::array<Engine_File_Mark, 1> marks = {Cif_Report_Mark()};
  return Engine_Output_Name(default_report_name(n), marks);
}

void Write_Cif_Files() {
  const int nph = Run_Flags.Nph;
  // Comes before the first powder CIF of the run is written.
  detail::Reset_Powder_Cif();
  if (Run_Flags.Cry != 0) {
    write_report(1, nph);
  } else if (Dimension_Limits.NPATT == 1) {
    write_report(1, nph);
    detail::Write_Pattern_Powder_Cif(1);
  } else {
    for (int n = 1; n <= Dimension_Limits.NPATT && n <= Max_Patterns; ++n) {
      // Patterns with integrated data have no powder profile file. Here the profile comes before
      // the report, while a single-pattern run writes the report first.
      if (!Pattern_Slot(n).Int) detail::Write_Pattern_Powder_Cif(n);
      write_report(n, nph);
    }
  }
}

}  // namespace tlvr::engine
