// CIF writer of the structural data of a crystal structure.
#include <cmath>  // sqrt
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
namespace cm = tlvr::crystal_metrics;
namespace fio = tlvr::fortran_io;
using text::trimmed;

namespace {

constexpr double eight_pi2_dp = 78.95683520871486;

// The character-set test lines at the end of CIF templates.
void write_character_set_lines(int lun) {
  // Each of these records starts with '#', so a CIF reader skips it as a comment and the block can
  // follow the last loop without adding values to it.
  fio::write_record(lun, "# The following lines are used to test the character set of files sent by     ");
  fio::write_record(lun, "# network email or other means. They are not part of the CIF data set.        ");
  fio::write_record(lun, "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ");
  fio::write_record(lun, "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}
const std::string separator = "#" + std::string(77, '=');

// Formats a value with its standard deviation as one CIF token. The number is built in a field of
// 30, then the surrounding blanks are removed so that callers control the column spacing
// themselves.
std::string with_sd(float value, float sd) {
  std::string t;
  su::setnum_std(value, sd, t, 30);
  return std::string(trimmed(text::stripped(t)));
}

// U values and their standard deviations of an anisotropic atom.
void u_of(const Structure_Atom_Type& a, const Cell_Type& cell, atom_lists::Tensor6& u, atom_lists::Tensor6& s) {
  // The deviations go through the same conversion as the values, so both end on the U scale. A
  // kind other than "beta" and "b_ij" is taken to be U already and copied unchanged.
  if (a.aniso_kind == "beta") {
    u = cm::convert_betas_u(a.u, cell);
    s = cm::convert_betas_u(a.u_std, cell);
  } else if (a.aniso_kind == "b_ij") {
    u = cm::convert_b_u(a.u);
    s = cm::convert_b_u(a.u_std);
  } else {
    u = a.u;
    s = a.u_std;
  }
}

// The type symbol of the atom, its chemical symbol when none was read.
std::string type_symbol(const Structure_Atom_Type& a) {
  // The test uses the trimmed length, so a symbol made only of blanks counts as absent. If both
  // symbols are blank, the CIF mark for an unknown value, "?", is written.
  const std::string& s = text::trimmed_length(a.scatterer_symbol) != 0 ? a.scatterer_symbol : a.chem_symbol;
  return text::pad_to(text::trimmed_length(s) != 0 ? s : std::string("?"), 4);
}

}  // namespace

// Writes the whole form in one pass: cell and symmetry, then the atom loop, then the anisotropic
// loop if it is needed. Kinds below 2 are refused before the file is opened, so such a call leaves
// an existing file untouched.
void write_cif_submission_form(std::string_view filename, int kind, std::string_view block_name,
                               const Cell_Type& cell, const Group_Symmetry_Type& group,
                               const Structure_Atom_List_Type& atoms) {
  if (kind < 2) {
    detail::set_error(" => The CIF submission forms of kinds 0 and 1 are not written yet");
    return;
  }
  const int lun = detail::open_for_writing(filename);
  // A unit of 0 means that the file could not be opened; nothing has been written and there is
  // nothing to close.
  if (lun == 0) return;
  auto line = [&](const std::string& l) { fio::write_record(lun, l); };
  line(std::string(66, '#'));
  line("###    CIF file from Talvor, contains only structural data    ###");
  line(std::string(66, '#'));
  line(" ");
  line("data_" + (text::trimmed_length(block_name) == 0 ? std::string("?") : std::string(trimmed(block_name))));
  line(" ");
  line(" ");
  line(separator);
  line(" ");
  if (kind == 2) line("# 6. CRYSTAL DATA");
  line(" ");
  line("_symmetry_cell_setting               ?");
  line("_symmetry_space_group_name_H-M       '" + std::string(trimmed(group.HM_Symbol)) + "'");
  line("_symmetry_space_group_name_Hall      '" + std::string(trimmed(group.Hall_Symbol)) + "'");
  line(" ");
  line("loop_");
  line("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  // Bounded by both the multiplicity and the number of stored symbols, so a shorter symbol list
  // ends the loop early instead of being indexed past its end.
  for (int k = 1; k <= group.Multiplicity && k <= static_cast<int>(group.SymopSymb.size()); ++k)
    line("'" + std::string(trimmed(at1(group.SymopSymb, k))) + "'");
  line(" ");
  const char* cell_labels[6] = {"_cell_length_a                       ", "_cell_length_b                       ",
                                "_cell_length_c                       ", "_cell_angle_alpha                    ",
                                "_cell_angle_beta                     ", "_cell_angle_gamma                    "};
  for (std::size_t k = 0; k < 3; ++k) line(cell_labels[k] + with_sd(cell.Lengths[k], cell.Lengths_Sig[k]));
  // The angle labels are the second half of the table, hence k + 3: k = 0 pairs alpha with
  // Angles[0].
  for (std::size_t k = 0; k < 3; ++k) line(cell_labels[k + 3] + with_sd(cell.Angles[k], cell.Angles_Sig[k]));
  fio::write_formatted(lun, "(a,f14.4)", std::string("_cell_volume                   "), cell.Dir_Vol);

  line(" ");
  line(separator);
  line(" ");
  line("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  line(" ");
  line("loop_");
  // These names and the two after them fix the column order. Each atom row below must supply its
  // values in the same order, or a reader assigns them to the wrong items.
  for (const char* item : {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                           "_atom_site_U_iso_or_equiv", "_atom_site_occupancy"})
    line(std::string("    ") + item);
  line("    _atom_site_adp_type              # Not in version 2.0.1");
  line("    _atom_site_type_symbol");
  const float m_general = static_cast<float>(group.Multiplicity);
  bool any_aniso = false;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Structure_Atom_Type& a = at1(atoms.atom, i);
    // The chemical occupancy: the stored factor times M/m of the atom alone.
    const float scale = a.mult > 0 ? m_general / static_cast<float>(a.mult) : 1.0f;
    std::string row = " " + std::string(trimmed(a.label));
    for (std::size_t k = 0; k < 3; ++k) row += " " + with_sd(a.x[k], a.x_std[k]);
    // An atom that is neither "isotr" nor "aniso" keeps this "." and gets "?" for its U, so its
    // row still has a value in every column.
    std::string adp = ".";
    if (a.thermal_kind == "isotr") {
      row += " " + with_sd(static_cast<float>(a.biso / eight_pi2_dp), static_cast<float>(a.biso_std / eight_pi2_dp));
      adp = "Uiso";
    } else if (a.thermal_kind == "aniso") {
      atom_lists::Tensor6 u{}, s{};
      u_of(a, cell, u, s);
      // Ueq = (U11 + U22 + U33)/3 with the standard deviation of that mean.
      const float ueq = (u[0] + u[1] + u[2]) / 3.0f;
      // The three deviations add in quadrature, as for independent values: 0.003, 0.004 and 0 give
      // 0.005/3, about 0.0017.
      const float sd = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / 3.0f;
      row += " " + with_sd(ueq, sd);
      adp = "Uani";
      any_aniso = true;
    } else {
      row += " ?";
    }
    row += " " + with_sd(a.occ * scale, a.occ_std * scale);
    line(text::cut_to(row, structure_line_width) + " " + adp + " " + type_symbol(a));
  }
  // The second loop is written only if an anisotropic atom was met, because a CIF loop header must
  // be followed by at least one row.
  if (any_aniso) {
    line(" ");
    line("loop_");
    for (const char* item : {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                             "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
                             "_atom_site_aniso_U_23", "_atom_site_aniso_type_symbol"})
      line(std::string("    ") + item);
    for (int i = 1; i <= atoms.natoms; ++i) {
      const Structure_Atom_Type& a = at1(atoms.atom, i);
      // This must stay the same test as the one that sets any_aniso, so that the header never
      // stands without rows.
      if (a.thermal_kind != "aniso") continue;
      atom_lists::Tensor6 u{}, s{};
      u_of(a, cell, u, s);
      std::string row = " " + std::string(trimmed(a.label));
      // Tensor elements 0 to 5 are written in the header's order 11, 22, 33, 12, 13, 23.
      for (std::size_t k = 0; k < 6; ++k) row += " " + with_sd(u[k], s[k]);
      line(row + "  " + type_symbol(a));
    }
  }
  fio::close_unit(lun);
}

// Writes a template for a powder profile: the loop has its item names but only a placeholder row,
// with no measured data.
void write_powder_cif(std::string_view filename, int block) {
  const int lun = detail::open_for_writing(filename);
  if (lun == 0) return;
  fio::write_record(lun, "data_profile");
  fio::write_record(lun, " ");
  // Block 0 stands for no number and gives "?". Other numbers go into a field three characters
  // wide, which holds at most 999.
  if (block == 0)
    fio::write_record(lun, "_pd_block_id      ?");
  else
    fio::write_formatted(lun, "(a,i3)", std::string("_pd_block_id       "), block);
  fio::write_record(lun, " ");
  // The seven "?" match the seven item names above them; adding or removing a name needs the same
  // change in that row.
  for (const char* l : {"loop_", "_pd_proc_point_id", "_pd_proc_2theta_corrected             # one of ",
                        "_pd_proc_energy_incident              # these ", "_pd_proc_d_spacing                    # three",
                        "_pd_proc_intensity_net", "_pd_calc_intensity_net ", "_pd_proc_ls_weight      ",
                        "?     ?     ?     ?     ?     ?     ?", " "})
    fio::write_record(lun, l);
  write_character_set_lines(lun);
  fio::close_unit(lun);
}

}  // namespace tlvr::structure_files
