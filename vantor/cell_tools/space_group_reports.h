// The space-group reports of the tools menu and the reader of the cell, the
// wavelength and the space group of a refinement control file.
//
// A report is the library's: the group with all its operators, then its
// reflection conditions, written to "sg.out" in the working directory and
// shown in a window. The group reported is the reflection list's
// (hkl_gen_module().hkl_spg), built by the last of: a control file opened
// for editing, a reflection list, a symbol typed in the typing window.
#pragma once

#include <string>

namespace vantor {

// Mode "PCR" (its first three characters): the report of the group held,
// nothing when none has been built; sg.out stays. Any other mode: the typing
// window, which asks a symbol (Hermann-Mauguin, Hall or number) again and
// again and reports each; a blank answer closes both windows, closing the
// typing window keeps the last report's; sg.out is removed at the end. A
// symbol the library does not know shows its message and no report.
void get_spg_info(const std::string& mode);

// Reads from a control file, at the first line that holds its marker:
//   "CELL": the six numbers after the cell header into the program's cell
//     (read on over the next lines until six are read), then the program's
//     cell into the reflection list's, which also happens without the
//     header;
//   "WAVE": the first number after the wavelength header ("! Lambda1", in
//     any letter case) as the reflection list's wavelength;
//   "SPACE_GROUP": the first 20 characters in front of "<--Space group
//     symbol" as the reflection list's symbol, group and group number (an
//     empty group, number 0, when the library does not know the symbol).
// A missing file is not created and changes nothing; numbers that do not
// read end the reading of that mode without a change. Other modes change
// nothing.
void read_pcr_file(const std::string& file, const std::string& mode);

}  // namespace vantor
