// Helpers of the pelvan tests: the fixtures, a job read from QZF text with
// the console and the listing captured, and the module data reset.
#pragma once

#include <algorithm>  // max
#include <string>

#include "pelvan.h"
#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace pelvan_testing {

inline std::string fixture(const std::string& name) { return std::string(PELVAN_TEST_DATA_DIR) + "/" + name; }

inline void reset_module_data() {
  pelvan::Pdf_Job_Settings = pelvan::Pdf_Job_Settings_Type{};
  pelvan::PDF_Pattern = pelvan::PDF_Pattern_Type{};
  pelvan::Pair_Kind_Table = pelvan::Pair_Kind_Table_Type{};
  pelvan::Lattice_Shell = pelvan::Lattice_Shell_Type{};
  pelvan::Pairs_PDF = pelvan::Pairs_PDF_Type{};
}

struct Read_Run {
  std::string console;
  std::string listing;
  bool ended = false;  // a fatal condition ended the run
};

// Read_Pdf_Input on the text as the file job.qzf of a scratch directory,
// from fresh module data.
inline Read_Run read_job(const std::string& qzf_text) {
  reset_module_data();
  tool_tests::Scratch_Directory dir("pelvan_read");
  tool_tests::write_file(dir / "job.qzf", qzf_text);
  Read_Run run;
  tlvr::fortran_io::Unit_Redirect console(6);
  tlvr::fortran_io::Unit_Redirect keyboard(5);
  tlvr::fortran_io::Unit_Redirect listing(pelvan::Pdf_Job_Settings.out_unit);
  try {
    pelvan::Read_Pdf_Input((dir / "job").string(), "QZF");
  } catch (const pelvan::Run_Ended&) {
    run.ended = true;
  }
  run.console = console.output();
  run.listing = listing.output();
  return run;
}

// The lattice shell as the program sizes it: every pair whose peak reaches
// the curve of the job's grid.
inline void set_shell_of_job() {
  const pelvan::Pair_Search_Limits limits = pelvan::Pair_Search_Range();
  const auto& l = pelvan::Pdf_Job_Settings.cell.Lengths;
  pelvan::Set_Shell_Indices(pelvan::Pdf_Job_Settings.cell, limits.lo, std::max({l[0], l[1], l[2]}) + limits.hi,
                            pelvan::Lattice_Shell);
}

// A cubic P 1 job with the given atom and keyword lines.
inline std::string cubic_job(const std::string& atoms, const std::string& keywords, float a = 4.0f) {
  return "Title cubic test\nCell " + std::to_string(a) + " " + std::to_string(a) + " " + std::to_string(a) +
         " 90 90 90\nSpgr P 1\n" + atoms + keywords;
}

}  // namespace pelvan_testing
