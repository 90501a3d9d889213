// Stand-in for the atom layout whose reader is not built yet (rigid bodies):
// it ends the reading with a message naming the phase and its type, so that
// a control file with such a phase is never read on from the wrong line.
#include <string>

#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine::detail {

namespace {

bool layout_not_readable(int phase, std::string_view what) {
  Set_Reader_Error(100, {" The " + std::string(what) + " of phase" + fortran_io::fmt("(I3)", phase) + " (Jbt =" +
                         fortran_io::fmt("(I4)", at1(Phase_Flags, phase).Jbt) + ") cannot be read by this engine"});
  return false;
}

}  // namespace

bool Read_Rigid_Body_Atoms(int phase, int, int) { return layout_not_readable(phase, "rigid-body atom lines"); }

}  // namespace tlvr::engine::detail
