// The picture of gorvex's page in docs/: the graphics window after a real run
// of fourier on a rock-salt job of ours (Fobs synthesis of three reflections
// on a 16-point grid), with the map's first layer drawn.
#include <fstream>
#include <sstream>

#include "gorvex_test_support.h"
#include "tlvr_gui_docs_pictures.h"

namespace gorvex_test {
namespace {

TEST_F(Gorvex_Test, DocsPicture) {
  fourier_on_path();
  drv::run_processes(true);
  g::Reset_Gorvex_Job();
  {
    std::istringstream job(
        "titl rock salt\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\natom Na 0 0 0\natom Cl 0.5 0.5 0.5\n"
        "four fobs\ngrid 16 16 16\nscan 4\nend\n");
    g::Read_Inp_Directives(job);
  }
  g::Reflection_File = "salt.fou";
  {
    std::ofstream out(dir / "salt.inp");
    for (const auto& l : g::Fourier_Input_Lines()) out << l << '\n';
  }
  write_file(dir / "salt.fou", {"   h   k   l    Fobs   Fcalc  Phase", " 1 1 1 20.0 19.0 0", " 2 0 0 60.0 61.0 0",
                                " 2 2 0 40.0 41.0 0"});
  g::Reset_Gorvex_Job();
  bool drawn = false;
  drv::user_step([&] {
    if (!g::In_Graphics_Mode) return;
    drawn = drv::docs_picture(0, "gorvex", dir);
    drv::select_menu(g::g_exit);
  });
  drv::user_step([] {});
  g::Gorvex_Main({"salt"});
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace gorvex_test
