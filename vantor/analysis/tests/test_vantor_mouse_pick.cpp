// The left click of the zoom mode, sent through the main window: for each
// kind of plot the points under the pointer, their lines in the information
// window and the pop-up menu, and the temporary pattern that shows them.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "mouse_modes.h"
#include "screen_drawing.h"
#include "tch_width_split.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;

namespace {

// Both values pack red in the low byte: 16711680 is 255 * 65536, full blue in the third byte.
constexpr int RED = 255, BLUE = 16711680;

// The tests fill the shared state vp by hand, draw it with dessin(), click, then read back the
// information window, the pick menu and the temporary pattern. The drawing comes before the first
// click in each of them, so that the click refers to the plot just set up.
class VantorMousePick : public Started_Test {
 protected:
  int window = 0, core = 0;
  void SetUp() override {
    Started_Test::SetUp();
    start_in("mpick", "[OPTIONS]\n");
    window = open_main_window();
    core = rw::kit_window(window);
    // A fixed size keeps the rounding of data points to pixels the same from run to run.
    drv::resize_window(core, 800, 600);
    vp.Lecture_ok = true;
    vp.sup = 0;
    // The temporary pattern needs this flag: with it false, a pick writes its line but shows no
    // menu, as the graphics file test checks.
    vp.sup_file = true;
  }
  // Pattern p of the points (x, y), each with a reflection text.
  void points(int p, const std::vector<std::array<float, 2>>& xy) {
    // Only the coordinates are filled in here; the texts come from H_ref, set apart by the test.
    // Point numbers start at 1, so xy[0] becomes point 1.
    vp.nombre_de_points(p) = static_cast<int>(xy.size());
    for (std::size_t k = 0; k < xy.size(); ++k) {
      const int i = static_cast<int>(k) + 1;
      vp.X(i, p) = xy[k][0];
      vp.Y(i, p) = xy[k][1];
    }
    vp.trace_pattern(p) = true;
    vp.data_file(p).name = "p" + std::to_string(p);
    // Npat only grows here, so a test that builds its patterns a second time sets it back to 0
    // first.
    vp.Npat = std::max(vp.Npat, p);
    vp.nb_pattern_to_plot = vp.Npat;
    vp.num_file_on_screen = 1;
  }
  void reflections(const std::vector<std::array<int, 3>>& hkl) {
    // Entry k of H_ref belongs to point k of the clicked list, so hkl must follow the order of the
    // points.
    vp.H_ref.allocate(static_cast<int>(hkl.size()));
    for (std::size_t k = 0; k < hkl.size(); ++k) {
      H_Ref_Type& h = vp.H_ref(static_cast<int>(k) + 1);
      h.h = hkl[k][0], h.k = hkl[k][1], h.l = hkl[k][2];
      // Each index takes four columns: (1 1 0) becomes "   1   1   0", the spacing that the
      // profile test searches for.
      h.hkl = fio::fmt("(3I4)", h.h, h.k, h.l);
      h.i_phase = 1;
    }
  }
  // The window portions are scaled by its current size and rounded, so a click can miss the exact
  // data value by up to half a pixel. A portion of 0.5 in a window 800 pixels wide gives pixel
  // 400.
  rw::Point pixel(float x, float y) const {
    const rw::Rect r = rw::get_rect(window);
    float px = 0.0f;
    get_coord_pixel("X", x, px);
    return {static_cast<int>(std::lround(px * static_cast<float>(r.right - r.left))),
            static_cast<int>(std::lround(window_y(y) * static_cast<float>(r.bottom - r.top)))};
  }
  // A left click at a data point; whether it showed the pop-up menu.
  bool click(float x, float y) {
    // The record of prompts keeps growing, so a new menu shows only as a higher count than before
    // the click.
    const std::size_t before = popups();
    // The answer has to be waiting before the click, because the menu opens while the click is
    // being handled.
    drv::answer_popup(0);
    const rw::Point p = pixel(x, y);
    drv::mouse_at_pixel(gk::MouseButDown, core, gk::LeftButton, p.x, p.y);
    drv::mouse_at_pixel(gk::MouseButUp, core, gk::LeftButton, p.x, p.y);
    rw::serve_pending_messages();
    const bool shown = popups() > before;
    if (!shown) drv::answer_popup(0);  // the answer waiting is taken by a later menu
    return shown;
  }
  static std::size_t popups() {
    std::size_t n = 0;
    for (const drv::Prompt_Info& p : drv::prompts()) n += p.kind == drv::PromptPopupMenu ? 1 : 0;
    return n;
  }
  // The lines of a text window.
  static std::vector<std::string> lines_of(int w) {
    std::vector<std::string> out;
    // A window not opened yet counts as having no lines, so a test can take the size before its
    // first pick.
    if (w == 0 || !rw::window_exists(w)) return out;
    std::istringstream in(drv::editor_text(rw::kit_window(w)));
    for (std::string l; std::getline(in, l);) {
      // getline cuts at the line feed only, which would leave a carriage return at the end and
      // spoil the comparisons.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  static std::vector<std::string> menu_texts() {
    std::vector<std::string> out;
    for (const rw::Menu_Item& m : pick_menu()) out.push_back(m.text);
    return out;
  }
  // Leading blanks stay, since they belong to the column layout; only the padding at the end goes.
  static std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

}  // namespace

TEST_F(VantorMousePick, SingleCrystalPlotsListTheReflectionUnderThePointer) {
  struct Case {
    const char* what;
    bool f2;  // F2calc against F2obs, else against sin(theta)/lambda
  };
  for (const Case& c : {Case{"F2calc against F2obs", true}, Case{"sin(theta)/lambda", false}}) {
    SCOPED_TRACE(c.what);
    // Without this the second pass would start from the patterns of the first.
    vp.Npat = 0;
    vp.PX_Xtal = true;
    vp.F2calc_F2obs_plot = c.f2;
    vp.sintheta_plot = !c.f2;
    if (c.f2) {
      points(1, {{100.0f, 110.0f}, {500.0f, 480.0f}, {900.0f, 910.0f}});
    } else {
      // Two reflections at one sin(theta)/lambda with far different values.
      points(1, {{0.2f, 10.0f}, {0.2001f, 900.0f}, {0.5f, 300.0f}});
      points(2, {{0.2f, 12.0f}, {0.2001f, 850.0f}, {0.5f, 310.0f}});
      // Pattern 2 is not drawn, yet its values still appear in the listed lines: 850 stands beside
      // the 900 of pattern 1.
      vp.trace_pattern(2) = false;
    }
    reflections({{1, 0, 0}, {1, 1, 0}, {1, 1, 1}});
    vp.vecteur_k.allocate(2, 2);
    vp.vecteur_k(1, 1) = "  0.5000  0.0000  0.0000";
    vp.vecteur_k(1, 1).resize(32, ' ');
    vp.H_ref(2).i_vk = 1;
    // The temporary pattern takes over this size and the wavelength set below, which is checked
    // after the click.
    vp.PRF_pattern(1).size = 2.0f;
    vp.longueur_d_onde(1) = 0.84f;
    vp.zoom = false;
    dessin();
    const std::size_t before = lines_of(vp.hkl_info_window).size();
    // In the second plot the click at y = 500 is far from both 10 and 900, and x alone decides:
    // 0.2 and 0.2001 are both picked.
    ASSERT_TRUE(c.f2 ? click(500.0f, 480.0f) : click(0.2f, 500.0f));
    // The temporary pattern sits just after the last real one: 2 in the first pass, 3 in the
    // second.
    const int t = vp.Npat + 1;
    const std::vector<std::string> lines = lines_of(vp.hkl_info_window);
    if (c.f2) {
      const std::string want = fio::fmt("(1x,i6,1x,f12.4,1x,f12.4,3x,a,1x,i2,4x,a)", 2, 500.0f, 480.0f,
                                        vp.H_ref(2).hkl, 1, vp.vecteur_k(1, 1));
      ASSERT_EQ(lines.size(), before + 1);
      EXPECT_EQ(trim(lines.back()), trim(want));
      EXPECT_EQ(menu_texts(), std::vector<std::string>{trim(want)});
      ASSERT_EQ(vp.nombre_de_points(t), 1);
      EXPECT_EQ(vp.X(1, t), 500.0f);
    } else {
      // Both reflections within the x tolerance, whatever their y.
      ASSERT_EQ(lines.size(), before + 2);
      EXPECT_EQ(trim(lines.back()), trim(fio::fmt("(1x,i6,3(1x,f12.4),3x,a,1x,i2,4x,a)", 2, 0.2001f, 900.0f, 850.0f,
                                                  vp.H_ref(2).hkl, 1, vp.vecteur_k(1, 1))));
      EXPECT_EQ(menu_texts().size(), 2u);
      ASSERT_EQ(vp.nombre_de_points(t), 2);
    }
    // The point redrawn red with marker 5.
    EXPECT_EQ(vp.pattern(t).color, RED);
    EXPECT_EQ(vp.pattern(t).marker, 5);
    EXPECT_EQ(vp.pattern(t).style, 0);
    EXPECT_EQ(vp.PRF_pattern(t).marker, 5);
    EXPECT_EQ(vp.pattern(t).size, vp.PRF_pattern(1).size);
    EXPECT_EQ(vp.longueur_d_onde(t), 0.84f);
    EXPECT_EQ(vp.selected_tics_file, t);
    EXPECT_EQ(vp.data_file(t).name, "selected_(hkl)");
    EXPECT_EQ(vp.sup, 1);

    // Empty space: no line, no menu, no redraw.
    vp.sup = 0;
    // Both clicks are well away from the points; 0.35 is 0.15 from its nearest neighbours. sup was
    // put back to 0 so that a new drawing would show, and the pick left from before must be
    // emptied.
    EXPECT_FALSE(c.f2 ? click(300.0f, 800.0f) : click(0.35f, 500.0f));
    EXPECT_EQ(lines_of(vp.hkl_info_window).size(), lines.size());
    EXPECT_TRUE(pick_menu().empty());
    EXPECT_EQ(vp.nombre_de_points(t), 0);
    EXPECT_EQ(vp.sup, 0);
  }
}

TEST_F(VantorMousePick, FittedPeaksShowTheirWidthPartsOrStarsForAMixingAboveOne) {
  // A fitting-procedure profile: the curves, and the fitted peaks as pattern 5.
  std::vector<std::array<float, 2>> curve;
  for (int i = 0; i <= 400; ++i) curve.push_back({20.0f + 0.05f * static_cast<float>(i), 100.0f});
  // The curves also have a point at each peak: x = 25 is their point 101. The expected number 1
  // therefore shows that the pick comes from pattern 5.
  for (int p = 1; p <= 4; ++p) points(p, curve);
  points(5, {{25.0f, 100.0f}, {30.0f, 100.0f}});
  vp.file_type.XRF = true;
  vp.XRF_pattern(5) = {RED, 4, 2.0f, 0, 1};
  // Three values per peak, in the order intensity, width, mixing. The first peak has a mixing of
  // 1.2, above one, and the second 0.5.
  vp.xrf_peak_list = {1500.0f, 0.12f, 1.2f, 800.0f, 0.1f, 0.5f};
  dessin();
  ASSERT_TRUE(click(25.0f, 100.0f));
  std::vector<std::string> lines = lines_of(vp.xrf_info_window);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(trim(lines.back()), fio::fmt("(1x,i6,1x,f10.4,3x,f10.2,2f8.4,2a)", 1, 25.0f, 1500.0f, 0.12f, 1.2f,
                                         "  ******", "  ******"));
  const int t = vp.Npat + 1;
  EXPECT_EQ(vp.pattern(t).color, BLUE) << "the peaks are red";
  EXPECT_EQ(vp.pattern(t).marker, 4);
  ASSERT_TRUE(click(30.0f, 100.0f));
  lines = lines_of(vp.xrf_info_window);
  // The parts of H = 0.1 at eta = 0.5: the mixing and the width they give
  // back are those of the peak.
  std::istringstream in(lines.back());
  int i = 0;
  float x = 0, intensity = 0, h = 0, eta = 0, hg = 0, hl = 0, bg = 0, bl = 0, b = 0;
  in >> i >> x >> intensity >> h >> eta >> hg >> hl >> bg >> bl >> b;
  // Stars in place of a number would stop the extraction, so this also shows that the second peak
  // was split.
  ASSERT_FALSE(in.fail()) << lines.back();
  EXPECT_EQ(i, 2);
  EXPECT_NEAR(tch_fwhm(hg, hl), 0.1f, 2e-4f);
  // For a mixing of 0.5 the polynomial gives q of about 0.422, hence hl near 0.0422 and, on the
  // next check, bl near 0.0663.
  const double q = hl / 0.1;
  EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, 0.5, 2e-3);
  EXPECT_NEAR(bl, hl * 3.14159265 / 2.0, 1e-4);
  // The integral breadth of a pseudo-Voigt with equal weights: 0.15708 / 1.2378, about 0.1269.
  EXPECT_NEAR(b, 0.5 * 3.14159265 * 0.1 / (0.5 + 0.5 * std::sqrt(3.14159265 * std::log(2.0))), 1e-4);
  EXPECT_TRUE(vp.Lecture_ok);
}

TEST_F(VantorMousePick, AReflectionListShowsMultiplesAndTheFundamental) {
  // A microstructure list whose points carry indices.
  const std::vector<std::array<int, 3>> hkl{{1, 1, 1}, {2, 0, 0}, {2, 2, 2}, {3, 1, 1}, {3, 3, 3},
                                            {4, 0, 0}, {4, 4, 4}, {5, 5, 5}, {6, 2, 0}};
  std::vector<std::array<float, 2>> xy;
  // Entry i lies at x = i, so a click at x = 3 means the third reflection.
  for (std::size_t k = 0; k < hkl.size(); ++k) xy.push_back({1.0f + static_cast<float>(k), 0.01f * static_cast<float>(k + 1)});
  points(1, xy);
  reflections(hkl);
  vp.file_type.MIC = vp.hkl_indices = true;
  vp.MIC_pattern(1) = {0, 3, 1.5f, 1, 1};
  dessin();
  auto listed = [&](std::size_t from) {
    std::vector<std::string> out;
    const std::vector<std::string> lines = lines_of(vp.hkl_info_window);
    for (std::size_t k = from; k < lines.size(); ++k) out.push_back(trim(lines[k]));
    return out;
  };
  // The text is padded to 256 and the line cut at 128; 38 columns come before the text, which
  // leaves 90 for it.
  auto own = [&](int i) {
    std::string text = vp.H_ref(i).hkl;
    text.resize(256, ' ');
    return trim(fio::fmt("(1x,i6,2(1x,f12.4),5x,a)", i, vp.X(i, 1), vp.Y(i, 1), text).substr(0, 128));
  };
  auto multiple = [&](int j, const char* tag, int m) {
    return fio::fmt("(1x,i6,2(1x,f12.4),5x,a,5x,a,i1)", j, vp.X(j, 1), vp.Y(j, 1), trim(vp.H_ref(j).hkl), tag, m);
  };
  std::size_t from = lines_of(vp.hkl_info_window).size();
  ASSERT_TRUE(click(1.0f, 0.5f));
  std::vector<std::string> got = listed(from);
  // Entries 3, 5, 7 and 8 are (2 2 2), (3 3 3), (4 4 4) and (5 5 5); (2 0 0) and (4 0 0) are not
  // multiples of (1 1 1) and stay out.
  const std::vector<std::string> first{own(1), multiple(3, " << n = ", 2), multiple(5, " << n = ", 3),
                                       multiple(7, " << n = ", 4), multiple(8, " << n = ", 5)};
  if (!got.empty() && got.front().rfind(" number", 0) == 0) got.erase(got.begin());  // the window's heading
  EXPECT_EQ(got, first);
  EXPECT_EQ(menu_texts(), std::vector<std::string>{own(1)});
  const int t = vp.Npat + 1;
  ASSERT_EQ(vp.nombre_de_points(t), 5);
  EXPECT_EQ(vp.X(5, t), vp.X(8, 1));
  EXPECT_EQ(vp.MIC_pattern(t).color, RED);
  EXPECT_EQ(vp.MIC_pattern(t).marker, 3);
  EXPECT_EQ(vp.data_file(t).name, "selected_(hkl)");
  EXPECT_EQ(vp.nombre_de_points(1), 9) << "the list itself is left whole";
  EXPECT_EQ(vp.X(1, 1), 1.0f);

  // (2 2 2): its multiple (4 4 4), the other multiples of (1 1 1) from the
  // end of the list, and (1 1 1) last.
  from = lines_of(vp.hkl_info_window).size();
  ASSERT_TRUE(click(3.0f, 0.5f));
  // Entry 7 comes twice, as 2 times the picked (2 2 2) and as 4 times (1 1 1), and the temporary
  // pattern counts it twice to reach 6 points.
  const std::vector<std::string> second{own(3), multiple(7, " << n = ", 2), multiple(8, " << 1/n = ", 5),
                                        multiple(7, " << 1/n = ", 4), multiple(5, " << 1/n = ", 3),
                                        multiple(1, " << 1/n = ", 2)};
  EXPECT_EQ(listed(from), second);
  EXPECT_EQ(menu_texts().size(), 1u) << "the menu holds this click's pick only";
  EXPECT_EQ(vp.nombre_de_points(t), 6);
  EXPECT_EQ(vp.X(6, t), vp.X(1, 1));
}

TEST_F(VantorMousePick, APointTextOfAGraphicsFileIsListed) {
  points(1, {{10.0f, 5.0f}, {20.0f, 7.0f}});
  vp.H_ref.allocate(2);
  // The field holds free text here, without indices, and is listed as it stands.
  vp.H_ref(2).hkl = "second point";
  vp.fichier_pgf_comm = true;
  vp.special_pat = 1;
  vp.pattern(1) = vp.set_pattern(1) = {RED, 2, 1.0f, 1, 1};
  dessin();
  ASSERT_TRUE(click(20.0f, 7.0f));
  EXPECT_EQ(menu_texts(), std::vector<std::string>{fio::fmt("(1x,i6,1x,f12.4,3x,a)", 2, 20.0f, "second point")});
  const int t = vp.Npat + 1;
  EXPECT_EQ(vp.data_file(t).name, "selected_point");
  // The points are already red, so the picked one has to be blue to stand out.
  EXPECT_EQ(vp.pattern(t).color, BLUE);
  EXPECT_EQ(vp.pattern(t).style, 1);
  // Without room for the temporary pattern: the line, but no menu.
  vp.sup_file = false;
  EXPECT_FALSE(click(20.0f, 7.0f));
  // The item is still held in pick_menu() although no menu was shown, so an item there does not
  // prove that a menu appeared.
  EXPECT_EQ(menu_texts().size(), 1u);
}

TEST_F(VantorMousePick, AReflectionMarkOfAProfileIsListed) {
  std::vector<std::array<float, 2>> curve;
  for (int i = 0; i <= 400; ++i) curve.push_back({15.0f + 0.1f * static_cast<float>(i), 1000.0f});
  for (int p = 1; p <= 3; ++p) points(p, curve);
  // The marks form pattern 4, each matching the H_ref entry of the same number: the one at 30 is
  // (1 1 0).
  points(4, {{20.0f, 50.0f}, {30.0f, 50.0f}, {40.0f, 50.0f}});
  reflections({{1, 0, 0}, {1, 1, 0}, {1, 1, 1}});
  vp.PRF_pattern(4) = {RED, 4, 3.0f, 0, 1};
  vp.prof_fit_type.Pradex = vp.file_type.RIETVELD = true;
  dessin();
  ASSERT_TRUE(click(30.0f, 50.0f));
  ASSERT_EQ(menu_texts().size(), 1u);
  EXPECT_NE(menu_texts()[0].find("1   1   0"), std::string::npos) << menu_texts()[0];
  EXPECT_NE(lines_of(vp.hkl_info_window).back().find("30.0000"), std::string::npos);
  // The curves have a point at x = 25 too, but at y = 1000, and it must not be listed as a
  // reflection.
  EXPECT_FALSE(click(25.0f, 50.0f)) << "between the marks";
  EXPECT_TRUE(pick_menu().empty());
}
