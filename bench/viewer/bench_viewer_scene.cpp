// The structure viewer's scenes of 10,000 atoms in P 1 (supercells of our
// own): reading a scene file with every atom's positions and display list
// compiled, and one redraw of the compiled scene at 600 x 480 through OpenGL
// (needs a GL context: run under a virtual X server, e.g. xvfb-run); a
// rutile-like one with its bonds and coordination polyhedra; and the hull of
// a polyhedron of 1,000 vertices on a block of lattice planes (no drawing).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tlvr_gui_kit.h"
#include "tlvr_viewer_graphics.h"
#include "tlvr_viewer_reader.h"
#include "tlvr_viewer_scene.h"
#include "tlvr_viewer_structure.h"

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

// 10 x 10 x 10 lattice points in a shuffled order: whole planes of
// coplanar points, as a bond reach of many cells gives a polyhedron.
void BM_HullOfALatticeBlockOf1000Points(benchmark::State& state) {
  std::vector<vw::Vec3f> points;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      for (int k = 0; k < 10; ++k) points.push_back({0.5f * float(i), 0.5f * float(j), 0.5f * float(k)});
  std::mt19937 random(7);
  std::shuffle(points.begin(), points.end(), random);
  std::size_t triangles = 0;
  for (auto _ : state) {
    const vw::Hull_Drawing h = vw::chull3D(points, {0.5f, 0.5f, 0.5f, 1.0f}, true, {0, 0, 0}, 1.0f);
    triangles = h.triangles.size();
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_HullOfALatticeBlockOf1000Points)->Unit(benchmark::kMillisecond);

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

// Reads the file into GL, then times one redraw at 600 x 480 an iteration.
void redraw_of(benchmark::State& state, const std::string& file) {
  const Gl_Bitmap gl(state);
  if (!gl.ready()) return;
  vw::Reset_Viewer_State();
  vw::Init_Graphics();
  vw::Read_Scene_File(file);
  vw::view().viewport_width = 600;
  vw::view().viewport_height = 480;
  vw::Draw_Scene();
  for (auto _ : state) {
    vw::Draw_Scene();
    glFinish();
  }
}

void BM_RedrawOfTheCompiledScene(benchmark::State& state) { redraw_of(state, scene_file()); }
BENCHMARK(BM_RedrawOfTheCompiledScene)->Unit(benchmark::kMillisecond);

// A rutile-like supercell of our own in P 1: 11 x 11 x 14 cells of 4.594 x
// 4.594 x 2.959 A, 3,388 Ti and 6,776 O, each element under one label, with
// the Ti-O bonds and the TiO6 octahedra.
const std::string& rutile_file() {
  static const std::string name = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "tlvr_bench_viewer_rutile.pxt").string();
    std::ofstream out(path);
    constexpr int na = 11, nc = 14;
    char line[160];
    std::snprintf(line, sizeof line, "CELL %.4f %.4f %.4f 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\n", na * 4.594,
                  na * 4.594, nc * 2.959);
    out << line;
    const double x = 0.305;
    const double ti[2][3] = {{0, 0, 0}, {0.5, 0.5, 0.5}};
    const double o[4][3] = {{x, x, 0}, {1 - x, 1 - x, 0}, {0.5 + x, 0.5 - x, 0.5}, {0.5 - x, 0.5 + x, 0.5}};
    std::string oxygen;
    for (int i = 0; i < na; ++i)
      for (int j = 0; j < na; ++j)
        for (int k = 0; k < nc; ++k) {
          for (const auto& p : ti) {
            std::snprintf(line, sizeof line, "ATOM Ti Ti %.6f %.6f %.6f\n", (i + p[0]) / na, (j + p[1]) / na,
                          (k + p[2]) / nc);
            out << line;
          }
          for (const auto& p : o) {
            std::snprintf(line, sizeof line, "ATOM O O %.6f %.6f %.6f\n", (i + p[0]) / na, (j + p[1]) / na,
                          (k + p[2]) / nc);
            oxygen += line;
          }
        }
    out << oxygen << "CONN Ti O 1.8 2.1\nPOLY Ti\n";
    return path;
  }();
  return name;
}

// From the file to the compiled model: atoms, the bond search, the polyhedra
// with their hulls (without GL: the model the lists are compiled from).
void BM_RutileSupercellBondsAndPolyhedra(benchmark::State& state) {
  for (auto _ : state) {
    vw::Reset_Viewer_State();
    vw::Read_Scene_File(rutile_file());
    benchmark::DoNotOptimize(vw::structure().polyhedra.size());
  }
  const auto& st = vw::structure();
  std::size_t columns = 0, faces = 0;
  for (const auto& s : st.bonds.at(0).segments) columns += s.endpoints.size();
  for (const auto& p : st.polyhedra.at(0).polyhedra) faces += p.hulls.at(0).triangles.size();
  state.counters["atoms"] = static_cast<double>(vw::scene().atoms.size());
  state.counters["bonds"] = static_cast<double>(columns);
  state.counters["hull_faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_RutileSupercellBondsAndPolyhedra)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same into OpenGL display lists, then one redraw at 600 x 480.
void BM_RutileSupercellIntoGl(benchmark::State& state) {
  const Gl_Bitmap gl(state);
  if (!gl.ready()) return;
  for (auto _ : state) {
    vw::Reset_Viewer_State();
    vw::Init_Graphics();
    vw::Read_Scene_File(rutile_file());
    glFinish();
  }
  state.counters["atoms"] = static_cast<double>(vw::scene().atoms.size());
}
BENCHMARK(BM_RutileSupercellIntoGl)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RutileSupercellRedraw(benchmark::State& state) { redraw_of(state, rutile_file()); }
BENCHMARK(BM_RutileSupercellRedraw)->Unit(benchmark::kMillisecond);

// The reference the search is measured against: every pair of a Ti and an O
// position under the 27 translations, as a search over all pairs examines
// them (the distances alone, without its record per pair).
void BM_RutileAllPairsReference(benchmark::State& state) {
  vw::Reset_Viewer_State();
  vw::Read_Scene_File(rutile_file());
  const auto ti = vw::Find_Atoms_By_Element("Ti"), o = vw::Find_Atoms_By_Element("O");
  for (auto _ : state) {
    long found = 0;
    for (const auto& a : ti)
      for (const auto& b : o)
        for (int x = -1; x <= 1; ++x)
          for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
              const auto& p = a.positions[0];
              const auto& q = b.positions[0];
              const float d =
                  vw::Vector_Norm(vw::Frac_To_Cart({p[0] - q[0] - x, p[1] - q[1] - y, p[2] - q[2] - z}));
              found += d >= 1.8f && d <= 2.1f;
            }
    benchmark::DoNotOptimize(found);
    state.counters["pairs"] = static_cast<double>(ti.size() * o.size());
  }
}
BENCHMARK(BM_RutileAllPairsReference)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
