// Shared by the units of the CIF report and the powder CIF: the fixed text
// of the report, the names of data blocks and the writing of a whole text
// file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_messages.h"  // Engine_File_Mark

namespace tlvr::engine::detail {

// The fixed blocks of the CIF report, in the order of the file.
enum class Cif_Template_Block {
  header,              // T1, comment at the head of the file
  global_head,         // T2, global block up to the title item
  global_tail,         // T3, rest of the global block
  chemical,            // T4, chemical data of a phase
  crystal_data_frame,  // T5, frame before the crystal-data heading
  symmetry_loop,       // T6, header of the symmetry-operator loop
  cell_details,        // T7
  crystal_items,       // T8, crystal kind
  specimen_items,      // T9, powder kind
  absorption,          // T10
  instrument_location, // T11, powder kind
  ambient,             // T12
  monochromator,       // T13
  powder_measurement,  // T14
  crystal_reflections, // T15
  refinement_head,     // T16
  powder_refinement,   // T17
  corrected_r,         // T18 part 1
  chi2_items,          // T18 part 2
  ls_items,            // T18 part 3
  angular_ranges,      // T19
  powder_tail,         // T20
  crystal_refinement,  // T21
  programs,            // T22 (crystal or powder form)
  atom_sites,          // T23
  aniso_loop,          // T24
  closing,             // T25
  trailer              // T26
};

// The lines of a fixed block, trailing blanks included. `crystal` chooses
// the crystal form of the programs block.
std::vector<std::string> Cif_Template(Cif_Template_Block block, bool crystal = false);

// A data-block name that CIF readers accept: the trimmed text with every
// character other than a letter, a digit, "-", "." or "_" replaced by "_";
// `fallback` when the text is blank.
std::string Cif_Block_Name(std::string_view text, std::string_view fallback);

// Forgets the powder CIF written last, so that the next one starts its file
// (the CIF files of a run call it before their first powder CIF).
void Reset_Powder_Cif();
// The powder CIF of pattern n under <data file>_prof.cif, or beside a file
// of the user's that holds that name (the rule of Engine_Output_Name_Said);
// the next pattern of the same data file follows it in the file it went to.
void Write_Pattern_Powder_Cif(int n);

// The two lines every magnetic CIF of the engine begins with, its mark.
Engine_File_Mark Mcif_Mark();

}  // namespace tlvr::engine::detail
