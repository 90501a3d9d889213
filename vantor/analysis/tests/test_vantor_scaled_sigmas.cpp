// Every operation that scales the Y values of a pattern scales its sigmas
// with them, and the saves write the scaled sigmas: the batch MULTIPLY_Y,
// the menu's multiplication and normalisation, the Y x Q² scale and a
// session opened again (which multiplies the patterns it reads by their
// coefficients), with a sigma column per pattern and with the one column
// of the default settings.
#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "pattern_writers.h"
#include "y_scales.h"
#include "vantor_test_support.h"

namespace vantor {
bool run_command_file(const std::string& name);
}

using namespace vantor;
using namespace vantor_test;

namespace {

// The pattern read: ten points with sigmas of their own, not their roots.
constexpr int points = 10;
float x_of(int i) { return 20.0f + static_cast<float>(i - 1); }
float y_of(int i) { return 400.0f + 10.0f * static_cast<float>(i); }
float sigma_of(int i) { return 20.0f + static_cast<float>(i); }

struct Point {
  float x, y, sigma;
};

// The points of an X-Y save with sigmas: its lines of three numbers.
std::vector<Point> saved_points(const std::string& name) {
  std::vector<Point> out;
  std::istringstream text(read_file(name));
  for (std::string line; std::getline(text, line);) {
    std::istringstream fields(line);
    Point p{};
    if (!line.empty() && line[0] != '!' && fields >> p.x >> p.y >> p.sigma) out.push_back(p);
  }
  return out;
}

class VantorScaledSigmas : public Started_Test {};

}  // namespace

TEST_F(VantorScaledSigmas, EveryScalingScalesTheSigmasTheSavesWrite) {
  struct Case {
    const char* what;
    // Runs the operation on pattern p (the pattern on screen) and writes
    // its X-Y save; the name of the save.
    std::function<std::string(Started_Test&, int)> run;
    // The factor of point i.
    std::function<double(int)> factor;
  };
  const auto save = [](Started_Test&, int p) {
    vp.num_file_on_screen = p;
    vp.Theta_ini = -1.0e9f;
    vp.Theta_fin = 1.0e9f;
    vp.current_file_name = "scaled.dat";
    EXPECT_TRUE(save_as_xy_file("CMD", "", 1.0f));
    return std::string("scaled_dat.XY");
  };
  const double top = y_of(points);
  const std::vector<Case> cases = {
      {"MULTIPLY_Y 2.5 of a command file",
       [](Started_Test&, int) {
         write_file("job.cmd", "MULTIPLY_Y 2.5\nSAVE_AS_XY\n");
         EXPECT_TRUE(run_command_file("job.cmd"));
         return std::string("s_xy.XY");
       },
       [](int) { return 2.5; }},
      {"MULTIPLY_Y -2 of a command file",
       [](Started_Test&, int) {
         write_file("job.cmd", "MULTIPLY_Y -2\nSAVE_AS_XY\n");
         EXPECT_TRUE(run_command_file("job.cmd"));
         return std::string("s_xy.XY");
       },
       [](int) { return -2.0; }},
      {"the menu's multiplication by 2.5",
       [&](Started_Test& t, int p) {
         drv::answer(std::to_string(p).insert(0, p < 10 ? "  " : " ") + "- s.xy", [](const drv::Prompt_Info& d) {
           drv::type_into(d.dialog, 4, "2.5");
           return drv::Prompt_Reply{rw::IDOK};
         });
         EXPECT_TRUE(run_command(604));
         return save(t, p);
       },
       [](int) { return 2.5; }},
      {"the menu's normalisation to 50",
       [&](Started_Test& t, int p) {
         answer_typed("", 2, "50");
         EXPECT_TRUE(run_command(608));
         return save(t, p);
       },
       [&](int) { return 50.0 / top; }},
      {"the Y x Q\xc2\xb2 scale",
       [&](Started_Test& t, int p) {
         y_q2_scale("no_plot");
         const std::string name = save(t, p);
         linear_y_scale("no_plot");
         return name;
       },
       [](int i) { return static_cast<double>(x_of(i)) * x_of(i); }},
      {"a session of a multiplied pattern opened again",
       [&](Started_Test& t, int p) {
         drv::answer(std::to_string(p).insert(0, p < 10 ? "  " : " ") + "- s.xy", [](const drv::Prompt_Info& d) {
           drv::type_into(d.dialog, 4, "2.5");
           return drv::Prompt_Reply{rw::IDOK};
         });
         EXPECT_TRUE(run_command(604));
         drv::answer_file("Select a file name to save the plot:", "scaled.jzx");
         EXPECT_TRUE(run_command(125));
         drv::answer_file("Select a template file:", "scaled.jzx");
         EXPECT_TRUE(run_command(111));
         EXPECT_TRUE(vp.Lecture_ok) << vp.message_line;
         return save(t, vp.Npat);
       },
       [](int) { return 2.5; }},
  };
  struct Store {
    const char* settings;
    int slot;  // of the scaled pattern
  };
  const Store stores[] = {{"[OPTIONS]\n", 1}, {"[OPTIONS]\nsigma_arrays = Y\n", 2}};
  for (const Store& store : stores) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (store.slot == 1 ? ", one sigma column" : ", a column per pattern"));
      start_in("sigmas", store.settings);
      open_main_window();
      fs::current_path(dir->path);
      drv::answer_button("Vantor message:", 1, true);
      drv::answer_button("Vantor message: ", 1, true);
      vp.run_Vantor_by_command_line = true;
      std::ostringstream other, own;
      for (int i = 1; i <= points; ++i) {
        other << x_of(i) << " " << 100.0f << " " << 7.0f << "\n";
        own << x_of(i) << " " << y_of(i) << " " << sigma_of(i) << "\n";
      }
      write_file(dir->file("other.xy"), other.str());
      write_file(dir->file("s.xy"), own.str());
      const std::string command = (store.slot == 2 ? "FILE other.xy 1\n" : "") + std::string("FILE s.xy 1\n");
      write_file(dir->file("read.cmd"), command);
      ASSERT_TRUE(run_command_file(dir->file("read.cmd")));
      ASSERT_EQ(vp.Npat, store.slot);
      ASSERT_TRUE(vp.sigma(store.slot));
      vp.run_vantor_by_command_file = false;
      for (int p = 1; p <= vp.Npat; ++p) vp.trace_pattern(p) = p == store.slot;
      vp.num_file_on_screen = store.slot;
      const std::string name = c.run(*this, store.slot);
      const std::vector<Point> saved = saved_points(dir->file(name));
      ASSERT_EQ(static_cast<int>(saved.size()), points) << name;
      for (int i = 1; i <= points; ++i) {
        const Point& s = saved[static_cast<std::size_t>(i - 1)];
        const double f = c.factor(i);
        EXPECT_NEAR(s.x, x_of(i), 1e-4) << "point " << i;
        // The highest point of a normalisation takes the rate exactly.
        const double y = std::fabs(f * y_of(i) - 50.0) < 1e-3 ? 50.0 : f * y_of(i);
        EXPECT_NEAR(s.y, y, 1e-5 * std::fabs(y) + 1e-4) << "point " << i;
        EXPECT_NEAR(s.sigma, std::fabs(f) * sigma_of(i), 1e-5 * std::fabs(f) * sigma_of(i) + 1e-4) << "point " << i;
      }
    }
  }
}
