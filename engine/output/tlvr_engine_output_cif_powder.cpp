// The powder CIF of a pattern: one data block with the instrument and
// specimen template, the radiation, the agreement factors, the processed
// profile point by point and the reflections with their observed and
// calculated squared structure factors.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"  // Unpack_Reflection_Code
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_cif_internal.h"
#include "tlvr_engine_output_final_internal.h"  // Points_Of
#include "tlvr_engine_output_pattern_files_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// The file the last powder CIF of the run went to and the block names it
// holds: a call for the same file appends its block, any other starts a new
// file.
std::string last_file = Data_Record(last_file);
// The name the block in last_file was asked for under (its data file's).
std::string last_asked = Data_Record(last_asked);
// Holds the names in lower case, because CIF block names that differ in case alone count as the
// same name. The set must describe the file in last_file, so it is emptied whenever a new file
// starts.
std::set<std::string> file_block_names = Data_Record(file_block_names);

// The lines every block's head begins with after its blank line, which mark
// a powder CIF of the engine's.
const std::string head_rule = "#" + std::string(46, '=');
// Written by head with the pattern number after it, and handed over without the number as the last
// line of the file mark in Write_Pattern_Powder_Cif. Both uses must share one text, or the mark no
// longer fits what head writes.
constexpr std::string_view pattern_number_comment = "# Powder diffraction pattern number ";

// Fills with blanks up to the width and never cuts: a text already longer than the width comes
// back whole.
std::string padded(std::string_view s, std::size_t width) {
  std::string r(s);
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}

// The instrument and specimen template, each line padded to 92 characters.
const char* const instrument_template[] = {
    "#==============================================================================",
    "# 9. INSTRUMENT CHARACTERIZATION",
    "",
    "_exptl_special_details",
    "; ?",
    ";",
    "",
    "# if regions of the data are excluded, the reason(s) are supplied here:",
    "_pd_proc_info_excluded_regions",
    "; ?",
    ";",
    "",
    "# The following item is used to identify the equipment used to record",
    "# the powder pattern when the diffractogram was measured at a laboratory",
    "# other than the authors' home institution, e.g. when neutron or synchrotron",
    "# radiation is used.",
    "",
    "_pd_instr_location",
    "; ?",
    ";",
    "_pd_calibration_special_details           # description of the method used",
    "                                          # to calibrate the instrument",
    "; ?",
    ";",
    "",
    "_diffrn_ambient_temperature    ?",
    "_diffrn_source                 ?",
    "_diffrn_source_target          ?",
    "_diffrn_source_type            ?",
    "_diffrn_measurement_device_type ?",  // the blank that parts the tag from its value
    "_diffrn_detector               ?",
    "_diffrn_detector_type          ?  # make or model of detector",
    "",
    "_pd_meas_scan_method           ?  # options are 'step', 'cont',",
    "                                  # 'tof', 'fixed' or",
    "                                  # 'disp' (= dispersive)",
    "_pd_meas_special_details",
    ";  ?",
    ";",
    "",
    "# The following two items identify the program(s) used (if appropriate).",
    "_computing_data_collection        ?",
    "_computing_data_reduction         ?",
    "",
    "# Describe any processing performed on the data, prior to refinement.",
    "# For example: a manual Lp correction or a precomputed absorption correction",
    "_pd_proc_info_data_reduction      ?",
    "",
    "# The following item is used for angular dispersive measurements only.",
    "",
    "_diffrn_radiation_monochromator   ?",
    "",
    "# The following items are used to define the size of the instrument.",
    "# Not all distances are appropriate for all instrument types.",
    "",
    "_pd_instr_dist_src/mono           ?",
    "_pd_instr_dist_mono/spec          ?",
    "_pd_instr_dist_src/spec           ?",
    "_pd_instr_dist_spec/anal          ?",
    "_pd_instr_dist_anal/detc          ?",
    "_pd_instr_dist_spec/detc          ?",
    "",
    "# 10. Specimen size and mounting information",
    "",
    "# The next three fields give the specimen dimensions in mm.  The equatorial",
    "# plane contains the incident and diffracted beam.",
    "",
    "_pd_spec_size_axial               ?       # perpendicular to",
    "                                          # equatorial plane",
    "",
    "_pd_spec_size_equat               ?       # parallel to",
    "                                          # scattering vector",
    "                                          # in transmission",
    "",
    "_pd_spec_size_thick               ?       # parallel to",
    "                                          # scattering vector",
    "                                          # in reflection",
    "",
    "_pd_spec_mounting                         # This field should be",
    "                                          # used to give details of the",
    "                                          # container.",
    "; ?",
    ";",
    "",
    "_pd_spec_mount_mode               ?       # options are 'reflection'",
    "                                          # or 'transmission'",
    "",
    "_pd_spec_shape                    ?       # options are 'cylinder'",
    "                                          # 'flat_sheet' or 'irregular'",
    "",
};

// A value that CIF readers take as one token.
std::string cif_value(std::string_view v) {
  // A value stays bare if it is not empty, has no blank, tab or quote, and does not begin with a
  // character that CIF gives a meaning to. Thus run_5 stays as it is, run 5 becomes 'run 5', and
  // an empty value becomes a pair of quotes.
  const bool plain = !v.empty() && v.find_first_of(" \t'\"") == std::string_view::npos &&
                     std::string_view("_#$[];").find(v.front()) == std::string_view::npos;
  return plain ? std::string(v) : "'" + std::string(v) + "'";
}

// Starts the block and registers its name in file_block_names, so the caller must have emptied
// that set beforehand when the block opens a new file. The first three lines must stay in step
// with the mark built in Write_Pattern_Powder_Cif.
void head(std::vector<std::string>& L, const std::string& data_name, int n) {
  L.emplace_back(" ");
  L.push_back(head_rule);
  L.push_back(fio::fmt("(A,I3)", pattern_number_comment, n));
  L.push_back(head_rule);
  L.emplace_back(" ");
  const bool anonymous = n == 0 || data_name.empty();
  std::string block = anonymous ? "profile" : detail::Cif_Block_Name(data_name, "profile");
  std::string key = block;
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // can hold.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  // A block id names one block: the block of a pattern whose data name an
  // earlier block of the file took gets the pattern's number in its name
  // and in its id alike.
  std::string id = data_name;
  // If patterns 1 and 2 both have the data name Sample, the first gets data_Sample and the second
  // data_Sample_pattern2, with the id Sample_pattern2. A second name sample clashes as well, since
  // the keys are in lower case.
  if (file_block_names.contains(key)) {
    const std::string suffix = "_pattern" + std::to_string(n);
    block += suffix;
    key += suffix;
    id += suffix;
  }
  // The key goes in with its suffix, so the set holds the name really used in the file.
  file_block_names.insert(key);
  L.push_back("data_" + block);
  L.emplace_back(" ");
  L.push_back(anonymous ? "_pd_block_id      ?" : "_pd_block_id    " + cif_value(id));
}

void radiation_and_agreement(std::vector<std::string>& L, int n) {
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  const Pattern_Statistics_Type& st = at1(Pattern_Statistics, n);
  L.emplace_back("     ");
  // A Job that none of the three tests covers leaves the probe item out of the block.
  if (s.Job == 0 || s.Job == 2)
    L.emplace_back("_diffrn_radiation_probe                x-rays ");
  else if (s.Job == 1 || s.Job == 3)
    L.emplace_back("_diffrn_radiation_probe                neutrons ");
  else if (s.Job == 4 || s.Job == -4)
    L.emplace_back("_diffrn_radiation_probe                electrons ");
  // Just the first wavelength is given, and just for Uni 0, the case whose profile is listed in
  // 2theta.
  if (s.Uni == 0) L.push_back(fio::fmt("(A,F10.4)", "_diffrn_radiation_wavelength        ", s.Lambda[0]));
  L.emplace_back("     ");
  L.emplace_back("#  The following profile R-factors are NOT CORRECTED for background");
  L.emplace_back("#  The sum is extended to all non-excluded points.");
  L.emplace_back("#  These are the current CIF standard");
  L.emplace_back(" ");
  auto f124 = [&](std::string_view tag, float v) { L.push_back(fio::fmt("(A,F12.4)", std::string(tag), v)); };
  f124("_pd_proc_ls_prof_R_factor          ", st.Rp);
  f124("_pd_proc_ls_prof_wR_factor         ", st.Rwp);
  f124("_pd_proc_ls_prof_wR_expected       ", st.Rexp);
  L.emplace_back(" ");
  L.emplace_back("#  The following profile R-factors are CORRECTED for background");
  L.emplace_back("#  The sum is extended to all non-excluded points.");
  L.emplace_back("#  These items are not in the current CIF standard, but are defined above");
  L.emplace_back(" ");
  // These three come from the _Conv members, the background-corrected counterparts of the factors
  // above.
  f124("_pd_proc_ls_prof_cR_factor          ", st.Rp_Conv);
  f124("_pd_proc_ls_prof_cwR_factor         ", st.Rwp_Conv);
  f124("_pd_proc_ls_prof_cwR_expected       ", st.Rexp_Conv);
  L.emplace_back(" ");
  L.emplace_back("#  The following items are not in the CIF standard, but are defined above");
  L.emplace_back(" ");
  f124("_pd_proc_ls_prof_chi2           ", st.Chi2);
  f124("_pd_proc_ls_prof_echi2          ", st.Chi2_B);
  L.emplace_back("  ");
}

// The text down to the loop heading is the same for each pattern; n matters from there on, for the
// range items.
void processing_notes(std::vector<std::string>& L, int n) {
  L.push_back(padded("_pd_proc_ls_background_function", 34));
  L.emplace_back(";   Pradex Background function number  ");
  L.push_back(padded(";", 79));
  L.push_back(padded("", 79));
  L.push_back(padded("_exptl_absorpt_process_details", 79));
  L.emplace_back(";   Pradex Absorption/surface roughness correction    ");
  L.push_back(padded(" No correction is applied ?.", 79));
  L.push_back(padded(";", 79));
  L.push_back(padded("", 79));
  L.push_back(padded("_pd_proc_ls_profile_function", 79));
  L.push_back(padded(";", 79));
  L.push_back(padded(";", 79));
  L.push_back(padded("_pd_proc_ls_peak_cutoff 0.00500", 79));
  L.push_back(padded("_pd_calc_method  \"   Rietveld Refinement\" ", 42));
  L.push_back(padded("", 79));
  L.push_back(padded("#---- raw/calc data loop -----", 33));
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  // The items below are 2theta items, so patterns in the other units end here.
  if (s.Uni != 0) return;
  const float zero = Global_Parameters.Global_Value(1, n);
  auto range = [&](std::string_view name, float v) { L.push_back(fio::fmt("(A,F14.6)", std::string(name) + " ", v)); };
  range("_pd_meas_2theta_range_min", s.Thmin);
  range("_pd_meas_2theta_range_max", s.Thmax);
  range("_pd_meas_2theta_range_inc", s.Step);
  // The processed limits are the measured ones less the zero shift: Thmin 10.0 with a zero of 0.02
  // gives 9.98. A constant shift leaves the increment as it was.
  range("_pd_proc_2theta_range_min", s.Thmin - zero);
  range("_pd_proc_2theta_range_max", s.Thmax - zero);
  range("_pd_proc_2theta_range_inc", s.Step);
}

// The headings and the rows test Uni separately, and the two must agree, since a CIF reader
// assigns loop values to columns by counting. A Uni outside 0 to 2 drops the x column from both.
void profile_loop(std::vector<std::string>& L, int n) {
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  L.emplace_back(" ");
  L.emplace_back("loop_");
  L.emplace_back("_pd_proc_point_id");
  if (s.Uni == 0) L.emplace_back("_pd_proc_2theta_corrected");
  if (s.Uni == 1) L.emplace_back("_pd_proc_d_spacing");
  if (s.Uni == 2) L.emplace_back("_pd_proc_energy_incident");
  L.emplace_back("_pd_proc_intensity_total");
  L.emplace_back("_pd_calc_intensity_total");
  L.emplace_back("_pd_proc_intensity_bkg_calc");
  L.emplace_back(" ");
  const Pattern_Points_Type& P = Pattern_Points;
  const float zero = Global_Parameters.Global_Value(1, n);
  const float zero_shift = at1(Resolution_Table.Zero_i, n);
  float dtt1 = at1(Global_Parameters.Effective_Dtt1, n);
  // An effective value of 0 counts as not set, and the pattern's second global parameter serves
  // instead.
  if (dtt1 == 0.0f) dtt1 = Global_Parameters.Global_Value(2, n);
  const int npts = detail::Points_Of(n);
  int written = 0;
  std::string intensity;
  for (int i = 1; i <= npts; ++i) {
    const float x = P.TXV(i, n);
    // The region test takes x before the zero shift. A skipped point keeps its number, so the ids
    // in the loop can have gaps.
    if (pattern_files::In_Excluded_Region(n, x)) continue;
    std::string line = fio::fmt("(I6)", i);
    if (s.Uni == 0 || s.Uni == 1) {
      // For Uni 1 this inverts a linear relation: x = 5010, zero = 10, no further shift and dtt1 =
      // 2500 give d = 2.0. A dtt1 still at 0 gives 0 instead of a division by zero.
      const float v = s.Uni == 0 ? x - zero : (dtt1 != 0.0f ? (x - zero - zero_shift) / dtt1 : 0.0f);
      line += "   " + fio::fmt("(F8.4)", v);
    } else if (s.Uni == 2) {
      // The factor takes keV to eV, so 12.5 is written as 12500.0000.
      line += " " + fio::fmt("(F12.4)", (x - zero) * 1000.0f);
    }
    // The text so far is 17 characters for Uni 0 and 1 and 19 for Uni 2 while the numbers fit
    // their fields. Filling to 20 leaves a blank before the intensity, which would otherwise run
    // into x and read as one value.
    line = padded(line, 20);
    // The absolute value keeps the root real if a variance is negative.
    string_utilities::setnum_std(P.Y(i, n), std::sqrt(std::fabs(P.VAR(i, n))), intensity, 40);
    line += text::trimmed(intensity);
    line += " ";
    line += fio::fmt("(2F18.4)", P.YC(i, n), P.BK(i, n));
    L.push_back(padded(line, 132));
    ++written;
  }
  // Gives the number of rows written, not npts, so it agrees with the loop when regions are
  // excluded. As a new tag it also ends the loop, and has to stay behind the last row.
  L.push_back(fio::fmt("(A,I7)", "_pd_proc_number_of_points", written));
  L.emplace_back(" ");
}

// Each row must supply its values in the order of these ten headings: three indices, multiplicity,
// phase, status, the two squared structure factors, phase angle and d-spacing.
void reflection_loop(std::vector<std::string>& L, int n) {
  L.push_back(padded("loop_", 31));
  for (std::string_view t : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult", "_pd_refln_phase_id",
                             "_refln_observed_status", "_refln_F_squared_meas", "_refln_F_squared_calc",
                             "_refln_phase_calc", "_refln_d_spacing"})
    L.push_back(padded("      " + std::string(t), 31));
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  // Without reflection storage for this pattern the arrays must not be read, so the function
  // leaves before the first access.
  if (!R.IREFS.allocated() || n > R.IREFS.extent(1)) return;
  int total = 0;
  for (int ph = 1; ph <= Max_Phases; ++ph) total += Phase_Reflection_Count(ph, n);
  // The reflections of all phases are read as one run from 1, so the bound is the sum of the phase
  // counts; phases with 40 and 25 entries give r up to 65. The limit keeps r inside the arrays
  // should the counts add up to more.
  total = std::min(total, R.IREFS.extent(0));
  const Pattern_Flags_Type& s = Pattern_Slot(n);
  const float zero = Global_Parameters.Global_Value(1, n);
  // The limits are moved by the zero shift before the reflection positions are compared with them.
  const float low = s.Thmin - zero, high = s.Thmax - zero;
  for (int r = 1; r <= total; ++r) {
    const float p = R.REFS(r, 2, n);
    if (pattern_files::In_Excluded_Region(n, p) || p < low || p > high) continue;
    const Reflection_Code c = Unpack_Reflection_Code(R.IREFS(r, n));
    // One row per reflection: the entry of the second wavelength is a copy
    // of the first's at another place, not a reflection of its own.
    if (c.wavelength != 1) continue;
    std::string line;
    const int ivk = R.IHKL(r, n);
    // The phase number comes out of a packed code and is checked before it serves as an index;
    // block stays null otherwise, and the condition below tests phase_known before it touches
    // block.
    const bool phase_known = c.phase >= 1 && c.phase <= Max_Phases;
    const Phase_Block_Type* block = phase_known ? &at1(Phase_Blocks, c.phase) : nullptr;
    // A reflection with a valid propagation vector is written with that vector added to its
    // indices: 1 0 0 with k = (0.5, 0, 0) becomes 1.50 0.00 0.00. In the other cases the indices
    // stay whole numbers.
    if (phase_known && at1(Phase_Flags, c.phase).Nvk != 0 && ivk >= 1 &&
        static_cast<std::size_t>(ivk) <= block->K_Vector.size()) {
      const std::array<float, 3>& k = at1(block->K_Vector, ivk);
      line = fio::fmt("(3F7.2)", static_cast<float>(c.hkl[0]) + k[0], static_cast<float>(c.hkl[1]) + k[1],
                      static_cast<float>(c.hkl[2]) + k[2]);
    } else {
      line = fio::fmt("(3I4)", c.hkl[0], c.hkl[1], c.hkl[2]);
    }
    // The status is that of the F^2meas written: a reflection the partition
    // of the observed profile gives no share has 0 and is not observed
    // ("<"), and so is one whose F^2meas is 0 in the digits written.
    const float measured = R.FOBS(r, n);
    // The limit is half of the last digit of the F14.4 field: 0.00004 would print as 0.0000 and
    // gets "<", while 0.0002 gets "o".
    const bool observed = measured >= 0.00005f;
    // The factor 57.29578 turns radians into degrees, so a phase of 3.14159 is written as 180.00.
    line += fio::fmt_readable("(2I3,A,2F14.4,F8.2,F10.5)", R.MLT(r, n), c.phase, observed ? "  o  " : "  <  ", measured,
                              R.FF(r, n), R.FHASEN(r, n) * 57.29578f, R.REFS(r, 4, n));
    L.push_back(std::move(line));
  }
}

// Each line with text starts with "#", so a CIF reader passes over it, including the quotes and
// semicolon in the last one.
void tail(std::vector<std::string>& L) {
  L.emplace_back(" ");
  L.push_back(padded("# The following lines are used to test the character set of files sent by", 78));
  L.push_back(padded("# network email or other means. They are not part of the CIF data set.", 78));
  L.push_back(padded("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
  L.emplace_back("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

}  // namespace

namespace detail {

// The three are cleared together because they describe one file. A name left in the set would give
// a block of the next file a needless suffix.
void Reset_Powder_Cif() {
  last_file.clear();
  last_asked.clear();
  file_block_names.clear();
}

void Write_Pattern_Powder_Cif(int n) {
  const std::string name = std::string(text::trimmed(at1(Data_Codes, n))) + "_prof.cif";
  // The comparison is with the name asked for, not with last_file, because Engine_Output_Name_Said
  // may have chosen another name. The block then goes to the file really used, without a new
  // choice that could part the patterns.
  if (!last_file.empty() && name == last_asked) {
    Write_Powder_Cif(last_file, n);
    return;
  }
  // These are the first three lines that head writes, the third without its number so that it fits
  // a file begun with any pattern.
  const std::array<Engine_File_Mark, 1> marks = {
      Engine_File_Mark{{" ", head_rule, std::string(pattern_number_comment)}}};
  const std::string chosen = Engine_Output_Name_Said(name, marks, "powder CIF");
  // No name means nothing is written, and the record of the last file stays as it was.
  if (chosen.empty()) return;
  Write_Powder_Cif(chosen, n);
  // Must follow the write: a failed write clears last_file, and the asked name is then left empty
  // too, so the next pattern chooses its file afresh.
  last_asked = last_file.empty() ? std::string() : name;
}

}  // namespace detail

// Builds the whole block in memory and writes it in one call. A name equal to last_file appends; a
// different one starts a new file.
void Write_Powder_Cif(const std::string& file_name, int n) {
  const bool append = !last_file.empty() && file_name == last_file;
  // Has to come before head, which looks up and adds the block name in this set.
  if (!append) file_block_names.clear();
  // A number outside 1 to Max_Patterns must not index the pattern arrays; it yields a block named
  // profile with just the head, the template and the closing lines.
  const bool known = n >= 1 && n <= Max_Patterns;
  const std::string data_name = known ? std::string(text::trimmed(at1(Data_Codes, n))) : std::string();
  std::vector<std::string> L;
  L.reserve(static_cast<std::size_t>(known ? detail::Points_Of(n) : 0) + 400);
  head(L, data_name, known ? n : 0);
  for (const char* t : instrument_template) L.push_back(padded(t, 92));
  if (known) {
    radiation_and_agreement(L, n);
    processing_notes(L, n);
    profile_loop(L, n);
    reflection_loop(L, n);
  }
  tail(L);
  // By now head has entered a block name that the file may not hold, so a failure drops the whole
  // record and the next call starts a new file.
  if (!Write_Output_Lines(file_name, L, append)) {
    detail::Reset_Powder_Cif();
    return;
  }
  // Set after a successful write, so a later call appends just to a file that took its last block.
  last_file = file_name;
}

}  // namespace tlvr::engine
