// The fixed text of the CIF report: the comments that guide the user, the
// section headings and the items always written "?" for the user to fill.
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "tlvr_engine_output.h"
#include "tlvr_engine_output_cif_internal.h"
#include "tlvr_fixed_text.h"

namespace tlvr::engine::detail {

namespace {

// One "#" and 77 "=", 78 characters in all, as wide as the two full "#" lines of the header block.
const std::string rule = "#" + std::string(77, '=');

// Builds the lines of one block.
struct Lines {
  // The finished lines; Cif_Template moves them out after the block function has filled them.
  std::vector<std::string> v;
  // Copies the text, so a line built from a temporary string may be passed.
  void operator()(std::string_view l) { v.emplace_back(l); }
  // A blank line holds one space and is not an empty string.
  void blank() { v.emplace_back(" "); }
  void rule_line() { v.push_back(rule); }
  // Tags with "?" in column `column`, each followed by `tail`.
  void q(int column, std::initializer_list<std::string_view> tags, std::string_view tail = {}) {
    // Columns count from 1, so the tag is padded to column - 1 characters and "?" comes next:
    // _journal_year has 13 characters and gets 24 blanks for column 38. To keep at least one blank
    // before the "?", a tag may have at most column - 2 characters;
    // _diffrn_measured_fraction_theta_full, with 36, just fits column 38.
    for (std::string_view t : tags) {
      std::string l(t);
      if (l.size() < static_cast<std::size_t>(column - 1)) l.append(static_cast<std::size_t>(column - 1) - l.size(), ' ');
      l += '?';
      l += tail;
      v.push_back(std::move(l));
    }
  }
  // A text field holding "?".
  void field(std::string_view tag, std::string_view second = "; ?", std::string_view close = ";") {
    (*this)(tag);
    (*this)(second);
    (*this)(close);
  }
};

// Cif_Report_Mark takes the first two lines written here as the mark of a report file, so
// rewording or moving them changes that mark as well.
void header(Lines& L) {
  L(std::string(78, '#'));
  L("###      Pradex-generated CIF output file  (version: May 2011)           ###");
  L("###      Template of CIF submission form for structure report              ###");
  L(std::string(78, '#'));
  L.blank();
  L("# This file has been generated using Pradex.2k taking one example of ");
  L("# structure report provided by Acta Cryst. It is given as a 'template' with ");
  L("# filled structural items. Many other items are left unfilled and it is the  ");
  L("# responsibility of the user to properly fill or suppress them. In principle ");
  L("# all question marks '?' should be replaced by the appropriate text or ");
  L("# numerical value depending on the kind of CIF item. ");
  L(Cif_Dictionary_Line);
  L.blank();
  L("# Please notify any error or suggestion to: ");
  L(Cif_Maintainer_Line);
  L("# Improvements will be progressively added as needed.");
  L.blank();
}

// Opens data_global, the block shared by all phases, and stops at the tag _publ_section_title
// without a value. Write_Cif_Report adds the title line right after it, and global_tail closes
// that field.
void global_head(Lines& L) {
  L.rule_line();
  L(" data_global");
  L.rule_line();
  L.blank();
  L("# PROCESSING SUMMARY (IUCr Office Use Only)");
  L.blank();
  // Column 38 is used for the "?" throughout this block, so that the values stand below each
  // other.
  L.q(38, {"_journal_data_validation_number"});
  L.blank();
  L.q(38, {"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
           "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
           "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name", "_journal_coeditor_code"});
  // A text field takes three lines. The semicolons that open and close it must be the first
  // character of their line, or a CIF reader does not see them as delimiters.
  L.field("_journal_coeditor_notes");
  L.q(38, {"_journal_techeditor_code"});
  L.field("_journal_techeditor_notes");
  L.q(38, {"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume", "_journal_issue",
           "_journal_page_first", "_journal_page_last", "_journal_paper_category", "_journal_suppl_publ_number",
           "_journal_suppl_publ_pages"});
  L.blank();
  L.rule_line();
  L.blank();
  L("# 1. SUBMISSION DETAILS");
  L.blank();
  // The tail is added after the "?" as a CIF comment, so it guides the user without becoming part
  // of the value.
  L.q(38, {"_publ_contact_author_name"}, "  # Name of author for correspondence");
  L("_publ_contact_author_address            # Address of author for correspondence");
  L("; ?");
  L(";");
  L.q(38, {"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  L.blank();
  L.field("_publ_contact_letter");
  L.blank();
  L.q(38, {"_publ_requested_journal", "_publ_requested_coeditor_name"});
  L.q(38, {"_publ_requested_category"}, "   # Acta C: one of CI/CM/CO/FI/FM/FO");
  L.blank();
  L.blank();
  L("# Definition of non standard CIF items (Reliability indices used in PRADEX) ");
  L.blank();
  // A loop of three tags, so each row below carries three values: the quoted name, the quoted
  // explanation and "no". The two lines starting with "#" between tags and rows are comments and
  // do not count as values.
  L("loop_ ");
  L("_publ_manuscript_incl_extra_item");
  L("_publ_manuscript_incl_extra_info");
  L("_publ_manuscript_incl_extra_defn");
  L("#      Name                               Explanation                 Standard?");
  L("#     ------                              -----------                 ---------");
  // The five names have to be spelled as the tags that refinement_lines writes for the
  // background-corrected factors and the two chi-square values, since this list is where the file
  // declares them.
  L(" '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no");
  L(" '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no");
  L(" '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no");
  L(" '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no");
  L(" '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no");
  L.rule_line();
  L.blank();
  L("# 3. TITLE AND AUTHOR LIST");
  L.blank();
  // Must remain the last line of the block, because the title text is written directly after it.
  L("_publ_section_title");
}

// The first semicolon closes the title field opened by Write_Cif_Report, so this block cannot be
// written without the title line before it.
void global_tail(Lines& L) {
  L(";");
  // An empty text field: the two semicolons that follow open and close it with nothing between
  // them.
  L("_publ_section_title_footnote");
  L(";");
  L(";");
  L.blank();
  L("# The loop structure below should contain the names and addresses of all ");
  L("# authors, in the required order of publication. Repeat as necessary.");
  L.blank();
  L("loop_");
  L("    _publ_author_name");
  L("    _publ_author_footnote");
  L("    _publ_author_address");
  // One loop row for the three author tags: a plain "?" for the name, then a text field each for
  // the footnote and the address.
  L("?                                   #<--'Last name, first name' ");
  L("; ?");
  L(";");
  L("; ?");
  L(";");
  L.blank();
  L.rule_line();
  L.blank();
  L("# 4. TEXT");
  L.blank();
  L.field("_publ_section_synopsis", ";  ?");
  L.field("_publ_section_abstract", "; ?", ";          ");
  L.field("_publ_section_comment");
  L("_publ_section_exptl_prep      # Details of the preparation of the sample(s)");
  L("                              # should be given here. ");
  L("; ?");
  L(";");
  L.field("_publ_section_exptl_refinement");
  L.field("_publ_section_references");
  L.field("_publ_section_figure_captions");
  L.field("_publ_section_acknowledgements");
  L.blank();
  L.rule_line();
  L.blank();
  // Last lines before the first phase block, which starts with a blank line and its own data_
  // line.
  L.rule_line();
  L("# If more than one structure is reported, the remaining sections should be ");
  L("# completed per structure. For each data set, replace the '?' in the");
  L("# data_? line below by a unique identifier.");
}

// First block after the data_ line of a phase. It ends inside a loop with only the
// _atom_type_symbol tag written; atom_types has to follow at once to add the remaining tags and
// the rows.
void chemical(Lines& L) {
  L.blank();
  L.rule_line();
  L.blank();
  L("# 5. CHEMICAL DATA");
  L.blank();
  L.field("_chemical_name_systematic");
  L.q(35, {"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
           "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
           "_chemical_formula_weight", "_chemical_melting_point"});
  // The tail starts the comment that the next line continues, with its "#" in the same column.
  L.q(35, {"_chemical_compound_source"}, "       # for minerals and ");
  L("                                          # natural products");
  L.blank();
  L("loop_");
  L("    _atom_type_symbol               ");
}

// Written for powder reports only; crystal reports get the crystal_items block in its place.
void specimen_items(Lines& L) {
  // Indents the continued comments. A "?" in column 35 followed by the seven blanks of the tail
  // puts "#" in column 43, and 42 blanks put it there too; changing the column or the tail means
  // changing this width.
  const std::string c42(42, ' ');
  L("# The next three fields give the specimen dimensions in mm.  The equatorial");
  L("# plane contains the incident and diffracted beam.");
  L.blank();
  L.q(35, {"_pd_spec_size_axial"}, "       # perpendicular to ");
  L(c42 + "# equatorial plane");
  L.q(35, {"_pd_spec_size_equat"}, "       # parallel to ");
  L(c42 + "# scattering vector");
  L(c42 + "# in transmission");
  L.q(35, {"_pd_spec_size_thick"}, "       # parallel to ");
  L(c42 + "# scattering vector");
  L(c42 + "# in reflection");
  L.blank();
  L("# The next five fields are character fields that describe the specimen.");
  L.blank();
  L("_pd_spec_mounting                         # This field should be");
  L(c42 + "# used to give details of the ");
  L(c42 + "# container.");
  L("; ?");
  L(";");
  L.q(35, {"_pd_spec_mount_mode"}, "       # options are 'reflection'");
  L(c42 + "# or 'transmission'");
  L.q(35, {"_pd_spec_shape"}, "       # options are 'cylinder' ");
  L(c42 + "# 'flat_sheet' or 'irregular'");
  L.q(35, {"_pd_char_particle_morphology"});
  L.q(35, {"_pd_char_colour"}, "       # use ICDD colour descriptions");
  L.blank();
  L("# The following three fields describe the preparation of the specimen.");
  L("# The cooling rate is in K/min.  The pressure at which the sample was ");
  L("# prepared is in kPa.  The temperature of preparation is in K.        ");
  L.blank();
  L.q(35, {"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
}

// Used by both kinds of report. It ends section 6 with the absorption items and already opens
// section 7, so the cell and specimen items must come before it and the radiation items after it.
void absorption(Lines& L) {
  L.blank();
  L("# The next four fields are normally only needed for transmission experiments.");
  L.blank();
  L.q(38, {"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
           "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
  L.blank();
  L.rule_line();
  L.blank();
  L("# 7. EXPERIMENTAL DATA");
  L.blank();
  L.field("_exptl_special_details");
}

// Powder reports only; phase_block puts it between the absorption block and the ambient
// temperature.
void instrument_location(Lines& L) {
  L.blank();
  L("# The following item is used to identify the equipment used to record ");
  L("# the powder pattern when the diffractogram was measured at a laboratory ");
  L("# other than the authors' home institution, e.g. when neutron or synchrotron");
  L("# radiation is used.");
  L.blank();
  L.field("_pd_instr_location");
  L("_pd_calibration_special_details           # description of the method used");
  L("                                          # to calibrate the instrument");
  L("; ?");
  L(";");
}

// Continues the _diffrn_ items begun by radiation_lines, which writes what the run knows about the
// source; the items here are left to the user.
void monochromator(Lines& L) {
  L.blank();
  L.q(38, {"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
  // The tail goes to every tag of a call, so tags with different remarks need calls of their own
  // even though they use the same column.
  L.q(38, {"_diffrn_detector_area_resol_mean"}, " # Not in version 2.0.1");
  L.q(38, {"_diffrn_detector"});
  L.q(38, {"_diffrn_detector_type"}, " # make or model of detector");
}

// Ends by announcing four items, the number of points and the minimum, maximum and increment of
// the range. measured_lines supplies them, so nothing may be put between the two.
void powder_measurement(Lines& L) {
  L.q(27, {"_pd_meas_scan_method"}, "   # options are 'step', 'cont',");
  L("                              # 'tof', 'fixed' or");
  L("                              # 'disp' (= dispersive)");
  L.field("_pd_meas_special_details", ";  ?");
  L.blank();
  L("#  The following four items give details of the measured (not processed)");
  L("#  powder pattern.  Angles are in degrees.");
  L.blank();
}

// Takes the place of the measured powder pattern in a crystal report; every item is a placeholder.
void crystal_reflections(Lines& L) {
  L.blank();
  L.q(38, {"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
           "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
  L.q(38, {"_diffrn_reflns_theta_full", "_diffrn_measured_fraction_theta_max", "_diffrn_measured_fraction_theta_full"},
      "   # Not in version 2.0.1");
  L.q(38, {"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
           "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
           "_diffrn_reflns_reduction_process"});
  L.blank();
  L.q(38, {"_diffrn_standards_number", "_diffrn_standards_interval_count", "_diffrn_standards_interval_time",
           "_diffrn_standards_decay_%"});
  // The placeholder row holds one "?" for each of the three tags; a CIF loop needs its number of
  // values to be a multiple of its number of tags.
  L("loop_");
  L("    _diffrn_standard_refln_index_h");
  L("    _diffrn_standard_refln_index_k");
  L("    _diffrn_standard_refln_index_l");
  L("?   ?   ?");
}

// Its closing comment speaks of factors not corrected for background. The values it refers to are
// Rp, Rwp and Rexp, which refinement_lines writes next, before it adds the corrected_r block.
void powder_refinement(Lines& L) {
  L.blank();
  L("# Use the next field to give any special details about the fitting of the");
  L("# powder pattern.");
  L.blank();
  L.field("_pd_proc_ls_special_details");
  L.blank();
  L("# The next three items are given as text.");
  L.blank();
  L.q(35, {"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
  L.field("_pd_proc_ls_pref_orient_corr");
  L.blank();
  L("#  The following profile R-factors are NOT CORRECTED for background");
  L("#  The sum is extended to all non-excluded points.");
  L("#  These are the current CIF standard");
  L.blank();
}

// Last part of the powder refinement section. The identifier of the block with the profile is left
// as "?" for the user to enter.
void powder_tail(Lines& L) {
  L.blank();
  L.q(35, {"_pd_block_diffractogram_id"}, "  # The id used for the block containing");
  L("                                     # the powder pattern profile (section 11)");
  L.blank();
  L("# Give appropriate details in the next two text fields.");
  L.blank();
  L.q(35, {"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
}

// Stands in for refinement_lines in a crystal report. Items such as the R factor and the numbers
// of reflections, parameters and restraints, which a powder report fills with numbers, stay "?"
// here.
void crystal_refinement(Lines& L) {
  L.blank();
  L.q(38, {"_reflns_number_total"});
  L.q(38, {"_reflns_number_gt", "_reflns_threshold_expression"}, "  # Not in version 2.0.1");
  L.blank();
  L.q(38, {"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
           "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
  L.q(38, {"_refine_ls_R_factor_gt"}, "   # Not in version 2.0.1");
  L.q(38, {"_refine_ls_wR_factor_all"});
  L.q(38, {"_refine_ls_wR_factor_ref"}, "   # Not in version 2.0.1");
  L.q(38, {"_refine_ls_goodness_of_fit_all"});
  L.q(38, {"_refine_ls_goodness_of_fit_ref"}, "   # Not in version 2.0.1");
  L.q(38, {"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
           "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
           "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
  L.q(38, {"_refine_ls_shift/su_max", "_refine_ls_shift/su_mean"}, "   # Not in version 2.0.1");
  L.q(38, {"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
           "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
           "_refine_ls_abs_structure_Rogers"});
}

// The flag adds two lines for crystal reports, the cell refinement placeholder and the data
// reduction program; the other items are the same for both kinds.
void programs(Lines& L, bool crystal) {
  L.blank();
  L("# The following items are used to identify the programs used.");
  L.blank();
  L.q(38, {"_computing_data_collection"});
  if (crystal) {
    L.q(38, {"_computing_cell_refinement"});
    L("_computing_data_reduction            'NORLEN (TLVR-v.1)'");
  }
  L.q(38, {"_computing_structure_solution"});
  // A fixed value rather than a placeholder, as the refinement program is known.
  L("_computing_structure_refinement      PRADEX");
  L.q(38, {"_computing_molecular_graphics", "_computing_publication_material"});
}

// Opens the atom loop with eight tags. Each row of atom_rows gives its values in this order:
// label, x, y, z, U, occupancy, type of displacement parameter, atom type. A tag added or moved
// here needs the same change there.
void atom_sites(Lines& L) {
  L.blank();
  L.rule_line();
  L.blank();
  L("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  L.blank();
  L("loop_");
  for (std::string_view t : {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                             "_atom_site_U_iso_or_equiv", "_atom_site_occupancy"})
    L("    " + std::string(t));
  L("    _atom_site_adp_type              # Not in version 2.0.1");
  L("    _atom_site_type_symbol");
}

// Written by atom_rows only when the phase has a nonzero atom kind level. Its eight tags are the
// label, six U components and the atom type, in the order of the anisotropic rows.
void aniso_loop(Lines& L) {
  L.blank();
  L("loop_");
  for (std::string_view t : {"label", "U_11", "U_22", "U_33", "U_12", "U_13", "U_23"}) {
    std::string l = "    _atom_site_aniso_" + std::string(t);
    // The indent and prefix take 21 characters, so "label" gets one blank and "U_11" two. A name
    // may have at most 6 characters: the subtraction is unsigned and would wrap to a huge count
    // for a longer one.
    l.append(27 - l.size(), ' ');
    L(l);
  }
  L("    _atom_site_aniso_type_symbol");
}

// A loop of placeholder tags, each padded to `width` characters, with its
// row of "?".
void placeholder_loop(Lines& L, std::string_view indent, std::string_view prefix,
                      std::initializer_list<std::string_view> tags, std::size_t width) {
  L.blank();
  L("loop_");
  // The row starts with the same indent as the tags, so an empty indent puts the first "?" in
  // column 1.
  std::string row(indent);
  bool first = true;
  for (std::string_view t : tags) {
    std::string l = std::string(indent) + std::string(prefix) + std::string(t);
    // The width includes indent and prefix; a line that is already as long or longer is left as it
    // is.
    if (l.size() < width) l.append(width - l.size(), ' ');
    L(l);
    // Adds one "?" per tag, so tags and values cannot get out of step when a tag is added to a
    // list. Three tags give "?   ?   ?".
    row += first ? "?" : "   ?";
    first = false;
  }
  L(row);
}

// Ends a phase block: a note on the atom rows just written, then section 10 with five geometry
// loops for the user to fill. As it is written for each phase, the remark on additional structures
// follows every one.
void closing(Lines& L) {
  L.blank();
  L("# Note: if the displacement parameters were refined anisotropically");
  L("# the U matrices should be given as for single-crystal studies.");
  L.blank();
  L.rule_line();
  L.blank();
  L("# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ");
  L.blank();
  L.q(38, {"_geom_special_details"});
  // Here the prefix ends with an underscore and the tags start without one; the three loops
  // further down do it the other way round.
  placeholder_loop(L, "    ", "_geom_bond_",
                   {"atom_site_label_1", "atom_site_label_2", "site_symmetry_1", "site_symmetry_2", "distance",
                    "publ_flag"},
                   34);
  placeholder_loop(L, "    ", "_geom_contact_",
                   {"atom_site_label_1", "atom_site_label_2", "distance", "site_symmetry_1", "site_symmetry_2",
                    "publ_flag"},
                   36);
  // The prefix has no final underscore, so the empty tag yields the plain item _geom_angle, the
  // angle itself. The empty string is thus a real column, and dropping it would remove the value
  // from the loop.
  placeholder_loop(L, "", "_geom_angle",
                   {"_atom_site_label_1", "_atom_site_label_2", "_atom_site_label_3", "_site_symmetry_1",
                    "_site_symmetry_2", "_site_symmetry_3", "", "_publ_flag"},
                   30);
  // As with the angles, the empty tag gives the item _geom_torsion. There are ten tags, and so ten
  // "?" in the row.
  placeholder_loop(L, "", "_geom_torsion",
                   {"_atom_site_label_1", "_atom_site_label_2", "_atom_site_label_3", "_atom_site_label_4",
                    "_site_symmetry_1", "_site_symmetry_2", "_site_symmetry_3", "_site_symmetry_4", "", "_publ_flag"},
                   32);
  // This loop has no empty tag, since distances and angle have names of their own; its eleven tags
  // give eleven "?".
  placeholder_loop(L, "", "_geom_hbond",
                   {"_atom_site_label_D", "_atom_site_label_H", "_atom_site_label_A", "_site_symmetry_D",
                    "_site_symmetry_H", "_site_symmetry_A", "_distance_DH", "_distance_HA", "_distance_DA",
                    "_angle_DHA", "_publ_flag"},
                   30);
  L.blank();
  L.rule_line();
  L.blank();
  L.rule_line();
  L("# Additional structures (last six sections and associated data_? identifiers) ");
  L("# may be added at this point.                                                 ");
  L.rule_line();
}

// Written once, after the last phase. Each line starts with "#", so a CIF reader skips the test
// characters; the backslashes before the quote and the backslash are C++ escapes and do not appear
// in the file.
void trailer(Lines& L) {
  L.blank();
  L("# The following lines are used to test the character set of files sent by     ");
  L("# network email or other means. They are not part of the CIF data set.        ");
  L("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ");
  L("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

}  // namespace

// Builds the block afresh on each call, so the caller may change or keep the result. Only the
// programs block looks at crystal; for every other block the flag has no effect.
std::vector<std::string> Cif_Template(Cif_Template_Block block, bool crystal) {
  using B = Cif_Template_Block;
  Lines L;
  // There is no default case: a block added to the enumeration without a case here would come back
  // as an empty list.
  switch (block) {
    case B::header: header(L); break;
    case B::global_head: global_head(L); break;
    case B::global_tail: global_tail(L); break;
    case B::chemical: chemical(L); break;
    // Only the frame around the heading; phase_block writes the heading itself, as its wording
    // differs between powder and crystal reports.
    case B::crystal_data_frame:
      L.blank();
      L.rule_line();
      L.blank();
      break;
    // Leaves the loop open after its single tag. phase_block must add the quoted operators next,
    // one per row.
    case B::symmetry_loop:
      L.blank();
      L("loop_");
      L("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
      break;
    case B::cell_details: L.field("_cell_special_details"); break;
    // The crystal counterpart of specimen_items, written at the same place after the cell details.
    case B::crystal_items:
      L.q(38, {"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
      L.blank();
      L.q(38, {"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
               "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
               "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas", "_exptl_crystal_density_method",
               "_exptl_crystal_F_000"});
      break;
    case B::specimen_items: specimen_items(L); break;
    case B::absorption: absorption(L); break;
    case B::instrument_location: instrument_location(L); break;
    case B::ambient:
      L.blank();
      L.q(38, {"_diffrn_ambient_temperature"});
      break;
    case B::monochromator: monochromator(L); break;
    case B::powder_measurement: powder_measurement(L); break;
    case B::crystal_reflections: crystal_reflections(L); break;
    // Shared opening of section 8; either refinement_lines or the crystal_refinement block comes
    // after it.
    case B::refinement_head:
      L.blank();
      L.rule_line();
      L.blank();
      L("# 8. REFINEMENT DATA");
      L.blank();
      L.field("_refine_special_details");
      break;
    case B::powder_refinement: powder_refinement(L); break;
    // Separates the uncorrected factors from the corrected ones. The "above" in its text means the
    // list of extra items in global_head.
    case B::corrected_r:
      L.blank();
      L("#  The following profile R-factors are CORRECTED for background");
      L("#  The sum is extended to all non-excluded points.");
      L("#  These items are not in the current CIF standard, but are defined above");
      L.blank();
      break;
    case B::chi2_items:
      L.blank();
      L("#  The following items are not in the CIF standard, but are defined above");
      L.blank();
      break;
    case B::ls_items:
      L.blank();
      L("#  Items related to LS refinement");
      L.blank();
      break;
    // Used only for patterns with Uni equal to 0. The four announced items are the three range
    // values and the wavelength that refinement_lines writes next.
    case B::angular_ranges:
      L.blank();
      L("# The following four items apply to angular dispersive measurements.");
      L("# 2theta minimum, maximum and increment (in degrees) are for the ");
      L("# intensities used in the refinement.");
      L.blank();
      break;
    case B::powder_tail: powder_tail(L); break;
    case B::crystal_refinement: crystal_refinement(L); break;
    case B::programs: programs(L, crystal); break;
    case B::atom_sites: atom_sites(L); break;
    case B::aniso_loop: aniso_loop(L); break;
    case B::closing: closing(L); break;
    case B::trailer: trailer(L); break;
  }
  // L.v is a member and not a local variable, so it would be copied on return without the explicit
  // move.
  return std::move(L.v);
}

// Makes a phase title usable after "data_", where a blank would end the name. Each unsuitable
// character is replaced by one underscore, so "Y2O3 (cubic)" becomes "Y2O3__cubic_". Different
// titles can give the same name; phase_block handles that with its set of used names.
std::string Cif_Block_Name(std::string_view text, std::string_view fallback) {
  std::string name(text::stripped(text));
  // A title of blanks only gives the fallback, which is returned as it stands and so has to be a
  // valid name already.
  if (name.empty()) return std::string(fallback);
  for (char& c : name) {
    // isalnum is defined only for values of an unsigned char; a plain char can be negative for
    // characters outside ASCII.
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '-' || c == '.' || c == '_')) c = '_';
  }
  return name;
}

// The mark is two literal lines, unlike the report mark, which is taken from the header block.
// Blanks count as part of the text, including the two after each "#".
Engine_File_Mark Mcif_Mark() {
  return {{"#  ---------------------------------------------", "#  Magnetic CIF file generated by Pradex in P1"}};
}

}  // namespace tlvr::engine::detail
