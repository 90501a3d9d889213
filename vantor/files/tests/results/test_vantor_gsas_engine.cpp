// GSAS files as instruments write them (headings of 0 to 30 lines, CONST,
// CONS, RALF, SLOG and TIME_MAP binning, STD, ESD, ALT and FXYE data, whole
// and short banks, records beyond the points declared, a last field cut,
// time-of-flight banks 2 and 4), opened by the plotting program and read by
// the refinement engine: the same points, the sigma of each the square root
// of the engine's variance, and the same words for a short bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gsas_test_files.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "vantor_reader_test.h"

namespace {

namespace eng = tlvr::engine;
using tlvr::at1;
using vantor::vp;
using namespace vantor_test;

class VantorGsasEngine : public Reader_Test {};

TEST_F(VantorGsasEngine, EveryFileTheEngineReadsOpensWithTheSamePoints) {
  start();
  const eng::test_support::Engine_Test_State engine_state;
  eng::test_support::Allocate_Data_Patterns(1, 2000);
  eng::Dimension_Limits.NPATT = 1;
  for (const gsas_test_files::File& f : gsas_test_files::files()) {
    SCOPED_TRACE(f.name);
    eng::test_support::write_file("a.dat", f.lines);
    tlvr::fortran_io::close_unit(4);
    eng::Data_Reader_State.Keep_Open = false;
    eng::Pattern_Slot(1).Ins = 12;
    eng::Pattern_Slot(1).Job = f.tof ? -1 : 0;
    eng::Load_Powder_Pattern_Data(1);
    const int npts = at1(eng::Measured_Patterns, 1).NPTS;
    ASSERT_GE(npts, f.written - 1);

    // The one question of the file answered as the engine's job says: none
    // for ALT banks, nor for bins other than constant steps, which are those
    // of time-of-flight banks.
    const auto bank_line = std::find_if(f.lines.begin(), f.lines.end(),
                                        [](const std::string& l) { return l.starts_with("BANK"); });
    const bool asked = !bank_line->ends_with(" ALT") &&
                       (bank_line->find(" CONST ") != std::string::npos || bank_line->find(" CONS ") != std::string::npos);
    if (asked) drv::answer("      Type of GSAS data       ", [&f](const drv::Prompt_Info& p) {
      drv::click_check(p.dialog, f.tof ? 2 : 1);
      return drv::Prompt_Reply{tlvr::realwin::IDOK};
    });
    vp.Npat = vp.nb_pattern_to_plot = 0;
    vp.data_tof = false;
    // A short bank opens with the points read and says so as the engine does.
    if (!f.message.empty()) expect_box(file_title("a.dat"));
    ASSERT_TRUE(load("a.dat", "", 11)) << last_message();
    if (!f.message.empty()) {
      EXPECT_EQ(last_message(), f.message);
    }
    EXPECT_EQ(vp.data_tof, f.tof);
    if (f.fxye) {
      EXPECT_EQ(vp.data_file(1).name, "BANK_" + std::to_string(f.bank));
    }
    ASSERT_EQ(n(), npts);
    for (int i = 1; i <= npts; ++i) {
      SCOPED_TRACE("point " + std::to_string(i));
      ASSERT_EQ(x(i), eng::Pattern_Points.TXV(i, 1));
      ASSERT_EQ(y(i), eng::Pattern_Points.Y(i, 1));
      ASSERT_FLOAT_EQ(s(i), std::sqrt(eng::Pattern_Points.VAR(i, 1)));
    }
    EXPECT_EQ(vp.THmin, eng::Pattern_Slot(1).Thmin);
    EXPECT_EQ(vp.THmax, eng::Pattern_Slot(1).Thmax);
  }
}

}  // namespace
