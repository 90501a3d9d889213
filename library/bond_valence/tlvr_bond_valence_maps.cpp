// Bond-valence-energy landscapes and bond-valence-sum maps of a mobile ion:
// the cell sampled on a grid, the volume open to the ion, the text map file
// and the viewer grid.
#include <algorithm>   // find_if, max, min, min_element
#include <cmath>       // ceil, erfc, exp, fabs, sqrt
#include <cstdint>     // int32_t
#include <filesystem>  // remove, rename
#include <limits>
#include <new>         // bad_alloc
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tlvr_bond_valence.h"
#include "tlvr_bond_valence_internal.h"
#include "tlvr_bond_valence_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"  // Metric_Distance_Fract
#include "tlvr_math_general.h"  // cosd_sp, sort_r
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"  // get_logunit, u_case
#include "tlvr_viewer_export.h"

namespace tlvr::bond_valence {

namespace fio = fortran_io;
namespace bvt = bond_valence_tables;
namespace cm = crystal_metrics;
namespace cs = crystallographic_symmetry;
using namespace detail;
using math_3d::Vec3f;

namespace {

// e^2 / (4 pi epsilon_0): the Coulomb energy of two unit charges, eV angstrom.
constexpr float coulomb_constant = 14.39964485f;
// Images nearer than this to a grid point count at this distance.
constexpr float nearest_image = 1.0e-4f;
// Most lattice translations searched along one axis on either side: beyond
// it the cut-off is not a distance within the cell.
constexpr float most_cells_searched = 50.0f;
// The viewer grid counts its points in 32 bits.
constexpr long long most_grid_points = std::numeric_limits<std::int32_t>::max();
// Screening length of the Coulomb term and repulsion radius of the sum map,
// as fractions of the sum of the two radii.
constexpr float screening_factor = 0.74f;
constexpr float repulsion_factor = 0.99f;
// Sum-map tests: repulsion above which a point is closed, deviation from the
// ideal valence of a favourable position, and the distance below which two
// favourable positions are one.
constexpr float repulsion_limit = 0.01f;
constexpr float favourable_deviation = 0.15f;
constexpr float same_candidate_distance = 0.8f;

// The mobile ion, taken from the last atom of its species.
struct Point_Atom {
  int species = 0;
  float charge = 0.0f;
  int sign = 1;
  float radius = 0.0f;
  std::string symbol;  // upper case, 4 characters
};

// One framework atom of the cell, as the grid loop reads it.
struct Cell_Atom {
  Vec3f cartesian{};  // of its position reduced into the cell
  int species = 0;
  int sign = 1;
  float charge = 0.0f;
  float occupancy = 0.0f;
};

struct Map_Input {
  Point_Atom point;
  std::vector<Cell_Atom> atoms;
};

int sign_of_charge(float q) { return q >= 0.0f ? 1 : -1; }

std::string upper4(std::string_view s) { return text::pad_to(text::cut_to(string_utilities::u_case(s), 4), 4); }

// The steps both maps share: the configuration checked, the point atom found
// and its sites removed, the other atoms expanded to the conventional cell.
// False when no map is made: at once (no error) for an empty configuration or
// grid, otherwise with the error state set.
bool prepare_map(const Bond_Valence_Config_Type& config, const cs::Group_Symmetry_Type& group,
                 const cm::Cell_Type& cell, int nx, int ny, int nz, std::string_view point_atom, float drmax,
                 bool (*tables_fit)(int), Map_Input& in) {
  if (config.natoms < 1 || nx < 1 || ny < 1 || nz < 1) return false;
  if (!species_arrays_fit(config)) return false;
  const int n = config.num_species;
  if (!tables_fit(n)) {
    fail(msg_tables_not_set);
    return false;
  }
  if (static_cast<long long>(nx) * ny > most_grid_points / nz) {
    fail("The grid has too many points for a map");
    return false;
  }
  for (int axis = 0; axis < 3; ++axis)
    if (!(drmax / cell.Lengths[static_cast<std::size_t>(axis)] <= most_cells_searched)) {
      fail("The distance cutoff is too large for the cell");
      return false;
    }

  atom_lists::Structure_Atom_List_Type point_list;
  point_list.natoms = config.natoms;
  point_list.atom.assign(config.atom.begin(), config.atom.begin() + config.natoms);
  const std::string wanted(text::trimmed(upper4(point_atom)));
  bool found = false;
  for (int i = 1; i <= config.natoms; ++i) {
    const atom_lists::Structure_Atom_Type& a = at1(config.atom, i);
    const int s = a.aux_index[0];
    if (s < 1 || s > n || text::trimmed(upper4(at1(config.species, s))) != wanted) continue;
    at1(point_list.atom, i).active = false;
    in.point = {s, a.charge, sign_of_charge(a.charge), at1(config.radius, s), upper4(at1(config.species, s))};
    found = true;
  }
  if (!found) {
    fail("The point atom " + std::string(point_atom) + " is not in the Species Table");
    return false;
  }

  atom_lists::Structure_Atom_List_Type cell_atoms;
  atom_lists::Fill_Cell_From_List(group, point_list, cell_atoms, true);
  in.atoms.clear();
  in.atoms.reserve(cell_atoms.atom.size());
  for (const atom_lists::Structure_Atom_Type& a : cell_atoms.atom) {
    const int s = a.aux_index[0];
    if (s < 1 || s > n) {
      fail("The atom " + std::string(text::trimmed(a.label)) + " is not in the Species Table");
      return false;
    }
    Cell_Atom c;
    for (int r = 0; r < 3; ++r)
      c.cartesian[static_cast<std::size_t>(r)] = cell.Cr_Orth_cel[r][0] * a.x[0] + cell.Cr_Orth_cel[r][1] * a.x[1] +
                                                 cell.Cr_Orth_cel[r][2] * a.x[2];
    c.species = s;
    c.charge = a.charge;
    c.sign = sign_of_charge(a.charge);
    c.occupancy = a.aux_values[0];
    in.atoms.push_back(c);
  }
  return true;
}

// Volume of one grid cell, cubic angstroms.
float grid_cell_volume(const cm::Cell_Type& cell, int nx, int ny, int nz) {
  const float ca = math_general::cosd_sp(cell.Angles[0]);
  const float cb = math_general::cosd_sp(cell.Angles[1]);
  const float cg = math_general::cosd_sp(cell.Angles[2]);
  return (cell.Lengths[0] / static_cast<float>(nx)) * (cell.Lengths[1] / static_cast<float>(ny)) *
         (cell.Lengths[2] / static_cast<float>(nz)) *
         std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
}

// Lattice translations searched along one axis from the grid coordinate g
// with the search radius r: every translation that can bring a coordinate of
// [0, 1) within r of g, and one layer more when g - r is a whole number not
// above 0.
int lowest_translation(float g, float r) {
  const float s = g - r;
  const int low = static_cast<int>(s);
  return s <= 0.0f ? low - 1 : low;
}
int highest_translation(float g, float r) { return static_cast<int>(g + r); }

// The grid loop both maps make: for every point, k outermost and i innermost,
// sums.start(), then sums.add(n, d) for every atom n (in list order) and each
// of its images (c translations outermost, a innermost) within drmax of the
// point, and the point's value sums.finish(g, index) stored in the map.
template <class Point_Sums>
void sample_grid(const cm::Cell_Type& cell, int nx, int ny, int nz, float drmax, const std::vector<Cell_Atom>& atoms,
                 std::vector<float>& map, Point_Sums& sums) {
  const float step[3] = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny), 1.0f / static_cast<float>(nz)};
  const float radius[3] = {drmax / cell.Lengths[0], drmax / cell.Lengths[1], drmax / cell.Lengths[2]};
  Vec3f axis[3];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) axis[c][static_cast<std::size_t>(r)] = cell.Cr_Orth_cel[r][c];
  std::size_t most_shifts = 1;
  for (float r : radius) most_shifts *= static_cast<std::size_t>(std::ceil(2.0f * std::max(r, 0.0f))) + 3;
  std::vector<Vec3f> shifts;
  shifts.reserve(most_shifts);
  // A square test first; the distance itself decides at the cut-off.
  const float wider = std::fabs(drmax) * 1.0001f + nearest_image;
  const float wider2 = wider * wider;

  std::size_t index = 0;
  for (int k = 1; k <= nz; ++k) {
    for (int j = 1; j <= ny; ++j) {
      for (int i = 1; i <= nx; ++i, ++index) {
        const Vec3f g = {static_cast<float>(i - 1) * step[0], static_cast<float>(j - 1) * step[1],
                         static_cast<float>(k - 1) * step[2]};
        int low[3], high[3];
        for (int a = 0; a < 3; ++a) {
          low[a] = lowest_translation(g[static_cast<std::size_t>(a)], radius[a]);
          high[a] = highest_translation(g[static_cast<std::size_t>(a)], radius[a]);
        }
        shifts.clear();
        for (int tc = low[2]; tc <= high[2]; ++tc)
          for (int tb = low[1]; tb <= high[1]; ++tb)
            for (int ta = low[0]; ta <= high[0]; ++ta) {
              Vec3f t{};
              for (std::size_t r = 0; r < 3; ++r)
                t[r] = static_cast<float>(ta) * axis[0][r] + static_cast<float>(tb) * axis[1][r] +
                       static_cast<float>(tc) * axis[2][r];
              shifts.push_back(t);
            }
        Vec3f gc{};
        for (std::size_t r = 0; r < 3; ++r) gc[r] = g[0] * axis[0][r] + g[1] * axis[1][r] + g[2] * axis[2][r];
        sums.start();
        for (std::size_t n = 0; n < atoms.size(); ++n) {
          const Vec3f base = {atoms[n].cartesian[0] - gc[0], atoms[n].cartesian[1] - gc[1],
                              atoms[n].cartesian[2] - gc[2]};
          for (const Vec3f& t : shifts) {
            const float vx = base[0] + t[0], vy = base[1] + t[1], vz = base[2] + t[2];
            const float d2 = vx * vx + vy * vy + vz * vz;
            if (d2 > wider2) continue;
            const float d = std::max(std::sqrt(d2), nearest_image);
            if (d > drmax) continue;
            sums.add(n, d);
          }
        }
        map[index] = sums.finish(g, index);
      }
    }
  }
}

// Sums of the energy landscape at one point: a Morse term towards every
// counter-ion, a screened Coulomb term, shifted to zero at the cut-off,
// between like ions. The pair constants are taken once per atom.
class Energy_Sums {
 public:
  Energy_Sums(const Map_Input& in, const Bond_Valence_Config_Type& config, const std::vector<float>& quantum_n,
              float n_p, float drmax) {
    const Point_Atom& p = in.point;
    terms_.reserve(in.atoms.size());
    for (const Cell_Atom& a : in.atoms) {
      Term t;
      t.like = a.sign == p.sign;
      t.d0f = bvel_d0(p.species, a.species) * a.occupancy;
      t.rmin = bvel_rmin(p.species, a.species);
      t.alpha = bvel_alpha(p.species, a.species);
      t.rho = screening_factor * (p.radius + at1(config.radius, a.species));
      if (t.like) {
        t.cn = a.occupancy * p.charge * a.charge / std::sqrt(n_p * at1(quantum_n, a.species));
        t.ccut = std::erfc(drmax / t.rho) / drmax;
      }
      terms_.push_back(t);
    }
  }
  void start() { morse_ = coulomb_ = 0.0f; }
  void add(std::size_t n, float d) {
    const Term& t = terms_[n];
    if (t.like) {
      coulomb_ += t.cn * (std::erfc(d / t.rho) / d - t.ccut);
    } else {
      const float e = std::exp(t.alpha * (t.rmin - d)) - 1.0f;
      morse_ += t.d0f * (e * e - 1.0f);
    }
  }
  float finish(const Vec3f&, std::size_t) const { return morse_ + coulomb_constant * coulomb_; }

 private:
  struct Term {
    bool like = false;
    float d0f = 0.0f, rmin = 0.0f, alpha = 0.0f;
    float rho = 1.0f, cn = 0.0f, ccut = 0.0f;
  };
  std::vector<Term> terms_;
  float morse_ = 0.0f, coulomb_ = 0.0f;
};

// A favourable position of the sum map.
struct Candidate {
  Vec3f x{};
  float bvs = 0.0f;
  float deviation = 0.0f;
};

// Sums of the bond-valence map at one point: the valence from the
// counter-ions and a repulsion from like ions. With a tolerance a point keeps
// its sum only when it is near the ideal valence and free of repulsion;
// without one every point keeps it and the favourable positions are
// collected.
class Valence_Sums {
 public:
  Valence_Sums(const Map_Input& in, const Bond_Valence_Config_Type& config, float ideal, std::optional<float> delta,
               const cm::Cell_Type& cell, int most_candidates)
      : ideal_(ideal), delta_(delta), cell_(cell), most_candidates_(most_candidates) {
    const Point_Atom& p = in.point;
    terms_.reserve(in.atoms.size());
    for (const Cell_Atom& a : in.atoms)
      terms_.push_back({a.sign == p.sign, repulsion_factor * (p.radius + at1(config.radius, a.species)), a.occupancy,
                        bv_d0(p.species, a.species), bv_b(p.species, a.species)});
    if (!delta) candidates_.reserve(static_cast<std::size_t>(std::min(most_candidates, 1024)));
  }
  void start() { bvs_ = repulsion_ = 0.0f; }
  void add(std::size_t n, float d) {
    const Term& t = terms_[n];
    if (t.like) {
      const float x = t.rr / d, x3 = x * x * x, x6 = x3 * x3;
      repulsion_ += x6 * x6 * x6;
    } else {
      bvs_ += t.occupancy * std::exp((t.d0 - d) / t.b);
    }
  }
  float finish(const Vec3f& g, std::size_t) {
    const float deviation = std::fabs(bvs_ - ideal_);
    if (delta_) {
      if (deviation <= *delta_ && repulsion_ <= repulsion_limit) {
        ++counted_;
        return bvs_;
      }
      return 0.0f;
    }
    if (deviation < favourable_deviation && static_cast<int>(candidates_.size()) < most_candidates_) {
      auto near = std::find_if(candidates_.begin(), candidates_.end(), [&](const Candidate& c) {
        return geometry::Metric_Distance_Fract(c.x, g, cell_) < same_candidate_distance;
      });
      if (near == candidates_.end())
        candidates_.push_back({g, bvs_, deviation});
      else if (std::fabs(ideal_ - near->bvs) > deviation)
        *near = {g, bvs_, deviation};
    }
    return bvs_;
  }
  long long counted() const { return counted_; }
  const std::vector<Candidate>& candidates() const { return candidates_; }

 private:
  struct Term {
    bool like = false;
    float rr = 0.0f, occupancy = 0.0f, d0 = 0.0f, b = 0.0f;
  };
  std::vector<Term> terms_;
  float ideal_;
  std::optional<float> delta_;
  const cm::Cell_Type& cell_;
  int most_candidates_;
  float bvs_ = 0.0f, repulsion_ = 0.0f;
  long long counted_ = 0;
  std::vector<Candidate> candidates_;
};

// The ideal valence of a species: the number after its first "+", or after
// its first "-" when it has none ("LI+1" 1, "O-2 " 2); 0 when none reads.
float ideal_valence(std::string_view symbol) {
  std::size_t at = symbol.find('+');
  if (at == std::string_view::npos) at = symbol.find('-');
  if (at == std::string_view::npos) return 0.0f;
  fio::Runtime_Error_Kept kept;
  float v = 0.0f;
  if (fio::read_list(symbol.substr(at + 1), v) != 0) return 0.0f;
  return v;
}

// The map file, written beside its final name and put in place only when
// the whole map has been written and the viewer grid made, so that a failure
// leaves no file behind.
class Map_File {
 public:
  explicit Map_File(std::string name) : name_(std::move(name)), partial_(name_ + ".part") {
    string_utilities::get_logunit(unit_);
    ok_ = unit_ >= 1 && fio::open_unit(unit_, partial_, fio::Open_Mode::write, fio::File_Status::replace) == 0;
  }
  ~Map_File() {
    if (open()) fio::close_unit(unit_, true);
  }
  Map_File(const Map_File&) = delete;
  Map_File& operator=(const Map_File&) = delete;

  template <class... Items>
  void put(std::string_view format, const Items&... items) {
    if (ok_ && fio::write_formatted(unit_, format, items...) != 0) ok_ = false;
  }
  // A line whose numbers are written as their values when they are too wide
  // for their fields, instead of stars.
  template <class... Items>
  void put_readable(std::string_view format, const Items&... items) {
    int unwritten = -1;
    if (ok_ && fio::write_record(unit_, fio::fmt_free_read(format, fio::Free_Read_Numbers::readable, unwritten,
                                                           items...)) != 0)
      ok_ = false;
  }
  // Ends the writing; false (error state set) when any of it failed.
  bool finish() {
    if (open() && fio::close_unit(unit_) != 0) ok_ = false;
    unit_ = -1;
    if (!ok_) {
      std::error_code ec;
      std::filesystem::remove(partial_, ec);
      fail("The map file " + name_ + " cannot be written");
    }
    return ok_;
  }
  // Puts the finished file in place; false (error state set) when it cannot.
  bool commit() {
    std::error_code ec;
    std::filesystem::rename(partial_, name_, ec);
    if (!ec) return true;
    std::filesystem::remove(partial_, ec);
    fail("The map file " + name_ + " cannot be written");
    return false;
  }
  void discard() {
    std::error_code ec;
    std::filesystem::remove(partial_, ec);
  }

 private:
  bool open() const { return unit_ >= 1 && fio::is_unit_open(unit_); }
  std::string name_;
  std::string partial_;
  int unit_ = -1;
  bool ok_ = false;
};

// The lines both map files begin with, up to the pair blocks.
void write_heading(Map_File& f, std::string_view kind, const Point_Atom& p, const cm::Cell_Type& cell,
                   const cs::Group_Symmetry_Type& group, int spgr_lines, float drmax) {
  f.put("(a)", std::string(kind) + " Map Calculations using Kelvra Program");
  f.put("(a)", std::string(kind) + " Map for species " + std::string(text::trimmed(p.symbol)));
  f.put("(a,3f12.4,3x,3f8.3)", "CELL ", cell.Lengths, cell.Angles);
  for (int n = 0; n < spgr_lines; ++n) f.put("(a)", "SPGR  " + std::string(text::trimmed(group.HM_Symbol)));
  f.put("(a,f10.4,a)", " => Global distance cutoff:", drmax, " angstroms");
}

// The atoms of the asymmetric unit, point-atom sites included.
void write_atom_lines(Map_File& f, const Bond_Valence_Config_Type& config) {
  f.put("(a)", "! List ot atoms  ");
  for (int i = 1; i <= config.natoms; ++i) {
    const atom_lists::Structure_Atom_Type& a = at1(config.atom, i);
    f.put("(a,t20,5f12.5)", "Atom " + std::string(text::trimmed(a.label)) + "  " + text::pad_to(a.scatterer_symbol, 4),
          a.x, a.biso, a.occ);
  }
}

void write_volume_lines(Map_File& f, float delta, float volume, const cm::Cell_Type& cell) {
  f.put("(a)", "");
  f.put_readable("(a,f10.4,a)", "Value of delta for volumen calculation:", delta, " eV");
  f.put_readable("(a,f10.4,a)", "Available volume for ion mobility in the unit cell:", volume, " angstroms^3");
  // A fraction of the cell, at most 100 %, fits its field.
  f.put("(a,f10.4,a)", "Volume  fraction for ion mobility in the unit cell:", 100.0f * volume / cell.Dir_Vol, "%");
}

void write_grid_line(Map_File& f, int nx, int ny, int nz) {
  f.put("(a)", "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
  f.put("(a,9i6)", "GRID ", nx, ny, nz, 0, nx - 1, 0, ny - 1, 0, nz - 1);
}

void write_density_block(Map_File& f, const std::vector<float>& map) {
  f.put("(a)", "DENSITY_MAP");
  for (std::size_t start = 0; start < map.size(); start += 10)
    f.put("(10g14.5)", std::span<const float>(map).subspan(start, std::min<std::size_t>(10, map.size() - start)));
}

// Hands the map to the viewer-grid exporter, then puts the map file (when
// one was written) in place; false with the error state set on failure.
bool export_map(const std::vector<float>& map, int nx, int ny, int nz, const cm::Cell_Type& cell,
                std::string_view title, const std::string& grid_name, Map_File* file) {
  viewer_export::export_grid_stream({{nx, ny, nz}, map}, cell, title, grid_name, "P");
  if (viewer_export::viewer_export_error) {
    if (file) file->discard();
    fail(viewer_export::viewer_export_error_message);
    return false;
  }
  if (file && !file->commit()) {
    std::error_code ec;
    std::filesystem::remove(grid_name + ".pgrid", ec);
    return false;
  }
  return true;
}

std::vector<float> zero_map(int nx, int ny, int nz, bool& ok) {
  ok = true;
  try {
    return std::vector<float>(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) *
                                  static_cast<std::size_t>(nz),
                              0.0f);
  } catch (const std::bad_alloc&) {
    ok = false;
    fail("The map cannot be held in memory");
    return {};
  }
}

}  // namespace

void BVEL_Map_Grid(const Bond_Valence_Config_Type& config, const cs::Group_Symmetry_Type& space_group,
                   const cm::Cell_Type& cell, std::string_view filecode, int ndimx, int ndimy, int ndimz,
                   std::string_view point_atom, float drmax, std::optional<float> delta, float* volume, float* emin,
                   int* npix, std::optional<bool> density_block) {
  Map_Input in;
  if (!prepare_map(config, space_group, cell, ndimx, ndimy, ndimz, point_atom, drmax, bvel_tables_fit, in)) return;

  // Principal quantum numbers of the species; every ion of the point atom's
  // sign needs one, or its Coulomb factor is not finite.
  if (bvt::ion_table.empty()) bvt::fill_ion_table();
  std::vector<float> quantum_n(static_cast<std::size_t>(config.num_species), 0.0f);
  for (int s = 1; s <= config.num_species; ++s) {
    const int row = bvt::ion_row_of(upper4(at1(config.species, s)));
    if (row > 0) at1(quantum_n, s) = static_cast<float>(at1(bvt::ion_table, row).principal_quantum_number);
  }
  for (int s = 1; s <= config.num_species; ++s) {
    const int sign = s <= config.num_cations ? 1 : -1;
    if ((s == in.point.species || sign == in.point.sign) && !(at1(quantum_n, s) > 0.0f)) {
      fail("The species " + std::string(text::trimmed(upper4(at1(config.species, s)))) + " is not in the ion table");
      return;
    }
  }
  const float n_p = at1(quantum_n, in.point.species);

  bool ok = false;
  std::vector<float> map = zero_map(ndimx, ndimy, ndimz, ok);
  if (!ok) return;
  Energy_Sums sums(in, config, quantum_n, n_p, drmax);
  sample_grid(cell, ndimx, ndimy, ndimz, drmax, in.atoms, map, sums);

  const bool with_volume = delta && volume && emin && npix;
  float lowest = 0.0f, open_volume = 0.0f;
  int pixels = 0;
  if (with_volume) {
    lowest = *std::min_element(map.begin(), map.end());
    for (float e : map)
      if (e <= lowest + *delta) ++pixels;
    open_volume = static_cast<float>(pixels) * grid_cell_volume(cell, ndimx, ndimy, ndimz);
  }

  const std::string code(text::trimmed(filecode));
  std::optional<Map_File> file;
  if (density_block) {
    file.emplace(code + ".map");
    Map_File& f = *file;
    write_heading(f, "BVEL", in.point, cell, space_group, 2, drmax);
    f.put("(a)",
          " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  D0*[{exp(alpha(dmin-d))-1}^2-1]");
    f.put("(a,/)", "   (data read from internal table or provided by the user)");
    for (int i = 1; i <= config.num_cations; ++i)
      for (int j = config.num_cations + 1; j <= config.num_species; ++j) {
        f.put("(2(a,i3,a,a4))", "   Type", i, ": ", at1(config.species, i), " with type", j, ": ",
              at1(config.species, j));
        f.put("(3(a,f9.5))", "    D0  =", bvel_d0(i, j), "       Rmin =", bvel_rmin(i, j), "  Alpha =",
              bvel_alpha(i, j));
        f.put("(3(a,f9.5),a)", "  Av. Coord.=", bvel_nc(i, j), "    R0  =", bvel_r0(i, j), "   R-cutoff =",
              bvel_rcut(i, j), "   => Reference: " + std::string(text::trimmed(reference_text(bv_ref(i, j)))));
        f.put("(a,/)", pair_radii_record(config, i, j));
      }
    write_atom_lines(f, config);
    if (with_volume) {
      write_volume_lines(f, *delta, open_volume, cell);
      f.put("(a,f10.4,a,i8)", "Minum Energy (in eV):", lowest, "  Number of pixels with Emin < Energy < Emin+Delta: ",
            pixels);
    }
    write_grid_line(f, ndimx, ndimy, ndimz);
    if (*density_block) {
      write_density_block(f, map);
    } else {
      f.put("(a)", "    X         Y         Z        Energy(eV)");
      std::size_t index = 0;
      for (int k = 1; k <= ndimz; ++k)
        for (int j = 1; j <= ndimy; ++j)
          for (int i = 1; i <= ndimx; ++i, ++index)
            f.put("(3f10.5,f14.6)", static_cast<float>(i - 1) / static_cast<float>(ndimx),
                  static_cast<float>(j - 1) / static_cast<float>(ndimy),
                  static_cast<float>(k - 1) / static_cast<float>(ndimz), map[index]);
    }
    if (!f.finish()) return;
  }
  if (!export_map(map, ndimx, ndimy, ndimz, cell, "Bond Valence Energy Landscape", code + "_bvel",
                  file ? &*file : nullptr))
    return;
  if (npix) *npix = 0;
  if (with_volume) {
    *emin = lowest;
    *npix = pixels;
    *volume = open_volume;
  }
}

void BVS_Map_Grid(const Bond_Valence_Config_Type& config, const cs::Group_Symmetry_Type& space_group,
                  const cm::Cell_Type& cell, std::string_view filecode, int ndimx, int ndimy, int ndimz,
                  std::string_view point_atom, float drmax, std::optional<float> delta, float* volume) {
  Map_Input in;
  if (!prepare_map(config, space_group, cell, ndimx, ndimy, ndimz, point_atom, drmax, bv_tables_fit, in)) return;
  bool ok = false;
  std::vector<float> map = zero_map(ndimx, ndimy, ndimz, ok);
  if (!ok) return;
  Valence_Sums sums(in, config, ideal_valence(in.point.symbol), delta, cell, ndimx);
  sample_grid(cell, ndimx, ndimy, ndimz, drmax, in.atoms, map, sums);

  const bool with_volume = delta && volume;
  const float open_volume =
      with_volume ? static_cast<float>(sums.counted()) * grid_cell_volume(cell, ndimx, ndimy, ndimz) : 0.0f;

  const std::string code(text::trimmed(filecode));
  Map_File f(code + ".map");
  write_heading(f, "BVS", in.point, cell, space_group, 1, drmax);
  f.put("(/,a)", " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
  f.put("(a,/)", "   (data read from internal table or provided by the user)");
  for (int i = 1; i <= config.num_cations; ++i)
    for (int j = config.num_cations + 1; j <= config.num_species; ++j) {
      f.put("(a)", bv_pair_record(config, i, j));
      f.put("(a,/)", pair_radii_record(config, i, j));
    }
  write_atom_lines(f, config);
  if (!delta) {
    f.put("(a)", "! List ot favourable positions for inserting the species " +
                     std::string(text::trimmed(in.point.symbol)));
    const std::vector<Candidate>& found = sums.candidates();
    std::vector<float> deviations;
    for (const Candidate& c : found) deviations.push_back(c.deviation);
    std::vector<int> order;
    math_general::sort_r(deviations, static_cast<int>(deviations.size()), order);
    for (std::size_t n = 0; n < found.size(); ++n) {
      const Candidate& c = at1(found, at1(order, static_cast<int>(n) + 1));
      f.put("(a,i4,a,3f10.5,a,f8.3)", "#", static_cast<int>(n) + 1, "  Position: (", c.x, ")  Valence: ", c.bvs);
    }
  } else if (with_volume) {
    write_volume_lines(f, *delta, open_volume, cell);
  }
  write_grid_line(f, ndimx, ndimy, ndimz);
  write_density_block(f, map);
  if (!f.finish()) return;
  if (!export_map(map, ndimx, ndimy, ndimz, cell, "Bond Valence Map", code + "_bvs", &f)) return;
  if (with_volume) *volume = open_volume;
}

}  // namespace tlvr::bond_valence
