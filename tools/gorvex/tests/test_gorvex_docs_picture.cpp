// The picture of gorvex's page in docs/: the graphics window after a real run
// of fourier on the rock-salt job of fourier's page (Fobs synthesis of three
// reflections on a 16-point grid), with the map's first layer drawn.
#include "gorvex_test_support.h"
#include "tlvr_gui_docs_pictures.h"

namespace gorvex_test {
namespace {

TEST_F(Gorvex_Test, DocsPicture) {
  fourier_on_path();
  drv::run_processes(true);
  write_file(dir / "salt.inp", {"Title rock salt", "Cell 5.64 5.64 5.64 90 90 90", "Spgr F m -3 m", "Atom Na 0 0 0",
                                "Atom Cl 0.5 0.5 0.5", "Fourier fobs", "Grid 16 16 16", "File fou salt.fou", "File bin",
                                "Form h k l fo fc phase", "Scan 4", "End"});
  write_file(dir / "salt.fou", {"   h   k   l    Fobs   Fcalc  Phase", " 1 1 1 20.0 19.0 0", " 2 0 0 60.0 61.0 0",
                                " 2 2 0 40.0 41.0 0"});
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
