// The EDMA input file ("edma.input"), which analyses the density map that
// Superflip writes for the first phase of a pattern.
#include <filesystem>
#include <string_view>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_structure_inputs_internal.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

void Write_Edma_Input(int pattern) {
  using namespace structure_inputs;
  // The name is fixed: an earlier file of that name is replaced, and the
  // listing says so.
  std::error_code ec;
  const bool replaced = std::filesystem::exists("edma.input", ec);
  Open_Run_File(26, 0, 0);
  Stop_On_Output_Open_Error();
  const int u = 32;
  if (replaced && fio::is_unit_open(listing_file_unit))
    fio::write_record(listing_file_unit, " => The file edma.input of an earlier run has been replaced");
  const auto put = [](std::string_view line) { fio::write_record(u, line); };
  put("# EDMA input file from Pradex");
  put("");
  put(Title_Line());
  for (const char* line : {"# keywords describing the file output", "", "inputfile superflip.xplor",
                           "outputbase superflip", "export edma.ins", "centerofcharge yes"})
    put(line);
  put(Composition_Line(pattern));
  for (const char* line : {"numberofatoms composition", "plimit 1.5 sigma", "",
                           "# keywords describing crystallographic data"})
    put(line);
  put(Lower_Cell_Line(pattern));
  put("");
  Write_Symmetry_Block(u);
  fio::close_unit(u);
}

}  // namespace tlvr::engine
