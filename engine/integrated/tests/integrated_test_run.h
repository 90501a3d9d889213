// A run prepared for the tests of the integrated-intensity reader: one
// pattern of integrated data, the listing x.out open, phase 1 (and any other
// a test names) with a cubic cell of 5 angstrom in P 1, contributing with
// Irf 4, its file written by the test as x<phase>.hkl.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::integrated_test {

// A reflection line written by the format: the reals after the code that
// the items leave out are written as zeros, since a line holds every field
// its format names.
template <class... T>
std::string Reflection_Line(std::string_view format, const T&... items) {
  // As many zeros as the format's record has fields left.
  for (std::size_t zeros = 8; zeros > 0; --zeros) {
    const std::string record = fortran_io::fmt(format, items..., std::vector<float>(zeros, 0.0f));
    if (!record.empty() && record.find('\n') == std::string::npos) return record;
  }
  return fortran_io::fmt(format, items...);
}

class Integrated_Test_Run {
 public:
  explicit Integrated_Test_Run(int max_reflx = 20) {
    Dimension_Limits = Dimension_Limits_Type{1, 100, max_reflx, 10, 10};
    Allocate_Engine_Arrays();
    Reset_Engine_Data();
    Control_Code = "x";
    Open_Run_File(2, 0, 0);
    Pattern_Slot(1).Int = true;
    Pattern_Slot(1).Thmin = 0.2f;
    Pattern_Slot(1).Thmax = 0.3f;
    for (int ph = 1; ph <= Max_Phases; ++ph) Set_Phase(ph, 5.0f, "P 1");
  }
  ~Integrated_Test_Run() {
    fortran_io::close_unit(15);
    fortran_io::close_unit(7);
    fortran_io::close_unit(8);
  }
  Integrated_Test_Run(const Integrated_Test_Run&) = delete;
  Integrated_Test_Run& operator=(const Integrated_Test_Run&) = delete;

  // Phase ph: a cubic cell of a angstrom in the space group, X-ray data
  // (Jtyp 0) with Irf 4.
  static void Set_Phase(int ph, float a, const std::string& group) {
    crystal_metrics::set_crystal_cell({a, a, a}, {90.0f, 90.0f, 90.0f}, at1(Phase_Cell, ph));
    crystallographic_symmetry::set_spacegroup(group, at1(Phase_Space_Group, ph));
    Phase_Pattern(ph, 1).Contribution = 1;
    Phase_Pattern(ph, 1).Irf = 4;
    Phase_Pattern(ph, 1).Jtyp = 0;
  }

  // Writes x<ph>.hkl and reads it.
  static void Read(const std::vector<std::string>& lines, int ph = 1) {
    test_support::write_file("x" + std::to_string(ph) + ".hkl", lines);
    Read_Integrated_Intensities(1, ph);
  }

  // The listing as written so far.
  std::vector<std::string> Listing() const {
    fortran_io::flush_unit(7);
    return test_support::file_lines(dir_.path() / "x.out");
  }

 private:
  test_support::Engine_Test_State state_;
  test_support::Scratch_Directory dir_;
};

}  // namespace tlvr::engine::integrated_test
