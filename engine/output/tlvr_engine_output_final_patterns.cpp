// The pattern pass of the final output (step 12), the final profiles of
// step 10 and the counting weights of patterns whose data file gives them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

int Magnetic_Scene_Host(int phase) {
  if (phase < 1 || phase > Max_Phases) return 0;
  const std::string key = "magph" + std::to_string(phase) + (phase < 10 ? " " : "");
  for (int k = 1; k < phase; ++k)
    if (at1(Phase_Commands, k).Phase_Name.find(key) != std::string::npos) return k;
  return 0;
}

namespace detail {

void Final_Profiles(int p) {
  float ymax = 0.0f;
  float bmin = 1.0e20f;
  const bool calculated = Calculated_Pattern(p);
  const int npts = Points_Of(p);
  for (int i = 1; i <= npts; ++i) {
    const float b = Background_At_Point(i, p);
    const float t = Pattern_Points.YC(i, p) + b;
    bmin = std::min(bmin, b);
    ymax = std::max({ymax, t, Pattern_Points.Y(i, p)});
    if (calculated) Pattern_Points.Y(i, p) = t;
    Pattern_Points.YC(i, p) = t;
  }
  at1(Final_Output_Results.Pattern_Ymax, p) = ymax;
  at1(Final_Output_Results.Pattern_Bmin, p) = bmin;
}

}  // namespace detail

namespace {

using namespace detail;

int phase_count() { return std::min(Run_Flags.Nph, Max_Phases); }

void report(const std::string& line) { Report_Line(line); }

// Ins -11: the data file gives a counting weight and a raw count for each
// point (after four lines and the line of first x, step and last x, five
// pairs to a line in (F6.0,F10.0)). The weights go to VAR, the counts to Y
// and YC is scaled by weight / mean weight, so that the profile file shows
// raw counts and a calculated profile on their scale. A file that cannot be
// opened, or that ends or fails before its last point, is reported with its
// name (and the line where the reading stopped) and nothing is changed.
void rescale_counting_weights(int p) {
  const std::string name = std::string(text::trimmed(at1(Data_Codes, p))) + ".dat";
  int unit = -1;
  string_utilities::get_logunit(unit);
  if (unit < 0 || fio::open_unit(unit, name, fio::Open_Mode::read, fio::File_Status::old) != 0) {
    report(" => Error opening the file of counting weights: " + name + " (profile not rescaled)");
    return;
  }
  int line_number = 0;
  std::string line;
  bool ok = true;
  for (int k = 0; k < 4 && ok; ++k, ++line_number) ok = fio::read_record(unit, line) == 0;
  float first = 0.0f, step = 0.0f, last = 0.0f;
  if (ok) {
    ++line_number;
    ok = fio::read_list(unit, first, step, last) == 0 && step != 0.0f;
  }
  long long wanted = 0;
  if (ok) {
    // Points beyond those of the pattern are not read.
    const double count = (static_cast<double>(last) - first) / step + 1.5;
    ok = count >= 1.0;
    if (ok) wanted = static_cast<long long>(std::min(count, static_cast<double>(Points_Of(p))));
  }
  std::vector<float> weights, counts;
  while (ok && static_cast<long long>(weights.size()) < wanted) {
    ++line_number;
    if (fio::read_record(unit, line) != 0) {
      ok = false;
      break;
    }
    for (int pair = 0; pair < 5 && static_cast<long long>(weights.size()) < wanted; ++pair) {
      const std::size_t start = static_cast<std::size_t>(pair) * 16;
      std::string field = start < line.size() ? line.substr(start, 16) : std::string();
      field.resize(16, ' ');
      float w = 0.0f, y = 0.0f;
      if (fio::read_formatted(field, "(F6.0,F10.0)", w, y) != 0) {
        ok = false;
        break;
      }
      weights.push_back(w);
      counts.push_back(y);
    }
  }
  fio::close_unit(unit);
  double mean = 0.0;
  for (float w : weights) mean += w;
  if (!weights.empty()) mean /= static_cast<double>(weights.size());
  if (!ok || weights.empty() || mean == 0.0) {
    report(" => Reading of counting weights stopped at line " + std::to_string(line_number) + " of " + name +
           " (profile not rescaled)");
    return;
  }
  for (std::size_t k = 0; k < weights.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    Pattern_Points.VAR(i, p) = weights[k];
    Pattern_Points.Y(i, p) = counts[k];
    Pattern_Points.YC(i, p) = static_cast<float>(Pattern_Points.YC(i, p) * (weights[k] / mean));
  }
}

// P3b: the scene file of a phase in the first pass.
void scene_file(int ph, int offset) {
  const int jbt = std::abs(at1(Phase_Flags, ph).Jbt);
  int selector = 0;
  if (jbt == 1 || jbt == 5) {
    const int host = Magnetic_Scene_Host(ph);
    // A host without a scene file of its own (a structure-drawing file, or a
    // profile-matching phase) leaves the phase its own file.
    if (host != 0 && fio::is_unit_open(scene_unit_base + host)) {
      Write_Pxt_File(ph, offset, scene_unit_base + host, host);
      return;
    }
    selector = -1;
  } else if (jbt == 10) {
    selector = -10;
  }
  const std::string name = std::string(text::trimmed(Control_Code)) + std::to_string(ph) + ".pxt";
  const int unit = scene_unit_base + ph;
  if (fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    // The cycles of the run (Ls2 5) may have said it already.
    if (!Output_Noted_Not_Opened(name)) report(" => Error opening file: " + name);
    Note_Output_Not_Opened(name);
    return;
  }
  Write_Pxt_File(ph, offset, unit, selector);
}

// P3: magnetic CIF, structure-drawing or scene file and QZF file of each
// phase; P4 closes the scene files.
void phase_structure_files(bool first_pass) {
  int offset = 0;
  for (int ph = 1; ph <= phase_count(); ++ph) {
    const Phase_Flags_Type& f = at1(Phase_Flags, ph);
    const int jbt = std::abs(f.Jbt);
    if (first_pass) {
      // The magnetic CIF does not depend on the pattern: written once, for
      // any number of vectors (the writer says why it writes none).
      if (jbt == 1 || jbt == 10) Write_Mcif_File(ph, offset);
      if (f.Jvi == 1 || f.Jvi == 2)
        Write_Sch_File(ph);
      else if (jbt != 2 && jbt != 3)
        scene_file(ph, offset);
      if (f.Jdi == 3 || f.Jdi == 4) Write_Qzf_Phase_File(ph);
    }
    offset += f.Nat;
  }
  for (int ph = 1; ph <= Max_Phases; ++ph) fio::close_unit(scene_unit_base + ph);
}

// Whether the phase's block in the pattern is that of integrated data
// (intensities of a crystal or of powder peaks, Laue data), reported by the
// agreement factors rather than by the reflection analysis.
bool integrated_block(int ph, int p) { return std::abs(Phase_Pattern(ph, p).Irf) == 4 || Run_Flags.Cry == 4; }

// Whether some phase of the pattern gives rows to its reflection file
// <code><_n>.hkl: a phase of the reflection analysis, or flipping ratios of
// Hkl 2, whose block opens the file itself.
bool rows_for_the_hkl_file(int p) {
  for (int ph = 1; ph <= phase_count(); ++ph)
    if (!Phase_Excluded(ph) && Phase_Pattern(ph, p).Contribution != 0 &&
        (!integrated_block(ph, p) || Writes_Integrated_Hkl_File(p, ph)))
      return true;
  return false;
}

// P5 and P6: the reflection files of the pattern and the inputs of the
// structure-solution and Fourier programs. Integrated intensities give no
// reflection file but the flipping ratios of Hkl 2: the run says so, and
// their reflections are in the listing.
void reflection_files(int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  if (s.Fou != 0) {
    Open_Run_File(7, p, 0);
    Stop_On_Output_Open_Error();
  }
  if (s.Hkl != 0 && s.Hkl != 10 && !rows_for_the_hkl_file(p)) {
    const std::string line = " => Hkl " + std::to_string(s.Hkl) + " of pattern " + std::to_string(p) +
                             ": no reflection file is written for integrated intensities (their reflections, "
                             "observed and calculated, are in " + std::string(text::trimmed(Control_Code)) +
                             ".out; Hkl 2 lists flipping ratios)";
    report(line);
    // A reflection file an earlier run wrote under the name holds no
    // reflection of this run: it is removed (a user's file, such as the
    // crystal's data under <code>.hkl, is kept).
    for (const std::string& removed : Remove_Earlier_Engine_File(Run_File_Name(8, p, 0), Reflection_File_Marks()))
      report(" => The reflection file " + removed + " of an earlier run is removed: it holds no reflection of this run");
  } else if (s.Hkl != 0 && s.Hkl != 10) {
    // A file of the user's under the name is kept.
    if (!Open_Engine_Run_File(8, p, 0, Reflection_File_Marks(), "reflection file")) Stop_On_Output_Open_Error();
  }
  if (Run_Flags.Rpa == 2) {
    Open_Run_File(9, p, 0);
    Stop_On_Output_Open_Error();
  }
  const int fou = std::abs(s.Fou);
  if (fou == 2) {
    Write_Shelx_Ins(p);
  } else if (fou == 7) {
    Write_Superflip_Input(p);
    Write_Edma_Input(p);
  } else if (fou > 2) {
    Write_Fourier_Input(p);
  }
}

// P8: the block of one phase in the pattern. The Fourier file of |Fou| 2
// and of 7 is the reflection list of the SHELX or charge-flipping input of
// phase 1: the rows of another phase go to a file of their own,
// <code><phase><_n>.fou.
void phase_block(int ph, int p) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const bool profile_matching = std::abs(f.Jbt) == 2;
  if (ph >= 2 && (std::abs(s.Fou) == 2 || s.Fou == 7)) {
    Open_Run_File(7, p, ph);
    Stop_On_Output_Open_Error();
  }
  if (profile_matching) {
    Open_Run_File(10, p, ph);
    Stop_On_Output_Open_Error();
    Write_Phase_Hkl_Heading(ph, p);
  }
  Write_Phase_Listing_Heading(ph, p);
  if (integrated_block(ph, p)) {
    if (s.Uni == 10)
      Laue_Agreement_Factors(p, ph, 1, 1);
    else
      Integrated_Agreement_Factors(p, ph, 1, 1);
    if (profile_matching) fio::close_unit(phase_reflection_file_unit);
    return;
  }
  if (s.Res != 0) {
    Open_Run_File(24, p, ph);
    Stop_On_Output_Open_Error();
    Write_Mic_Header(ph, p);
  }
  const Phase_Analysis_Result result = Analyse_Phase_Reflections(ph, p);
  if (profile_matching) {
    fio::close_unit(phase_reflection_file_unit);
    if (std::abs(f.Jvi) == 11 || std::abs(f.Jvi) == 12) Write_Integrated_Intensities(result.Stored_Count, ph, p);
  }
  if (s.Res != 0) {
    if (Phase_Pattern(ph, p).Npr == 7) Write_Mic_Averages(ph, p, result);
    fio::flush_unit(mic_unit);
    fio::close_unit(mic_unit);
    if (std::abs(f.Jvi) == 5) {
      if (result.N_Size > 0) Write_Size_File(ph, p);
      if (result.N_Strain > 0) Write_Strain_File(ph, p);
    }
  }
}

// P12: the spin-density maps and the atom-coordinate files of pattern 1.
void pattern_one_phase_files(int p) {
  if (p != 1) return;
  int offset = 0;
  for (int ph = 1; ph <= phase_count(); ++ph) {
    const Phase_Flags_Type& f = at1(Phase_Flags, ph);
    if (Phase_Pattern(ph, p).Itypdata == 2 && Pattern_Slot(1).Fou == 4) {
      Write_Screen_Line(" => Generating binary file with calculated spin density ...");
      Magnetization_Density_Maps(ph, offset, f.Nat);
    }
    if (f.Jdi != 0) Write_Atm_File(ph, offset);
    offset += f.Nat;
  }
}

// P15: the profile file of the pattern.
void profile_file(int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  if (s.Prf == 0 || s.Int) return;
  if (s.Ins == -11) rescale_counting_weights(p);
  const Final_Output_Results_Type& r = Final_Output_Results;
  const int nref = Pattern_Reflections(p);
  const float ymax = at1(r.Pattern_Ymax, p);
  const float bmin = at1(r.Pattern_Bmin, p);
  switch (s.Prf) {
    case 4: Write_Pl_Files(p, nref, bmin, ymax); return;
    case 5: Write_Pl_Files_Alt5(p, nref, bmin, ymax); return;
    case 6: Write_Pl_Files_Alt6(p, nref, bmin, ymax); return;
    case 7: Write_Agr_File(p, nref, ymax, Points_Of(p)); return;
    default: break;
  }
  Open_Run_File(11, p, 0);
  Stop_On_Output_Open_Error();
  if (s.Prf == 1)
    Write_Prf_Short(p, Total_Vectors(), nref, Global_Parameters.Global_Value(1, p), ymax);
  else if (s.Prf == 2)
    Write_Igor_File(p, nref, Run_Flags.Nph, Points_Of(p));
  else if (s.Prf == 3 || s.Prf == -3)
    Write_Prf_File(p, nref, Total_Vectors(), bmin, ymax);
  fio::close_unit(profile_file_unit);
}

}  // namespace

namespace detail {

void Pattern_Pass(int max_phases) {
  const Final_Output_Results_Type& r = Final_Output_Results;
  bool first_pass = true;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    if (!Pattern_Is_Refined(p)) continue;
    const Pattern_Flags_Type& s = Pattern_Slot(p);
    const bool exported = at1(r.Tof_Irf_Export, p) && r.Tof_Irf_Unit > 0;
    if (exported) Write_Tof_Irf_Bank_Header(p);  // P1
    Compute_Weight_Fractions(p, max_phases);      // P2
    phase_structure_files(first_pass);            // P3, P4
    reflection_files(p);                          // P5, P6
    if (Run_Flags.Rpa == 2) Write_Sav_Pattern_Header(p);  // P7
    for (int ph = 1; ph <= phase_count(); ++ph)           // P8
      if (!Phase_Excluded(ph) && Phase_Pattern(ph, p).Contribution != 0) phase_block(ph, p);
    if (Run_Flags.Cry == 0 && !s.Int) Write_Bragg_Summary(p);  // P9
    if (Run_Flags.Rpa == 2) {                                  // P10
      Write_Sav_Pattern_End(p);
      fio::close_unit(summary_reflection_file_unit);
    }
    if (std::abs(s.Job) > 1 && Run_Flags.Dum != 0) Write_Simulated_Pattern(p);  // P11
    pattern_one_phase_files(p);                                                 // P12
    if (Run_Flags.Cry != 0) {                                                   // P13
      // The bank block begun for this pattern gets its end lines all the same.
      if (exported) Write_Tof_Irf_Bank_End(p);
      break;
    }
    if (Save_Calc_Files && Sequential_Mode > 0) Write_Calc_File(p, at1(r.Pattern_Ymax, p));  // P14
    profile_file(p);                                                                         // P15
    if (s.Ipr == 1) List_Profile_Points(p);                                                  // P16
    for (int ph = 1; ph <= phase_count(); ++ph) {                                            // P17
      const int irf = Phase_Pattern(ph, p).Irf;
      if (at1(Phase_Flags, ph).Isy != 0 && irf < 1 && irf != -4) Write_Mstf_File(p, Pattern_Reflections(p), ph);
    }
    if (exported) Write_Tof_Irf_Bank_End(p);  // P18
    first_pass = false;
  }
}

}  // namespace detail

}  // namespace tlvr::engine
