// The modeless dialog of the electron-diffraction planes driven headless: its
// grid filled from the plane file, the use flags and reference angles read
// back, "Check All" and "UnCheck all except plane #", and "Calculate Cell"
// filling the indices and zone axes of the planes the search indexed.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

#include "quorin_test_support.h"

namespace quorin_test {
namespace {

using Ed_Dialog_Test = Quorin_Test;

constexpr int dlg = 112;
constexpr int grid = 1043;

// A tilt series about the common a* of an orthorhombic cell (5, 7, 9): the
// planes through a* and (0 k l), each at the angle of (0 k l) from b*. The
// last plane's second vector lies beyond d_min 2.5: it is not indexed.
std::string tilt_series() {
  const double as = 1.0 / 5.0, bs = 1.0 / 7.0, cs = 1.0 / 9.0;
  const int kl[6][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {1, 2}, {3, 1}};
  std::string text = "reciprocal_bases\n";
  for (int p = 0; p < 6; ++p) {
    const double y = kl[p][0] * bs, z = kl[p][1] * cs;
    char line[160];
    std::snprintf(line, sizeof line, "%.7f %.7f 90 %.5f P ! tilt %d   \n", as, std::sqrt(y * y + z * z),
                  std::atan2(z, y) * 180.0 / 3.14159265358979323846, p + 1);
    text += line;
  }
  return text;
}

// The program run on a file of the tilt series in the 3-D view, the dialog
// opened and the user's steps taken one after another while it waits.
void run_session(const fs::path& dir, const std::vector<std::function<void()>>& steps) {
  write_text(dir / "t.eld", tilt_series());
  write_file(dir / "t.qzf", {"CELL 5 7 9 90 90 90", "SPGR P 1", "ELDFIL t.eld", "D_MIN 2.5"});
  q::LOAD_SETTINGS_QUOR();
  q::LINE_ARGUMENTS({});
  q::MAIN_WINDOW();
  drv::answer_file("Quorin Files", (dir / "t.qzf").string());
  drv::select_menu(40007);
  drv::user_step([] { drv::select_menu(40023); });
  for (const auto& s : steps) drv::user_step(s);
  drv::user_step([] {});  // the checks of the last step's effect
  q::GENERAL_PROC();
}

std::vector<int> planes_in_use() {
  std::vector<int> out;
  for (int i = 0; i < q::ed.n_ed_planes; ++i)
    if (q::ed.ed_planes[static_cast<std::size_t>(i)].in_use) out.push_back(i + 1);
  return out;
}

TEST_F(Ed_Dialog_Test, GridShowsThePlanesAndReadsTheirFlagsAndAngles) {
  bool reached = false;
  float unused_angle = 0.0f;
  run_session(dir, {
      [&] {
        ASSERT_EQ(q::model.input_error, 0);
        ASSERT_EQ(q::ed.n_ed_planes, 6);
        ASSERT_TRUE(drv::dialog_shown(dlg));
        EXPECT_TRUE(q::model.ed_dialog_open);
        EXPECT_TRUE(q::model.ed_angles_changed);
        for (int i = 0; i < 6; ++i) {
          const auto& pl = q::ed.ed_planes[static_cast<std::size_t>(i)];
          char v[64];
          std::snprintf(v, sizeof v, "%8.4f%8.4f%8.2f", pl.u1, pl.u2, pl.angle);
          EXPECT_EQ(drv::grid_cell_text(dlg, grid, 1, i + 1).substr(0, 5), "tilt ");  // no trailing blanks
          EXPECT_EQ(drv::grid_cell_text(dlg, grid, 1, i + 1).size(), 6u);
          EXPECT_EQ(drv::grid_cell_text(dlg, grid, 2, i + 1), v);
          EXPECT_EQ(drv::grid_cell_text(dlg, grid, 3, i + 1), "1");
        }
        EXPECT_EQ(drv::grid_cell_text(dlg, grid, 1, 7), "");
        EXPECT_EQ(drv::grid_row_label(dlg, grid, 40), "40");
        EXPECT_EQ(drv::field_text(dlg, 1049), "1");
        // A new angle is taken.
        drv::edit_cell(dlg, grid, 4, 2, "33.5");
      },
      [&] {
        EXPECT_FLOAT_EQ(q::ed.ed_planes[1].ref_angle, 33.5f);
        drv::edit_cell(dlg, grid, 4, 2, "abc");  // no number: the angle is kept
      },
      [&] {
        EXPECT_FLOAT_EQ(q::ed.ed_planes[1].ref_angle, 33.5f);
        drv::click_cell_check(dlg, grid, 3, 3);  // plane 3 out of use
      },
      [&] {
        EXPECT_EQ(planes_in_use(), (std::vector<int>{1, 2, 4, 5, 6}));
        unused_angle = q::ed.ed_planes[2].ref_angle;
        drv::edit_cell(dlg, grid, 4, 3, std::to_string(unused_angle + 12.0f));  // an unused plane's angle is not read
      },
      [&] {
        EXPECT_FLOAT_EQ(q::ed.ed_planes[2].ref_angle, unused_angle);
        // "UnCheck all except plane #" with 5.
        drv::type_into(dlg, 1049, "5");
        drv::click_check(dlg, 1048);
      },
      [&] {
        EXPECT_EQ(planes_in_use(), (std::vector<int>{5}));
        EXPECT_EQ(drv::grid_cell_text(dlg, grid, 3, 1), "0");
        drv::click_check(dlg, 1048);  // cleared: the flags are read again, unchanged
      },
      [&] {
        EXPECT_EQ(planes_in_use(), (std::vector<int>{5}));
        drv::type_into(dlg, 1049, "7");  // beyond the planes: none is left
        drv::click_check(dlg, 1048);
      },
      [&] {
        EXPECT_TRUE(planes_in_use().empty());
        drv::click_check(dlg, 1047);  // "Check All"
      },
      [&] {
        EXPECT_EQ(planes_in_use(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        int other = -1;
        gk::WDialogSelect(dlg);
        gk::WDialogGetCheckBox(1048, other);
        EXPECT_EQ(other, 0);
        drv::push_button(dlg, 1037);
      },
      [&] {
        EXPECT_FALSE(drv::dialog_shown(dlg));
        EXPECT_FALSE(q::model.ed_dialog_open);
        reached = true;
      },
  });
  EXPECT_TRUE(reached);
}

// "Calculate Cell": the cell of the tilt series, and for each indexed plane
// its basis indices in 2(A,3I4),A and its zone axis in A,3I4,A; the plane
// whose second vector lies beyond d_min keeps empty columns.
TEST_F(Ed_Dialog_Test, CalculateCellFillsIndicesAndZoneAxes) {
  bool reached = false;
  run_session(dir, {
      [] { drv::push_button(dlg, 1066); },
      [&] {
        EXPECT_TRUE(error_messages().empty()) << console.str();
        const auto& c = q::model.cells[0];
        std::array<float, 3> l{c.Lengths[0], c.Lengths[1], c.Lengths[2]};
        std::sort(l.begin(), l.end());
        EXPECT_NEAR(l[0], 5.0f, 5e-3f);
        EXPECT_NEAR(l[1], 7.0f, 7e-3f);
        EXPECT_NEAR(l[2], 9.0f, 9e-3f);
        auto i4 = [](int v) {
          std::string s = std::to_string(v);
          return std::string(4 - s.size(), ' ') + s;
        };
        int indexed = 0;
        for (int p = 0; p < 6; ++p) {
          const auto& pl = q::ed.ed_planes[static_cast<std::size_t>(p)];
          if (pl.spot2 == 0) {  // beyond d_min
            EXPECT_EQ(drv::grid_cell_text(dlg, grid, 5, p + 1), "");
            EXPECT_EQ(drv::grid_cell_text(dlg, grid, 6, p + 1), "");
            continue;
          }
          ++indexed;
          const auto& z = q::model.ed_zone_axes[static_cast<std::size_t>(p)];
          // The zone axis is co-prime and lies in both basis vectors.
          EXPECT_EQ(z[0] * pl.hkl1[0] + z[1] * pl.hkl1[1] + z[2] * pl.hkl1[2], 0) << p;
          EXPECT_EQ(z[0] * pl.hkl2[0] + z[1] * pl.hkl2[1] + z[2] * pl.hkl2[2], 0) << p;
          EXPECT_EQ(std::gcd(std::gcd(std::abs(z[0]), std::abs(z[1])), std::abs(z[2])), 1) << p;
          EXPECT_EQ(drv::grid_cell_text(dlg, grid, 5, p + 1),
                    "(" + i4(pl.hkl1[0]) + i4(pl.hkl1[1]) + i4(pl.hkl1[2]) + ")  (" + i4(pl.hkl2[0]) +
                        i4(pl.hkl2[1]) + i4(pl.hkl2[2]) + ")");
          EXPECT_EQ(drv::grid_cell_text(dlg, grid, 6, p + 1), "[" + i4(z[0]) + i4(z[1]) + i4(z[2]) + "]");
        }
        EXPECT_EQ(indexed, 5);
        reached = true;
      },
  });
  EXPECT_TRUE(reached);
}

// With a single plane in use no cell is found: the box, the dialog stays
// and the index columns stay empty.
TEST_F(Ed_Dialog_Test, NoCellFoundShowsTheProblemBox) {
  bool reached = false;
  run_session(dir, {
      [] {
        drv::type_into(dlg, 1049, "1");
        drv::click_check(dlg, 1048);
      },
      [] {
        ASSERT_EQ(planes_in_use(), (std::vector<int>{1}));
        drv::push_button(dlg, 1066);
      },
      [&] {
        const auto boxes = error_messages();
        ASSERT_EQ(boxes.size(), 1u) << console.str();
        EXPECT_EQ(boxes[0], " Problem! The unit cell has not been determined!");  // the box drops the last blank
        for (int p = 1; p <= 6; ++p) EXPECT_EQ(drv::grid_cell_text(dlg, grid, 5, p), "");
        EXPECT_TRUE(drv::dialog_shown(dlg));
        reached = true;
      },
  });
  EXPECT_TRUE(reached);
}

}  // namespace
}  // namespace quorin_test

namespace quorin_test {
namespace {

// The dialog of d_min, d_max and the wavelength, as a table: a lower d_min
// resets the box to +-1/d_min, a higher one keeps it, a d_min or wavelength
// of 0 is refused as a cancel (nothing changes), a field that is no number
// keeps its value, Cancel changes nothing.
TEST_F(Ed_Dialog_Test, ResolutionDialogTable) {
  struct Case {
    const char* name;
    const char* d_min;
    const char* d_max;
    const char* wave;
    int button;
    int result;
    float want_dmin, want_dmax, want_wave, want_box;
  };
  const Case cases[] = {
      {"lower", "0.5", "40", "0.7", gk::IdOk, 0, 0.5f, 40.0f, 0.7f, 2.0f},
      {"higher", "2", "40", "1.5", gk::IdOk, 0, 2.0f, 40.0f, 1.5f, 10.0f},
      {"dmin0", "0", "40", "1.5", gk::IdOk, -1, 1.0f, 50.0f, 1.54056f, 10.0f},
      {"wave0", "0.5", "40", "0", gk::IdOk, -1, 1.0f, 50.0f, 1.54056f, 10.0f},
      {"text", "abc", "30", "1.2", gk::IdOk, 0, 1.0f, 30.0f, 1.2f, 10.0f},
      {"cancel", "0.5", "40", "0.7", gk::IdCancel, -1, 1.0f, 50.0f, 1.54056f, 10.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    q::model.d_min = 1.0f;
    q::model.d_max = 50.0f;
    q::model.wavelength = 1.54056f;
    q::model.xyz_min = {-10.0f, -10.0f, -10.0f};
    q::model.xyz_max = {10.0f, 10.0f, 10.0f};
    bool shown = false;
    drv::answer("Resolution and Wavelength", [&](const drv::Prompt_Info&) {
      shown = drv::field_text(110, 1040).find('1') != std::string::npos;
      drv::type_into(110, 1040, c.d_min);
      drv::type_into(110, 1065, c.d_max);
      drv::type_into(110, 1041, c.wave);
      return drv::Prompt_Reply(c.button);
    });
    EXPECT_EQ(q::DIALOG_DMIN(), c.result);
    EXPECT_TRUE(shown);  // the dialog showed the current d_min
    EXPECT_FLOAT_EQ(q::model.d_min, c.want_dmin);
    EXPECT_FLOAT_EQ(q::model.d_max, c.want_dmax);
    EXPECT_FLOAT_EQ(q::model.wavelength, c.want_wave);
    EXPECT_FLOAT_EQ(q::model.xyz_max[2], c.want_box);
    EXPECT_FLOAT_EQ(q::model.xyz_min[0], -c.want_box);
    EXPECT_FALSE(drv::dialog_shown(110));
  }
}

}  // namespace
}  // namespace quorin_test

namespace quorin_test {
namespace {

// The 3-D box dialog: the limits shown, read back as they stand (a minimum
// above its maximum included), "Default Values" giving +-1/d_min, a cell
// that is no number keeping its limit, Cancel changing nothing.
TEST_F(Ed_Dialog_Test, BoxLimitsDialog) {
  q::model.d_min = 0.5f;
  q::model.xyz_min = {-1.0f, -2.0f, -3.0f};
  q::model.xyz_max = {1.0f, 2.0f, 3.0f};
  std::string shown;
  drv::answer("XYZ Limits", [&](const drv::Prompt_Info&) {
    shown = drv::grid_cell_text(116, 1063, 2, 3);
    drv::edit_cell(116, 1063, 1, 1, "0.7");  // above its maximum: taken as it stands
    drv::edit_cell(116, 1063, 2, 2, "abc");
    return drv::Prompt_Reply(gk::IdOk);
  });
  EXPECT_EQ(q::DIALOG_LIMITS_XYZ(), 0);
  EXPECT_NE(shown.find('3'), std::string::npos);
  EXPECT_EQ(q::model.xyz_min, (q::Vec3f{0.7f, -2.0f, -3.0f}));
  EXPECT_EQ(q::model.xyz_max, (q::Vec3f{1.0f, 2.0f, 3.0f}));

  drv::answer("XYZ Limits", [](const drv::Prompt_Info&) {
    drv::edit_cell(116, 1063, 1, 1, "-9");
    return drv::Prompt_Reply(gk::IdCancel);
  });
  EXPECT_EQ(q::DIALOG_LIMITS_XYZ(), -1);
  EXPECT_EQ(q::model.xyz_min[0], 0.7f);

  drv::answer("XYZ Limits", [](const drv::Prompt_Info&) {
    drv::click_check(116, 1064);
    return drv::Prompt_Reply(gk::IdOk);
  });
  EXPECT_EQ(q::DIALOG_LIMITS_XYZ(), 0);
  EXPECT_EQ(q::model.xyz_min, (q::Vec3f{-2.0f, -2.0f, -2.0f}));
  EXPECT_EQ(q::model.xyz_max, (q::Vec3f{2.0f, 2.0f, 2.0f}));
  EXPECT_FALSE(drv::dialog_shown(116));
}

}  // namespace
}  // namespace quorin_test
