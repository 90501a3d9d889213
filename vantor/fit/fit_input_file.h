// The fitting input file: one or more jobs of starting values (a .PIK file,
// or a refined .NEW file as the fit drivers write it), read block by block,
// each block handed to the constant-wavelength or time-of-flight fit driver.
#pragma once

#include <functional>

namespace vantor {

// One job of the fit data; it reports through its argument.
using Fit_Job = std::function<int(int&)>;

// Asks for the input file (and, by its job type, for the data file), then
// reads every block of it into the constant-wavelength fit data and runs
// `fit` once per block with `flag`. A damaged block is refused with a box
// whose second line, like the log, names the file, the line and what the
// line lacks; the blocks already fitted stay. vp.click_on_ok is 0 after a cancelled choice or a refused block.
void cwl_profile_fitting_start(int& flag, const Fit_Job& fit = {});
// The same for time-of-flight data.
void tof_profile_fitting_start(int& flag, const Fit_Job& fit = {});

// The data-format number of an instrument code of the file; 0 for a code
// no reader serves.
int pik_data_format(int inst);
// The instrument code that selects data-format number `format`; -1 for a
// format that no code selects.
int pik_instrument_code(int format);

}  // namespace vantor
