// Runs prepared in-process for the tests of the searches, as px2k prepares
// them: a control file of one pattern of X-ray single-crystal data of a
// P 21/c phase (Fe, an anomalous scatterer, and two oxygens), its keys
// filled by the test, read and set up in the scratch directory. A
// calculation run (Cry 4) leaves calc.int, the intensities of the structure
// it describes, for a search run (Cry 2) that reads them as observations.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "search_fixture.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_run.h"
#include "tlvr_engine_search.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine::search_test {

// The limits lines of the two oxygen coordinates (parameters 1 and 2, both
// periodic) and the Monte Carlo line.
inline std::string monte_carlo_records(int nconfg, int nsolu, int num_ref, int nscalef) {
  return "!  Limits for selected parameters\n"
         "  1  0.0  1.0  0.1  1  X_O1\n"
         "  2  0.0  1.0  0.1  1  Y_O2\n"
         "! Nconfg   Nsolu  Num_Ref  Nscalef\n" +
         fortran_io::fmt("(4I8)", nconfg, nsolu, num_ref, nscalef) + "\n";
}

inline std::string filled_search_pcr(const std::map<std::string, std::string>& changed) {
  const std::string text = Filled_Search_Pcr(changed);
  EXPECT_EQ(text.find('{'), std::string::npos) << "a key of the control file was left unfilled";
  return text;
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    from = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Writes <code>.pcr, reads it with the data code `data` and sets the run up
// as the run driver does. The engine's state and the scratch directory are
// the caller's.
inline void Read_And_Set_Up(const std::string& code, const std::string& data, const std::string& pcr) {
  Control_Code = code;
  at1(Data_Codes, 1) = data;
  test_support::write_file(code + ".pcr", split_lines(pcr));
  Open_Run_File(2, 0, 0);
  Open_Run_File(1, 0, 0);
  Read_Control_File(Symmetry_Constraints);
  const string_utilities::Message_Lines_Type& m = string_utilities::findfmt_messages;
  ASSERT_EQ(string_utilities::findfmt_status, 0)
      << "the control file does not read: " << (m.count > 0 ? m.lines[0] : std::string());
  Setup_Run();
}

inline void Close_Run_Units() {
  for (int unit : {1, 7, 8, 9, 10, 15, 17, 30, 50, 77}) fortran_io::close_unit(unit);
}

// A calculation run of the structure of `changed` that leaves calc.int in
// the current directory.
inline void Calculate_Intensities(const std::map<std::string, std::string>& changed = {}) {
  test_support::Engine_Test_State state;
  std::map<std::string, std::string> values = changed;
  values["cry"] = "4";
  values["closing"] = "!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat\n  1.5406  0  0  0.0  0.0  0\n";
  Read_And_Set_Up("calc", "calc", filled_search_pcr(values));
  int status = 0;
  Run_Lsq_Cycles(status, 0);
  // The final report of the phase writes calc.int.
  Integrated_Agreement_Factors(1, 1, 1, 1);
  Close_Run_Units();
}

// A search run (the keys of `changed`, Cry 2 unless they say otherwise)
// reading calc.int, set up and ready for Monte_Carlo_Search(1). Its engine
// state lives as long as the object.
class Search_Run {
 public:
  explicit Search_Run(const std::map<std::string, std::string>& changed) {
    std::map<std::string, std::string> values = {{"nre", "2"},      {"cry", "2"},      {"refined", " 2"},
                                                 {"x_o1", "0.90000"}, {"c_o1", " 11.00"}, {"y_o2", "0.90000"},
                                                 {"c_o2", " 21.00"}};
    for (const auto& [k, v] : changed) values[k] = v;
    Read_And_Set_Up("search", "calc", filled_search_pcr(values));
  }
  ~Search_Run() { Close_Run_Units(); }
  Search_Run(const Search_Run&) = delete;
  Search_Run& operator=(const Search_Run&) = delete;

 private:
  test_support::Engine_Test_State state_;
};

// A second phase of the search run: one oxygen in P 1, nothing searched,
// its reflections read from search2.hkl.
inline const std::string second_phase = R"(Second phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
P 1                      <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
O3     O      0.10000  0.20000  0.30000  0.50000  1.00000   0   0   0    0
                0.00     0.00     0.00     0.00     0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
   1.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
      0.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.00000    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000   0
      0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   4.000000   4.000000   4.000000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
)";

// search2.hkl with `count` reflections of index up to 9.
inline void write_second_phase_reflections(int count) {
  std::vector<std::string> lines = {"Second phase", "(3i4,2f13.4,i3,4f8.4)", "1.5406 0 0"};
  for (int h = 0; h <= 9 && static_cast<int>(lines.size()) < count + 3; ++h)
    for (int k = 0; k <= 9 && static_cast<int>(lines.size()) < count + 3; ++k)
      for (int l = 1; l <= 9 && static_cast<int>(lines.size()) < count + 3; ++l)
        lines.push_back(fortran_io::fmt("(3I4,2F13.4,I3,4F8.4)", h, k, l, 50.0f + static_cast<float>(h + k + l), 1.0f,
                                        1, std::array<float, 4>{}));
  test_support::write_file("search2.hkl", lines);
}

// Seeds the searches' stream with a fixed seed (a Monte Carlo control file
// gives none).
inline void Fixed_Seed(int seed = 12345) { Search_Control.Seed.fill(seed); }

}  // namespace tlvr::engine::search_test
