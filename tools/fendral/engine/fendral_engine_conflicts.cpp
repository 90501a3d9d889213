// Warnings of atoms that overlap inside a layer (also with the inversion
// images of a centrosymmetric layer) and of stacking vectors that push one
// layer into the layer below.
#include <algorithm>  // min
#include <array>
#include <cmath>      // abs
#include <string>
#include <vector>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"
#include "tlvr_fixed_text.h"  // pad_to

namespace tlvr::fendral {

using detail::print_formatted;

namespace {

// Two atoms closer than this along every axis overlap (Angstrom).
constexpr double overlap_distance = 0.1;
constexpr int max_reported_conflicts = 100;

// The work list of one layer: folded positions and the atom each entry
// stands for (an image entry stands for its atom).
struct Work_Entry {
  double x = 0.0, y = 0.0, z = 0.0;
  int atom = 0;
  bool image = false;
};

// |u - v| as a fraction of a cell edge, to the nearest image: layers repeat
// along a and b, so 0.01 and 0.99 lie 0.02 apart.
double in_plane_separation(double u, double v) {
  const double d = std::abs(u - v);
  return std::min(d, 1.0 - d);
}

}  // namespace

void Check_Atom_Conflicts(Engine_Data& e) {
  engine_print(" => Checking for conflicts in atomic positions . . .");
  int errors = 0;
  for (int i = 1; i <= e.layer_type_count; ++i) {
    if (i > e.actual_layer_count || i > max_layer_types) continue;
    const Actual_Layer& layer = e.actual_layers[static_cast<std::size_t>(i - 1)];
    const int m = static_cast<int>(layer.atoms.size());
    std::vector<Work_Entry> list;
    for (int p = 1; p <= m; ++p) {
      const auto& r = layer.atoms[static_cast<std::size_t>(p - 1)].position;
      list.push_back({Fractional_Part(r[0]), Fractional_Part(r[1]), r[2], p, false});
    }
    if (layer.symmetry == centrosymmetric_layer)
      for (int p = 1; p <= m; ++p) {
        const auto& r = layer.atoms[static_cast<std::size_t>(p - 1)].position;
        list.push_back({Fractional_Part(-r[0]), Fractional_Part(-r[1]), -r[2], p, true});
      }
    const int length = static_cast<int>(list.size());
    for (int p = 1; p <= m; ++p)
      for (int q = p + 1; q <= length; ++q) {
        const Work_Entry& a = list[static_cast<std::size_t>(p - 1)];
        const Work_Entry& b = list[static_cast<std::size_t>(q - 1)];
        const Layer_Atom& atom_p = layer.atoms[static_cast<std::size_t>(a.atom - 1)];
        const Layer_Atom& atom_q = layer.atoms[static_cast<std::size_t>(b.atom - 1)];
        const double occupancy = atom_p.occupancy + atom_q.occupancy;
        if (in_plane_separation(a.x, b.x) * e.cell_a > overlap_distance ||
            in_plane_separation(a.y, b.y) * e.cell_b > overlap_distance ||
            std::abs(a.z - b.z) * e.cell_c > overlap_distance || !(occupancy - 1.0 > 0.0001))
          continue;
        print_formatted("(4A,I3,4A,I3,A)", "WARNING: ", "Atom ", text::pad_to(atom_q.type_name, 4), " (number ",
                        atom_q.number, ")", " and atom ", text::pad_to(atom_p.type_name, 4), " (number ", atom_p.number,
                        ")");
        print_formatted("(10X,2A,I2)", b.image ? "(inverted) are too close in layer" : "are too close in layer", " ", i);
        print_formatted("(A,G12.5)", "Their combined occupancy is ", occupancy);
        if (++errors > max_reported_conflicts) {
          print_formatted("(A,I5)", " => WARNING: Number of errors exceeds ", max_reported_conflicts);
          return;
        }
      }
  }

  for (int i = 1; i <= e.layer_type_count; ++i)
    for (int j = 1; j <= e.layer_type_count; ++j) {
      if (i == j || !e.transition_exists(j, i)) continue;
      const int ai = e.layer_actual_map[static_cast<std::size_t>(i - 1)];
      const int aj = e.layer_actual_map[static_cast<std::size_t>(j - 1)];
      if (ai < 1 || ai > max_layer_types || aj < 1 || aj > max_layer_types) continue;
      const double gap = e.transition_vector(j, i)[2] - e.actual_layers[static_cast<std::size_t>(ai - 1)].z_top +
                         e.actual_layers[static_cast<std::size_t>(aj - 1)].z_bottom;
      if (gap * e.cell_c <= -overlap_distance)
        print_formatted("(2A,I3,A,I3)", "WARNING: ", "Atoms from layer", j, " extend into layer", i);
    }
  if (errors == 0) engine_print(" => No overlap of atoms has been detected");
}

}  // namespace tlvr::fendral
