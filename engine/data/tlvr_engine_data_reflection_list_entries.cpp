// The entries of a generated reflection list: origin satellites, each
// reflection and its satellites h + k and -h + k, the layer rule, and the
// duplicate test by a hash of the real indices on a grid of the tolerance.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_reflection_list_entries.h"
#include "tlvr_propagation_vectors.h"  // k_stands_for_zero

namespace tlvr::engine::detail {

namespace {

// A satellite entered: its real indices and its vector (0 for none).
struct Entered {
  std::array<float, 3> h{};
  int vector = 0;
};

// The satellites entered so far, bucketed by cells of twice the tolerance:
// the vectors within tau of H in every component lie in H's cell or in the
// neighbour on the side of H's nearer cell face, eight cells at most.
class Satellite_Set {
 public:
  explicit Satellite_Set(float tau) : tau_(tau), width_(2.0f * tau) {}
  bool empty() const { return count_ == 0; }
  void add(const std::array<float, 3>& h, int vector) {
    cells_[key(cell(h))].push_back({h, vector});
    ++count_;
  }
  // A satellite S with |H - S| < tau in every component whose vector w
  // passes can_be(w).
  template <class Test>
  bool near(const std::array<float, 3>& h, const Test& can_be) const {
    const std::array<std::int64_t, 3> c = cell(h);
    std::array<std::int64_t, 3> side{};
    for (std::size_t i = 0; i < 3; ++i) side[i] = h[i] / width_ - static_cast<float>(c[i]) < 0.5f ? -1 : 1;
    for (int m = 0; m < 8; ++m) {
      const std::array<std::int64_t, 3> at = {c[0] + ((m & 1) ? side[0] : 0), c[1] + ((m & 2) ? side[1] : 0),
                                              c[2] + ((m & 4) ? side[2] : 0)};
      const auto it = cells_.find(key(at));
      if (it == cells_.end()) continue;
      for (const Entered& e : it->second) {
        const std::array<float, 3>& s = e.h;
        if (std::abs(h[0] - s[0]) < tau_ && std::abs(h[1] - s[1]) < tau_ && std::abs(h[2] - s[2]) < tau_ &&
            can_be(e.vector))
          return true;
      }
    }
    return false;
  }

 private:
  std::array<std::int64_t, 3> cell(const std::array<float, 3>& h) const {
    return {static_cast<std::int64_t>(std::floor(h[0] / width_)), static_cast<std::int64_t>(std::floor(h[1] / width_)),
            static_cast<std::int64_t>(std::floor(h[2] / width_))};
  }
  static std::uint64_t key(const std::array<std::int64_t, 3>& c) {
    std::uint64_t k = 1469598103934665603ull;
    for (std::int64_t v : c) k = (k ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
    return k;
  }
  float tau_;
  float width_;
  std::size_t count_ = 0;
  std::unordered_map<std::uint64_t, std::vector<Entered>> cells_;
};

}  // namespace

bool Passes_Layer_Rule(const std::array<int, 3>& hkl, int layer_kind, int layer_order) {
  if (layer_kind < 1 || layer_kind > 3 || layer_order <= 0) return true;
  const int axis = layer_kind - 1;
  for (int i = 0; i < 3; ++i)
    if (i != axis && hkl[static_cast<std::size_t>(i)] != 0) return true;
  return hkl[static_cast<std::size_t>(axis)] % layer_order == 0;
}

void Enumerate_Reflection_Entries(std::span<const Generated_Reflection> generated, const Satellite_Rules& rules,
                                  const std::function<bool(const Entry_Candidate&)>& make) {
  const int nvk = static_cast<int>(rules.k.size());
  Satellite_Set satellites(rules.tau);
  bool origin_pending = nvk > 0;
  // Whether satellites of vectors u and w can be one point (or opposite
  // points), by the rules' tables.
  const auto pair_allows = [](const std::vector<std::vector<char>>& table, int u, int w) {
    if (u < 0 || static_cast<std::size_t>(u) >= table.size()) return true;
    const std::vector<char>& row = table[static_cast<std::size_t>(u)];
    return w < 0 || static_cast<std::size_t>(w) >= row.size() || row[static_cast<std::size_t>(w)] != 0;
  };
  const auto is_duplicate = [&](const std::array<float, 3>& h, int u) {
    if (nvk == 0 || satellites.empty()) return false;
    if (!rules.opposite_only && satellites.near(h, [&](int w) { return pair_allows(rules.same_point, u, w); }))
      return true;
    return satellites.near({-h[0], -h[1], -h[2]}, [&](int w) { return pair_allows(rules.opposite_point, u, w); });
  };
  const auto offer = [&](const Entry_Candidate& e) {
    if (make(e) && nvk > 0) satellites.add(e.H, e.vector);
  };
  const auto on_lattice = [&](int v) {
    return static_cast<std::size_t>(v - 1) < rules.lattice.size() && rules.lattice[static_cast<std::size_t>(v - 1)];
  };
  for (const Generated_Reflection& g : generated) {
    bool packable = true;
    for (int i : g.hkl) packable = packable && std::abs(i) <= Max_Packed_Index;
    if (!packable || !Passes_Layer_Rule(g.hkl, rules.layer_kind, rules.layer_order)) continue;
    if (origin_pending) {
      origin_pending = false;
      for (int v = 1; v <= nvk; ++v) {
        const std::array<float, 3>& k = rules.k[static_cast<std::size_t>(v - 1)];
        if (on_lattice(v) || propagation_vectors::k_stands_for_zero(k)) continue;
        offer({k, {0, 0, 0}, v, g.multiplicity, true});
      }
    }
    for (int pass = 1; pass <= (nvk >= 1 ? 2 : 1); ++pass) {
      const int sign = pass == 1 ? 1 : -1;
      const std::array<int, 3> progenitor = {sign * g.hkl[0], sign * g.hkl[1], sign * g.hkl[2]};
      const int first = pass == 1 && !rules.satellites_only ? 1 : 2;
      for (int v = first; v <= nvk + 1; ++v) {
        std::array<float, 3> h = {static_cast<float>(progenitor[0]), static_cast<float>(progenitor[1]),
                                  static_cast<float>(progenitor[2])};
        std::array<int, 3> packed = progenitor;
        if (v >= 2) {
          const std::array<float, 3>& k = rules.k[static_cast<std::size_t>(v - 2)];
          if (on_lattice(v - 1)) {
            // Its satellite of +-h is +-h itself: beside the reflections it
            // would enter their moments twice.
            if (!rules.satellites_only) continue;
            bool fits = true;
            for (std::size_t i = 0; i < 3; ++i) {
              packed[i] = progenitor[i] - static_cast<int>(std::lround(k[i]));
              fits = fits && std::abs(packed[i]) <= Max_Packed_Index;
            }
            if (!fits) continue;
          } else {
            for (std::size_t i = 0; i < 3; ++i) h[i] += k[i];
          }
        }
        if (is_duplicate(h, v - 1)) continue;
        offer({h, packed, v - 1, g.multiplicity, false});
      }
    }
  }
}

}  // namespace tlvr::engine::detail
