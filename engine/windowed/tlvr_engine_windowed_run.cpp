// One job of the main window: a sequential series, or the banner and one run
// of the control file with the live plot.
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_windowed.h"

namespace tlvr::engine {

namespace {

// The banner's line naming the system; none for a system it does not know.
std::string_view system_line() {
  if (OS_Kind == "WIND") return "              (Multi_Pattern: Windows-version)";
  if (OS_Code == "LIN") return "              (Multi_Pattern:  Linux-version)";
  if (OS_Code == "MAC") return "              (Multi_Pattern:  MAC OS-version)";
  return {};
}

}  // namespace

void Write_Windowed_Banner() {
  const std::string stars = "  " + std::string(58, '*');
  Write_Screen_Line(" ");
  Write_Screen_Line(stars);
  Write_Screen_Line(Program_Line(2));
  Write_Screen_Line(stars);
  Write_Screen_Line("                  M U L T I -- P A T T E R N                ");
  Write_Screen_Line("       Rietveld, Profile Matching & Integrated Intensity");
  Write_Screen_Line("           Refinement of X-ray and/or Neutron Data");
  if (!system_line().empty()) Write_Screen_Line(system_line());
  Write_Screen_Line(" ");
}

void Start_Run() {
  Clear_Live_Plot();
  if (Sequential_Mode == 1) {
    if (Command_Text.find("multi_pattern") != std::string::npos) Multi_Pattern_Run = true;
    // The series reads a copy: afterwards a Run with Sequential on asks for
    // the next series in the dialog.
    const std::string text = Command_Text;
    Command_Text.clear();
    Command_Line_Run(text);
  } else {
    Write_Windowed_Banner();
    Numfile = 0;
    Run_Refinement(1);
  }
  Live_Plot_Stale = true;
}

}  // namespace tlvr::engine
