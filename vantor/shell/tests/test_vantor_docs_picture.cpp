// The picture of vantor's page in docs/: the program started on a column
// file of ours (three peaks over a sloping background), the whole main
// window as the scripted program draws it, its status bar with the date and
// time of the pictures.
#include <cmath>
#include <sstream>

#include "tlvr_gui_docs_pictures.h"
#include "vantor_test_support.h"

using namespace vantor_test;

namespace {

// 2theta from 10 to 80 degrees in steps of 0.05: three pseudo-Voigt-like
// peaks over a background falling from 120 to 80 counts.
std::string three_peaks() {
  std::ostringstream text;
  for (int i = 0; i <= 1400; ++i) {
    const double x = 10.0 + 0.05 * i;
    double y = 120.0 - 40.0 * (x - 10.0) / 70.0;
    for (const auto& [centre, height] : {std::pair{28.4, 900.0}, std::pair{47.3, 600.0}, std::pair{56.1, 350.0}})
      y += height * std::exp(-std::pow((x - centre) / 0.12, 2.0));
    text << x << ' ' << y << '\n';
  }
  return text.str();
}

}  // namespace

TEST(VantorDocs, DocsPicture) {
  Scratch_Directory dir("docs picture");
  write_file(dir.file("silicon.xy"), three_peaks());
  const std::string picture = drv::docs_picture_path("vantor", dir.path).string();
  const vantor_test::Run run = run_vantor(dir.path, {"silicon.xy"},
                                          {"VANTOR=" + dir.path.string(), "VANTOR_SCRIPT_GRAB=1",
                                           "VANTOR_SCRIPT_DOCS_CLOCK=1"},
                                          picture);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(drv::docs_picture_reads_back("vantor", dir.path));
  EXPECT_EQ(run.store.at("status_1"), "01-15-2026");
  EXPECT_EQ(run.store.at("status_2"), "10:30");
}
