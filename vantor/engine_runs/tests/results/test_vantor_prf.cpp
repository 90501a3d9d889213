// The engine's profile files as the plotting program loads them: each layout
// written by the engine's own writers (or pelvan's for G(r)) and read back
// through the loader of profile files, the damaged files refused with their
// messages and nothing of the shown profile lost, the growth of the store,
// the single-crystal plot types and the browsing of a folder's profiles.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "small_routines.h"
#include "store_setup.h"
#include "profile_file_reader.h"
#include "pattern_shifts.h"
#include "pelvan.h"
#include "screen_drawing.h"
#include "start_up.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

namespace {

namespace eng = tlvr::engine;
namespace fio = tlvr::fortran_io;
using tlvr::at1;
using vantor::vp;
namespace drv = tlvr::gui_kit::driver;

// The engine's state for one constant-wavelength pattern of `points` points
// from 10 degrees in steps of 0.5, its arrays sized for `reflections`.
struct Engine_Pattern {
  eng::test_support::Engine_Test_State state;

  Engine_Pattern(int points, int phases, int reflections = 40) {
    eng::Deallocate_Engine_Arrays();
    eng::Dimension_Limits = eng::Dimension_Limits_Type{1, points, reflections, 10, 10};
    eng::Allocate_Engine_Arrays();
    eng::Run_Flags.Nph = phases;
    at1(eng::Measured_Patterns, 1).NPTS = points;
    eng::Pattern_Flags_Type& pat = eng::Pattern_Slot(1);
    pat.Prf = 3;
    pat.Uni = 0;
    pat.Lambda = {1.54056f, 1.54439f};
    pat.Thmin = 10.0f;
    pat.Step = 0.5f;
    pat.Thmax = 10.0f + 0.5f * static_cast<float>(points - 1);
    eng::Pcr_Title = "COMM Corundum and quartz";
    eng::Phase_Symmetry[0].Space_Group_Symbol = "R -3 c";
    const std::array<float, 6> cell = {4.759f, 4.759f, 12.992f, 90.0f, 90.0f, 120.0f};
    for (int k = 1; k <= 6; ++k) eng::Profile_Parameters.Phase_Pattern_Cell(1, k, 1) = at1(cell, k);
    for (int i = 1; i <= points; ++i) {
      const float x = 10.0f + 0.5f * static_cast<float>(i - 1);
      eng::Pattern_Points.TXV(i, 1) = x;
      eng::Pattern_Points.Y(i, 1) = 100.0f + static_cast<float>(i);
      eng::Pattern_Points.YC(i, 1) = 90.0f + static_cast<float>(i);
    }
  }

  // Phase ph gets one more reflection (h, k, l) at 2theta r2.
  int add_reflection(int ph, std::array<int, 3> hkl, float r2, int ivk = 0) {
    int j = nref() + 1;
    ++eng::Phase_Reflection_Count(ph, 1);
    eng::Reflection_Arrays.IREFS(j, 1) = eng::Pack_Reflection_Code(ph, 1, hkl).value();
    eng::Reflection_Arrays.REFS(j, 2, 1) = r2;
    eng::Reflection_Arrays.REFS(j, 4, 1) = 1.0f;
    eng::Reflection_Arrays.IHKL(j, 1) = ivk;
    return j;
  }
  int nref() const {
    int n = 0;
    for (int q = 1; q <= eng::Max_Phases; ++q) n += eng::Phase_Reflection_Count(q, 1);
    return n;
  }
  std::string column_layout(int prf, int nvk_total = 0) {
    eng::Pattern_Slot(1).Prf = prf;
    fio::Unit_Redirect out(eng::profile_file_unit);
    eng::Write_Prf_File(1, nref(), nvk_total, 0.0f, 1000.0f);
    return out.output();
  }
  std::string block_layout(int nvk_total = 0) {
    fio::Unit_Redirect out(eng::profile_file_unit);
    eng::Write_Prf_Short(1, nvk_total, nref(), 0.0f, 1000.0f);
    return out.output();
  }
  // The IGOR writer closes its unit: it writes a file of its own.
  std::string igor(int phases, const std::string& file) {
    eng::Pattern_Slot(1).Job = 0;
    EXPECT_EQ(fio::open_unit(eng::profile_file_unit, file, fio::Open_Mode::write, fio::File_Status::replace), 0);
    eng::Write_Igor_File(1, nref(), phases, at1(eng::Measured_Patterns, 1).NPTS);
    return vantor_test::read_file(file);
  }
};

std::vector<std::string> lines_of(const std::string& text) { return eng::test_support::text_lines(text); }

// The heading line of a column-layout file.
std::string heading_of(const std::string& text) {
  for (const std::string& l : lines_of(text))
    if (l.find("\tYobs\tYcal\t") != std::string::npos) return l;
  return {};
}

// The two-phase pattern of the column layouts: two reflections of phase 1,
// one of phase 2 on its propagation vector, one excluded region, a zero
// shift of 0.05.
Engine_Pattern& two_phases(Engine_Pattern& e) {
  eng::Global_Parameters.Global_Value(1, 1) = 0.05f;
  eng::Pattern_Slot(1).Nex = 1;
  eng::Background_Points.Excluded_Low(1, 1) = 10.0f;
  eng::Background_Points.Excluded_High(1, 1) = 11.0f;
  at1(eng::Phase_Flags, 2).Nvk = 1;
  at1(eng::Phase_Blocks, 2).K_Vector = {{0.5f, 0.0f, 0.25f}};
  e.add_reflection(1, {1, 0, 4}, 12.0f);
  e.add_reflection(1, {1, 1, 0}, 14.0f);
  e.add_reflection(2, {1, 0, 1}, 13.0f, 1);
  return e;
}

// A single-crystal result file: sin(theta)/lambda, observed, calculated,
// sigma, difference over sigma, h, k, l and a text.
std::string crystal_file(const std::vector<std::array<float, 3>>& rows) {
  std::string text = "Single crystal of quartz\n Sinthet/lamb      F2obs       F2calc      Sigma     Dif/sig\n";
  int h = 0;
  for (const auto& r : rows) {
    ++h;
    text += fio::fmt("(F12.5,4F12.2,3I4,A)", r[0], r[1], r[2], 1.0f, r[1] - r[2], h, 0, 0, " n") + "\n";
  }
  return text;
}

class VantorPrf : public vantor_test::Started_Test {
 protected:
  void start() {
    start_in("prf", "[OPTIONS]\n");
    vp.run_Vantor_by_command_line = true;  // no note windows, no plot-type question
  }
  // Writes the file and loads it as a profile file of format 101.
  bool load(const std::string& name, const std::string& text) {
    vantor_test::write_file(dir->file(name), text);
    return load_existing(name);
  }
  bool load_existing(const std::string& name) {
    vp.current_file_name = dir->file(name);
    vp.Num_file_format = 101;
    vantor::lecture_rietveld_file();
    return vp.Lecture_ok;
  }
  // Every box of a failed load is answered; their texts afterwards.
  void answer_all(const std::string& name) {
    for (const std::string& t :
         {"Vantor message: ERROR in file " + dir->file(name), std::string("Vantor warning!"),
          "Vantor message: " + dir->file(name), std::string("Vantor message: "), std::string("Vantor message:"),
          std::string("Vantor WARNING:"), std::string("Vantor warning:")})
      drv::answer_button(t, 1, true);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> m;
    for (const auto& p : drv::prompts()) m.push_back(p.message);
    return m;
  }
  bool shown(const std::string& text) const {
    for (const auto& p : drv::prompts())
      if (p.message == text) return true;
    return false;
  }
};

}  // namespace


// One table of the layouts the engine writes, each loaded as the only file.
TEST_F(VantorPrf, EveryLayoutLoadsIntoItsTitledSlots) {
  start();
  struct Case {
    const char* name;
    std::string text;
    int format_marker;  // PX_PRF_format
    int points, marks, phases, regions;
    std::vector<std::string> labels;
    std::vector<int> label_phases;
  };
  std::vector<Case> cases;
  {
    Engine_Pattern e(12, 2);
    const std::string text = two_phases(e).column_layout(3, 1);
    EXPECT_EQ(heading_of(text).size(), 46u);
    cases.push_back({"sep.prf", text, 3, 12, 3, 2, 1, {"(  1  0  4)", "(  1  1  0)", "(  1  0  1)"}, {1, 1, 2}});
  }
  {
    Engine_Pattern e(12, 2);
    const std::string text = two_phases(e).column_layout(-3, 1);
    EXPECT_EQ(heading_of(text).size(), 52u);
    cases.push_back({"beside.prf", text, -3, 12, 3, 2, 1, {"(  1  0  4)", "(  1  1  0)", "(  1  0  1)"}, {1, 1, 2}});
  }
  {
    // Nine phases in the block layout: one reflection of phase 1 at
    // h = k = l = 0, and a code of -(2^27) listed in phase 9.
    Engine_Pattern e(10, 9);
    eng::Global_Parameters.Global_Value(1, 1) = 0.1f;
    e.add_reflection(1, {0, 0, 0}, 12.0f);
    ++eng::Phase_Reflection_Count(9, 1);
    eng::Reflection_Arrays.IREFS(2, 1) = -(1 << 27);
    eng::Reflection_Arrays.REFS(2, 2, 1) = 13.5f;
    eng::Pattern_Slot(1).Nex = 1;
    eng::Background_Points.Excluded_Low(1, 1) = 13.0f;
    eng::Background_Points.Excluded_High(1, 1) = 13.5f;
    const std::string text = e.block_layout();
    EXPECT_EQ(lines_of(text)[1].substr(0, 4), "3111");
    cases.push_back({"old.prf", text, 1, 10, 2, 9, 1, {"(  0  0  0)", "(*********)"}, {1, 9}});
  }
  {
    // The IGOR form: two phases, two excluded regions.
    Engine_Pattern e(12, 2);
    eng::Pattern_Slot(1).Nex = 2;
    eng::Background_Points.Excluded_Low(1, 1) = 10.0f;
    eng::Background_Points.Excluded_High(1, 1) = 11.0f;
    eng::Background_Points.Excluded_Low(2, 1) = 14.5f;
    eng::Background_Points.Excluded_High(2, 1) = 15.0f;
    e.add_reflection(1, {1, 0, 4}, 12.0f);
    e.add_reflection(2, {1, 0, 1}, 13.0f);
    e.add_reflection(2, {2, 0, 1}, 14.0f);
    cases.push_back({"igor.prf", e.igor(2, dir->file("igor.prf")), 0, 12, 3, 2, 2, {"(  ?  ?  ?)", "(  ?  ?  ?)", "(  ?  ?  ?)"}, {1, 2, 2}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vp.Npat = vp.nb_pattern_to_plot = 0;
    answer_all(c.name);
    vp.PX_PRF_format = 0;
    ASSERT_TRUE(load(c.name, c.text)) << c.text << testing::PrintToString(messages());
    EXPECT_EQ(vp.Npat, 4);
    const char* titles[4] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
    for (int s = 1; s <= 4; ++s) {
      EXPECT_EQ(vp.data_file(s).name, titles[s - 1]) << s;
      EXPECT_EQ(vp.data_file(s).format, 101) << s;
    }
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(vp.nombre_de_points(s), c.points) << s;
    EXPECT_EQ(vp.nombre_de_points(4), c.marks);
    EXPECT_EQ(vp.PX_PRF_format, c.format_marker);
    EXPECT_EQ(vp.NPHASE, c.phases);
    EXPECT_EQ(vp.nombre_de_regions_exclues, c.regions);
    for (std::size_t j = 0; j < c.labels.size(); ++j) {
      EXPECT_EQ(vp.H_ref(static_cast<int>(j) + 1).hkl, c.labels[j]) << j;
      EXPECT_EQ(vp.H_ref(static_cast<int>(j) + 1).i_phase, c.label_phases[j]) << j;
    }
    EXPECT_NEAR(vp.Y(5, 1), 105.0f, 1e-2f);
    EXPECT_NEAR(vp.Y(5, 2), 95.0f, 1e-2f);
    for (int i = 1; i <= c.points; ++i) {
      EXPECT_FLOAT_EQ(vp.X(i, 2), vp.X(i, 1));
      EXPECT_FLOAT_EQ(vp.X(i, 3), vp.X(i, 1));
      // The difference curve placed by the plot's own rule.
      EXPECT_NEAR(vp.Y(i, 3), vp.Y(i, 1) - vp.Y(i, 2) - vp.PRF_decalage_difference, 1e-3f);
    }
    // The rows of marks: one per phase, the highest phase 1, all below the
    // difference curve.
    for (int j = 1; j <= c.marks; ++j) {
      const int ph = vp.H_ref(j).i_phase;
      for (int m = 1; m <= c.marks; ++m)
        if (vp.H_ref(m).i_phase == ph) {
          EXPECT_FLOAT_EQ(vp.Y(m, 4), vp.Y(j, 4));
        }
    }
    EXPECT_TRUE(vp.data_2theta);
    EXPECT_EQ(vp.legend_X.text, vp.legend_2theta);
  }
}

// What each layout carries beyond the common slots.
// A title of 200 characters, as the engine writes it into the profile (the
// reader keeps its first 128): at the window's default size, and smaller and
// wider, the title drawn lies inside the window, centred. It shows whole in
// its own font where that fits, else shrunk to the largest size that fits
// down to 8 points; where even 8 points do not fit, its beginning shows,
// followed by "...".
TEST_F(VantorPrf, ALongTitleShowsWholeInsideTheWindow) {
  start();
  const int core = tlvr::realwin::kit_window(vantor_test::open_main_window());
  vp.run_Vantor_by_command_line = true;
  const std::array<int, 4> frame = drv::window_frame(core);
  Engine_Pattern e(40, 1);
  e.add_reflection(1, {1, 0, 4}, 20.0f);
  std::string title;
  while (title.size() < 200) title += "Corundum and quartz, 300 K, D2B at 1.594 A, run " + std::to_string(title.size()) + "; ";
  title.resize(200);
  eng::Pcr_Title = "COMM " + title;
  const std::string text = e.column_layout(3);
  ASSERT_GT(lines_of(text)[0].size(), 200u);
  ASSERT_TRUE(load("long.prf", text));
  const std::string legend = vantor::trimmed(vp.legend_main.text);
  ASSERT_EQ(legend, vantor::trimmed(lines_of(text)[0].substr(0, 128)));
  enum Shown { Cut, Shrunk, Own };  // cut at 8 points, whole at a smaller size, whole in the title's font
  struct Case {
    const char* what;
    int width, height;
    Shown shown;
  };
  for (const Case& c : {Case{"the default size", 0, 0, Cut}, Case{"a small window", 400, 300, Cut},
                        Case{"a window of 1000 pixels", 1000, 700, Shrunk}, Case{"a wide window", 1800, 700, Own}}) {
    SCOPED_TRACE(c.what);
    if (c.width > 0) drv::resize_window(core, c.width, c.height);
    else drv::resize_window(core, frame[2], frame[3]);
    vantor::dessin();
    std::optional<drv::Drawn_Item> drawn;
    for (const drv::Drawn_Item& i : drv::drawn_items(core))
      if (i.shape == 7 && i.text.substr(0, 30) == legend.substr(0, 30)) drawn = i;
    ASSERT_NE(drawn, std::nullopt);
    const float left = drawn->points[0][0], right = left + drawn->text_width;
    EXPECT_GE(left, 0.0f) << drawn->text;
    EXPECT_LE(right, 1.0f) << drawn->text;
    EXPECT_NEAR(left + right, 1.0f, 2.0e-3f) << "centred";
    if (c.shown == Cut) {
      ASSERT_GT(drawn->text.size(), 3u);
      EXPECT_EQ(drawn->text.substr(drawn->text.size() - 3), "...");
      EXPECT_EQ(legend.rfind(drawn->text.substr(0, drawn->text.size() - 3), 0), 0u) << "its beginning";
      EXPECT_FLOAT_EQ(drawn->text_points, 8.0f) << "cut only at the smallest size";
    } else {
      EXPECT_EQ(drawn->text, legend);
      EXPECT_GE(drawn->text_points, 8.0f);
      EXPECT_EQ(drawn->text_points < 16.0f, c.shown == Shrunk) << "the title's own font is of 16 points";
    }
  }
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(VantorPrf, TheColumnLayoutsCorrectTheAbscissaeAndKeepVectorsAndRegions) {
  start();
  for (const int prf : {3, -3}) {
    SCOPED_TRACE(prf);
    Engine_Pattern e(12, 2);
    ASSERT_TRUE(load("col.prf", two_phases(e).column_layout(prf, 1)));
    EXPECT_NEAR(vp.GLB1, 0.05f, 1e-6f);
    // x less decalage_angulaire: the zero shift alone here.
    EXPECT_NEAR(vp.X(1, 1), 10.0f - 0.05f, 1e-4f);
    EXPECT_NEAR(vp.X(12, 1), 15.5f - 0.05f, 1e-4f);
    // The engine wrote the positions with the zero added: read back less it.
    EXPECT_NEAR(vp.X(1, 4), 12.0f, 1e-3f);
    EXPECT_NEAR(vp.X(3, 4), 13.0f, 1e-3f);
    EXPECT_EQ(vp.H_ref(3).i_vk, 1);
    if (prf == 3) {
      EXPECT_EQ(vp.H_ref(1).i_wave, 1);
      EXPECT_FLOAT_EQ(vp.H_ref(1).wave, 1.54056f);
    }
    EXPECT_EQ(vp.vecteur_k(2, 1), "[   0.50000   0.00000   0.25000]");
    EXPECT_NEAR(vp.ALOW(1), 10.0f - 0.05f, 1e-4f);
    EXPECT_NEAR(vp.AHIGH(1), 11.0f - 0.05f, 1e-4f);
    EXPECT_FLOAT_EQ(vp.longueur_d_onde(1), 1.54056f);
    EXPECT_EQ(vp.PRF_title, " Corundum and quartz    ");
    EXPECT_NE(vp.PRF_cell.find("4.75900"), std::string::npos);
    EXPECT_EQ(vantor::trimmed(vantor::adjustl(vp.PRF_spgr)), "R -3 c");
    EXPECT_LT(vp.Y(3, 4), vp.Y(1, 4)) << "phase 2 below phase 1";
  }
}

TEST_F(VantorPrf, TheBlockLayoutUnpacksItsCodes) {
  start();
  Engine_Pattern e(10, 9);
  eng::Global_Parameters.Global_Value(1, 1) = 0.1f;
  e.add_reflection(1, {0, 0, 0}, 12.0f);
  ++eng::Phase_Reflection_Count(9, 1);
  eng::Reflection_Arrays.IREFS(2, 1) = -(1 << 27);
  eng::Reflection_Arrays.REFS(2, 2, 1) = 13.5f;
  e.add_reflection(2, {-3, 2, 1}, 14.0f);
  at1(eng::Phase_Flags, 2).Nvk = 1;
  at1(eng::Phase_Blocks, 2).K_Vector = {{0.0f, 0.0f, 0.5f}};
  eng::Reflection_Arrays.IHKL(3, 1) = 1;
  ASSERT_TRUE(load("old.prf", e.block_layout(1)));
  EXPECT_EQ(vp.PX_PRF_format, 1);
  // h = k = l = 0 is stored as 128 in each low byte.
  EXPECT_EQ(vp.H_ref(1).code, (1 << 27) + (1 << 24) + 128 * 65536 + 128 * 256 + 128);
  EXPECT_EQ(vp.H_ref(1).h, 0);
  EXPECT_EQ(vp.H_ref(1).i_wave, 1);
  EXPECT_FLOAT_EQ(vp.H_ref(1).wave, 1.54056f);
  EXPECT_EQ(vp.H_ref(2).i_phase, 9);
  EXPECT_EQ(vp.H_ref(2).h, -128);
  EXPECT_EQ(vp.H_ref(2).k, -128);
  EXPECT_EQ(vp.H_ref(2).l, -128);
  EXPECT_EQ(vp.H_ref(3).i_phase, 2);
  EXPECT_EQ(vp.H_ref(3).hkl, "( -3  2  1)");
  EXPECT_EQ(vp.H_ref(3).i_vk, 1);
  EXPECT_EQ(vp.H_ref(1).i_vk, 0);
  EXPECT_EQ(vp.vecteur_k(2, 1), "[   0.00000   0.00000   0.50000]");
  // The grid from THmin and the step, less the zero; the positions as read.
  EXPECT_NEAR(vp.X(1, 1), 10.0f - 0.1f, 1e-4f);
  EXPECT_NEAR(vp.X(10, 1), 14.5f - 0.1f, 1e-4f);
  EXPECT_NEAR(vp.X(2, 4), 13.5f, 1e-3f);
  EXPECT_NEAR(vp.Y(10, 1), 110.0f, 1e-2f);
}

TEST_F(VantorPrf, GrShowsTimesAThousandWithLabelledPairs) {
  start();
  pelvan::Pdf_Job_Settings = {};
  pelvan::Pdf_Job_Settings.pairs_file = "pairs.lst";
  pelvan::Pdf_Job_Settings.observed_file = "obs.gr";
  pelvan::PDF_Pattern = {};
  pelvan::PDF_Pattern.npts = 5;
  for (int i = 1; i <= 5; ++i) {
    pelvan::PDF_Pattern.x.push_back(0.5f * static_cast<float>(i));
    pelvan::PDF_Pattern.yobs.push_back(0.25f * static_cast<float>(i));
    pelvan::PDF_Pattern.sigma.push_back(0.01f);
    pelvan::PDF_Pattern.ycalc.push_back(0.2f * static_cast<float>(i));
  }
  pelvan::Write_Pdf_Prf(dir->file("gr.prf"));
  pelvan::Pair_Kind_Table = {};
  pelvan::Pair_Kind_Table.labels = {"Si1-O1", "Si1-Si1", "O1-O1"};
  pelvan::Pair_Kind_Table.factors = {{4.1f, 5.8f}, {4.1f, 4.1f}, {5.8f, 5.8f}};
  pelvan::Pair_Kind_Table.amp = {1.0f, 1.0f, 1.0f};
  pelvan::Pairs_PDF_Type pairs;
  pairs.num_kinds = 3;
  const std::array<int, 3> counts = {4, 0, 2};
  for (int k = 0; k < 3; ++k) {
    pelvan::Pair_Kind_Distances d;
    d.num_distances = counts[static_cast<std::size_t>(k)];
    for (int m = 1; m <= d.num_distances; ++m) {
      d.distance.push_back(1.5f + static_cast<float>(k) + 0.1f * static_cast<float>(m));
      d.fwhm.push_back(0.05f);
      d.mult.push_back(2 * m);
    }
    pairs.kinds.push_back(d);
  }
  pelvan::Write_Pairs_List(pairs, dir->file("pairs.lst"));
  ASSERT_TRUE(load_existing("gr.prf"));
  EXPECT_TRUE(vp.PRF_Gr);
  EXPECT_EQ(vp.Npat, 4);
  EXPECT_EQ(vp.data_file(4).name, "Distance r (A)");
  EXPECT_EQ(vp.X_space, -10);
  EXPECT_FALSE(vp.write_neg_grad);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(vp.nombre_de_points(s), 5);
  // Slot 1 the calculated G(r), slot 2 the observed, both times 1000.
  EXPECT_NEAR(vp.Y(2, 1), 400.0f, 1e-2f);
  EXPECT_NEAR(vp.Y(2, 2), 500.0f, 1e-2f);
  EXPECT_NEAR(vp.X(2, 3), 1.0f, 1e-5f);
  ASSERT_EQ(vp.nombre_de_points(4), 6);
  EXPECT_NEAR(vp.X(1, 4), 1.6f, 1e-5f);
  EXPECT_EQ(vp.H_ref(1).hkl, " d=  1.6000 Si1-O1 mult=   2");
  EXPECT_EQ(vp.H_ref(4).hkl, " d=  1.9000 Si1-O1 mult=   8");
  EXPECT_EQ(vp.H_ref(5).hkl, " d=  3.6000 O1-O1 mult=   2");
  EXPECT_EQ(vp.H_ref(5).i_phase, 3);
  EXPECT_EQ(vp.legend_X.text, vp.PDF_X_legend);
  // Without its pair file: the curves and the warning.
  std::filesystem::remove(dir->file("pairs.lst"));
  answer_all("gr.prf");
  ASSERT_TRUE(load_existing("gr.prf"));
  EXPECT_EQ(vp.nombre_de_points(4), 0);
  EXPECT_TRUE(shown(" ==> " + dir->file("pairs.lst") + " does not exist in the current directory !"));
}

// The plot types of single-crystal results, the dialog answered as a user
// does; Cancel books nothing.
TEST_F(VantorPrf, SingleCrystalResultsByPlotType) {
  start();
  vp.run_Vantor_by_command_line = false;
  const auto choose = [](int radio, bool sort, int button = 1) {
    drv::answer("Select your plot type:", [=](const drv::Prompt_Info& p) {
      // Fields from 1: the three radio buttons, then the box.
      if (radio > 0) drv::click_check(p.dialog, radio + 1);
      if (sort) drv::click_check(p.dialog, 4);
      return drv::Prompt_Reply{button};
    });
  };
  // Reflections in hkl order, not in sin(theta)/lambda order; two of equal
  // sin(theta)/lambda.
  const std::string text = crystal_file({{0.40f, 10.0f, 11.0f}, {0.20f, 20.0f, 19.0f}, {0.30f, 30.0f, 31.0f},
                                         {0.20f, 40.0f, 42.0f}});
  vantor_test::write_file(dir->file("xtal.prf"), text);
  drv::answer_button("Vantor message: " + dir->file("xtal.prf"), 1, true);

  choose(0, false, 2);  // Cancel
  vp.Npat = vp.nb_pattern_to_plot = 1;
  EXPECT_FALSE(load_existing("xtal.prf"));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.nb_pattern_to_plot, 1);
  EXPECT_FALSE(vp.PX_Xtal);
  EXPECT_FALSE(shown("Problem reading the data file: erroneous format ?"));

  vp.Npat = vp.nb_pattern_to_plot = 0;
  choose(1, true);  // sin(theta)/lambda, sorted
  ASSERT_TRUE(load_existing("xtal.prf"));
  EXPECT_TRUE(vp.PX_Xtal);
  EXPECT_TRUE(vp.sintheta_plot);
  EXPECT_EQ(vp.Npat, 3);
  EXPECT_EQ(vp.data_file(1).name, "F2obs");
  EXPECT_EQ(vp.data_file(3).name, "F2obs-F2calc");
  EXPECT_EQ(vp.X_space, 4);
  EXPECT_EQ(vp.nombre_de_points(1), 4);
  const std::array<float, 4> sorted_x = {0.20f, 0.20f, 0.30f, 0.40f};
  const std::array<float, 4> sorted_y = {20.0f, 40.0f, 30.0f, 10.0f};
  const std::array<const char*, 4> labels = {"(  2  0  0) n", "(  4  0  0) n", "(  3  0  0) n", "(  1  0  0) n"};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FLOAT_EQ(vp.X(i, 1), sorted_x[i - 1]) << i;
    EXPECT_FLOAT_EQ(vp.X(i, 2), vp.X(i, 1));
    EXPECT_FLOAT_EQ(vp.X(i, 3), vp.X(i, 1));
    EXPECT_FLOAT_EQ(vp.Y(i, 1), sorted_y[i - 1]) << i;
    EXPECT_EQ(vp.H_ref(i).hkl, labels[i - 1]) << i;
  }
  // Slot 4 keeps the order of the file.
  EXPECT_FLOAT_EQ(vp.X(1, 4), 0.40f);
  EXPECT_FLOAT_EQ(vp.X(2, 4), 0.20f);
  EXPECT_EQ(vp.legend_X.text, vp.legend_stl);

  vp.Npat = vp.nb_pattern_to_plot = 0;
  choose(2, true);  // flipping ratios, sorted: the file order stays
  ASSERT_TRUE(load_existing("xtal.prf"));
  EXPECT_TRUE(vp.Flipping_ratio_plot);
  EXPECT_EQ(vp.X_space, -2);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FLOAT_EQ(vp.X(i, 1), static_cast<float>(i));
    EXPECT_EQ(vp.H_ref(i).hkl, "(  " + std::to_string(i) + "  0  0) n");
  }
  EXPECT_EQ(vp.data_file(1).name, "R+/-_obs");

  vp.Npat = vp.nb_pattern_to_plot = 0;
  choose(0, false);  // F2calc against F2obs: one slot
  ASSERT_TRUE(load_existing("xtal.prf"));
  EXPECT_EQ(vp.Npat, 1);
  EXPECT_EQ(vp.data_file(1).name, "F2calc");
  EXPECT_EQ(vp.X_space, -1);
  EXPECT_FLOAT_EQ(vp.X(2, 1), 20.0f);
  EXPECT_FLOAT_EQ(vp.Y(2, 1), 19.0f);
}

// Variant detection and the header of the column layout.
TEST_F(VantorPrf, TheSecondLineDecidesTheAxis) {
  start();
  struct Case {
    std::string line2;
    bool ok;
    bool preset;  // the axis flags before the load, all three
    bool two_theta, tof, energy;
  };
  const auto head = [](float glb8, const std::string& extra) {
    return fio::fmt("(I3,I7,5F12.5)", 1, 2, 1.5406f, 1.5444f, 0.0f, glb8, 0.0f) + extra;
  };
  const std::vector<Case> cases = {
      {head(10.0f, ""), true, false, true, false, false},
      {head(10.5f, ""), true, false, false, true, false},
      {head(0.0f, "    0"), true, true, true, false, false},
      {head(0.0f, "    1"), true, true, false, true, false},
      {head(0.0f, "    2"), true, true, false, false, true},
      {head(0.0f, "    3"), true, true, true, true, true},  // the flags as they were
      {"  1      2     1.54060     1.54440     0.00000     0.00000", false, false, false, false, false},
      {head(0.0f, "    0    7"), false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line2);
    vp.Npat = vp.nb_pattern_to_plot = 0;
    vp.data_2theta = vp.data_tof = vp.data_energy = c.preset;
    const std::string text =
        "Title\n" + c.line2 + "\n0 0 0\n" + std::string(" 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n") +
        fio::fmt("(F12.4,4(A,F8.0))", 10.0f, "\t", 5.0f, "\t", 4.0f, "\t", 1.0f, "\t", 0.0f) + "\n" +
        fio::fmt("(F12.4,4(A,F8.0))", 10.5f, "\t", 6.0f, "\t", 5.0f, "\t", 1.0f, "\t", 0.0f) + "\n";
    answer_all("axis.prf");
    EXPECT_EQ(load("axis.prf", text), c.ok);
    if (!c.ok) {
      EXPECT_EQ(vp.Npat, 0);
      EXPECT_TRUE(shown("Error reading the " + dir->file("axis.prf") + " PRF file (IPL2=+/- 3)"));
      continue;
    }
    EXPECT_EQ(vp.data_2theta, c.two_theta);
    EXPECT_EQ(vp.data_tof, c.tof);
    EXPECT_EQ(vp.data_energy, c.energy);
  }
  // Tick values 0, -10 and -20 give phases 1, 2 and 3.
  std::string text = "Three phases\n" + fio::fmt("(I3,I7,5F12.5,I5)", 3, 3, 1.5406f, 1.5406f, 0.0f, 0.0f, 0.0f, 0) +
                     "\n1 1 1 0 0 0 0\n" + " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i < 3; ++i)
    text += fio::fmt("(F12.4,4(A,F8.0))", 10.0f + static_cast<float>(i), "\t", 5.0f, "\t", 4.0f, "\t", 1.0f, "\t",
                     0.0f) +
            "\n";
  for (const int tick : {-20, 0, -10})
    text += fio::fmt("(F12.4,9A,I8,A,3I3,A,2I3)", 11.0f, "\t", "        ", "\t", "        ", "\t", "        ", "\t",
                     "        ", "\t", tick, "\t(", std::vector<int>{1, 1, 1}, ")\t", 0, 1) +
            "\n";
  vp.Npat = vp.nb_pattern_to_plot = 0;
  ASSERT_TRUE(load("ticks.prf", text));
  EXPECT_EQ(vp.H_ref(1).i_phase, 3);
  EXPECT_EQ(vp.H_ref(2).i_phase, 1);
  EXPECT_EQ(vp.H_ref(3).i_phase, 2);
  // Line 1 without "CELL:": no title text.
  EXPECT_EQ(vp.PRF_title, "");
  EXPECT_EQ(vp.legend_main.text, "Three phases");
}

// Damaged files: each refused with its messages, nothing booked, and the
// profile on screen kept whole.
TEST_F(VantorPrf, DamagedFilesAreRefusedAndTheShownProfileStays) {
  start();
  Engine_Pattern e(12, 2);
  const std::string good = two_phases(e).column_layout(3, 1);
  const std::vector<std::string> lines = lines_of(good);
  const std::size_t head = [&] {
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (lines[k] == heading_of(good)) return k;
    return lines.size();
  }();
  ASSERT_LT(head, lines.size());
  const auto joined = [](const std::vector<std::string>& v) {
    std::string t;
    for (const std::string& l : v) t += l + "\n";
    return t;
  };
  const auto cut = [&](std::size_t keep) {
    return joined(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(keep)));
  };
  const auto replaced = [&](std::size_t k, const std::string& text) {
    std::vector<std::string> v = lines;
    v[k] = text;
    return joined(v);
  };
  std::string seventeen = good;
  seventeen.replace(0, seventeen.find('\n'), "Title");
  {
    std::vector<std::string> v = lines;
    v[1] = fio::fmt("(I3,I7,5F12.5,I5)", 17, 12, 1.5406f, 1.5444f, 0.0f, 0.0f, 0.0f, 0);
    seventeen = joined(v);
  }
  std::string header47 = replaced(head, heading_of(good) + "X");
  Engine_Pattern ig(6, 1);
  ig.add_reflection(1, {1, 0, 0}, 11.0f);
  std::string igor = ig.igor(1, dir->file("igor_full.prf"));
  igor.resize(igor.find("\nX ") + 1);  // no command line

  struct Case {
    const char* name;
    std::string text;
    std::string message;  // one of the messages shown
  };
  // The damaged point stands on the file's line head + 4 (counted from 1).
  const std::string point_3 = "Error reading the data: point 3, line " + std::to_string(head + 4);
  const std::vector<Case> cases = {
      {"points.prf", cut(head + 6), "Error reading the data: point 6, the file ends after line " + std::to_string(head + 6)},
      {"unreadable.prf", replaced(head + 3, "     11.0000\tabc\t1\t1\t1"), point_3},
      {"nan.prf", replaced(head + 3, "     11.0000\tnan\t1\t1\t1"), point_3},
      {"inf.prf", replaced(head + 3, "         inf\t100.0\t1\t1\t1"), point_3},
      {"beyond.prf", replaced(head + 3, "     11.0000\t1e39\t1\t1\t1"), point_3},
      {"reflections.prf", cut(head + 1 + 12 + 2), "Error reading the reflections: reflection 3"},
      {"phases.prf", seventeen, "! NPHASE = 17: a profile file holds at most 16 phases !"},
      {"igor.prf", igor, "Error reading IGOR line !"},
      {"header.prf", header47, "! Erroneous format!"},
      {"counts.prf", cut(3), "Error reading propagation vectors"},
      {"empty.prf", "", "Error reading first line !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile on screen, then the damaged file.
    vp.Npat = vp.nb_pattern_to_plot = 0;
    ASSERT_TRUE(load("shown.prf", good));
    const std::vector<float> x1(vp.X.column(1), vp.X.column(1) + 12), y4(vp.Y.column(4), vp.Y.column(4) + 3);
    const std::string label = vp.H_ref(3).hkl;
    const int regions = vp.nombre_de_regions_exclues;
    vp.Npat = vp.nb_pattern_to_plot = 2;
    answer_all(c.name);
    EXPECT_FALSE(load(c.name, c.text));
    EXPECT_TRUE(shown(c.message)) << testing::PrintToString(messages());
    EXPECT_TRUE(shown("Problem reading the data file: erroneous format ?"));
    EXPECT_EQ(vp.Npat, 2);
    EXPECT_EQ(vp.nb_pattern_to_plot, 2);
    EXPECT_EQ(std::vector<float>(vp.X.column(1), vp.X.column(1) + 12), x1);
    EXPECT_EQ(std::vector<float>(vp.Y.column(4), vp.Y.column(4) + 3), y4);
    EXPECT_EQ(vp.H_ref(3).hkl, label);
    EXPECT_EQ(vp.nombre_de_regions_exclues, regions);
    EXPECT_EQ(vp.nombre_de_points(1), 12);
    EXPECT_EQ(vp.NPHASE, 2);
  }
  // A file that cannot be opened.
  vp.Npat = vp.nb_pattern_to_plot = 1;
  answer_all("none.prf");
  EXPECT_FALSE(load_existing("none.prf"));
  EXPECT_TRUE(shown("! ERROR OPENING THE " + dir->file("none.prf") + " FILE !"));
  EXPECT_EQ(vp.Npat, 1);
}

// Combined lines with more reflections than points: those the points carry,
// and a warning of the others.
TEST_F(VantorPrf, CombinedLinesKeepTheReflectionsTheyCarry) {
  start();
  const std::string head = "Few points\n" + fio::fmt("(I3,I7,5F12.5,I5)", 1, 2, 1.5406f, 1.5444f, 0.0f, 0.0f, 0.0f, 0) +
                           "\n    3    0    0\n" + " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK\n";
  std::string text = head;
  for (int i = 1; i <= 2; ++i)
    text += fio::fmt("(f12.4,4(a,f8.2),a,f12.4,a,i8,a,3i3,a,2i3)", 10.0f + static_cast<float>(i), "\t", 5.0f, "\t",
                     4.0f, "\t", 1.0f, "\t", 0.0f, "\t", 20.0f + static_cast<float>(i), "\t", 0, "\t(",
                     std::vector<int>{i, 0, 0}, ")\t", 0, 1) +
            "\n";
  drv::answer_button("Vantor warning!", 1);
  ASSERT_TRUE(load("few.prf", text));
  EXPECT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_EQ(vp.H_ref(2).hkl, "(  2  0  0)");
  EXPECT_FLOAT_EQ(vp.X(2, 4), 22.0f);
  EXPECT_TRUE(shown("! 1 of the 3 reflections are beyond the points of the combined lines and are not read !"));
}

// The store grows to a larger file keeping every curve loaded before it.
TEST_F(VantorPrf, AFileBeyondMaxPointsGrowsTheStoreKeepingItsCurves) {
  start();
  const int columns = vp.X.columns();
  ASSERT_GE(columns, 6);
  vp.MaxPoints = 8;
  vp.X.allocate(8, columns, 0.0f);
  vp.Y.allocate(8, columns, 0.0f);
  vp.sigY.allocate(8, vp.sigY.columns(), 0.0f);
  for (int i = 1; i <= 8; ++i) {
    vp.X(i, 6) = static_cast<float>(i);
    vp.Y(i, 6) = 100.0f * static_cast<float>(i);
  }
  vp.nombre_de_points(6) = 8;
  Engine_Pattern e(30, 1);
  e.add_reflection(1, {1, 0, 0}, 12.0f);
  vp.Npat = vp.nb_pattern_to_plot = 1;
  ASSERT_TRUE(load("big.prf", e.column_layout(3)));
  EXPECT_EQ(vp.MaxPoints, 30);
  EXPECT_EQ(vp.X.rows(), 30);
  EXPECT_EQ(vp.nombre_de_points(1), 30);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_FLOAT_EQ(vp.X(i, 6), static_cast<float>(i));
    EXPECT_FLOAT_EQ(vp.Y(i, 6), 100.0f * static_cast<float>(i));
  }
  // Loaded after another pattern: only the last slot is titled, by name.
  EXPECT_EQ(vp.Npat, 5);
  EXPECT_EQ(vp.data_file(5).name, "big.prf");
}

// The profiles of a folder for the previous and next buttons.
TEST_F(VantorPrf, TheFolderBrowsingListsItsProfiles) {
  start();
  Engine_Pattern e(6, 1);
  const std::string text = e.column_layout(3);
  vantor_test::write_file(dir->file("a.prf"), text);
  vp.current_file_name = dir->file("a.prf");
  vantor::dir_prf_files();
  EXPECT_EQ(vp.nb_prf_in_folder, 1);
  EXPECT_FALSE(vp.multi_prf_in_folder);
  vantor_test::write_file(dir->file("b.prf"), text);
  Engine_Pattern third(7, 1);
  vantor_test::write_file(dir->file("c.prf"), third.column_layout(3));
  vantor_test::write_file(dir->file("notes.txt"), "x\n");
  vp.current_file_name = dir->file("b.prf");
  vantor::dir_prf_files();
  EXPECT_EQ(vp.nb_prf_in_folder, 3);
  EXPECT_EQ(vp.index_prf, 2);
  EXPECT_TRUE(vp.multi_prf_in_folder);
  // "> Load next PRF file": the third one.
  vantor_test::open_main_window();
  ASSERT_TRUE(load_existing("b.prf"));
  vp.multi_prf_in_folder = true;
  vp.index_prf = 2;
  EXPECT_TRUE(vantor_test::run_command(2016));
  EXPECT_EQ(vp.index_prf, 3);
  EXPECT_EQ(vp.data_file(1).path, dir->file("c.prf"));
  EXPECT_EQ(vp.nombre_de_points(1), 7);
}

// A batch run of a FILE line naming an engine's profile file and SAVE_AS_XY:
// the file written holds the observed profile, every point of it, not the
// reflection marks of the last slot.
TEST_F(VantorPrf, ABatchSaveWritesTheObservedProfile) {
  start();
  Engine_Pattern e(300, 1);
  for (int k = 1; k <= 12; ++k) e.add_reflection(1, {k, 0, 0}, 10.0f + 12.0f * static_cast<float>(k));
  vantor_test::write_file(dir->file("eng.prf"), e.column_layout(3));
  vantor_test::write_file(dir->file("save.cmd"), "FILE eng.prf 101\nSAVE_AS_XY\n");
  drv::answer_button("Vantor message:", 1, true);
  ASSERT_TRUE(vantor::run_command_file(dir->file("save.cmd"))) << testing::PrintToString(messages());
  std::istringstream lines(vantor_test::read_file(dir->file("eng_prf.XY")));
  std::vector<std::pair<float, float>> points;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    float x = 0, y = 0;
    if (!line.empty() && line[0] != '!' && fields >> x >> y) points.emplace_back(x, y);
  }
  ASSERT_EQ(points.size(), 300u);
  for (int i = 1; i <= 300; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(points[static_cast<std::size_t>(i - 1)].first, eng::Pattern_Points.TXV(i, 1));
    EXPECT_EQ(points[static_cast<std::size_t>(i - 1)].second, eng::Pattern_Points.Y(i, 1));
  }
}

// An engine's profile saved as a plot file and opened again, as a user does
// through the menus: each curve comes back under its own name (not the
// file's), with its format and every point of it, in each layout.
TEST_F(VantorPrf, APlotFileOfAProfileReopensWithItsCurvesNamed) {
  start();
  struct Case {
    const char* name;
    bool block;
  };
  for (const Case& c : {Case{"columns.prf", false}, Case{"blocks.prf", true}}) {
    SCOPED_TRACE(c.name);
    vantor::reinitialisation();
    Engine_Pattern e(40, 1);
    e.add_reflection(1, {1, 1, 1}, 15.0f);
    e.add_reflection(1, {2, 0, 0}, 22.0f);
    answer_all(c.name);
    ASSERT_TRUE(load(c.name, c.block ? e.block_layout() : e.column_layout(3))) << testing::PrintToString(messages());
    ASSERT_EQ(vp.Npat, 4);
    vantor::dessin();
    std::vector<std::vector<std::pair<float, float>>> before(4);
    for (int s = 1; s <= 4; ++s)
      for (int i = 1; i <= vp.nombre_de_points(s); ++i)
        before[static_cast<std::size_t>(s - 1)].emplace_back(vp.X(i, s), vp.Y(i, s));
    const std::string session = dir->file(std::string(c.name) + ".jzx");
    drv::answer_file("Select a file name to save the plot:", session);
    drv::answer_button("Vantor message:", 1);
    ASSERT_TRUE(vantor_test::run_command(125));
    ASSERT_EQ(drv::prompts().back().message, std::string(c.name) + ".jzx file has been created");

    vantor::reinitialisation();
    drv::answer_file("Select a template file:", session);
    ASSERT_TRUE(vantor_test::run_command(111));
    ASSERT_TRUE(vp.Lecture_ok) << vp.message_line << testing::PrintToString(messages());
    ASSERT_EQ(vp.Npat, 4);
    const char* titles[4] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
    for (int s = 1; s <= 4; ++s) {
      SCOPED_TRACE(s);
      EXPECT_EQ(vp.data_file(s).name, titles[s - 1]);
      EXPECT_EQ(vp.data_file(s).format, 101);
      EXPECT_EQ(vp.data_file(s).path, dir->file(c.name));
      const auto& points = before[static_cast<std::size_t>(s - 1)];
      ASSERT_EQ(vp.nombre_de_points(s), static_cast<int>(points.size()));
      for (int i = 1; i <= vp.nombre_de_points(s); ++i) {
        EXPECT_EQ(vp.X(i, s), points[static_cast<std::size_t>(i - 1)].first) << i;
        EXPECT_EQ(vp.Y(i, s), points[static_cast<std::size_t>(i - 1)].second) << i;
      }
    }
  }
}
