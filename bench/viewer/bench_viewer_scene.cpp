// The structure viewer's scene of 10,000 atoms in P 1 (a supercell of our
// own): reading its scene file with every atom's positions and display list
// compiled, and one redraw of the compiled scene at 600 x 480 through OpenGL
// (needs a GL context: run under a virtual X server, e.g. xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tlvr_gui_kit.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_reader.h"
#include "tlvr_viewer_scene.h"

namespace {

namespace vw = tlvr::viewer;
namespace gk = tlvr::gui_kit;

// 25 x 20 x 20 sites of a cubic supercell of 50 x 40 x 40 A, four elements in turn.
const std::string& scene_file() {
  static const std::string name = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "tlvr_bench_viewer_10000.pxt").string();
    std::ofstream out(path);
    out << "CELL 50.0 40.0 40.0 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\n";
    const char* elements[] = {"Fe", "O", "Si", "Mn"};
    char line[128];
    int n = 0;
    for (int i = 0; i < 25; ++i)
      for (int j = 0; j < 20; ++j)
        for (int k = 0; k < 20; ++k, ++n) {
          std::snprintf(line, sizeof line, "ATOM %s%d %s %8.5f %8.5f %8.5f\n", elements[n % 4], n + 1, elements[n % 4],
                        (i + 0.5) / 25.0, (j + 0.5) / 20.0, (k + 0.5) / 20.0);
          out << line;
        }
    return path;
  }();
  return name;
}

// A 600 x 480 bitmap as the GL target for the time of a benchmark; a
// benchmark without a context is skipped with the kit's reason.
class Gl_Bitmap {
 public:
  explicit Gl_Bitmap(benchmark::State& state) {
    gk::WInitialise();
    gk::WBitmapCreate(bitmap_, 600, 480);
    gk::WglSelect(gk::DrawBitmap, bitmap_, gk::WglDoubleBuffer);
    if (!gk::gl_context_active()) state.SkipWithError(("no OpenGL context: " + gk::gl_context_failure()).c_str());
  }
  ~Gl_Bitmap() {
    gk::WglSelect(0);
    gk::WBitmapDestroy(bitmap_);
  }
  Gl_Bitmap(const Gl_Bitmap&) = delete;
  Gl_Bitmap& operator=(const Gl_Bitmap&) = delete;
  bool ready() const { return gk::gl_context_active(); }

 private:
  int bitmap_ = 0;
};

void BM_ReadSceneOf10000Atoms(benchmark::State& state) {
  const std::string& file = scene_file();
  for (auto _ : state) {
    vw::Reset_Viewer_State();
    vw::Read_Scene_File(file);
    benchmark::DoNotOptimize(vw::scene().atoms.size());
  }
  state.counters["atoms"] = static_cast<double>(vw::scene().atoms.size());
}
BENCHMARK(BM_ReadSceneOf10000Atoms)->Unit(benchmark::kMillisecond);

// The same with a GL context: each atom's display list and the master list
// compiled as the atoms are added.
void BM_ReadSceneOf10000AtomsIntoGl(benchmark::State& state) {
  const Gl_Bitmap gl(state);
  if (!gl.ready()) return;
  for (auto _ : state) {
    vw::Reset_Viewer_State();
    vw::Read_Scene_File(scene_file());
    glFinish();
  }
}
BENCHMARK(BM_ReadSceneOf10000AtomsIntoGl)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RedrawOfTheCompiledScene(benchmark::State& state) {
  const Gl_Bitmap gl(state);
  if (!gl.ready()) return;
  vw::Reset_Viewer_State();
  vw::Init_Graphics();
  vw::Read_Scene_File(scene_file());
  vw::view().viewport_width = 600;
  vw::view().viewport_height = 480;
  vw::Draw_Scene();
  for (auto _ : state) {
    vw::Draw_Scene();
    glFinish();
  }
}
BENCHMARK(BM_RedrawOfTheCompiledScene)->Unit(benchmark::kMillisecond);

}  // namespace
