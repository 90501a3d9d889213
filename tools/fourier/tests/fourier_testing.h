// Helpers of the fourier tests: the steps of a run called on an input text
// with the listing captured, and the fixtures.
#pragma once

#include <string>

#include "fourier.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace fourier_testing {

// Units of the redirected input and listing, outside the range the
// program's free units come from.
inline constexpr int input_test_unit = 701;
inline constexpr int listing_test_unit = 702;

inline std::string fixture(const std::string& name) { return std::string(FOURIER_TEST_DATA_DIR) + "/" + name; }

// The defaults of a run, then the steps of the run up to `last_step` (2:
// the input file, 3: the reflections, 4: the map) on the input text; the steps stop at the first error, as the program does. What they
// wrote into the listing.
inline std::string run_steps(const std::string& input_text, int last_step = 2) {
  namespace fio = tlvr::fortran_io;
  fourier::Init_Fourier_Data();
  fourier::Fourier_Job.input_file = "job.inp";
  std::string listing;
  {
    fio::Unit_Redirect in(input_test_unit, input_text);
    fio::Unit_Redirect out(listing_test_unit);
    fourier::input_unit = input_test_unit;
    fourier::listing_unit = listing_test_unit;
    fourier::Read_Fourier_Input();
    if (!fourier::Fourier_Error && last_step >= 3) fourier::Read_Fourier_Reflections();
    if (!fourier::Fourier_Error && last_step >= 4) {
      if (fourier::Fourier_Job.use_mem_density)
        fourier::Read_Mem_Density();
      else
        fourier::Calc_Density_FFT();
    }
    fourier::input_unit = 0;
    fourier::listing_unit = 0;
    listing = out.output();
  }
  fourier::Close_Fourier_Files();
  return listing;
}

// The lines of a job on a cubic cell of edge a in P 1 with its reflections
// in the file named, and the extra directives.
inline std::string cubic_job(float a, const std::string& reflection_file, const std::string& extra = "") {
  return "cell " + std::to_string(a) + " " + std::to_string(a) + " " + std::to_string(a) +
         " 90 90 90\nspgr P 1\nfour fobs\nfile fou " + reflection_file + "\n" + extra;
}

}  // namespace fourier_testing
