// The scene files of a refinement cycle: after each cycle whose first pattern
// has Ls2 5 the scene file of every phase is written again, so that the
// structure viewer follows the refinement.
#include <cstdlib>  // abs
#include <string>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// The units of the cycle's scene files: phase n on first_scene_unit + n.
constexpr int first_scene_unit = 130;

}  // namespace

void Write_Cycle_Scene_Files() {
  const int nph = Run_Flags.Nph;
  const std::string code(text::trimmed(Control_Code));
  int offset = 0;
  for (int n = 1; n <= nph; ++n) {
    const int unit = first_scene_unit + n;
    const int jbt = std::abs(at1(Phase_Flags, n).Jbt);
    int selector = 0;
    if (jbt == 1 || jbt == 5) {
      selector = -1;
      // A host whose file could not be made leaves the phase its own file.
      if (const int host = Magnetic_Scene_Host(n); host != 0 && fio::is_unit_open(first_scene_unit + host)) {
        Write_Pxt_File(n, offset, first_scene_unit + host, host);
        offset += at1(Phase_Flags, n).Nat;
        continue;
      }
    } else if (jbt == 10) {
      selector = -10;
    }
    const std::string name = code + std::to_string(n) + ".pxt";
    if (fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) == 0)
      Write_Pxt_File(n, offset, unit, selector);
    else
      Report_Output_Not_Opened(name);
    offset += at1(Phase_Flags, n).Nat;
  }
  for (int n = 1; n <= nph; ++n) {
    if (!fio::is_unit_open(first_scene_unit + n)) continue;
    fio::flush_unit(first_scene_unit + n);
    fio::close_unit(first_scene_unit + n);
  }
}

}  // namespace tlvr::engine
