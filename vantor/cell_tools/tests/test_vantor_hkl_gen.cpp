// The reflection-list generator: the dialog answered through the driver, the
// two result files read back against reflections worked out here by hand
// (d = a / sqrt(h2 + k2 + l2), 2theta = 2 asin(lambda / 2d), the
// multiplicity counted from the cubic point group, the absences of the
// face-centred and diamond lattices), the inputs the dialog corrects or
// refuses, and the library's refusals shown instead of files.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cell_calculators.h"
#include "reflection_list_generator.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

constexpr double PI = 3.141592653589793;
const std::string HKL = "Enter HKL generation parameters:";
const std::string MESSAGE = "Vantor message:";

// Fields of the dialog.
constexpr int TITLE = 2, A = 4, B = 6, C = 8, ALPHA = 10, BETA = 12, GAMMA = 14, LAMBDA = 16, TTMIN = 18,
              TTMAX = 20, GROUP = 22;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One reflection line of gen_hkl.out.
struct Listed {
  int serial = 0, h = 0, k = 0, l = 0, mult = 0;
  double stl = 0, d = 0, two_theta = 0;
};
std::vector<Listed> listed(const std::vector<std::string>& lines) {
  std::vector<Listed> out;
  for (std::size_t i = 15; i < lines.size(); ++i) {
    Listed r;
    std::istringstream in(lines[i]);
    in >> r.serial >> r.h >> r.k >> r.l >> r.mult >> r.stl >> r.d >> r.two_theta;
    out.push_back(r);
  }
  return out;
}

// A cubic reflection worked out by hand: its indices sorted by size, its
// multiplicity in m-3m (the distinct signed permutations), d and 2theta.
struct Expected {
  std::array<int, 3> indices;
  int mult;
  double d, two_theta;
};
std::array<int, 3> sorted_abs(int h, int k, int l) {
  std::array<int, 3> a{std::abs(h), std::abs(k), std::abs(l)};
  std::sort(a.begin(), a.end(), std::greater<>());
  return a;
}
int cubic_multiplicity(const std::array<int, 3>& hkl) {
  std::set<std::array<int, 3>> images;
  std::array<int, 3> p = hkl;
  std::sort(p.begin(), p.end());
  do {
    for (int s = 0; s < 8; ++s)
      images.insert({(s & 1) ? -p[0] : p[0], (s & 2) ? -p[1] : p[1], (s & 4) ? -p[2] : p[2]});
  } while (std::next_permutation(p.begin(), p.end()));
  return static_cast<int>(images.size());
}
// The face-centred lattice: indices all even or all odd. The diamond glide
// adds: 0kl with k + l = 4n, h00 with h = 4n.
bool face_centred(const std::array<int, 3>& a) { return (a[0] % 2 == a[1] % 2) && (a[1] % 2 == a[2] % 2); }
bool diamond(const std::array<int, 3>& a) {
  if (!face_centred(a)) return false;
  if (a[2] == 0 && a[1] == 0) return a[0] % 4 == 0;
  if (a[2] == 0) return (a[0] + a[1]) % 4 == 0;
  return true;
}
std::vector<Expected> cubic_reflections(double a, double lambda, double tt_min, double tt_max,
                                        bool (*allowed)(const std::array<int, 3>&)) {
  std::vector<Expected> out;
  const int top = static_cast<int>(2 * a / lambda) + 1;
  for (int h = 0; h <= top; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        if (h == 0) continue;
        const std::array<int, 3> i{h, k, l};
        if (!allowed(i)) continue;
        const double d = a / std::sqrt(double(h * h + k * k + l * l));
        const double x = lambda / (2 * d);
        if (x > 1) continue;
        const double tt = 2 * std::asin(x) * 180 / PI;
        if (tt < tt_min || tt > tt_max) continue;
        out.push_back({i, cubic_multiplicity(i), d, tt});
      }
  std::sort(out.begin(), out.end(), [](const Expected& x, const Expected& y) { return x.d > y.d; });
  return out;
}

class VantorHklGen : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("hkl gen", "[OPTIONS]\nwrite_log_file = N\n");
    open_main_window();
    hkl_gen_module() = Hkl_Gen_Parameters{};
  }
  // The dialog answered: texts typed into fields, a list entry chosen, then
  // the button; what it showed is kept.
  void answer(const std::map<int, std::string>& typed, int entry = 0, int button = rw::IDOK) {
    drv::answer(HKL, [=, this](const drv::Prompt_Info& p) {
      shown.clear();
      for (int f = 2; f <= 22; f += 2) shown[f] = drv::field_text(p.dialog, f);
      for (const auto& [field, text] : typed) drv::type_into(p.dialog, field, text);
      if (entry > 0) drv::choose_entry(p.dialog, GROUP, entry);
      return drv::Prompt_Reply{button};
    });
  }
  // Runs the command; the boxes it showed ("title|text").
  std::vector<std::string> run() {
    drv::answer_button(MESSAGE, rw::IDOK, true);
    const std::size_t from = drv::prompts().size();
    hkl_generation();
    std::vector<std::string> boxes;
    for (std::size_t i = from; i < drv::prompts().size(); ++i)
      if (drv::prompts()[i].kind == drv::PromptMessageBox)
        boxes.push_back(drv::prompts()[i].title + "|" + drv::prompts()[i].message);
    return boxes;
  }
  std::string out_file() const { return dir->file("gen_hkl.out"); }
  std::string txt_file() const { return dir->file("gen_hkl_out.txt"); }
  bool no_files() const { return !fs::exists(out_file()) && !fs::exists(txt_file()); }
  std::map<int, std::string> shown;
};

// The header lines both files share, as gen_hkl.out writes them.
std::vector<std::string> header(const std::string& title, float lambda, float tt_min, float tt_max,
                                const std::string& group, const std::array<float, 6>& cell, int count) {
  std::string t = title;
  t.resize(32, ' ');
  std::string g = group;
  g.resize(20, ' ');
  return {" HKL list generation:",
          " -------------------",
          " ",
          " Title:       " + t,
          fio::fmt("(A,F10.5)", " Wavelength:  ", lambda),
          fio::fmt("(A,F10.5)", " 2theta_min:  ", tt_min),
          fio::fmt("(A,F10.5)", " 2theta_max:  ", tt_max),
          " Space group: " + g,
          fio::fmt("(A,3F10.5)", " Cell parameters: ", cell[0], cell[1], cell[2]),
          fio::fmt("(A,3F10.5)", " Cell angles:     ", cell[3], cell[4], cell[5]),
          " ",
          fio::fmt("(A,I6)", " > Number of reflexions: ", count),
          " ",
          "          h   k   l   mult     stl(A-1)    d_hkl(A)    2theta(deg)",
          " "};
}

// The Hermann-Mauguin symbol the library stores for entry n of the list.
std::string library_symbol(int n) {
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup(space_group_symbols()[static_cast<std::size_t>(n - 1)], g);
  return g.HM_Symbol;
}

}  // namespace

TEST_F(VantorHklGen, FirstUseOpensWithTheDefaultsAndCancelWritesNothing) {
  answer({}, 0, rw::IDCANCEL);
  const std::size_t from = drv::prompts().size();
  EXPECT_TRUE(run_command(1006));
  EXPECT_EQ(drv::prompts().size(), from + 1) << "the dialog only";
  EXPECT_EQ(shown[TITLE], "");
  for (int f : {A, B, C}) EXPECT_EQ(shown[f], "10.00000") << f;
  for (int f : {ALPHA, BETA, GAMMA}) EXPECT_EQ(shown[f], "90.000") << f;
  EXPECT_EQ(shown[LAMBDA], "1.54060");
  EXPECT_EQ(shown[TTMIN], "0");
  EXPECT_EQ(shown[TTMAX], "180");
  EXPECT_EQ(shown[GROUP], "  1. P 1");
  EXPECT_EQ(space_group_entry(14), " 14. P 21/C");
  EXPECT_EQ(space_group_entry(225), "225. F M 3 M");
  EXPECT_TRUE(no_files());
  EXPECT_EQ(hkl_gen_module().hkl_spg_number, 1);
}

// Every symbol of the list is one the library builds, as the group of its
// own number.
TEST_F(VantorHklGen, EverySymbolOfTheListBuildsItsGroup) {
  for (int n = 1; n <= space_group_count; ++n) {
    const std::string& symbol = space_group_symbols()[static_cast<std::size_t>(n - 1)];
    cs::Group_Symmetry_Type g;
    cs::set_spacegroup(symbol, g);
    EXPECT_FALSE(cs::symm_error) << n << " " << symbol << ": " << cs::symm_error_text;
    EXPECT_EQ(g.Spg_Number, n) << symbol;
    cs::init_err_symm();
  }
  EXPECT_EQ(space_group_symbols()[38], "A B M 2");
  EXPECT_EQ(space_group_symbols()[199], "P M 3");
  EXPECT_EQ(space_group_symbols()[226], "F D 3 M");
}

// The face-centred cubic cell of the acceptance, and silicon in its diamond
// group with the copper Kalpha1 line over the whole range: every reflection
// allowed once, with its multiplicity, d and 2theta within their printed
// decimals, in increasing sin(theta)/lambda.
TEST_F(VantorHklGen, CubicReflectionsAgreeWithTheHandCalculation) {
  struct Case {
    const char* what;
    int entry;
    float a, lambda, tt_min, tt_max;
    bool (*allowed)(const std::array<int, 3>&);
  };
  const std::vector<Case> cases = {{"F m -3 m", 225, 4.0f, 1.5406f, 10.0f, 90.0f, face_centred},
                                   {"silicon", 227, 5.4309f, 1.540598f, 0.0f, 180.0f, diamond}};
  for (const Case& c : cases) {
    answer({{TITLE, c.what}, {A, fio::fmt("(F9.4)", c.a)}, {LAMBDA, fio::fmt("(F9.6)", c.lambda)},
            {TTMIN, fio::fmt("(F6.1)", c.tt_min)}, {TTMAX, fio::fmt("(F6.1)", c.tt_max)}},
           c.entry);
    const std::vector<std::string> boxes = run();
    ASSERT_EQ(boxes, std::vector<std::string>{MESSAGE + "|hkl list stored in the " + out_file() + " and " +
                                              txt_file() + " file"})
        << c.what;
    const std::vector<Expected> want = cubic_reflections(c.a, c.lambda, c.tt_min, c.tt_max, c.allowed);
    const std::vector<std::string> out = lines_of(read_file(out_file()));
    const std::vector<std::string> txt = lines_of(read_file(txt_file()));
    const std::array<float, 6> cell{c.a, c.a, c.a, 90, 90, 90};
    const std::vector<std::string> head =
        header(c.what, c.lambda, c.tt_min, c.tt_max, library_symbol(c.entry), cell, static_cast<int>(want.size()));
    ASSERT_EQ(out.size(), head.size() + want.size()) << c.what;
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 15), head) << c.what;
    const std::vector<Listed> got = listed(out);
    ASSERT_EQ(txt.size(), 15 + want.size()) << c.what;
    for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(txt[i], "!" + head[i].substr(1)) << c.what << i;
    EXPECT_EQ(txt[13], "!         2theta(deg)    h   k   l");
    EXPECT_EQ(txt[14], "!");
    for (std::size_t i = 0; i < want.size(); ++i) {
      const Listed& r = got[i];
      const Expected& e = want[i];
      EXPECT_EQ(r.serial, static_cast<int>(i + 1));
      EXPECT_EQ(sorted_abs(r.h, r.k, r.l), e.indices) << c.what << i;
      EXPECT_EQ(r.mult, e.mult) << c.what << i;
      EXPECT_NEAR(r.d, e.d, 1.5e-5) << c.what << i;
      EXPECT_NEAR(r.stl, 0.5 / e.d, 1.5e-5) << c.what << i;
      EXPECT_NEAR(r.two_theta, e.two_theta, 1.5e-3) << c.what << i;
      if (i > 0) {
        EXPECT_GE(r.stl, got[i - 1].stl) << c.what << i;
      }
      EXPECT_EQ(txt[15 + i], fio::fmt("(F7.3,3X,A,3I4,A)", static_cast<float>(r.two_theta), "(", r.h, r.k, r.l, ")"))
          << c.what << i;
    }
    if (c.entry == 225) {
      std::vector<std::array<int, 3>> sets;
      for (const Listed& r : got) sets.push_back({r.h, r.k, r.l});
      EXPECT_EQ(sets, (std::vector<std::array<int, 3>>{{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}, {2, 2, 2}}));
    }
    // The window shows gen_hkl.out.
    const int window = hkl_gen_module().hkl_window;
    ASSERT_TRUE(rw::window_exists(window)) << c.what;
    EXPECT_EQ(drv::window_title(rw::kit_window(window)), "HKL list: " + out_file());
    EXPECT_NE(drv::editor_text(rw::kit_window(window)).find(out[16]), std::string::npos) << c.what;
  }
}

// The inputs the dialog corrects and those it refuses silently.
TEST_F(VantorHklGen, InputsCorrectedOrRefused) {
  struct Case {
    const char* what;
    std::map<int, std::string> typed;
    int entry;
    bool written;
    float tt_min, tt_max;  // of the header
  };
  const std::vector<Case> cases = {
      {"a maximum of 0", {{A, "4"}, {TTMIN, "10"}, {TTMAX, "0"}}, 225, true, 10, 180},
      {"a maximum below the minimum", {{A, "4"}, {TTMIN, "30"}, {TTMAX, "20"}}, 225, true, 0, 180},
      {"a negative minimum", {{A, "4"}, {TTMIN, "-5"}, {TTMAX, "60"}}, 225, true, 0, 60},
      {"a blank cell field", {{C, "  "}}, 225, false, 0, 0},
      {"a length below 1.0E-6", {{B, "1.0E-7"}}, 1, false, 0, 0},
      {"an angle that does not read", {{BETA, "ninety"}}, 1, false, 0, 0},
      {"a wavelength of 0", {{LAMBDA, "0"}}, 1, false, 0, 0},
      {"a minimum that does not read", {{TTMIN, "x"}}, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    hkl_gen_module() = Hkl_Gen_Parameters{};
    fs::remove(out_file());
    fs::remove(txt_file());
    answer(c.typed, c.entry);
    const std::vector<std::string> boxes = run();
    EXPECT_EQ(boxes.size(), c.written ? 1u : 0u) << c.what;
    EXPECT_EQ(fs::exists(out_file()) && fs::exists(txt_file()), c.written) << c.what;
    if (!c.written) continue;
    const std::vector<std::string> out = lines_of(read_file(out_file()));
    ASSERT_GT(out.size(), 7u);
    EXPECT_EQ(out[5], fio::fmt("(A,F10.5)", " 2theta_min:  ", c.tt_min)) << c.what;
    EXPECT_EQ(out[6], fio::fmt("(A,F10.5)", " 2theta_max:  ", c.tt_max)) << c.what;
  }
}

// The cubic metric goes to the files and stays for the next use, while the
// program's cell keeps the values as typed; a range with no reflection
// writes both headers with a count of 0.
TEST_F(VantorHklGen, TheMetricOfTheSystemAndAnEmptyRange) {
  answer({{A, "4"}, {B, "5"}, {GAMMA, "100"}, {TTMIN, "1"}, {TTMAX, "2"}}, 225);
  ASSERT_EQ(run().size(), 1u);
  const std::array<float, 6> cubic{4, 4, 4, 90, 90, 90};
  const std::vector<std::string> head = header("", 1.540598f, 1, 2, library_symbol(225), cubic, 0);
  const std::vector<std::string> out = lines_of(read_file(out_file()));
  EXPECT_EQ(out, std::vector<std::string>(head.begin(), head.end()));
  const std::vector<std::string> txt = lines_of(read_file(txt_file()));
  ASSERT_EQ(txt.size(), 15u);
  EXPECT_EQ(txt[8], "!Cell parameters: " + fio::fmt("(3F10.5)", 4.0f, 4.0f, 4.0f));
  EXPECT_EQ(txt[11], "!> Number of reflexions:      0");
  EXPECT_EQ(hkl_gen_module().hkl_cell, cubic);
  EXPECT_EQ(vp.unit_cell.length, (std::array<float, 3>{4, 5, 10}));
  EXPECT_EQ(vp.unit_cell.angle, (std::array<float, 3>{90, 90, 100}));
  // The next use opens with the cubic cell and the group chosen.
  answer({}, 0, rw::IDCANCEL);
  run();
  EXPECT_EQ(shown[B], "4.00000");
  EXPECT_EQ(shown[GAMMA], "90.000");
  EXPECT_EQ(shown[GROUP], "225. F M 3 M");
  EXPECT_EQ(shown[TTMIN], "1");
}

// A reflection at the end of the range, lambda s = 1, lies at 180 degrees;
// 2theta of lower ones by the arctangent.
TEST_F(VantorHklGen, TwoThetaOfAReflection) {
  EXPECT_EQ(calcul_2theta(0.5f, 2.0f), 180.0f);
  EXPECT_EQ(calcul_2theta(0.6f, 2.0f), 180.0f);
  EXPECT_NEAR(calcul_2theta(0.25f, 2.0f), 60.0f, 1e-4f);
  EXPECT_NEAR(calcul_2theta(0.1f, 1.5406f), 2 * std::asin(0.15406) * 180 / PI, 1e-4);
  answer({{A, "1"}, {LAMBDA, "2"}}, 221);
  ASSERT_EQ(run().size(), 1u);
  const std::vector<Listed> got = listed(lines_of(read_file(out_file())));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].mult, 6);
  EXPECT_EQ(lines_of(read_file(out_file()))[15].substr(51), fio::fmt("(8X,F7.3)", 180.0f));
}

// What the library refuses shows its message and writes no file; a file
// that cannot be made is named.
TEST_F(VantorHklGen, RefusalsShowAMessageAndWriteNothing) {
  // Angles that close no cell: the triclinic group imposes nothing.
  answer({{ALPHA, "10"}, {BETA, "10"}, {GAMMA, "170"}}, 1);
  std::vector<std::string> boxes = run();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, MESSAGE.size() + 1), MESSAGE + "|");
  EXPECT_NE(boxes[0].find("cell"), std::string::npos) << boxes[0];
  EXPECT_TRUE(no_files());

  fs::create_directories(out_file());
  answer({{ALPHA, "90"}, {BETA, "90"}, {GAMMA, "90"}}, 1);
  boxes = run();
  EXPECT_EQ(boxes, std::vector<std::string>{MESSAGE + "|! Error opening the " + out_file() + " file !"});
  EXPECT_FALSE(fs::exists(txt_file()));
}

// The cell-volume dialog hands its cell to the next reflection list.
TEST_F(VantorHklGen, TheVolumeDialogsCellIsTheNextLists) {
  answer({}, 0, rw::IDCANCEL);
  run();
  drv::answer("Enter unit cell parameters:", [](const drv::Prompt_Info& p) {
    drv::type_into(p.dialog, 2, "5.431");
    drv::type_into(p.dialog, 12, "120");
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer_button("", rw::IDOK);
  uc_volume();
  answer({}, 0, rw::IDCANCEL);
  run();
  EXPECT_EQ(shown[A], "5.43100");
  EXPECT_EQ(shown[GAMMA], "120.000");
}
