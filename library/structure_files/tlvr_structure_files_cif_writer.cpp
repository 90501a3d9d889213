// CIF writer of the structural data of a crystal structure.
#include <algorithm>  // none_of
#include <array>
#include <cctype>    // isalpha
#include <charconv>  // to_chars: the shortest text of a charge
#include <cmath>     // sqrt, fabs, round
#include <cstdio>    // snprintf
#include <string>
#include <utility>  // pair
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // eight_pi2: B to U
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
namespace cm = tlvr::crystal_metrics;
namespace mg = tlvr::math_general;
namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
using text::trimmed;

namespace {

// The character-set test lines at the end of CIF templates.
void write_character_set_lines(int lun) {
  // Each of these lines opens with "#", so a CIF reader skips it as a comment. That keeps the
  // quotes, the semicolon and the brackets in the test characters from starting a value. The "#"
  // has to stay the first character.
  fio::write_record(lun, "# The following lines are used to test the character set of files sent by     ");
  fio::write_record(lun, "# network email or other means. They are not part of the CIF data set.        ");
  fio::write_record(lun, "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ");
  // In the source, `\"` and `\\` each stand for one written character.
  fio::write_record(lun, "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}
// The rule is 78 characters long: the "#" that makes it a CIF comment and 77 "=" signs.
const std::string separator = "#" + std::string(77, '=');

// Lines of the publication form: items with "?" in column 38 (or 35 in the
// chemical and powder groups), text fields, loops of placeholders, section
// heads. Every line is written as one record.
struct Form {
  // The unit is opened and closed by the function that builds the form; Form writes to it but does
  // not own it, so it can be passed around by const reference.
  int lun;
  void line(const std::string& l) const { fio::write_record(lun, l); }
  static std::string padded(std::string_view t, std::size_t width) {
    // A text already as long as `width` comes back whole, not cut. An item name must therefore be
    // shorter than its width, or the "?" would touch it and be read as part of the name.
    std::string r(t);
    if (r.size() < width) r.append(width - r.size(), ' ');
    return r;
  }
  // "?" after the name padded to `width`; a comment from column width + 5
  // (width + 8 for the column-35 items), continued in the same column.
  void item(std::string_view name, std::size_t width = 37, std::initializer_list<const char*> comment = {}) const {
    // This is the number of characters put before the comment, counting the name, the "?" and the
    // blanks. With width 37 the "?" is character 38, three blanks bring the text to 41, and the
    // comment follows. The blanks are needed because "#" opens a comment only after white space.
    const std::size_t column = width == 37 ? 41 : 42;
    std::string l = padded(name, width) + "?";
    bool first = true;
    for (const char* c : comment) {
      // The first comment shares the line of the item; later ones stand on lines of their own
      // below it, after blanks alone, so they line up.
      line(first ? padded(l, column) + c : padded("", column) + c);
      first = false;
    }
    // `first` is still true only when no comment was given, and then the item has not been written
    // yet.
    if (first) line(l);
  }
  void items(std::initializer_list<const char*> names, std::size_t width = 37) const {
    for (const char* n : names) item(n, width);
  }
  // A text field holding "?"; `head` replaces the name line when given.
  void text(std::string_view name, std::string_view open = "; ?", std::string_view head = {}) const {
    // A `head` carries the name together with a comment on the same line, so callers that give one
    // pass an empty `name`.
    line(head.empty() ? std::string(name) : std::string(head));
    // The semicolon must be the first character of its line to open a text field, and the same
    // holds for the one that closes it. With "; ?" the field holds the placeholder; with ";" alone
    // it is empty.
    line(std::string(open));
    line(";");
  }
  void texts(std::initializer_list<const char*> names) const {
    for (const char* n : names) text(n);
  }
  void loop(std::initializer_list<const char*> names, bool indent = true) const {
    line("loop_");
    std::string row;
    for (const char* n : names) {
      line((indent ? "    " : "") + std::string(n));
      // One "?" is added per name, so the single row is complete whatever the number of names.
      // Three names give "?   ?   ?". A loop whose values are not a multiple of its names would be
      // refused as ending inside a row.
      row += row.empty() ? "?" : "   ?";
    }
    line(row);
  }
  void blank() const { line(" "); }
  void section(std::string_view heading) const {
    blank();
    line(separator);
    blank();
    line(std::string(heading));
    blank();
  }
};

// Form banner, global block and the publication part, up to the data block line.
// Every form opens its global block: items before any data block line make
// a file that CIF readers refuse.
void write_form_publication(const Form& f, int kind) {
  // Kind 0 is the form for a molecular structure and alone gets this banner. The lines are
  // comments, so they may stand ahead of the data block line.
  if (kind == 0) {
    f.line(std::string(78, '#'));
    f.line("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
    f.line(std::string(78, '#'));
    f.blank();
  }
  f.line(separator);
  // The journal and publication items below belong to this block. The structure itself follows in
  // a second block, whose header the caller writes after this function returns.
  f.line("data_global");
  f.line(separator);
  f.blank();
  f.line("# PROCESSING SUMMARY (IUCr Office Use Only)");
  f.blank();
  f.item("_journal_data_validation_number");
  f.blank();
  f.items({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
           "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
           "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name", "_journal_coeditor_code"});
  f.text("_journal_coeditor_notes");
  f.item("_journal_techeditor_code");
  f.text("_journal_techeditor_notes");
  f.items({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume", "_journal_issue",
           "_journal_page_first", "_journal_page_last", "_journal_paper_category", "_journal_suppl_publ_number",
           "_journal_suppl_publ_pages"});

  f.section("# 1. SUBMISSION DETAILS");
  f.item("_publ_contact_author_name", 37, {"# Name of author for correspondence"});
  // The comment has to share the line of the name, so the whole line is passed as the head and the
  // name is left empty.
  f.text("", "; ?", Form::padded("_publ_contact_author_address", 41) + "# Address of author for correspondence");
  f.items({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  f.blank();
  f.text("_publ_contact_letter");
  f.blank();
  f.items({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  f.item("_publ_requested_category", 37, {"# Acta C: one of CI/CM/CO/FI/FM/FO"});

  f.line("#" + std::string(78, '='));
  f.blank();
  f.line("# 3. TITLE AND AUTHOR LIST");
  f.blank();
  f.text("_publ_section_title");
  f.text("_publ_section_title_footnote", ";");
  f.blank();
  f.line("# The loop structure below should contain the names and addresses of all");
  f.line("# authors, in the required order of publication. Repeat as necessary.");
  f.blank();
  // This loop is written by hand because its row mixes forms of value: a plain "?" for the name,
  // then a text field each for the footnote and the address. That makes three values for three
  // names, one full row.
  f.line("loop_");
  for (const char* n : {"_publ_author_name", "_publ_author_footnote", "_publ_author_address"})
    f.line(std::string("    ") + n);
  f.line(Form::padded("?", 36) + "#<--'Last name, first name' ");
  // Two text fields are written, one for the footnote and one for the address. Adding a name to
  // the loop above needs one more value here.
  for (int k = 0; k < 2; ++k) {
    f.line("; ?");
    f.line(";");
  }

  f.section("# 4. TEXT");
  f.text("_publ_section_synopsis", ";  ?");
  f.texts({"_publ_section_abstract", "_publ_section_comment"});
  // The comment runs over two lines, both padded to 30 characters so that they align. The text
  // field has to open right after them, as comments between a name and its value are skipped by a
  // reader.
  f.line(Form::padded("_publ_section_exptl_prep", 30) + "# Details of the preparation of the sample(s)");
  f.line(Form::padded("", 30) + "# should be given here.");
  f.line("; ?");
  f.line(";");
  f.texts({"_publ_section_exptl_refinement", "_publ_section_references", "_publ_section_figure_captions",
           "_publ_section_acknowledgements"});
  f.blank();
  f.line(separator);
  f.blank();
  f.line(separator);
  f.line("# If more than one structure is reported, the remaining sections should be");
  f.line("# completed per structure. For each data set, replace the '?' in the");
  f.line("# data_? line below by a unique identifier.");
}

// The crystal, specimen, experiment and refinement items between the cell and the atoms.
void write_form_experiment(const Form& f, int kind) {
  // These items continue the cell data the caller has just written, so this function has to run
  // after the cell lengths, angles and volume. `kind` selects groups: 0 adds the single-crystal
  // items, 1 the powder ones, and the rest is common to both.
  f.blank();
  f.items({"_cell_formula_units_Z", "_cell_measurement_temperature"});
  f.text("_cell_special_details");
  if (kind == 0) {
    f.blank();
    f.items({"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
    f.blank();
    f.items({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
             "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
             "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas", "_exptl_crystal_density_method",
             "_exptl_crystal_F_000"});
  }
  if (kind == 1) {
    f.blank();
    f.line("# The next three fields give the specimen dimensions in mm.  The equatorial");
    f.line("# plane contains the incident and diffracted beam.");
    f.blank();
    // The powder items use width 34, which puts the "?" in column 35.
    f.item("_pd_spec_size_axial", 34, {"# perpendicular to equatorial plane"});
    f.item("_pd_spec_size_equat", 34, {"# parallel to scattering vector in transmission"});
    f.item("_pd_spec_size_thick", 34, {"# parallel to scattering vector in reflection"});
    f.blank();
    f.line("# The next five fields are character fields that describe the specimen.");
    f.blank();
    f.text("", "; ?", Form::padded("_pd_spec_mounting", 42) + "# This field should be used to give details of the container.");
    f.item("_pd_spec_mount_mode", 34, {"# options are 'reflection' or 'transmission'"});
    f.item("_pd_spec_shape", 34, {"# options are 'cylinder' 'flat_sheet' or 'irregular'"});
    f.item("_pd_char_particle_morphology", 34);
    f.item("_pd_char_colour", 34, {"# use ICDD colour descriptions"});
    f.blank();
    f.line("# The following three fields describe the preparation of the specimen.");
    f.line("# The cooling rate is in K/min.  The pressure at which the sample was");
    f.line("# prepared is in kPa.  The temperature of preparation is in K.");
    f.blank();
    f.items({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"}, 34);
  }
  f.blank();
  f.line("# The next four fields are normally only needed for transmission experiments.");
  f.blank();
  f.items({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
           "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
  f.section("# 7. EXPERIMENTAL DATA");
  f.text("_exptl_special_details");
  if (kind == 1) {
    f.blank();
    f.line("# The following item is used to identify the equipment used to record");
    f.line("# the powder pattern when the diffractogram was measured at a laboratory");
    f.line("# other than the authors' home institution, e.g. when neutron or synchrotron");
    f.line("# radiation is used.");
    f.blank();
    f.text("_pd_instr_location");
    f.text("", "; ?",
           Form::padded("_pd_calibration_special_details", 42) + "# description of the method used to calibrate the instrument");
  }
  f.blank();
  f.items({"_diffrn_ambient_temperature", "_diffrn_radiation_type", "_diffrn_radiation_wavelength",
           "_diffrn_radiation_source", "_diffrn_source", "_diffrn_source_target", "_diffrn_source_type"});
  f.blank();
  f.items({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
  f.item("_diffrn_detector_area_resol_mean", 37, {"# Not in version 2.0.1"});
  f.item("_diffrn_detector");
  f.item("_diffrn_detector_type", 37, {"# make or model of detector"});
  if (kind == 1) {
    f.blank();
    // The three comments become three lines: the first after the "?", the other two below it in
    // the same column.
    f.item("_pd_meas_scan_method", 37, {"# options are 'step', 'cont',", "# 'tof', 'fixed' or", "# 'disp' (= dispersive)"});
    f.text("_pd_meas_special_details", ";  ?");
    f.blank();
    f.line("# The following four items give details of the measured (not processed)");
    f.line("# powder pattern.  Angles are in degrees.");
    f.blank();
    f.items({"_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
             "_pd_meas_2theta_range_inc"},
            34);
    f.blank();
    f.line("# The following three items are used for time-of-flight measurements only.");
    f.blank();
    f.items({"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"}, 34);
  }
  if (kind == 0) {
    f.blank();
    f.items({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
             "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
    // These three names go through item() one at a time because items() takes no comments.
    for (const char* n : {"_diffrn_reflns_theta_full", "_diffrn_measured_fraction_theta_max",
                          "_diffrn_measured_fraction_theta_full"})
      f.item(n, 37, {"# Not in version 2.0.1"});
    f.items({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
             "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
             "_diffrn_reflns_reduction_process"});
    f.blank();
    f.items({"_diffrn_standards_number", "_diffrn_standards_interval_count", "_diffrn_standards_interval_time",
             "_diffrn_standards_decay_%"});
    f.loop({"_diffrn_standard_refln_index_h", "_diffrn_standard_refln_index_k", "_diffrn_standard_refln_index_l"});
  }
  f.section("# 8. REFINEMENT DATA");
  f.text("_refine_special_details");
  if (kind == 1) {
    f.blank();
    f.line("# Use the next field to give any special details about the fitting of the");
    f.line("# powder pattern.");
    f.blank();
    f.text("_pd_proc_ls_special_details");
    f.blank();
    f.line("# The next three items are given as text.");
    f.blank();
    f.items({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"}, 34);
    f.text("_pd_proc_ls_pref_orient_corr");
    f.blank();
    f.items({"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor", "_pd_proc_ls_prof_wR_expected"}, 34);
    f.blank();
    f.line("# The following four items apply to angular dispersive measurements.");
    f.line("# 2theta minimum, maximum and increment (in degrees) are for the");
    f.line("# intensities used in the refinement.");
    f.blank();
    f.items({"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max", "_pd_proc_2theta_range_inc",
             "_pd_proc_wavelength"},
            34);
    f.blank();
    // The "?" is character 35 and the line is then filled to 37, so the comment starts in column
    // 38, closer than item() would place it. The line below is filled to the same 37 to continue
    // the comment there.
    const std::string id = Form::padded("_pd_block_diffractogram_id", 34) + "?";
    f.line(Form::padded(id, 37) + "# The id (see Section 11) of the block(s)");
    f.line(Form::padded("", 37) + "# which contain the powder pattern profile.");
    f.blank();
    f.line("# Give appropriate details in the next two text fields.");
    f.blank();
    f.items({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"}, 34);
  }
  if (kind == 0) {
    f.blank();
    f.item("_reflns_number_total");
    // The comment follows the "?" after two blanks here, instead of at the comment column of
    // item().
    for (const char* n : {"_reflns_number_gt", "_reflns_threshold_expression"})
      f.line(Form::padded(n, 37) + "?  # Not in version 2.0.1");
  }
  f.blank();
  for (const char* n :
       {"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
        "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all", "_refine_ls_R_factor_gt", "_refine_ls_wR_factor_all",
        "_refine_ls_wR_factor_ref", "_refine_ls_goodness_of_fit_all", "_refine_ls_goodness_of_fit_ref",
        "_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
        "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
        "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details",
        "_refine_ls_shift/su_max", "_refine_ls_shift/su_mean", "_refine_diff_density_max", "_refine_diff_density_min",
        "_refine_ls_extinction_method", "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details",
        "_refine_ls_abs_structure_Flack", "_refine_ls_abs_structure_Rogers"}) {
    const std::string_view v(n);
    // The endings pick out five names of the list: the R factor "_gt", the wR factor and goodness
    // of fit "_ref", and the two shift items. The leading underscore matters:
    // "_refine_ls_extinction_coef" ends in "ef" but not in "_ref". A new name with one of these
    // endings gets the comment too.
    if (v.ends_with("_gt") || v.ends_with("_ref") || v.ends_with("su_max") || v.ends_with("su_mean"))
      f.item(n, 37, {"# Not in version 2.0.1"});
    else
      f.item(n);
  }
  f.blank();
  f.line("# The following items are used to identify the programs used.");
  f.blank();
  f.items({"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
           "_computing_structure_solution", "_computing_structure_refinement", "_computing_molecular_graphics",
           "_computing_publication_material"});
}

// The note on anisotropic parameters, section 10 and the closing lines.
void write_form_tail(const Form& f) {
  // This part closes the form and is written after the atom loops. The geometry loops hold one row
  // of placeholders each, to be filled in by hand.
  f.blank();
  f.line("# Note: if the displacement parameters were refined anisotropically");
  f.line("# the U matrices should be given as for single-crystal studies.");
  f.section("# 10. MOLECULAR GEOMETRY");
  f.item("_geom_special_details");
  f.blank();
  f.loop({"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
          "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"});
  f.blank();
  f.loop({"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2", "_geom_contact_distance",
          "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"});
  f.blank();
  // The names of this loop and of the two below are written from the first column; the indent is a
  // matter of layout and does not change how they are read.
  f.loop({"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
          "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3",
          "_geom_angle", "_geom_angle_publ_flag"},
         false);
  f.blank();
  f.loop({"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2", "_geom_torsion_atom_site_label_3",
          "_geom_torsion_atom_site_label_4", "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
          "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
          "_geom_torsion_publ_flag"},
         false);
  f.blank();
  f.loop({"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
          "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
          "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA",
          "_geom_hbond_publ_flag"},
         false);
  f.blank();
  f.line(separator);
  f.blank();
  f.line(separator);
  f.line("# Additional structures (last six sections and associated data_? identifiers) ");
  f.line("# may be added at this point.                                                 ");
  f.line(separator);
  f.blank();
  write_character_set_lines(f.lun);
}

// The padding around the formatted number is removed, so the text can follow a label or a single
// blank in a loop row without extra white space.
std::string with_sd(float value, float sd) { return std::string(text::stripped(detail::value_with_sd(value, sd))); }

// The lines of one loop row: its values after a blank each, a line taking
// values up to the width CIF files are written in (a longer value stands
// alone on its line, whole), a value no quote can hold as a text field on
// lines of its own.
class Row_Lines {
 public:
  // Values gather in `line_` until flush() or a full line writes them. Nothing is written when the
  // object goes away, so each row must end with flush() or its last values are lost.
  explicit Row_Lines(int lun) : lun_(lun) {}
  // A value as written (a number, "?", ".").
  void add_written(const std::string& value) {
    // The test counts the blank that will precede the value, and a line that comes out exactly at
    // the width is still allowed. With an empty `line_` there is nothing to flush, so an overlong
    // value is accepted as it is. Breaking a row over lines is harmless, because CIF counts values
    // and not lines.
    if (!line_.empty() && line_.size() + 1 + value.size() > structure_line_width) flush();
    // The blank comes before the value, so a value never starts in column one, where a semicolon
    // would open a text field.
    line_ += ' ' + value;
  }
  // A text value, quoted as CIF requires.
  void add_text(std::string_view value) {
    // An empty result means that the value fits in no quotes, and the text field below is used
    // instead.
    const std::string written = detail::cif_value(value);
    if (!written.empty()) return add_written(written);
    // The values gathered so far must go out first, or the text field would come before them and
    // shift every value of the row to the wrong name. The next value added starts a new line below
    // the field.
    flush();
    for (const std::string& l : detail::cif_text_field(value)) fio::write_record(lun_, l);
  }
  void flush() {
    // An empty line writes no record, so calling this right after a text field leaves no blank
    // line.
    if (!line_.empty()) fio::write_record(lun_, line_);
    line_.clear();
  }

 private:
  int lun_;
  std::string line_;
};

// U values and their standard deviations of an anisotropic atom.
void u_of(const Structure_Atom_Type& a, const Cell_Type& cell, atom_lists::Tensor6& u, atom_lists::Tensor6& s) {
  // Both the values and their deviations pass through the same conversion, so they end up on one
  // scale. The beta form needs the cell because its terms include the reciprocal axes; B differs
  // from U by a constant factor alone. Any other kind is taken to be U already and is copied.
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

// The type symbol of the atom, its chemical symbol when none was read;
// empty when it has neither.
std::string type_symbol(const Structure_Atom_Type& a) {
  // A symbol made of blanks counts as not read, which is why the trimmed length is tested and not
  // whether the string is empty.
  const std::string& s = text::trimmed_length(a.scatterer_symbol) != 0 ? a.scatterer_symbol : a.chem_symbol;
  return std::string(text::stripped(s));
}

// The largest charge a type symbol writes as one digit, as the readers
// take it back (charge_of_symbol).
constexpr float largest_symbol_charge = 9.0f;

// The type symbol with the charge the atom holds: its own when that
// carries the charge already ("Cr3+"), else its element (the letters it
// opens with) followed by the charge and its sign ("W6+", "O2-", and
// "Fe2.5+" for a charge no digit writes, which the oxidation numbers of the
// atom types then give); its own for an atom of no charge or no letters.
std::string charged_type_symbol(const Structure_Atom_Type& a) {
  const std::string symbol = type_symbol(a);
  // The order of these tests matters little, but each has a reason: an atom without charge needs
  // no sign, an infinite or undefined charge cannot be written as digits, and a symbol that
  // already reads back as the charge keeps its own spelling.
  if (a.charge == 0.0f || !std::isfinite(a.charge) || detail::charge_of_symbol(symbol) == a.charge) return symbol;
  std::string element;
  // The letters end at the first other character, so an old charge is dropped: symbol "Fe2+" on an
  // atom of charge 3 gives "Fe", and then "Fe3+". The cast is needed because isalpha is undefined
  // for negative char values.
  for (char c : symbol) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    element += c;
  }
  if (element.empty()) return symbol;
  const float q = std::fabs(a.charge);
  std::array<char, 48> digits{};
  // A whole charge up to 9 is written as one digit, so 6 gives "6". Others take the shortest text
  // that reads back as the same float: 2.5 gives "2.5" and 12 gives "12".
  if (q == std::round(q) && q <= largest_symbol_charge) {
    std::snprintf(digits.data(), digits.size(), "%d", static_cast<int>(q));
  } else {
    // to_chars does not end its text with a null character. One place of the buffer is held back
    // for it, because the return below reads the digits as a C string.
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size() - 1, q);
    *written.ptr = '\0';
  }
  // The digits come from the absolute value, so the sign is added here, after the number as CIF
  // type symbols have it: -2 on "O" gives "O2-".
  return element + digits.data() + (a.charge > 0.0f ? "+" : "-");
}

// Whether the type symbols written carry every charge the atoms hold (a
// whole one of one digit), so that no oxidation number is needed.
bool symbols_carry_charges(const Structure_Atom_List_Type& atoms) {
  // The count is limited by the size of the list as well, so a `natoms` larger than the list does
  // not read past its end.
  for (int i = 1; i <= atoms.natoms && i <= static_cast<int>(atoms.atom.size()); ++i) {
    const Structure_Atom_Type& a = at1(atoms.atom, i);
    // The test is made on the symbol that will be written, by reading its charge back. One atom
    // that fails, such as one of charge 2.5, is enough to call for the table of oxidation numbers.
    if (a.charge != 0.0f && detail::charge_of_symbol(charged_type_symbol(a)) != a.charge) return false;
  }
  return true;
}

// The type symbols of the charged atoms, each once in the order of the
// atoms, with the charge of its first atom.
std::vector<std::pair<std::string, float>> charged_types(const Structure_Atom_List_Type& atoms) {
  // The symbols come from the same function as those in the atom rows, so each entry here matches
  // the symbol that its atoms carry. Atoms of Fe 2.5, O -2 and Fe 2.5 give two entries: "Fe2.5+"
  // with 2.5 and "O2-" with -2.
  std::vector<std::pair<std::string, float>> types;
  for (int i = 1; i <= atoms.natoms && i <= static_cast<int>(atoms.atom.size()); ++i) {
    const Structure_Atom_Type& a = at1(atoms.atom, i);
    const std::string symbol = charged_type_symbol(a);
    if (a.charge == 0.0f || symbol.empty()) continue;
    // A plain search keeps the order of the atoms, which a sorted container would lose. A later
    // atom with a known symbol is passed over, even if its charge differs.
    if (std::none_of(types.begin(), types.end(), [&](const auto& t) { return t.first == symbol; }))
      types.emplace_back(symbol, a.charge);
  }
  return types;
}

// The oxidation number as written: the shortest text that gives it back.
std::string oxidation_text(float q) {
  // The string is built from the start and end of the written characters, so no closing null is
  // needed. The sign is kept for negative numbers and none is written for positive ones: -2 gives
  // "-2" and 2.5 gives "2.5".
  std::array<char, 48> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), q);
  return std::string(digits.data(), written.ptr);
}

// The type symbol as the row writes it: "?" for none.
void add_type_symbol(Row_Lines& row, const Structure_Atom_Type& a) {
  const std::string symbol = charged_type_symbol(a);
  // The placeholder is added as written, since CIF reads "?" as an unknown value only when it
  // stands without quotes.
  if (symbol.empty())
    row.add_written("?");
  else
    row.add_text(symbol);
}

// The code of a data block, which CIF readers take up to the first white
// space: the name without its leading and trailing blanks, each inner run of
// white space written as one underscore; "?" for a blank name.
std::string block_code(std::string_view name) {
  std::string code;
  bool gap = false;
  for (char c : name) {
    if (c == ' ' || c == '\t') {
      // White space is remembered here and written only when another character follows. Blanks at
      // the start leave `gap` false because the code is still empty, and those at the end are
      // never written. The name "  my  sample " becomes "my_sample".
      gap = !code.empty();
      continue;
    }
    if (gap) code += '_';
    gap = false;
    code += c;
  }
  // A code is needed after "data_" even for a blank name, and "?" marks the place where the user
  // puts one.
  return code.empty() ? std::string("?") : code;
}

// Section 5, the chemical data; the atom types of the charged atoms with
// their oxidation numbers when the type symbols do not carry them all.
void write_form_chemistry(const Form& f, const Structure_Atom_List_Type& atoms) {
  f.section("# 5. CHEMICAL DATA");
  f.text("_chemical_name_systematic");
  f.items({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
           "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
           "_chemical_formula_weight", "_chemical_melting_point"},
          34);
  f.item("_chemical_compound_source", 34, {"# for minerals and", "# natural products"});
  f.blank();
  f.line("loop_");
  for (const char* n : {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
                        "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"})
    f.line(std::string("    ") + n);
  f.line(Form::padded("    _atom_type_scat_length_neutron", 41) + "# include if applicable");
  // The row below has six placeholders for the six names above. The test must come before the
  // rows, because a seventh name may still be added to the loop header but not after its first
  // value.
  if (symbols_carry_charges(atoms)) {
    f.line("?   ?   ?   ?   ?   ?");
    return;
  }
  f.line("    _atom_type_oxidation_number");
  Row_Lines row(f.lun);
  for (const auto& [symbol, q] : charged_types(atoms)) {
    row.add_text(symbol);
    // The five "?" stand for the description, the two dispersion terms, the source and the neutron
    // length. With the symbol before and the oxidation number after, the row has seven values for
    // seven names.
    for (int k = 0; k < 5; ++k) row.add_written("?");
    row.add_written(oxidation_text(q));
    row.flush();
  }
}

}  // namespace

// Kinds 0 and 1 write the full form, for a single crystal and for a powder; 2 and above write the
// structural data alone. The parts must keep their order: the publication block, the data block
// line, the chemistry, symmetry and cell, the experiment, the atoms and then the geometry. Items
// belong to the data block line above them, so moving a part across that line would change its
// block.
void write_cif_submission_form(std::string_view filename, int kind, std::string_view block_name,
                               const Cell_Type& cell, const Group_Symmetry_Type& group,
                               const Structure_Atom_List_Type& atoms) {
  const int lun = detail::open_for_writing(filename);
  // A unit of 0 means that the file could not be opened; the function returns without a message of
  // its own.
  if (lun == 0) return;
  const Form form{lun};
  auto line = [&](const std::string& l) { fio::write_record(lun, l); };
  if (kind <= 1) write_form_publication(form, kind);
  if (kind >= 2) {
    line(std::string(66, '#'));
    line("###    CIF file from Talvor, contains only structural data    ###");
    line(std::string(66, '#'));
  }
  line(" ");
  // The cleaned code is needed here because a blank inside the name would end the block code, and
  // the rest would be read as a stray value.
  line("data_" + block_code(block_name));
  line(" ");
  if (kind <= 1) write_form_chemistry(form, atoms);
  // The full form writes its oxidation numbers inside the chemistry section, so this short table
  // serves the structural file alone. It is left out when the type symbols in the atom rows
  // already give the charges.
  if (kind >= 2 && !symbols_carry_charges(atoms)) {
    line("loop_");
    line("    _atom_type_symbol");
    line("    _atom_type_oxidation_number");
    Row_Lines row(lun);
    for (const auto& [symbol, q] : charged_types(atoms)) {
      row.add_text(symbol);
      row.add_written(oxidation_text(q));
      row.flush();
    }
    line(" ");
  }
  line(" ");
  line(separator);
  line(" ");
  if (kind == 0 || kind == 2) line("# 6. CRYSTAL DATA");
  if (kind == 1) line("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  line(" ");
  line("_symmetry_cell_setting               ?");
  // The symbols are quoted as CIF requires: a Hall symbol may hold quotes.
  auto symbol_text = [](std::string_view symbol) {
    // An empty text means that no quotes can hold the symbol. The item then gets "?", because a
    // name without a value would take the reading out of step.
    const std::string written = detail::cif_value(text::stripped(symbol));
    return written.empty() ? std::string("?") : written;
  };
  line("_symmetry_space_group_name_H-M       " + symbol_text(cs::hm_symbol_with_setting(group)));
  line("_symmetry_space_group_name_Hall      " + symbol_text(group.Hall_Symbol));
  line(" ");
  line("loop_");
  line("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  // The quotes keep an operator with inner blanks together as one value. The loop stops at the
  // shorter of the multiplicity and the list of symbols, so a list not filled completely is not
  // overrun.
  for (int k = 1; k <= group.Multiplicity && k <= static_cast<int>(group.SymopSymb.size()); ++k)
    line("'" + std::string(trimmed(at1(group.SymopSymb, k))) + "'");
  line(" ");
  // The labels are padded to a common width so that the values line up. Their order must stay
  // lengths first and then angles, as the second loop below reaches the angles by adding 3 to the
  // index.
  const char* cell_labels[6] = {"_cell_length_a                       ", "_cell_length_b                       ",
                                "_cell_length_c                       ", "_cell_angle_alpha                    ",
                                "_cell_angle_beta                     ", "_cell_angle_gamma                    "};
  for (std::size_t k = 0; k < 3; ++k) line(cell_labels[k] + with_sd(cell.Lengths[k], cell.Lengths_Sig[k]));
  for (std::size_t k = 0; k < 3; ++k) line(cell_labels[k + 3] + with_sd(cell.Angles[k], cell.Angles_Sig[k]));
  // The volume is written without a standard deviation, right-aligned in 14 columns with four
  // decimals: 1234.5 gives "1234.5000" after five more blanks.
  fio::write_formatted(lun, "(a,f14.4)", std::string("_cell_volume                   "), cell.Dir_Vol);
  if (kind <= 1) write_form_experiment(form, kind);

  line(" ");
  line(separator);
  line(" ");
  line("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  line(" ");
  line("loop_");
  for (const char* item : {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                           "_atom_site_U_iso_or_equiv", "_atom_site_occupancy"})
    line(std::string("    ") + item);
  line("    _atom_site_adp_type              # Not in version 2.0.1");
  line("    _atom_site_type_symbol");
  // The multiplicity of the general position is the numerator of the occupancy scale of each atom
  // below. It is made a float here so that the division is not done in integers.
  const float m_general = static_cast<float>(group.Multiplicity);
  bool any_aniso = false;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Structure_Atom_Type& a = at1(atoms.atom, i);
    // The chemical occupancy: the stored factor times M/m of the atom alone.
    const float scale = a.mult > 0 ? m_general / static_cast<float>(a.mult) : 1.0f;
    // A new object per atom makes each row start on a line of its own. The values must be added in
    // the order of the names above: label, coordinates, U, occupancy, displacement type and type
    // symbol.
    Row_Lines row(lun);
    row.add_text(text::stripped(a.label));
    for (const std::string& x : coordinate_texts(a, &group, 0, true)) row.add_written(x);
    // The displacement type is kept until after the occupancy, which stands between it and U in
    // the row. An atom that is neither isotropic nor anisotropic keeps ".", the CIF mark for a
    // value that does not apply.
    std::string adp = ".";
    if (a.thermal_kind == "isotr") {
      // B is 8 pi squared times U, so both the value and its deviation are divided by that factor,
      // about 78.96. A B of 0.79 gives a U of about 0.010.
      row.add_written(
          with_sd(static_cast<float>(a.biso / mg::eight_pi2), static_cast<float>(a.biso_std / mg::eight_pi2)));
      adp = "Uiso";
    } else if (a.thermal_kind == "aniso") {
      // The tensor is brought to U first, because the equivalent value below is computed from U
      // and not from beta or B.
      atom_lists::Tensor6 u{}, s{};
      u_of(a, cell, u, s);
      // Ueq, a third of the trace of the Cartesian tensor (the mean of U11,
      // U22 and U33 only in orthogonal cells), with the standard deviation of
      // that mean.
      const float ueq = cm::u_equiv(cell, u);
      // The three deviations are combined as independent errors and divided by 3 as the mean is.
      // With 0.003 for each, the root is about 0.0052 and the result about 0.0017. The
      // off-diagonal deviations take no part.
      const float sd = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / 3.0f;
      row.add_written(with_sd(ueq, sd));
      adp = "Uani";
      any_aniso = true;
    } else {
      row.add_written("?");
    }
    // With a general multiplicity of 8 and a site multiplicity of 4 the scale is 2, so a stored
    // factor of 0.5 is written as 1, a full site. The deviation takes the same scale. An atom
    // without a multiplicity keeps its stored factor.
    row.add_written(with_sd(a.occ * scale, a.occ_std * scale));
    row.add_written(adp);
    add_type_symbol(row, a);
    row.flush();
  }
  // The tensors need a loop of their own with other names, so the atoms are gone through a second
  // time. The flag from the first pass prevents a loop header without rows.
  if (any_aniso) {
    line(" ");
    line("loop_");
    for (const char* item : {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                             "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
                             "_atom_site_aniso_U_23", "_atom_site_aniso_type_symbol"})
      line(std::string("    ") + item);
    for (int i = 1; i <= atoms.natoms; ++i) {
      const Structure_Atom_Type& a = at1(atoms.atom, i);
      if (a.thermal_kind != "aniso") continue;
      atom_lists::Tensor6 u{}, s{};
      u_of(a, cell, u, s);
      Row_Lines row(lun);
      // The label is written as in the first loop, because it is what ties the tensor to its atom.
      row.add_text(text::stripped(a.label));
      // The components are stored in the order 11, 22, 33, 12, 13, 23, and the names above follow
      // it. Reordering those names alone would put values under the wrong component.
      for (std::size_t k = 0; k < 6; ++k) row.add_written(with_sd(u[k], s[k]));
      add_type_symbol(row, a);
      row.flush();
    }
  }
  if (kind <= 1) write_form_tail(form);
  fio::close_unit(lun);
}

// This writes a template for the powder profile: one data block with its identifier, a loop
// holding a single row of placeholders, and the character test lines. No measured points are
// written.
void write_powder_cif(std::string_view filename, int block) {
  const int lun = detail::open_for_writing(filename);
  if (lun == 0) return;
  fio::write_record(lun, "data_profile");
  fio::write_record(lun, " ");
  // A block number of 0 stands for none and leaves the identifier to be filled in. Any other
  // number is written right-aligned in three columns, so 7 appears as two blanks and the digit.
  if (block == 0)
    fio::write_record(lun, "_pd_block_id      ?");
  else
    fio::write_formatted(lun, "(a,i3)", std::string("_pd_block_id       "), block);
  fio::write_record(lun, " ");
  // The loop has seven names, and its row must keep seven "?" to match. The comments beside the
  // angle, energy and spacing names read downwards as one sentence.
  for (const char* l : {"loop_", "_pd_proc_point_id", "_pd_proc_2theta_corrected             # one of ",
                        "_pd_proc_energy_incident              # these ", "_pd_proc_d_spacing                    # three",
                        "_pd_proc_intensity_net", "_pd_calc_intensity_net ", "_pd_proc_ls_weight      ",
                        "?     ?     ?     ?     ?     ?     ?", " "})
    fio::write_record(lun, l);
  write_character_set_lines(lun);
  fio::close_unit(lun);
}

}  // namespace tlvr::structure_files
