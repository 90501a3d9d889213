// Images as the user reads them one after another in the detector mode: the
// numors of a Read (of a range, or of a numor found by Search) are shown
// with their own UB and frames and the mode's defaults, never the view, the
// scale, the tools, the typed UB or the reciprocal grid of the numors read
// before, as the same numors read in a fresh window.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "detector_fixtures.h"
#include "detector_mode.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_gui_test_views.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;
namespace nd = tlvr::numor_data;

using DetectorImagesInTurn = DetectorNumors;

constexpr int panel = dialog_detector_panel;

// Numor 1600: the test numor with another UB and its largest counts in
// frame 1.
std::vector<std::string> other_numor() {
  std::vector<std::string> lines = ks8_numor(1600);
  for (std::string& line : lines) {
    if (const auto at = line.find(" 0.11000"); at != std::string::npos) line.replace(at, 8, " 0.17000");
    if (line == "     101     102     103     104") line = "     905     906     907     908";
  }
  return lines;
}

// What the user sees of the mode, step by step.
struct Outcome {
  std::vector<std::vector<std::string>> views;
};

// The mode's state behind the picture, as the user meets it.
std::vector<std::string> mode_values() {
  const auto& d = Detector2D;
  std::vector<std::string> v = {
      "view kind " + std::to_string(d.view_kind),       "tool " + std::to_string(d.tool_mode),
      "shape " + std::to_string(d.select_shape),        "scale " + std::to_string(d.intensity_scale),
      "reciprocal " + std::to_string(d.reciprocal_view), "projection " + std::to_string(d.projection_on),
      "axis " + std::to_string(static_cast<int>(d.view)), "typed UB " + std::to_string(d.ub_read),
      "numor " + std::to_string(d.numor_current),       "frame " + std::to_string(d.frame_current),
      "frames " + std::to_string(d.n_frames),           "section window " + std::to_string(d.win_section > 0),
      "surface window " + std::to_string(d.win_gl > 0), "section points " + std::to_string(d.section_points.size())};
  double sum = 0.0, largest = 0.0;
  for (const float value : d.image.values) {
    sum += value;
    largest = std::max(largest, static_cast<double>(value));
  }
  v.push_back("image " + std::to_string(d.image.nx) + " x " + std::to_string(d.image.ny) + " sum " +
              std::to_string(sum) + " largest " + std::to_string(largest));
  return v;
}

// A point at fractions of the drawing pane, in its graphics units.
std::array<float, 2> at(float fx, float fy) {
  const auto& u = Plot_State.graphics_units;
  return {u[0] + fx * u[2], u[1] + fy * u[3]};
}

// Every field of the numors of a Read comes from the numors and the mode's
// defaults: each way an image is taken up (Read of a range, Search of a
// numor then Read, a Read of a range that holds none, which shows none),
// after numors shown with every field set (the next
// numor, a typed UB, the logarithmic scale, a cross section drawn in its
// window, the reciprocal view along K in projection) and after numors shown
// as read, shows the panel, the window with its toolbar, the picture, the
// pointer's read-out and the reciprocal view of the same numors read in a
// fresh window.
TEST_F(DetectorImagesInTurn, EveryFieldOfAnImageReadAfterAnotherIsAsInAFreshWindow) {
  numors({1500, 1501});
  write_lines(root / "archive" / "data" / "KS8" / "001600", other_numor());
  fs::create_directories(root / "archive" / "data" / "ks8" / "ks8_0");
  write_lines(root / "archive" / "data" / "ks8" / "ks8_0" / "001600", other_numor());
  using Steps = std::vector<std::function<void()>>;
  const auto instrument = [] { drv::choose_entry(panel, combo_instrument, 3); };  // "KS8"
  const Steps every = [&] {
    Steps s = read_range(1500, 1501);
    s.push_back([] { drv::push_button(panel, 2019); });  // the next numor
    s.push_back([] {
      drv::answer("Reading UB-Matrix", [](const drv::Prompt_Info&) {
        gk::WDialogPutString(1655, "0.1 0 0\n0 0.2 0\n0 0 0.3");
        return drv::Prompt_Reply(gk::IdOk);
      });
      drv::push_button(panel, button_read_ub);
    });
    s.push_back([] { drv::select_menu(40185); });  // the logarithmic scale
    s.push_back([] { drv::select_menu(40181); });  // the cross-section tool
    s.push_back([] {
      const auto a = at(0.3f, 0.3f);
      drv::mouse(gk::MouseButDown, Detector2D.win_mode2d, gk::LeftButton, a[0], a[1]);
    });
    s.push_back([] {
      const auto b = at(0.7f, 0.6f);
      drv::mouse(gk::MouseButUp, Detector2D.win_mode2d, gk::LeftButton, b[0], b[1]);
    });
    s.push_back([] { drv::choose_entry(panel, combo_view_kind, 2); });  // "Reciprocal Space"
    s.push_back([] {
      drv::click_check(panel, 1650);  // "K-View"
      drv::push_button(panel, button_accept_view);
    });
    s.push_back([] { drv::push_button(panel, button_projection); });
    return s;
  }();
  const Steps as_read = read_range(1500, 1500);
  struct Way {
    std::string what;
    Steps steps;
    int numor;  // the numor shown, 0 for none
  };
  const std::vector<Way> ways = {
      {"Read of a range",
       {[] {
          drv::type_into(panel, spin_read_from, "1600");
          drv::type_into(panel, spin_read_to, "1600");
        },
        [] { drv::push_button(panel, button_read); }},
       1600},
      {"Search of a numor, then Read",
       {[] {
          drv::type_into(panel, field_search_numor, "1600");
          drv::choose_entry(panel, combo_cycle, 8);
          drv::push_button(panel, button_year_search);
        },
        [] { drv::push_button(panel, button_read); }},
       1600},
      {"Read of a range that holds no numor",
       {[] {
          drv::type_into(panel, spin_read_from, "1550");
          drv::type_into(panel, spin_read_to, "1550");
        },
        [] { drv::push_button(panel, button_read); }},
       0},
  };
  const std::vector<int> commands = {40181, 40182, 40183, 40184, 40185, 40186, 40187, 40189, 40190};
  // The mode entered in a program as it starts, the steps before, then the way.
  const auto outcome_of = [&](const Steps* before, const Way& way) {
    start_afresh();
    auto o = std::make_shared<Outcome>();
    Steps steps = before ? *before : Steps{instrument};
    steps.insert(steps.end(), way.steps.begin(), way.steps.end());
    const auto look = [o, commands] {
      o->views.push_back(drv::dialog_view(panel));
      o->views.push_back(drv::window_view(Detector2D.win_mode2d, 4, commands));
      o->views.push_back(bitmap_texts());
      o->views.push_back(mode_values());
    };
    steps.push_back([look] {
      look();
      const auto p = at(0.5f, 0.5f);
      drv::mouse(gk::MouseMove, Detector2D.win_mode2d, 0, p[0], p[1]);
    });
    steps.push_back([o] {
      std::vector<std::string> read_out;
      for (int part = 1; part <= 4; ++part) read_out.push_back(drv::status_text(part, Detector2D.win_mode2d));
      o->views.push_back(read_out);
      if (Detector2D.numor_index >= 1) drv::choose_entry(panel, combo_view_kind, 2);  // "Reciprocal Space"
    });
    steps.push_back([o, look] {
      look();
      const auto& g = Detector2D.grid;
      o->views.push_back({"grid " + std::to_string(g.n_h) + " " + std::to_string(g.n_k) + " " + std::to_string(g.n_l)});
    });
    in_mode(steps);
    o->views.push_back(box_messages("Error Message"));
    return o;
  };
  for (const Way& way : ways) {
    const auto fresh = outcome_of(nullptr, way);
    ASSERT_EQ(fresh->views.size(), 11u);
    EXPECT_EQ(fresh->views[3][8], "numor " + std::to_string(way.numor)) << way.what;
    for (const auto& [name, before] : {std::pair{"numors with every field set", &every},
                                       std::pair{"numors as read", &as_read}}) {
      SCOPED_TRACE(way.what + " after " + name);
      const auto got = outcome_of(before, way);
      ASSERT_EQ(got->views.size(), fresh->views.size());
      for (std::size_t v = 0; v < got->views.size(); ++v)
        EXPECT_EQ(drv::view_differences(got->views[v], fresh->views[v]), std::vector<std::string>{}) << "view " << v;
    }
  }
}

}  // namespace
