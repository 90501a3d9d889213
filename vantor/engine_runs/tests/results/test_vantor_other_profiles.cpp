// The profile files of the other refinement programs (formats 102, 103, 104
// and 106) as the plotting program loads them, from small files of their
// layouts; damaged ones refused without a trace in the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile_file_reader.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

namespace {

namespace drv = tlvr::gui_kit::driver;
namespace fio = tlvr::fortran_io;
using vantor::vp;

class VantorOtherProfiles : public vantor_test::Started_Test {
 protected:
  void start() {
    start_in("other", "[OPTIONS]\n");
    vp.run_Vantor_by_command_line = true;
  }
  bool load(const std::string& name, const std::string& text, int format) {
    vantor_test::write_file(dir->file(name), text);
    for (const std::string& t : {"Vantor message: ERROR in file " + dir->file(name), "Vantor message: " + dir->file(name),
                                 std::string("Vantor message: "), std::string("Vantor warning!")})
      drv::answer_button(t, 1, true);
    vp.Npat = vp.nb_pattern_to_plot = 0;
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = format;
    vantor::lecture_rietveld_file();
    return vp.Lecture_ok;
  }
  bool shown(const std::string& text) const {
    for (const auto& p : drv::prompts())
      if (p.message == text) return true;
    return false;
  }
};

// Jana profile lines: x, Yobs, Ycalc, sigma, one more value and, with six
// numbers, the point's flag.
std::string jana_points(const std::vector<int>& flags, bool with_flag) {
  std::string text;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    const float x = 10.0f + 0.5f * static_cast<float>(i);
    const float sigma = with_flag ? 3.0f : (flags[i] == 0 ? 0.0f : 3.0f);
    text += fio::fmt("(F9.3,4F10.2)", x, 100.0f + static_cast<float>(i), 90.0f, sigma, 0.0f);
    if (with_flag) text += fio::fmt("(I3)", flags[i]);
    text += "\n";
  }
  return text + "  999.\n";
}

}  // namespace

TEST_F(VantorOtherProfiles, JanaLayoutsByTheirHeader) {
  start();
  // Jana2006, one wavelength, 2theta, one phase of three indices; a first
  // "Block" line.
  std::string one = "Block 1\n   2   0   0   1   3\n";
  for (int j = 1; j <= 2; ++j)
    one += fio::fmt("(3I4,F5.0,I4,2F10.4)", j, 0, 0, 1.0f, 1, 20.0f + static_cast<float>(j), 0.01f) + "\n";
  one += " 999\n" + jana_points({1, 1, 0, 0, 1, 1}, true);
  ASSERT_TRUE(load("one.prf", one, 102));
  EXPECT_TRUE(shown(" ! Only the first data block of the Jana PRF file will be displayed  !"));
  EXPECT_TRUE(vp.prof_fit_type.JANA2000_2006);
  EXPECT_TRUE(vp.data_2theta);
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_EQ(vp.data_file(4).name, "Bragg_position");
  EXPECT_EQ(vp.data_file(1).format, 102);
  EXPECT_EQ(vp.NPHASE, 1);
  ASSERT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_NEAR(vp.X(1, 4), 20.99f, 1e-4f);
  EXPECT_EQ(vp.H_ref(2).hkl, "(  2  0  0)");
  EXPECT_EQ(vp.nombre_de_points(1), 6);
  EXPECT_FLOAT_EQ(vp.sigY(2, 1), 3.0f);
  // Points 3 and 4 flagged out form one excluded region.
  EXPECT_EQ(vp.nombre_de_regions_exclues, 1);
  EXPECT_FLOAT_EQ(vp.ALOW(1), 11.0f);
  EXPECT_FLOAT_EQ(vp.AHIGH(1), 11.5f);

  // Two wavelengths, time of flight, two phases, four indices: two marks a
  // line, the second of wavelength 2; zero sigmas are the excluded points.
  std::string two = "   2   1   1   2   3   4\n";
  for (int j = 1; j <= 2; ++j)
    two += fio::fmt("(4I4,F5.0,I4,2(3F10.4,E15.6))", std::vector<int>{j, 1, 0, 2}, 1.0f, j, 1000.0f * j, 1.0f, 0.0f,
                    5.0f, 1010.0f * j, 2.0f, 0.0f, 5.0f) +
           "\n";
  two += " 999\n" + jana_points({0, 1, 1, 0}, false);
  ASSERT_TRUE(load("two.prf", two, 102));
  EXPECT_TRUE(vp.data_tof);
  EXPECT_FALSE(vp.data_2theta);
  EXPECT_EQ(vp.NPHASE, 2);
  ASSERT_EQ(vp.nombre_de_points(4), 4);
  EXPECT_EQ(vp.H_ref(1).i_wave, 1);
  EXPECT_EQ(vp.H_ref(2).i_wave, 2);
  EXPECT_NEAR(vp.X(2, 4), 1008.0f, 1e-3f);
  EXPECT_EQ(vp.H_ref(3).hkl, "(  2  1  0  2)");
  EXPECT_EQ(vp.H_ref(3).i_phase, 2);
  EXPECT_EQ(vp.nombre_de_regions_exclues, 2);

  // Jana2000: the first "." of a reflection line decides the indices.
  std::string old = "   1   0\n";
  for (int j = 1; j <= 2; ++j)
    old += fio::fmt("(3I4,F5.0,I4,3F10.4,E15.6)", j, j, 0, 1.0f, 1, 30.0f + static_cast<float>(j), 0.0f, 0.0f, 1.0f) +
           "\n";
  old += " 999\n" + jana_points({1, 1, 1}, true);
  ASSERT_TRUE(load("old.prf", old, 102));
  EXPECT_EQ(vp.H_ref(1).hkl, "(  1  1  0)");
  EXPECT_NEAR(vp.X(2, 4), 32.0f, 1e-4f);
  EXPECT_EQ(vp.nombre_de_regions_exclues, 0);

  // One reflection: a last slot of one point is refused.
  std::string single = "   2   0   0   1   3\n" +
                       fio::fmt("(3I4,F5.0,I4,2F10.4)", 1, 0, 0, 1.0f, 1, 20.0f, 0.0f) + "\n 999\n" +
                       jana_points({1, 1}, true);
  EXPECT_FALSE(load("single.prf", single, 102));
  EXPECT_TRUE(shown("! Erroneous format: NPTS = 1 !"));
  EXPECT_EQ(vp.Npat, 0);
}

TEST_F(VantorOtherProfiles, TheOtherFormatsAndTheirDamagedFiles) {
  start();
  // Format 103: marks of phases 1 and 2 in file order, their labels by the
  // same order, a NaN line that is no point, one excluded region.
  const std::string rietan =
      "IGOR\nWAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10.0 100 90 10 5\nNaN NaN NaN NaN NaN\n10.5 110 100 10 5\n"
      "11.0 120 110 10 5\nEND\nWAVES/O xphase_1\nBEGIN\n10.2 -5 0\n10.7 -5 0\nEND\nWAVES/O xphase_2\nBEGIN\n10.4 -10 0\n"
      "END\nWAVES/B/O h_1\nBEGIN\n  1   0   0\n  1   1   0\nEND\nWAVES/B/O h_2\nBEGIN\n  2   0   1\nEND\n"
      "WAVES Excrg1\nBEGIN\n10.9 0\n10.8 0\nEND\nX Display yobs vs twoth\n";
  ASSERT_TRUE(load("r.pat", rietan, 103));
  EXPECT_EQ(vp.NPHASE, 2);
  EXPECT_EQ(vp.nombre_de_points(1), 3);
  ASSERT_EQ(vp.nombre_de_points(4), 3);
  EXPECT_EQ(vp.H_ref(3).i_phase, 2);
  EXPECT_FLOAT_EQ(vp.X(3, 4), 10.4f);
  EXPECT_EQ(vp.H_ref(2).hkl, "(  1  1  0)");
  EXPECT_EQ(vp.H_ref(3).hkl, "(  2  0  1)");
  EXPECT_EQ(vp.nombre_de_regions_exclues, 1);
  EXPECT_FLOAT_EQ(vp.ALOW(1), 10.8f);
  EXPECT_FLOAT_EQ(vp.AHIGH(1), 10.9f);
  EXPECT_EQ(vp.data_file(4).name, "Bragg_position");

  // Format 104: four values a point, spread over lines; slot 4 a curve.
  ASSERT_TRUE(load("d.gra", "10.0 100 90 50\n10.5 110\n100 55\n11.0 120 110 60\n", 104));
  EXPECT_EQ(vp.nombre_de_points(4), 3);
  EXPECT_FLOAT_EQ(vp.Y(2, 4), 55.0f);
  EXPECT_FLOAT_EQ(vp.X(2, 4), 10.5f);
  EXPECT_EQ(vp.data_file(4).name, "Background_points");

  // Format 106: every data line from the first kept; without x.hkl the
  // fourth column is slot 4, with it the marks (phase index 0 is phase 1).
  const std::string xnd = "# XND run\n10.0 100 90 50\n10.5 110 100 55\n# a comment\n11.0 120 110 60\n";
  ASSERT_TRUE(load("x.plg", xnd, 106));
  EXPECT_EQ(vp.legend_main.text, "XND run");
  EXPECT_EQ(vp.nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(vp.X(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(vp.Y(3, 4), 60.0f);
  EXPECT_FALSE(vp.XND_hkl_exist);
  std::string hkl = "header one\nheader two\n";
  hkl += fio::fmt("(6X,I1,1X,3I3,2X,I1,1X,F8.3)", 0, 1, 0, 0, 1, 10.3f) + "\n";
  hkl += fio::fmt("(6X,I1,1X,3I3,2X,I1,1X,F8.3)", 1, 1, 1, 0, 2, 10.8f) + "\n";
  vantor_test::write_file(dir->file("x.hkl"), hkl);
  ASSERT_TRUE(load("x.plg", xnd, 106));
  EXPECT_TRUE(vp.XND_hkl_exist);
  ASSERT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_EQ(vp.H_ref(1).i_phase, 1);
  EXPECT_EQ(vp.H_ref(2).i_phase, 2);
  EXPECT_EQ(vp.H_ref(2).i_wave, 2);
  EXPECT_FLOAT_EQ(vp.X(2, 4), 10.8f);
  EXPECT_EQ(vp.H_ref(2).hkl, "(  1  1  0)");
  EXPECT_EQ(vp.NPHASE, 2);
  EXPECT_EQ(vp.data_file(4).name, "Bragg_position");

  // Damaged files: refused, nothing booked.
  struct Case {
    const char* name;
    int format;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"cut.prf", 102, "   2   0   0   1   3\n" + fio::fmt("(3I4,F5.0,I4,2F10.4)", 1, 0, 0, 1.0f, 1, 20.0f, 0.0f) + "\n",
       "Error reading \"number of reflection\" line !"},
      {"seven.prf", 102, "   2   0   0   1   7\n", "Dimension limited to 6 !"},
      {"phases.prf", 102, "   2   0   0  16   3\n", "Max. number of phases > 15 !"},
      {"head.prf", 102, "   2\n", "Error reading first line of Jana PRF file !"},
      {"bad.pat", 103, "IGOR\nWAVES/O xphase_x\nBEGIN\nEND\nX\n", "Error reading \"X_ref Ydiff\" line !"},
      {"cut.pat", 103, "IGOR\nWAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10 1 1 0 0\n", "Error reading line !"},
      {"bad.gra", 104, "10.0 100 abc 50\n", "Error reading \"X Yobs Ycalc ...\" line !"},
      {"bad.plg", 106, "# t\n10.0 1 x 2\n", "Error reading \"X Yobs Ycalc ...\" line !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(load(c.name, c.text, c.format));
    EXPECT_TRUE(shown(c.message));
    EXPECT_TRUE(shown("Problem reading the data file: erroneous format ?"));
    EXPECT_EQ(vp.Npat, 0);
    EXPECT_EQ(vp.nb_pattern_to_plot, 0);
  }
}
