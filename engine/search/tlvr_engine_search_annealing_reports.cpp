// The run files and reports of the simulated annealing: the annealing log
// (.anl, one line per temperature), the configuration log (.cfg, one line
// per cycle), the snapshot file (.snl with Ls2 6), the scene file of the
// current structure (simann.pxt with Ls2 4 or 5), and the reports on the
// screen, .out and .sum.
#include <algorithm>  // min
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_search_annealing_internal.h"
#include "tlvr_engine_search_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

using namespace search_detail;

namespace {

namespace fio = fortran_io;

constexpr std::string_view search_header = " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****";
constexpr std::string_view log_title = "! Simulated Anneling Run from Pradex 2000";
// Five leading values plus 46 parameters make the 51 numbers that the (51F10.4) format in
// log_values holds. The annealing log has five leading values, so raising this limit or adding a
// column means widening that format too.
constexpr int logged_parameters = 46;
// Tied to the repeat counts in (8I9) and (8F9.4) of parameter_table; change all three together.
constexpr int block_width = 8;

// A unit other than the two logs gets the .snl name, which is how snapshot_unit is served.
std::string log_name(int unit) {
  const std::string stem(text::trimmed(Control_Code));
  switch (unit) {
    case annealing_log_unit: return stem + ".anl";
    case configuration_log_unit: return stem + ".cfg";
    default: return stem + ".snl";
  }
}

// A log that cannot be opened or written stops the run, naming the file.
void stop_on_log_failure(int unit, std::string_view what) {
  Stop_Warning_Box(" => The annealing " + std::string(what) + " file " + log_name(unit) + " cannot be written", 1);
}
void log_line(int unit, std::string_view line) {
  if (fio::write_record(unit, line) != 0) stop_on_log_failure(unit, "log");
}

void to_all(std::string_view line) {
  Write_Screen_Line(line);
  To_Listings("(A)", line);
}

// The argument is the position among the searched parameters; ILI turns it into the parameter
// number that indexes NAMPAR. Cutting and then padding gives exactly eight characters, so the
// columns stay aligned for short and long names alike.
std::string name_of(int i) {
  const Parameter_Vector_Type& V = Parameter_Vector;
  return text::pad_to(text::cut_to(V.NAMPAR(V.ILI(i)), 8), 8);
}

// The parameter table in blocks of eight: for every block the rows asked
// for, names (2x,8(1x,a8)), numbers (2x,8i9) and each row of values
// (2x,8f9.4).
std::vector<std::string> parameter_table(int np, bool names, const std::vector<const std::vector<float>*>& rows) {
  std::vector<std::string> lines;
  // The note on angle units goes once above the first block and is not repeated for later ones.
  if (names)
    if (const std::string note = Angle_Unit_Note(np); !note.empty()) lines.push_back(note);
  for (int from = 1; from <= np; from += block_width) {
    // The last block may be short: with np = 19 the blocks are 1-8, 9-16 and 17-19. With np = 0
    // the loop adds nothing.
    const int to = std::min(np, from + block_width - 1);
    if (names) {
      std::string line = "  ";
      for (int i = from; i <= to; ++i) line += " " + name_of(i);
      lines.push_back(line);
      std::vector<int> numbers;
      for (int i = from; i <= to; ++i) numbers.push_back(Parameter_Vector.ILI(i));
      lines.push_back("  " + fio::fmt_apart("(8I9)", numbers));
    }
    for (const std::vector<float>* row : rows) {
      std::vector<float> values;
      // Each row must hold at least np values in search order. The conversion for display is made
      // on the copy being printed, so the caller's vector keeps the units the search works in.
      for (int i = from; i <= to; ++i) values.push_back(Shown_Value(Parameter_Vector.ILI(i), at1(*row, i)));
      lines.push_back("  " + fio::fmt_apart("(8F9.4)", values));
    }
  }
  return lines;
}

// I4 then up to 51 F10.4, the parameters cut to the first 46 (the
// rigid-body angles in degrees).
std::string log_values(int nt, std::vector<float> leading, const std::vector<float>& parameters) {
  // With 60 parameters the first 46 are logged and the other 14 dropped; log_names applies the
  // same cut, so headers and values stay in step.
  const std::size_t shown = std::min<std::size_t>(parameters.size(), logged_parameters);
  for (std::size_t k = 0; k < shown; ++k)
    leading.push_back(Shown_Value(Parameter_Vector.ILI(static_cast<int>(k) + 1), parameters[k]));
  return fio::fmt("(I4)", nt) + fio::fmt("(51F10.4)", leading);
}

std::string log_names(std::string head, int np) {
  // Two blanks and an eight-character name fill ten columns, the width of F10.4, which puts each
  // name above its values.
  for (int i = 1; i <= std::min(np, logged_parameters); ++i) head += "  " + name_of(i);
  return head;
}

std::string run_title() {
  std::string_view t = text::trimmed(Pcr_Title);
  // Drops the COMM keyword and the character after it, so "COMM My title" gives "My title". The
  // min covers a title that is just "COMM": substr(5) on four characters would throw, whereas
  // substr(4) gives an empty view.
  if (t.substr(0, 4) == "COMM") t = text::trimmed(t.substr(std::min<std::size_t>(t.size(), 5)));
  return std::string(t);
}

void open_log(int unit) {
  if (fio::open_unit(unit, log_name(unit), fio::Open_Mode::write, fio::File_Status::unknown) != 0)
    Stop_Warning_Box(" => The annealing file " + log_name(unit) + " cannot be opened", 1);
}

}  // namespace

void search_detail::Open_Annealing_Files(Annealing_Files& files, int pattern) {
  // The flag is set here, before any header or cycle is written, because the later writers test it
  // rather than Ls2 alone before touching the snapshot unit.
  files.snapshots = Pattern_Slot(pattern).Ls2 == 6;
  if (files.snapshots) open_log(snapshot_unit);
  open_log(annealing_log_unit);
  open_log(configuration_log_unit);
  log_line(annealing_log_unit, log_title);
  log_line(configuration_log_unit, log_title);
}

void search_detail::Close_Annealing_Files(Annealing_Files& files) {
  // Goes by which units are really open, so a run without snapshots passes over the third one. A
  // failed close is treated like a failed write, since buffered lines may be lost at that point.
  for (int unit : {annealing_log_unit, configuration_log_unit, snapshot_unit}) {
    if (!fio::is_unit_open(unit)) continue;
    if (fio::close_unit(unit) != 0) stop_on_log_failure(unit, "log");
  }
  files.snapshots = false;
}

void search_detail::Write_Phase_Log_Headers(const Annealing_Files& files, int pattern, int phase, int np) {
  const std::string name = text::cut_to(at1(Phase_Commands, phase).Phase_Name, 30);
  log_line(annealing_log_unit, "! " + text::pad_to(name, 30));
  // These headings must keep the order of the leading values that Write_Temperature_Report passes
  // to log_values: temperature, mean cost, acceptance, mean step, Cp.
  log_line(annealing_log_unit, log_names("! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   ", np));
  log_line(configuration_log_unit, log_names("! NT    Temp   R-optimum", np));
  // The note is asked for over the logged parameters alone, so an angle beyond the 46th column
  // does not bring it up.
  if (const std::string note = Angle_Unit_Note(std::min(np, logged_parameters)); !note.empty())
    for (int unit : {annealing_log_unit, configuration_log_unit}) log_line(unit, "!" + note);
  if (!files.snapshots) return;
  const Search_Control_Type& sc = Search_Control;
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  log_line(snapshot_unit, "   Pradex Simulated Annealing for: " + run_title());
  // An upper bound, one frame per cycle, since the search can end before the last temperature. The
  // cap keeps the number within the four digits of I4: 60 temperatures of 200 cycles would be
  // 12000 and are written as 9999.
  log_line(snapshot_unit, fio::fmt("(A,I4)", "NFRAMES ", std::min(sc.NumTemps * sc.Nconfg, 9999)));
  std::vector<float> cell;
  for (int k = 1; k <= 6; ++k) cell.push_back(Profile_Parameters.Phase_Pattern_Cell(phase, k, pattern));
  log_line(snapshot_unit, "CELL " + fio::fmt("(6F12.7)", cell));
  log_line(snapshot_unit, "LATT " + std::string(1, at1(Phase_Space_Group, phase).Latt_Letter));
  if (f.Jbt == 0 || f.Jbt == 4) {
    log_line(snapshot_unit, "Crystal Structure ");
  } else if (f.Jbt == 1 || f.Jbt == -1 || f.Jbt == 5 || f.Jbt == -5) {
    log_line(snapshot_unit, "Magnetic Structure ");
    // With Nvk_Minus set to "Y" half of the vectors are listed, so Nvk = 4 gives VECK 2 and the
    // first two entries of K_Vector.
    const int nk = f.Nvk_Minus == "Y" ? f.Nvk / 2 : f.Nvk;
    log_line(snapshot_unit, fio::fmt("(A,I3)", "VECK ", nk));
    const std::vector<std::array<float, 3>>& k = at1(Phase_Blocks, phase).K_Vector;
    for (int j = 1; j <= nk && j <= static_cast<int>(k.size()); ++j)
      log_line(snapshot_unit, fio::fmt("(A,I1,A,3F9.5)", "Vk_", j, " ", at1(k, j)[0], at1(k, j)[1], at1(k, j)[2]));
  }
}

void search_detail::Write_Initial_Report(float cost, const std::vector<float>& config) {
  Write_Screen_Line(" ");
  Write_Screen_Line(search_header);
  Write_Screen_Line(" ");
  // The slashes produce the blank lines that the screen needs as separate calls.
  To_Listings("(/,A,/)", search_header);
  to_all(fio::fmt_apart("(A,F8.2)", " => Initial configuration cost: ", cost));
  to_all(" => Initial configuration state vector: ");
  for (const std::string& line : parameter_table(static_cast<int>(config.size()), true, {&config})) to_all(line);
}

void search_detail::Write_Cycle_Output(const Annealing_Files& files, int pattern, int phase, int offset, int nt,
                                       float T, float cost, const std::vector<float>& config) {
  // Logged before the structure is handled, so the early returns below cannot lose the cycle's
  // line.
  log_line(configuration_log_unit, log_values(nt, {T, cost}, config));
  const int jbt = at1(Phase_Flags, phase).Jbt;
  const int ls2 = Pattern_Slot(pattern).Ls2;
  const int kind = std::abs(jbt);
  if (ls2 == 4 || ls2 == 5) {
    // The viewer's file is optional: when it cannot be opened this cycle's
    // structure is not shown and the search goes on.
    if (kind != 0 && kind != 4 && kind != 1 && kind != 5 && kind != 10 && kind != 6) return;
    // The magnetic-domain listing may hold the usual unit for the whole run.
    const int unit = fio::is_unit_open(scene_unit) ? scene_spare_unit : scene_unit;
    // Replaced at each cycle, so the file holds the current structure and not a history; the
    // snapshot unit, by contrast, stays open and gathers frames.
    if (fio::open_unit(unit, "simann.pxt", fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      Report_Output_Not_Opened("simann.pxt");
      return;
    }
    // The writers are optional hooks, tested before each call; with none set, the scene file is
    // still created and closed, but stays empty.
    const Annealing_Structure_Writers_Type& w = Annealing_Structure_Writers;
    if (kind == 6) {
      if (w.mode_scene) w.mode_scene(phase, unit);
    } else if (w.scene) {
      // The last argument tells the writer the type of phase: -10 for kind 10, -1 for kinds 1 and
      // 5, and 0 for kinds 0 and 4.
      w.scene(phase, offset, unit, kind == 10 ? -10 : kind == 1 || kind == 5 ? -1 : 0);
    }
    // Flushed and closed within the cycle so that a viewer can read a complete file while the
    // search continues.
    fio::flush_unit(unit);
    fio::close_unit(unit);
  } else if (ls2 == 6 && files.snapshots) {
    if (kind == 0 || kind == 4)
      Write_Phase_Orbits(phase, offset, snapshot_unit);
    else if ((kind == 1 || kind == 5 || kind == 10) && Annealing_Structure_Writers.magnetic_snapshot)
      Annealing_Structure_Writers.magnetic_snapshot(phase, offset, snapshot_unit);
  }
}

void search_detail::Write_Temperature_Report(const Annealing_Files& files, const Annealing_Temperature& t,
                                             const std::vector<float>& step) {
  const std::string line = fio::fmt("(A,I4,4(A,F8.4))", " => NT:", t.nt, " Temp:", t.T, " (%Acc):", t.accept_percent,
                                    "  <Step>:", t.mean_step, "  " + files.label + ":", t.mean_cost);
  Write_Screen_Line(line);
  To_Listings("(/,A)", line);
  // The number of evaluations is a running total since the phase began, as search_phase does not
  // reset trial_moves between temperatures.
  To_Listings("(A)", fio::fmt_apart("(A,F10.4,A,E14.5,A,I10)", "   Abs|R-F|:", t.mean_abs_dc, "     Cp:", t.Cp,
                                    "     Num-RF-Evaluations: ", t.trial_moves));
  To_Listings("(A)", " => Average value of parameters, sigmas and steps:");
  // The steps shown are those used during this temperature, because search_phase reports before it
  // adapts them.
  for (const std::string& l : parameter_table(static_cast<int>(step.size()), true, {&t.average, &t.sigma, &step}))
    To_Listings("(A)", l);
  log_line(annealing_log_unit, log_values(t.nt, {t.T, t.mean_cost, t.accept_percent, t.mean_step, t.Cp}, t.average));
}

void search_detail::Write_Kept_Configurations(int phase, int np, const std::string& label) {
  const std::string best = "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:";
  Write_Screen_Line(" ");
  Write_Message_Value(best, phase, 0.0f, 1);
  for (int unit : {listing_unit, summary_unit})
    if (fio::is_unit_open(unit)) fio::write_formatted(unit, "(/,5X,A,I3,/)", best, phase);
  std::string head = " -> Configuration parameters (       reflections):";
  // Index 30 is the first place after the bracket, and six of the seven blanks are overwritten:
  // 250 reflections give "(   250 reflections)". Rewording the text before the bracket means
  // moving this index.
  head.replace(30, 6, fio::fmt("(I6)", Search_Control.Num_Ref));
  Write_Screen_Line(head);
  To_Listings("(A,/)", head);
  const std::string shown_label(text::trimmed(label));
  const Parameter_Vector_Type& V = Parameter_Vector;
  // Nsolu has been bounded to the kept slots before the search starts. A slot that received no
  // configuration still has the starting cost 9.9999e34, far too wide for F8.3.
  for (int s = 1; s <= Search_Control.Nsolu; ++s) {
    const std::string line =
        fio::fmt("(A,I2,A,F8.3,A)", " Sol#:", s, " " + shown_label + ": ", at1(Kept_Cost, s), " :: ");
    Write_Screen_Line(" ");
    Write_Screen_Line(line);
    To_Listings("(/,A)", line);
    std::vector<float> values;
    // SOLUC is indexed by parameter number and slot, while parameter_table expects values by
    // search position, hence the copy through ILI.
    for (int i = 1; i <= np; ++i) values.push_back(V.SOLUC(V.ILI(i), s));
    for (const std::string& l : parameter_table(np, true, {&values})) to_all(l);
  }
}

void search_detail::Write_Profile_Listing() {
  if (!fio::is_unit_open(listing_unit)) return;
  const std::string dashes(92, '-');
  fio::write_formatted(listing_unit, "(/,/,A)", dashes);
  fio::write_formatted(listing_unit, "(A)",
                       "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  fio::write_formatted(listing_unit, "(A,/,/)", dashes);
  const Spr_File_Data_Type& spr = Spr_File_Data;
  // The smaller of the declared count and the stored points, so a count larger than the vector
  // cannot read past its end.
  const int np = std::min<int>(spr.Spr_Npoi, static_cast<int>(spr.Spr_Points.size()));
  for (int p = 1; p <= np; ++p) {
    const Spr_Point_Type& point = at1(spr.Spr_Points, p);
    // Background is added back to both curves: yobs = 120 with backg = 30 is listed as 150. The
    // columns are position, observed, calculated and background.
    fio::write_formatted(listing_unit, "(4F14.5)", point.x, point.yobs + point.backg, point.ycal + point.backg,
                         point.backg);
  }
}

}  // namespace tlvr::engine
