// The control file the console engine writes back after refining its silicon
// demo, read by the plotting program for the cell, the wavelength and the
// space group with which the next reflection list opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "reflection_list_generator.h"
#include "space_group_reports.h"
#include "vantor_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace drv = tlvr::gui_kit::driver;
namespace rw = tlvr::realwin;
using vantor::vp;

class VantorControlFileCell : public vantor_test::Started_Test {};

}  // namespace

#ifdef VANTOR_PX2K_PROGRAM
TEST_F(VantorControlFileCell, TheEnginesControlFileGivesItsCellWavelengthAndGroup) {
  start_in("engine pcr", "[OPTIONS]\n");
  vantor::hkl_gen_module() = vantor::Hkl_Gen_Parameters{};
  for (const char* name : {"silicon.pcr", "silicon.dat"})
    fs::copy_file(fs::path(VANTOR_DEMO_DIR) / name, dir->file(name));
  const std::string given = vantor_test::read_file(dir->file("silicon.pcr"));
  int status = -1;
  drv::run_processes(true);
  ASSERT_TRUE(rw::spawn({VANTOR_PX2K_PROGRAM, "silicon"}, true, &status));
  drv::run_processes(false);
  ASSERT_EQ(status, 0);
  const std::string written = vantor_test::read_file(dir->file("silicon.pcr"));
  ASSERT_NE(written, given) << "the engine wrote the refined file back";

  // The engine's own lines: the wavelength and cell after their headers.
  auto after = [&](const std::string& head) {
    const std::size_t at = written.find(head);
    EXPECT_NE(at, std::string::npos) << head;
    std::istringstream in(written.substr(written.find('\n', at) + 1));
    return in;
  };
  std::istringstream wave = after("! Lambda1  Lambda2    Ratio");
  float lambda = 0;
  wave >> lambda;
  std::istringstream cell_line = after("!     a          b         c        alpha      beta       gamma");
  std::array<float, 6> cell{};
  for (float& v : cell) cell_line >> v;

  for (const char* mode : {"CELL", "WAVE", "SPACE_GROUP"}) vantor::read_pcr_file(dir->file("silicon.pcr"), mode);
  const vantor::Hkl_Gen_Parameters& h = vantor::hkl_gen_module();
  EXPECT_FLOAT_EQ(h.hkl_wavelength, 1.54056f);
  EXPECT_FLOAT_EQ(h.hkl_wavelength, lambda);
  EXPECT_EQ(h.hkl_cell, cell);
  // Refined from 5.425 to the cell the demo pattern was calculated with.
  EXPECT_NEAR(h.hkl_cell[0], 5.4310f, 2e-4f);
  EXPECT_EQ(vp.unit_cell.length, (std::array<float, 3>{cell[0], cell[1], cell[2]}));
  EXPECT_EQ(h.hkl_spg_symbol, "F d -3 m");
  EXPECT_EQ(h.hkl_spg_number, 227);
  EXPECT_EQ(h.hkl_spg.Multiplicity, 192);
}
#endif
