/*
 * Puts the program's global store into known states inside the test process, and runs the program
 * as a child whose text report is parsed back. SetUp leaves a default store under a running
 * driver; start_store fills it, and the pattern helper writes into the arrays made there. A child
 * run shares no memory with that store: environment variables go down, report lines come back as a
 * Run.
 */
#include "vantor_test_support.h"

#include <cmath>
#include <sstream>

#include "screen_drawing.h"
#include "start_up.h"
#include "tlvr_fortran_io.h"
#include "tlvr_system_helpers.h"

namespace vantor_test {

std::string gaussian_pattern(bool with_sigma, int points) {
  std::ostringstream out;
  for (int i = 0; i < points; ++i) {
    // Taken from the index, not summed, so rounding does not build up: i = 700 gives 10 + 35 = 45,
    // where d is 0.
    const float x = 10.0f + 0.05f * static_cast<float>(i);
    const float d = (x - 45.0f) / 0.4f;
    const float y = 100.0f + 12245.0f * std::exp(-0.5f * d * d);
    out << tlvr::fortran_io::fmt("(F9.3,F11.3)", x, y);
    if (with_sigma) out << tlvr::fortran_io::fmt("(F9.3)", std::sqrt(y));
    out << "\n";
  }
  return out.str();
}

// The settings are read after the start values, so that a default does not overwrite what the file
// sets.
void start_store() {
  vantor::read_dimensions();
  vantor::allocate_arrays();
  vantor::allocate_tmp_arrays();
  vantor::init_param();
  bool report = true;
  vantor::read_vantor_set(report);
  vantor::definition_couleurs();
}

int open_main_window() {
  vantor::vp.run_Vantor_by_command_line = true;  // rw_main runs no loop
  vantor::rw_main();
  // The flag ends false even if it was true before the call.
  vantor::vp.run_Vantor_by_command_line = false;
  return vantor::menu_module().fenetre_principale;
}

void plot_rising_pattern() {
  using vantor::vp;
  vp.Npat = 1;
  vp.nombre_de_points(1) = 71;
  for (int i = 1; i <= 71; ++i) {
    vp.X(i, 1) = 9.0f + static_cast<float>(i);
    vp.Y(i, 1) = 80.0f + 20.0f * static_cast<float>(i);
  }
  vp.trace_pattern(1) = true;
  vp.nb_pattern_to_plot = vp.num_file_on_screen = 1;
  vp.data_file(1).name = "p1.xy";
  vp.Lecture_ok = true;
  vantor::dessin();
}

void Vantor_Test::SetUp() {
  drv::start();
  vantor::vp = vantor::Vantor_Params{};
  // The handle lives outside vp, so the fresh store alone would keep the last test's window.
  vantor::menu_module().fenetre_principale = 0;
}

void Vantor_Test::TearDown() {
  for (const auto& f : drv::failures()) ADD_FAILURE() << "driver: " << f;
  drv::stop();
}

// Splits at the first two bars only, so a message may hold bars itself but a title may not.
bool Run::prompted(const std::string& title, const std::string& message) const {
  for (const std::string& p : prompts) {
    const std::size_t a = p.find('|');
    const std::size_t b = p.find('|', a + 1);
    if (p.substr(a + 1, b - a - 1) == title && p.substr(b + 1) == message) return true;
  }
  return false;
}

int Run::count(const std::string& routine) const {
  int n = 0;
  for (const std::string& c : calls) n += c.substr(0, c.find('|')) == routine ? 1 : 0;
  return n;
}

Run run_vantor(const fs::path& directory, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& png) {
  const std::string report = (directory / "vantor report.txt").string();
  // A child that ends without writing its report then gives an empty Run, not the results of an
  // earlier one.
  fs::remove(report);
  std::vector<std::string> argv = {VANTOR_SCRIPTED};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> names;
  auto set = [&](const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
    names.push_back(name);
  };
  set("VANTOR_SCRIPT_REPORT", report);
  if (!png.empty()) set("VANTOR_SCRIPT_PNG", png);
  for (const std::string& e : environment) {
    // Cut at the first equals sign: "A=b=c" sets A to "b=c".
    const std::size_t eq = e.find('=');
    set(e.substr(0, eq), e.substr(eq + 1));
  }
  Run run;
  run.status = tlvr::system_helpers::run_program(argv, (directory / "vantor output.txt").string(), directory.string());
  for (const std::string& n : names) unsetenv(n.c_str());
  std::istringstream in(read_file(report));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t blank = line.find(' ');
    const std::string kind = line.substr(0, blank), rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (kind == "prompt") run.prompts.push_back(rest);
    if (kind == "window") run.windows.push_back(rest);
    if (kind == "call") run.calls.push_back(rest);
    if (kind == "store") {
      const std::size_t b = rest.find(' ');
      // The line "store points 1 71" gives the key "points" and the value "1 71"; a later line of
      // the same name replaces it.
      run.store[rest.substr(0, b)] = b == std::string::npos ? "" : rest.substr(b + 1);
    }
  }
  return run;
}

void answer_seq_curves(const std::string& short_name, const std::string& choice) {
  // The choice is captured by copy because the reply runs later, when the dialog opens; "101"
  // clicks fields 1 and 3.
  drv::answer("SEQ file: " + short_name, [choice](const drv::Prompt_Info& p) {
    for (std::size_t i = 0; i < choice.size(); ++i)
      if (choice[i] == '1') drv::click_check(p.dialog, static_cast<int>(i) + 1);
    return drv::Prompt_Reply{rw::IDOK};
  });
}

}  // namespace vantor_test
