// The program's stop: one line on standard error, then the library's end of
// a program after a fatal error (the standard units flushed, exit status 1).
#include "program_stop.h"

#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

void Program_Stop(std::string_view text) {
  tlvr::fortran_io::write_record(tlvr::fortran_io::stderr_unit, text);
  tlvr::message_boxes::end_program_after_fatal_error();
}

}  // namespace vantor2006
