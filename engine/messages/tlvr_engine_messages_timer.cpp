// The run timer: the processor time a run took, on the screen and in its
// listings.
#include <time.h>  // clock_gettime, CLOCK_PROCESS_CPUTIME_ID

#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

// The run timer: the clock's reading when the timer was started. A report
// without a start counts from the clock's origin.
double timer_start_seconds = Run_Record(timer_start_seconds);

// The listing and the summary of a run.
constexpr int listing_unit = 7;
constexpr int summary_unit = 8;

// The processor time of the program in seconds, every thread of it: a run
// over several threads takes more of it than of the wall clock, and a run
// that waits takes none.
double monotonic_seconds() {
  if (Monotonic_Clock_Source) return Monotonic_Clock_Source();
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
  return static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
}

// One line to the listing and to the summary, when they are open.
void write_to_listings(std::string_view line) {
  for (int unit : {listing_unit, summary_unit})
    if (fio::is_unit_open(unit)) fio::write_record(unit, line);
}

}  // namespace

void Cpu_Time_Report(int mode) {
  if (mode == 1) {
    timer_start_seconds = monotonic_seconds();
    return;
  }
  if (mode != 2) return;
  std::string date, time;
  Current_Date_Time(date, time);
  const double elapsed = monotonic_seconds() - timer_start_seconds;

  const std::string seconds_line = "              CPU Time:" + fio::fmt("(F10.3)", elapsed) + " seconds";
  Write_Screen_Line(" ");
  Write_Screen_Line(" ");
  Write_Screen_Line(seconds_line);
  for (int unit : {listing_unit, summary_unit}) {
    if (!fio::is_unit_open(unit)) continue;
    fio::write_record(unit, "");
    fio::write_record(unit, " ");
    fio::write_record(unit, seconds_line);
  }
  const std::string minutes_line = std::string(23, ' ') + fio::fmt("(F10.3)", elapsed / 60.0) + " minutes";
  Write_Screen_Line(minutes_line);
  write_to_listings(minutes_line);
}

}  // namespace tlvr::engine
