// The run driver: one control file from its reading to the final output, with
// the banners and the start and end lines of the listings.
#include <algorithm>  // min
#include <cmath>      // abs
#include <string>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_threads.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

namespace {

// The listing and the summary of a run.
constexpr int listing_unit = 7;
constexpr int summary_unit = 8;
constexpr int phase_slots = 16;

// One line to the listing and to the summary, when they are open.
void write_to_listings(std::string_view line) {
  for (int unit : {listing_unit, summary_unit})
    if (fio::is_unit_open(unit)) fio::write_record(unit, line);
}

// Whether the end of the run writes the resolution table of its peak
// widths, whose name is then one of the run's outputs.
bool writes_resolution_table() {
  for (int n = 1; n <= std::min(Dimension_Limits.NPATT, Max_Patterns); ++n)
    if (Exports_Tof_Resolution(n)) return true;
  return false;
}

// Ends the program when the pending error is set.
void stop_on_pending_error() {
  if (Error_Flag) Stop_Warning_Box(Error_Message, 1);
}

// Shows the free-format reader's error lines after the heading, with the
// lines of the engine's input-error state when `engine_lines` is set, on the
// screen and at the end of the listing and the summary, and ends the
// program.
void stop_with_reader_lines(std::string_view heading, bool engine_lines = false) {
  const auto say = [](std::string_view line) {
    Write_Screen_Line(line);
    write_to_listings(line);
  };
  say(heading);
  const auto& messages = su::findfmt_messages;
  for (int k = 0; k < messages.count && k < su::message_lines_capacity; ++k)
    say(messages.lines[static_cast<std::size_t>(k)]);
  if (engine_lines)
    for (const std::string& line : Engine_Error_State.Lines) say(line);
  Stop_Warning_Box(" Program interrupted", 1);
}

void write_listing_banner() {
  const std::string stars = std::string(8, ' ') + std::string(58, '*');
  for (int unit : {listing_unit, summary_unit}) {
    fio::write_record(unit, "");
    fio::write_record(unit, "");
    fio::write_record(unit, stars);
    fio::write_record(unit, Program_Line(8));
    fio::write_record(unit, stars);
    fio::write_record(unit, "                       M U L T I -- P A T T E R N                 ");
    fio::write_record(unit, "            Rietveld, Profile Matching & Integrated Intensity     ");
    fio::write_record(unit, "                 Refinement of X-ray and/or Neutron Data");
    fio::write_record(unit, "");
    fio::write_record(unit, "");
  }
}

// The listing and the summary held in memory until the control file has
// named the run's inputs, so that an output never overwrites one of them:
// release() keeps the inputs from being written, opens the two files (purpose
// 2) and writes what was held. A stop before then (a control file that does
// not read) releases them on the way out, so that its lines are kept;
// discard() drops them when an input has the name of an output.
class Held_Listings {
 public:
  Held_Listings() {
    for (int unit : {listing_unit, summary_unit}) {
      fio::connect_unit_to_string(unit);
      fio::keep_numbers_apart(unit, true);
    }
  }
  ~Held_Listings() {
    if (state_ != State::held) return;
    try {
      Protect_Run_Inputs(Dimension_Limits.NPATT, writes_resolution_table());
      release();
    } catch (...) {
      // A stop on the way out of a stop: the listings are lost, nothing else.
    }
  }
  Held_Listings(const Held_Listings&) = delete;
  Held_Listings& operator=(const Held_Listings&) = delete;

  // Opens the files and writes the held text; the pending error is set when
  // they cannot be opened.
  void release() {
    state_ = State::released;
    const std::string listing = fio::unit_output(listing_unit);
    const std::string summary = fio::unit_output(summary_unit);
    fio::close_unit(listing_unit);
    fio::close_unit(summary_unit);
    Open_Run_File(2, 0, 0);
    if (!fio::is_unit_open(listing_unit) || !fio::is_unit_open(summary_unit)) return;
    fio::write_text_no_advance(listing_unit, listing);
    fio::write_text_no_advance(summary_unit, summary);
  }
  void discard() {
    state_ = State::discarded;
    fio::close_unit(listing_unit);
    fio::close_unit(summary_unit);
  }

 private:
  enum class State { held, released, discarded };
  State state_ = State::held;
};

// The screen's start or end line: the heading, the date as dd/mm/yyyy and
// "  Time => " with the time.
std::string dated_line(std::string_view heading) {
  std::string date, time;
  Current_Date_Time(date, time);
  return std::string(heading) + detail::day_month_year(date) + "  Time => " + detail::hours_minutes_seconds(time);
}

}  // namespace

int Run_Refinement(std::optional<int> interactive, int use_new_file) {
  // Every job starts from the state of a fresh start: nothing an earlier run
  // of the program left (its pending error, its cycles, its statistics, its
  // cells) reaches this one; the program's settings (the codes of the files,
  // the series) stay as the front end set them.
  Reset_Job_State();
  Cpu_Time_Report(1);
  // The threads of the run's passes, started once for the whole run.
  const Run_Threads threads(Requested_Thread_Count());

  fio::allow_writing_all();
  fio::take_failed_writes();
  Open_Run_File(use_new_file == 1 ? -1 : 1, 0, 0);
  stop_on_pending_error();
  Remove_Partial_Control_Files();
  Held_Listings listings;

  write_listing_banner();
  const std::string start_line = dated_line(" => START Date:");
  write_to_listings(Date_Time_Text);
  Run_Start_Date_Time = Date_Time_Text;
  write_to_listings("");
  Write_Screen_Line(" ");
  Write_Screen_Line(start_line);
  write_to_listings(" => PCR file code: " + std::string(text::trimmed(Control_Code)));

  Write_Screen_Line(" => Reading control file *.PCR ...");
  int status = 0;
  Read_Control_File(Symmetry_Constraints, interactive);
  stop_on_pending_error();
  if (su::findfmt_status != 0) stop_with_reader_lines(" Error reading the PCR file:");
  // The data readers replace the ranges by the data's own: the control file
  // written at the end gives back those the user gave.
  Note_Given_Ranges();
  if (Dimension_Limits.NPATT > 1) Open_Run_File(1000, 0, 0);
  if (!Protect_Run_Inputs(Dimension_Limits.NPATT, writes_resolution_table())) {
    listings.discard();
    stop_on_pending_error();
  }
  listings.release();
  stop_on_pending_error();

  Setup_Run();
  stop_on_pending_error();
  if (su::findfmt_status > 0 || Engine_Error_State.Code > 0)
    stop_with_reader_lines(" Error during treating the content of the PCR file:", true);

  switch (std::abs(Run_Flags.Cry)) {
    case 3:
      Annealing_Structure_Writers = {Write_Pxt_File, Write_Annealing_Pxt, Write_Annealing_Magnetic};
      Simulated_Annealing(1, Run_Flags.Nre);
      break;
    case 2:
      Monte_Carlo_Search(1);
      break;
    default:
      Cycle_Scene_Writer = Write_Cycle_Scene_Files;
      Run_Lsq_Cycles(status, Run_Flags.Refined_Parameter_Count);
      break;
  }
  // After a divergence the final output runs all the same (the control file
  // is then kept, Run_Diverged); after a singular matrix it does not.
  if (status == 0 || status == lsq_diverged) Final_Output(phase_slots, List_Atom_Masses);
  if (status != 0)
    Note_Run_Failure(status == lsq_diverged ? "the refinement diverged" : "the least-squares matrix is singular");
  if (Extinction_Warning_Raised) Write_Screen_Line(Extinction_Warning_Line);

  Cpu_Time_Report(2);
  const std::string end_line = dated_line(" => END   Date:");
  write_to_listings("");
  write_to_listings(" => Run finished at: " + Date_Time_Text);
  Write_Screen_Line(" ");
  Write_Screen_Line(end_line);
  fio::close_unit(listing_unit);
  fio::close_unit(summary_unit);
  Report_Failed_Writes();
  fio::allow_writing_all();
  return status;
}

}  // namespace tlvr::engine
