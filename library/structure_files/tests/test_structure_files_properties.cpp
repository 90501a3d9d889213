// The rules of the structure-file readers and writers over their whole input
// space: any structure a writer is given reads back the same, a good file
// typed any way reads the same, and a damaged file is refused or read as its
// grammar says, never silently as another structure.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>  // any_of, count
#include <array>
#include <cctype>     // isdigit
#include <cmath>      // pow, fabs
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>  // tie
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_general.h"  // eight_pi2
#include "tlvr_string_utilities.h"  // printable_excerpt
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"
#include "tool_tests.h"

namespace structure_files_test {

// A structure as a counterexample shows it: cell, group and atoms.
inline void showValue(const Structure& s, std::ostream& os) {
  os << "cell";
  for (std::size_t k = 0; k < 3; ++k) os << ' ' << s.cell.Lengths[k] << '(' << s.cell.Lengths_Sig[k] << ')';
  for (std::size_t k = 0; k < 3; ++k) os << ' ' << s.cell.Angles[k] << '(' << s.cell.Angles_Sig[k] << ')';
  os << "; group '" << tlvr::crystallographic_symmetry::hm_symbol_with_setting(s.group) << "'\n";
  for (int i = 0; i < s.atoms.natoms; ++i) {
    const auto& a = s.atoms.atom[static_cast<std::size_t>(i)];
    os << "  [" << a.label << "] " << a.chem_symbol << " x";
    for (std::size_t k = 0; k < 3; ++k) os << ' ' << a.x[k] << '(' << a.x_std[k] << ')';
    os << " occ " << a.occ << '(' << a.occ_std << ") B " << a.biso << '(' << a.biso_std << ") " << a.thermal_kind;
    if (a.thermal_kind == "aniso") {
      os << ' ' << a.aniso_kind;
      for (std::size_t k = 0; k < 6; ++k) os << ' ' << a.u[k] << '(' << a.u_std[k] << ')';
    }
    os << " mult " << a.mult << '\n';
  }
}

}  // namespace structure_files_test

namespace {

using namespace tlvr::structure_files;
namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
using structure_files_test::data_dir;
using structure_files_test::read_structure;
using structure_files_test::Structure;
using structure_files_test::u_of;

// ---- Random structures ---------------------------------------------------------

// Groups of every kind of cell: a centred one, hexagonal ones, and ones
// whose origin lies off an inversion centre.
struct Setting {
  const char* symbol;
  char cell;  // a triclinic, m monoclinic (b unique), o, t, h hexagonal axes, c cubic
};
const std::vector<Setting>& settings() {
  static const std::vector<Setting> all = {
      {"P 1", 'a'},      {"P -1", 'a'},        {"P 1 21/c 1", 'm'}, {"C 1 2/c 1", 'm'},
      {"P n n n:1", 'o'}, {"I 41/a m d:1", 't'}, {"P 63/m m c", 'h'}, {"R -3 m", 'h'},
      {"F d -3 m:1", 'c'}, {"F m -3 m", 'c'},
  };
  return all;
}

// The settings build their groups, and give the generator what it is for:
// centred lattices, hexagonal axes and origins off an inversion centre.
TEST(StructureWriterProperties, TheGeneratorsSettingsBuildTheirGroups) {
  int centred = 0, hexagonal = 0, off_inversion = 0;
  for (const Setting& setting : settings()) {
    Group_Symmetry_Type group;
    cs::set_spacegroup(setting.symbol, group);
    ASSERT_FALSE(cs::symm_error) << setting.symbol << ": " << cs::symm_error_text;
    ASSERT_GT(group.Multiplicity, 0) << setting.symbol;
    centred += group.Num_Latt > 1;
    hexagonal += setting.cell == 'h';
    off_inversion += group.Centro_Code == 0;
  }
  EXPECT_GT(centred, 0);
  EXPECT_GT(hexagonal, 0);
  EXPECT_GT(off_inversion, 0);
}

// A real of `digits` random digits (at most 7) times 10^exponent.
rc::Gen<float> digits_times_ten_to(int min_exponent, int max_exponent) {
  return rc::gen::apply(
      [](int mantissa, int exponent) {
        return static_cast<float>(static_cast<double>(mantissa) * 1.0e-6 * std::pow(10.0, exponent));
      },
      rc::gen::inRange(1000000, 10000000), rc::gen::inRange(min_exponent, max_exponent + 1));
}

// A real between lo and hi with every digit single precision holds.
rc::Gen<float> real_between(double lo, double hi) {
  return rc::gen::map(rc::gen::inRange<std::uint32_t>(0, 1u << 24), [=](std::uint32_t k) {
    return static_cast<float>(lo + (hi - lo) * static_cast<double>(k) / static_cast<double>(1u << 24));
  });
}

// A standard deviation, or none.
rc::Gen<float> deviation() {
  return rc::gen::weightedOneOf<float>({{2, rc::gen::just(0.0f)}, {1, digits_times_ten_to(-6, -2)}});
}

// A label of 1 to 20 characters of letters, digits, _ ' " + - and blanks
// inside it (a label is read without blanks around it).
rc::Gen<std::string> label() {
  static const std::string characters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_'\"+- ";
  return rc::gen::suchThat(
      rc::gen::container<std::string>(rc::gen::elementOf(characters)),
      [](const std::string& l) { return !l.empty() && l.size() <= 20 && l.front() != ' ' && l.back() != ' '; });
}

rc::Gen<std::string> element() {
  return rc::gen::elementOf(std::vector<std::string>{"Fe", "O", "H", "Si", "Na", "C", "Cl", "Mn", "U"});
}

// An occupancy factor: 0 (a vacant site), a tiny one, or one up to 1.
rc::Gen<float> occupancy() {
  return rc::gen::weightedOneOf<float>(
      {{1, rc::gen::just(0.0f)}, {1, digits_times_ten_to(-30, -6)}, {4, real_between(0.0, 1.0)}});
}

// A displacement value (U) over 1e-6 to 10 square angstroms.
rc::Gen<float> displacement() { return digits_times_ten_to(-6, 0); }

// A cell the lattice allows.
Cell_Type cell_for(char kind) {
  const auto length = [] { return *real_between(1.0, 60.0); };
  const auto angle = [] { return *real_between(70.0, 115.0); };
  float a = length(), b = length(), c = length(), alpha = 90.0f, beta = 90.0f, gamma = 90.0f;
  switch (kind) {
    case 'a':
      alpha = angle();
      beta = angle();
      gamma = angle();
      break;
    case 'm':
      beta = *real_between(90.0, 120.0);
      break;
    case 't':
      b = a;
      break;
    case 'h':
      b = a;
      gamma = 120.0f;
      break;
    case 'c':
      b = c = a;
      break;
    default:
      break;
  }
  // Deviations as the lattice ties them: equal lengths alike, fixed angles none.
  const float sa = *deviation(), sc = *deviation();
  const float sb = kind == 't' || kind == 'h' || kind == 'c' ? sa : *deviation();
  const float sal = kind == 'a' ? *deviation() : 0.0f;
  const float sbe = kind == 'a' || kind == 'm' ? *deviation() : 0.0f;
  const float sga = kind == 'a' ? *deviation() : 0.0f;
  Cell_Type cell;
  cm::set_crystal_cell({a, b, kind == 'c' ? a : c}, {alpha, beta, gamma}, cell, std::nullopt,
                       cm::Vec3<float>{sa, sb, kind == 'c' ? sa : sc}, cm::Vec3<float>{sal, sbe, sga});
  RC_PRE(!cm::crys_error);
  return cell;
}

Structure_Atom_Type atom_in(const Group_Symmetry_Type& group) {
  Structure_Atom_Type a;
  a.label = *label();
  a.chem_symbol = *element();
  a.scatterer_symbol = a.chem_symbol;
  // The allowances a reader takes the coordinates with, as the writers
  // write them: the deviations (value(digits) of a CIF or QZF file, the
  // digits of a deviation rounded up), the five decimals at least of a value
  // written without one (a SHELX file), or none (digits that give a placed
  // value back); each coordinate with the least and the most of them, in
  // every combination, the deviations themselves first.
  const auto allowances_of = [](const std::array<float, 3>& sd) {
    const double five_decimals = 5.0e-6;
    std::array<double, 3> most{};
    for (std::size_t k = 0; k < 3; ++k)
      most[k] = std::max(static_cast<double>(sd[k]) + structure_files_test::half_unit_of_deviation(sd[k]),
                         five_decimals);
    std::vector<std::array<double, 3>> sets{{sd[0], sd[1], sd[2]}};
    for (int combination = 0; combination < 8; ++combination)
      sets.push_back({combination & 1 ? most[0] : 0.0, combination & 2 ? most[1] : 0.0,
                      combination & 4 ? most[2] : 0.0});
    return sets;
  };
  // A position whose site the digits its deviations leave, or another
  // allowance a reader takes it with, would change (one at the edge of what
  // its digits allow) reads back on another site: it is drawn again.
  const auto site_kept_by_digits = [&](const Structure_Atom_Type& atom) {
    // Each coordinate as its digits may write it: the multiples of its last
    // unit on either side, or the value itself.
    std::array<std::array<float, 3>, 3> written{};
    for (std::size_t k = 0; k < 3; ++k) {
      const double unit = 2.0 * structure_files_test::half_unit_of_deviation(atom.x_std[k]);
      const double x = atom.x[k];
      written[k] = unit > 0.0 ? std::array<float, 3>{static_cast<float>(std::floor(x / unit) * unit),
                                                     static_cast<float>(std::ceil(x / unit) * unit), atom.x[k]}
                              : std::array<float, 3>{atom.x[k], atom.x[k], atom.x[k]};
    }
    for (const std::array<double, 3>& allowance : allowances_of(atom.x_std))
      for (int combination = 0; combination < 27; ++combination) {
        const std::array<float, 3> y{written[0][combination % 3], written[1][combination / 3 % 3],
                                     written[2][combination / 9]};
        if (cs::site_within(y, group, {allowance[0], allowance[1], allowance[2]}).multiplicity != atom.mult)
          return false;
      }
    return true;
  };
  for (int tries = 0;; ++tries) {
    RC_PRE(tries < 20);
    for (std::size_t k = 0; k < 3; ++k) {
      // Mostly in and around the cell, sometimes far out (a value wider
      // than the usual fields).
      a.x[k] = *rc::gen::weightedOneOf<float>({{6, real_between(-1.0, 2.0)}, {1, real_between(-3000.0, 3000.0)}});
      a.x_std[k] = *deviation();
    }
    // An atom drawn within its deviations of a special position is placed
    // on it, as the readers place it; its coordinates, tied by the site, are
    // written whole (no deviation to round them to), so that the file gives
    // back the same site.
    const std::array<float, 3> drawn = a.x;
    a.mult = detail::place_on_site(a, group, allowances_of(a.x_std).front());
    if (a.x != drawn) a.x_std = {};
    if (group.Multiplicity < 1 || site_kept_by_digits(a)) break;
  }
  a.occ = *occupancy();
  a.occ_std = *deviation();
  if (*rc::gen::inRange(0, 3) == 0) {
    a.thermal_kind = "aniso";
    a.aniso_kind = "u_ij";
    for (std::size_t k = 0; k < 6; ++k) {
      a.u[k] = *displacement();
      if (k >= 3 && *rc::gen::arbitrary<bool>()) a.u[k] = -a.u[k];
      a.u_std[k] = *deviation();
    }
  } else {
    a.thermal_kind = "isotr";
    a.aniso_kind = "u_ij";
    a.biso = static_cast<float>(*displacement() * tlvr::math_general::eight_pi2);
    a.biso_std = static_cast<float>(*deviation() * tlvr::math_general::eight_pi2);
  }
  return a;
}

// A structure in one of the settings with 1 to 20 atoms.
rc::Gen<Structure> structure() {
  return rc::gen::exec([] {
    const Setting setting = *rc::gen::elementOf(settings());
    Structure s;
    cs::set_spacegroup(setting.symbol, s.group);
    RC_PRE(!cs::symm_error && s.group.Multiplicity > 0);
    s.cell = cell_for(setting.cell);
    const int n = *rc::gen::inRange(1, 21);
    for (int i = 0; i < n; ++i) s.atoms.atom.push_back(atom_in(s.group));
    s.atoms.natoms = n;
    return s;
  });
}

// ---- Comparisons --------------------------------------------------------------------

// Within a few roundings of single precision: what a conversion the reader
// or the writer makes (B to U, U to beta, a site factor) gives back.
bool close(double back, double value) {
  return std::fabs(back - value) <= 6.0e-7 * std::fabs(value) + 1.0e-37;
}

// A value as written with its deviation (to the deviation's digits) or
// without (exactly, `converted` allowing the roundings of a conversion).
bool as_written(float back, float value, float sd, bool converted = false) {
  if (structure_files_test::half_unit_of_deviation(sd) == 0.0) return converted ? close(back, value) : back == value;
  return std::fabs(back - value) <= structure_files_test::half_unit_of_deviation(sd) * (1.0 + 1.0e-5) +
                                        6.0e-7 * std::max(1.0f, std::fabs(value));
}

// The deviation as written: rounded to its 2 to 19 units.
bool deviation_as_written(float back, float sd, bool converted = false) {
  const double unit = 2.0 * structure_files_test::half_unit_of_deviation(sd);
  if (unit == 0.0) return back == 0.0f || (converted ? close(back, sd) : back == sd);
  return std::fabs(back - sd) <= 0.5 * unit * (1.0 + 1.0e-5) + 6.0e-7 * sd;
}

std::string number_text(double v) {
  std::ostringstream os;
  os.precision(9);
  os << v;
  return os.str();
}

struct Format_Rules {
  bool deviations = true;       // the format writes standard deviations
  bool occupancy_factor = false;  // written as the chemical occupancy, read back as the factor
  bool b_converted = false;       // Biso written as U
  bool moments = false;           // the moment and the charge are written
  bool far_coordinates_into_cell = false;  // beyond -5 to 5 written as x - floor(x)
};

// The first difference between the structure read back and the one written,
// "" when there is none: the cell and the group, then atom for atom the
// label the writer writes, the element, the position, the occupancy and the
// displacements, each to the digits written.
std::string difference(const Structure& back, const Structure& s, const std::vector<std::string>& labels,
                       const Format_Rules& rules) {
  for (std::size_t k = 0; k < 3; ++k) {
    const float sl = rules.deviations ? s.cell.Lengths_Sig[k] : 0.0f;
    const float sa = rules.deviations ? s.cell.Angles_Sig[k] : 0.0f;
    if (!as_written(back.cell.Lengths[k], s.cell.Lengths[k], sl))
      return "cell length " + std::to_string(k + 1) + ": " + number_text(back.cell.Lengths[k]) + " for " +
             number_text(s.cell.Lengths[k]);
    if (!as_written(back.cell.Angles[k], s.cell.Angles[k], sa))
      return "cell angle " + std::to_string(k + 1) + ": " + number_text(back.cell.Angles[k]) + " for " +
             number_text(s.cell.Angles[k]);
    if (!deviation_as_written(back.cell.Lengths_Sig[k], s.cell.Lengths_Sig[k]))
      return "cell length deviation " + std::to_string(k + 1) + ": " + number_text(back.cell.Lengths_Sig[k]) +
             " for " + number_text(s.cell.Lengths_Sig[k]);
  }
  if (back.group.Multiplicity != s.group.Multiplicity || !detail::holds_operators(back.group, s.group) ||
      !detail::holds_operators(s.group, back.group))
    return "group '" + cs::hm_symbol_with_setting(back.group) + "' for '" + cs::hm_symbol_with_setting(s.group) + "'";
  if (back.atoms.natoms != s.atoms.natoms)
    return std::to_string(back.atoms.natoms) + " atoms for " + std::to_string(s.atoms.natoms);
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.atoms.natoms); ++i) {
    const Structure_Atom_Type& a = s.atoms.atom[i];
    const Structure_Atom_Type& b = back.atoms.atom[i];
    const std::string at = "atom " + std::to_string(i + 1) + " [" + a.label + "]: ";
    if (b.label != labels[i]) return at + "label [" + b.label + "] for [" + labels[i] + "]";
    if (b.chem_symbol != a.chem_symbol) return at + "element " + b.chem_symbol + " for " + a.chem_symbol;
    // Moved into the cell, a position on a special position is placed on
    // it again, within the rounding single precision gave it far out, from
    // the coordinates written, which single precision holds closer to the
    // cell than the far ones.
    std::array<float, 3> written = a.x;
    std::array<double, 3> rounding{};
    bool moved = false;
    for (std::size_t k = 0; k < 3; ++k) {
      const float x = a.x[k];
      if (!rules.far_coordinates_into_cell || !(std::fabs(x) > 5.0f)) continue;
      written[k] = static_cast<float>(static_cast<double>(x) - std::floor(static_cast<double>(x)));
      rounding[k] = 0.5 * (static_cast<double>(std::nextafter(std::fabs(x), 1.0e30f)) - std::fabs(x));
      moved = true;
    }
    if (moved && a.mult < s.group.Multiplicity)
      written = cs::site_within(written, s.group, {rounding[0], rounding[1], rounding[2]}).position;
    for (std::size_t k = 0; k < 3; ++k)
      if (const float x = written[k]; !as_written(b.x[k], x, rules.deviations ? a.x_std[k] : 0.0f))
        return at + "x" + std::to_string(k + 1) + " " + number_text(b.x[k]) + " for " + number_text(a.x[k]) + "(" +
               number_text(a.x_std[k]) + ")";
    // The CIF occupancy is the chemical one, the factor times M/m (m of the
    // position as read, which the digits of its deviation may move onto
    // another site): its deviation's digits are those of the written
    // occupancy.
    const auto site_factor = [&](const Structure_Atom_Type& atom, const Structure& in) {
      return rules.occupancy_factor ? static_cast<float>(atom.mult) / static_cast<float>(in.group.Multiplicity) : 1.0f;
    };
    const float scale = site_factor(a, s), scale_back = site_factor(b, back);
    const float occ_sd = rules.deviations ? a.occ_std : 0.0f;
    const bool occ_ok = rules.occupancy_factor
                            ? as_written(b.occ / scale_back, a.occ / scale, occ_sd / scale, true)
                            : as_written(b.occ, a.occ, occ_sd);
    if (!occ_ok)
      return at + "occupancy " + number_text(b.occ) + " for " + number_text(a.occ) + "(" + number_text(occ_sd) + ")";
    if (rules.deviations &&
        !deviation_as_written(b.occ_std / scale_back, a.occ_std / scale, rules.occupancy_factor))
      return at + "occupancy deviation " + number_text(b.occ_std) + " for " + number_text(a.occ_std);
    if (rules.moments && (b.moment != a.moment || b.charge != a.charge))
      return at + "moment " + number_text(b.moment) + " charge " + number_text(b.charge) + " for " +
             number_text(a.moment) + " " + number_text(a.charge);
    if (b.thermal_kind != a.thermal_kind) return at + "thermal kind " + b.thermal_kind + " for " + a.thermal_kind;
    if (a.thermal_kind == "aniso") {
      Structure_Atom_Type deviations = a, deviations_back = b;
      deviations.u = a.u_std;
      deviations_back.u = b.u_std;
      const auto ua = u_of(a, s.cell), ub = u_of(b, back.cell);
      const auto sa = u_of(deviations, s.cell), sb = u_of(deviations_back, back.cell);
      for (std::size_t k = 0; k < 6; ++k) {
        if (!as_written(ub[k], ua[k], rules.deviations ? sa[k] : 0.0f, true))
          return at + "U" + std::to_string(k + 1) + " " + number_text(ub[k]) + " for " + number_text(ua[k]) + "(" +
                 number_text(sa[k]) + ")";
        if (rules.deviations && !deviation_as_written(sb[k], sa[k], true))
          return at + "U" + std::to_string(k + 1) + " deviation " + number_text(sb[k]) + " for " + number_text(sa[k]);
      }
    } else {
      const double to_u = rules.b_converted ? tlvr::math_general::eight_pi2 : 1.0;
      if (!as_written(static_cast<float>(b.biso / to_u), static_cast<float>(a.biso / to_u),
                      rules.deviations ? static_cast<float>(a.biso_std / to_u) : 0.0f, rules.b_converted))
        return at + "Biso " + number_text(b.biso) + " for " + number_text(a.biso) + "(" + number_text(a.biso_std) +
               ")";
      if (rules.deviations && !deviation_as_written(static_cast<float>(b.biso_std / to_u),
                                                    static_cast<float>(a.biso_std / to_u), rules.b_converted))
        return at + "Biso deviation " + number_text(b.biso_std) + " for " + number_text(a.biso_std);
    }
  }
  return {};
}

std::vector<std::string> labels_of(const Structure& s) {
  std::vector<std::string> labels;
  for (const Structure_Atom_Type& a : s.atoms.atom) labels.push_back(a.label);
  return labels;
}

// A file of the tests' own folder, which the process removes at its end
// (its name holds the process number: the tests run side by side).
std::string scratch_file(const std::string& name) {
  static const tool_tests::Scratch_Directory folder("sf_properties");
  return (folder / name).string();
}

// ---- Writers read back ---------------------------------------------------------------

constexpr int qzf_unit = 79;

// Whether a QZF label can be written: bare, or between single or double
// quotes that no quote followed by a blank inside would end.
bool qzf_holds(const std::string& label) {
  const auto ends_inside = [&](char quote) { return label.find(std::string(1, quote) + ' ') != std::string::npos; };
  return !ends_inside('\'') || !ends_inside('"');
}

RC_GTEST_PROP(StructureWriterProperties, QzfFileReadsBackEveryStructure, ()) {
  Structure s = *structure();
  // The QZF atom line also holds a moment and a charge.
  for (Structure_Atom_Type& a : s.atoms.atom) {
    a.moment = *rc::gen::weightedOneOf<float>({{1, rc::gen::just(0.0f)}, {2, real_between(-12.0, 12.0)}});
    a.charge = static_cast<float>(*rc::gen::inRange(-3, 4));
  }
  init_err_structure_files();
  const std::vector<std::string> lines = structure_files_test::written_lines(
      qzf_unit, [&] { Write_QZF(qzf_unit, s.cell, s.group, s.atoms, "property"); });
  const bool holdable =
      std::all_of(s.atoms.atom.begin(), s.atoms.atom.end(), [](const auto& a) { return qzf_holds(a.label); });
  if (!holdable) {
    // A label no quote holds is refused, by name, and nothing is written.
    RC_ASSERT(structure_error);
    RC_ASSERT(lines.empty());
    return;
  }
  RC_ASSERT(!structure_error);
  const Structure back = structure_files_test::read_lines(lines, "property.qzf", "qzf");
  RC_ASSERT(structure_error_message == std::string());
  Format_Rules rules;
  rules.moments = true;
  RC_ASSERT(difference(back, s, labels_of(s), rules) == std::string());
}

RC_GTEST_PROP(StructureWriterProperties, CifFileReadsBackEveryStructure, ()) {
  const Structure s = *structure();
  const int kind = *rc::gen::inRange(0, 4);
  const std::string file = scratch_file("writer.cif");
  init_err_structure_files();
  write_cif_submission_form(file, kind, "property", s.cell, s.group, s.atoms);
  RC_ASSERT(!structure_error);
  const Structure back = read_structure(file, "cif");
  RC_ASSERT(structure_error_message == std::string());
  RC_ASSERT(difference(back, s, labels_of(s), {true, true, true}) == std::string());
}

RC_GTEST_PROP(StructureWriterProperties, ShelxFileReadsBackEveryStructureItHolds, ()) {
  const Structure s = *structure();
  const std::string file = scratch_file("writer.ins");
  std::filesystem::remove(file);
  init_err_structure_files();
  write_shx_ins_file(file, 2, "property", 0.71073f, 4, s.cell, s.group, s.atoms);
  // Displacements the format would read as codes (U beyond 5) are refused
  // before the file is written, naming the atom.
  const auto beyond = [&](const Structure_Atom_Type& a) {
    if (a.thermal_kind != "aniso") return a.biso / tlvr::math_general::eight_pi2_v<float> > 5.0f;
    const auto u = u_of(a, s.cell);
    return std::any_of(u.begin(), u.end(), [](float v) { return std::fabs(v) > 5.0f; });
  };
  const auto refused = std::find_if(s.atoms.atom.begin(), s.atoms.atom.end(), beyond);
  if (refused != s.atoms.atom.end()) {
    RC_ASSERT(structure_error);
    RC_ASSERT(structure_error_message.find(tlvr::string_utilities::printable_excerpt(refused->label)) !=
              std::string::npos);
    RC_ASSERT(!std::filesystem::exists(file));
    return;
  }
  RC_ASSERT(!structure_error);
  const std::vector<std::string> labels =
      shx_atom_labels(std::span(s.atoms.atom).first(static_cast<std::size_t>(s.atoms.natoms)), nullptr);
  const Structure back = read_structure(file, "shx");
  RC_ASSERT(structure_error_message == std::string());
  Format_Rules rules{false, false, true};
  rules.far_coordinates_into_cell = true;
  RC_ASSERT(difference(back, s, labels, rules) == std::string());
}

// An outside reader of CIF (gemmi, through the interpreter that holds the
// Debian package) reads the file: every data block with a cell, its cell
// and its sites (label, position, chemical occupancy, U, U_ij), each label
// written as the hexadecimal of its bytes. Exits with 77 without gemmi.
constexpr const char* gemmi_reader = R"(
import sys
try:
    import gemmi
except ImportError as missing:
    print("skipped:", missing)
    sys.exit(77)
for path in sys.argv[1:]:
    for block in gemmi.cif.read(path):
        if block.find_value("_cell_length_a") is None:
            continue
        st = gemmi.make_small_structure_from_block(block)
        c = st.cell
        print("cell", path, repr(c.a), repr(c.b), repr(c.c), repr(c.alpha), repr(c.beta), repr(c.gamma))
        for site in st.sites:
            a = site.aniso
            print("site", path, site.label.encode().hex() or "-", *(repr(v) for v in site.fract.tolist()),
                  repr(site.occ), repr(site.u_iso), int(a.nonzero()),
                  *(repr(v) for v in (a.u11, a.u22, a.u33, a.u12, a.u13, a.u23)))
)";

std::string from_hex(const std::string& hex) {
  std::string text;
  for (std::size_t k = 0; hex != "-" && k + 1 < hex.size(); k += 2)
    text += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  return text;
}

// Files of random structures, written by the CIF writer in each of its
// kinds, read by gemmi as our reader reads them: the same cell, and site for
// site the same label, position, chemical occupancy and displacements, to
// the last digit written.
TEST(StructureWriterProperties, GemmiReadsTheCifFilesOfRandomStructuresAsWeDo) {
  const tool_tests::Scratch_Directory dir("sf_properties_gemmi");
  tool_tests::write_file(dir / "reader.py", gemmi_reader);
  std::vector<std::string> args{(dir / "reader.py").string()};
  std::map<std::string, Structure> ours;
  const rc::Gen<Structure> random_structure = structure();
  for (std::uint64_t seed = 1; ours.size() < 40 && seed < 400; ++seed) {
    Structure s;
    try {
      s = random_structure(rc::Random(seed), static_cast<int>(seed % 100)).value();
    } catch (...) {
      continue;  // a case the generator discards
    }
    const std::string name = "s" + std::to_string(seed) + ".cif";
    init_err_structure_files();
    write_cif_submission_form((dir / name).string(), static_cast<int>(seed % 4), "random", s.cell, s.group, s.atoms);
    ASSERT_FALSE(structure_error) << structure_error_message;
    ours[name] = read_structure((dir / name).string(), "cif");
    ASSERT_FALSE(structure_error) << name << ": " << structure_error_message;
    args.push_back(name);
  }
  ASSERT_EQ(ours.size(), 40u) << "the generator gave too few structures";
  const tool_tests::Program_Run run = tool_tests::run_program("/usr/bin/python3", args, "", dir.path, 120);
  if (run.status == 77 || run.status == 127) GTEST_SKIP() << "no python3 with gemmi: " << run.output;
  ASSERT_EQ(run.status, 0) << run.output;
  std::map<std::string, int> sites;
  std::istringstream out(run.output);
  for (std::string line; std::getline(out, line);) {
    std::istringstream in(line);
    std::string what, name;
    in >> what >> name;
    ASSERT_TRUE(ours.count(name)) << line;
    const Structure& s = ours[name];
    if (what == "cell") {
      std::array<double, 6> c{};
      for (double& v : c) in >> v;
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(static_cast<float>(c[k]), s.cell.Lengths[k]) << line;
        EXPECT_EQ(static_cast<float>(c[k + 3]), s.cell.Angles[k]) << line;
      }
      continue;
    }
    ASSERT_EQ(what, "site") << line;
    const int i = sites[name]++;
    ASSERT_LT(i, s.atoms.natoms) << line;
    const Structure_Atom_Type& a = s.atoms.atom[static_cast<std::size_t>(i)];
    std::string hex;
    std::array<double, 3> x{};
    double occ = 0.0, u_iso = 0.0;
    int aniso = 0;
    std::array<double, 6> u{};
    in >> hex >> x[0] >> x[1] >> x[2] >> occ >> u_iso >> aniso;
    for (double& v : u) in >> v;
    ASSERT_FALSE(in.fail()) << line;
    EXPECT_EQ(from_hex(hex), a.label) << line;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(static_cast<float>(x[k]), a.x[k]) << line;
    const double chemical = a.occ * s.group.Multiplicity / static_cast<double>(a.mult);
    EXPECT_TRUE(close(occ, chemical)) << line << ": ours " << chemical;
    // gemmi gives an anisotropic row to the first site of its label: a
    // label given twice is compared by its position and occupancy alone.
    const bool repeated = std::count_if(s.atoms.atom.begin(), s.atoms.atom.end(), [&](const Structure_Atom_Type& o) {
                            return o.label == a.label;
                          }) > 1;
    if (repeated) continue;
    if (a.thermal_kind == "aniso") {
      ASSERT_EQ(aniso, 1) << line;
      const auto ua = u_of(a, s.cell);
      for (std::size_t k = 0; k < 6; ++k)
        EXPECT_TRUE(close(u[k], ua[k]) || (ua[k] == 0.0f && u[k] == 0.0)) << line << ": ours U" << k + 1 << " " << ua[k];
    } else {
      EXPECT_TRUE(close(u_iso, a.biso / tlvr::math_general::eight_pi2)) << line << ": ours B " << a.biso;
    }
  }
  for (const auto& [name, s] : ours) EXPECT_EQ(sites[name], s.atoms.natoms) << name << "\n" << run.output;
}

// ---- Good files typed any way ----------------------------------------------------------

// A fixture that reads: its lines, the mode and block it is read in, and
// the structure it gives.
struct Fixture {
  std::string name;
  std::string mode;  // "cif", "shx" or "qzf"
  int block = 1;
  std::vector<std::string> lines;
  Structure structure;
};

void showValue(const Fixture& f, std::ostream& os) { os << f.name << " block " << f.block; }

// Every block of every structure fixture that reads.
const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> all = [] {
    std::vector<Fixture> found;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir)) {
      const std::string ext = entry.path().extension().string();
      const std::string mode = ext == ".cif" ? "cif" : ext == ".res" ? "shx" : ext == ".qzf" ? "qzf" : "";
      if (mode.empty()) continue;
      const std::string name = entry.path().filename().string();
      const std::vector<std::string> lines = structure_files_test::fixture_lines(name);
      int blocks = 1;
      if (mode == "cif") blocks = std::max<int>(1, static_cast<int>(detail::cif_phase_blocks(lines).size()));
      if (mode == "qzf")
        blocks = std::max<int>(1, static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                                 return tlvr::text::starts_with_nocase(tlvr::text::stripped(l), "phase_");
                               })));
      for (int block = 1; block <= blocks; ++block) {
        init_err_structure_files();
        const Structure s = read_structure(entry.path().string(), mode, block);
        if (!structure_error) found.push_back({name, mode, block, lines, s});
      }
    }
    std::sort(found.begin(), found.end(),
              [](const Fixture& a, const Fixture& b) { return std::tie(a.name, a.block) < std::tie(b.name, b.block); });
    return found;
  }();
  return all;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// The tokens of a line as the format cuts them: words between blanks and
// tabs; a CIF or QZF word opening with a quote runs to the same quote
// followed by a blank or the end; a comment (CIF "#" opening a word, QZF
// "#" outside quotes, SHELX "!") is one token to the end of the line.
struct Token_Place {
  std::size_t begin = 0, size = 0;
};
std::vector<Token_Place> token_places(std::string_view line, const std::string& mode) {
  std::vector<Token_Place> tokens;
  std::size_t pos = 0;
  for (;;) {
    while (pos < line.size() && blank(line[pos])) ++pos;
    if (pos >= line.size()) return tokens;
    const char c = line[pos];
    std::size_t end = pos;
    if ((c == '#' && mode != "shx") || (c == '!' && mode == "shx")) {
      end = line.size();
    } else if ((c == '\'' || c == '"') && mode != "shx") {
      end = pos + 1;
      while (end < line.size() && !(line[end] == c && (end + 1 == line.size() || blank(line[end + 1])))) ++end;
      end = std::min(end + 1, line.size());
    } else {
      while (end < line.size() && !blank(line[end])) {
        // A comment opens inside a bare word: the word ends before it.
        if ((line[end] == '!' && mode == "shx") || (line[end] == '#' && mode == "qzf")) break;
        ++end;
      }
    }
    tokens.push_back({pos, end - pos});
    pos = end;
  }
}

std::vector<std::string> tokens_of(std::string_view line, const std::string& mode) {
  std::vector<std::string> tokens;
  for (const Token_Place& t : token_places(line, mode)) tokens.emplace_back(line.substr(t.begin, t.size));
  return tokens;
}

// A run of blanks and tabs, at least `least` long.
std::string white_space(int least) {
  const int n = *rc::gen::inRange(least, 4);
  std::string run;
  for (int k = 0; k < n; ++k) run += *rc::gen::elementOf(std::string(" \t"));
  return run;
}

// A comment line of the format, longer than any line a writer puts out.
std::string long_comment(const std::string& mode) {
  const std::string text(static_cast<std::size_t>(*rc::gen::inRange(140, 400)), 'c');
  if (mode == "cif") return "# " + text + " data_x loop_ _cell_length_a 1";
  if (mode == "shx") return *rc::gen::arbitrary<bool>() ? "REM " + text + " CELL 1 2 3" : "! " + text;
  return "! " + text + " Cell 1 2 3 90 90 90";
}

// Keywords whose text after them is a symbol, an operator or a title, kept
// as written.
bool free_text_line(const std::string& first, const std::string& mode) {
  const std::string key = tlvr::string_utilities::u_case(first);
  if (mode == "shx") return key == "TITL" || key == "REM" || key == "SYMM";
  if (mode == "qzf")
    return key.starts_with("TITLE") || key == "SPGR" || key == "SPACEG" || key == "SYMM" || key == "GEN" ||
           key.starts_with("PHASE_") || key.starts_with("!");
  return false;
}

// The lines of the file typed another way: other blanks and tabs between
// the tokens and around the lines, CIF lines broken between any tokens,
// SHELX lines continued with "=", long comment lines between the lines
// where the grammar passes them over.
std::vector<std::string> retyped(const Fixture& f) {
  std::vector<std::string> out;
  bool in_text_field = false;
  bool continued = false;  // SHELX: the line before ends with "="
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const std::string& line = f.lines[i];
    const bool next_is_aniso =
        f.mode == "qzf" && i + 1 < f.lines.size() &&
        [&] {
          const std::string next = tlvr::string_utilities::u_case(tlvr::text::stripped(f.lines[i + 1]));
          return next.starts_with("U_IJ") || next.starts_with("B_IJ") || next.starts_with("BETA");
        }();
    if (f.mode == "cif" && !line.empty() && line.front() == ';') in_text_field = !in_text_field;
    const bool text_field_line = f.mode == "cif" && (in_text_field || (!line.empty() && line.front() == ';'));
    if (text_field_line) {
      out.push_back(line);
      continue;
    }
    const std::vector<std::string> tokens = tokens_of(line, f.mode);
    // A comment line may go (so that a byte-order mark meets a header).
    const bool comment_line = !tokens.empty() && tokens.size() == 1 &&
                              (tokens.front().front() == (f.mode == "cif" ? '#' : '!'));
    if (comment_line && *rc::gen::arbitrary<bool>()) continue;
    std::string typed;
    if (tokens.empty()) {
      typed = *rc::gen::arbitrary<bool>() ? white_space(0) : "";
    } else if (free_text_line(tokens.front(), f.mode)) {
      const std::size_t key_end = line.find(tokens.front()) + tokens.front().size();
      const std::string rest(tlvr::text::stripped(line.substr(key_end)));
      typed = tokens.front() + (rest.empty() ? "" : white_space(1) + rest);
    } else {
      // SHELX continues a line with "=" between two of its tokens.
      std::size_t split = tokens.size();
      const bool has_comment = tokens.back().front() == '!';
      if (f.mode == "shx" && tokens.size() >= 2 && !has_comment && tokens.back() != "=" &&
          *rc::gen::inRange(0, 3) == 0)
        split = static_cast<std::size_t>(*rc::gen::inRange<int>(1, static_cast<int>(tokens.size())));
      for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (k == split) {
          out.push_back(typed + white_space(1) + "=" + white_space(0));
          typed = white_space(1);
        } else if (k > 0) {
          // A CIF value may stand on the next line, but one opening with
          // ";" there would open a text field.
          const bool may_break = f.mode == "cif" && tokens[k].front() != ';';
          if (may_break && *rc::gen::inRange(0, 4) == 0) {
            out.push_back(typed);
            typed = white_space(0);
          } else {
            typed += white_space(1);
          }
        }
        typed += tokens[k];
      }
      // Lines are indented where the grammar allows it (a SHELX line opening
      // with a blank continues the one before).
      if (f.mode != "shx" && typed.front() != ' ' && typed.front() != '\t' &&
          *rc::gen::arbitrary<bool>())
        typed = white_space(1) + typed;
    }
    typed += *rc::gen::inRange(0, 4) == 0 ? white_space(1) : "";
    out.push_back(typed);
    continued = f.mode == "shx" && !tokens.empty() && tokens.back() == "=";
    // A comment line, where it parts no atom from its anisotropic line and
    // no SHELX line from its continuation.
    if (!next_is_aniso && !continued && *rc::gen::inRange(0, 6) == 0) out.push_back(long_comment(f.mode));
  }
  return out;
}

// The text of the lines as a file: LF or CRLF line ends, with or without a
// byte-order mark.
std::string file_text(const std::vector<std::string>& lines, bool crlf, bool bom) {
  std::string text = bom ? "\xEF\xBB\xBF" : "";
  for (const std::string& l : lines) text += l + (crlf ? "\r\n" : "\n");
  return text;
}

// Two readings give the same structure, value for value.
std::string reading_difference(const Structure& back, const Structure& s) {
  if (back.cell.Lengths != s.cell.Lengths || back.cell.Angles != s.cell.Angles ||
      back.cell.Lengths_Sig != s.cell.Lengths_Sig || back.cell.Angles_Sig != s.cell.Angles_Sig)
    return "another cell";
  if (back.group.Multiplicity != s.group.Multiplicity || !detail::holds_operators(back.group, s.group) ||
      !detail::holds_operators(s.group, back.group))
    return "group '" + cs::hm_symbol_with_setting(back.group) + "' for '" + cs::hm_symbol_with_setting(s.group) + "'";
  if (back.atoms.natoms != s.atoms.natoms)
    return std::to_string(back.atoms.natoms) + " atoms for " + std::to_string(s.atoms.natoms);
  for (std::size_t i = 0; i < static_cast<std::size_t>(s.atoms.natoms); ++i)
    if (!(back.atoms.atom[i] == s.atoms.atom[i])) {
      std::ostringstream os;
      Structure one = s, other = back;
      one.atoms.atom = {s.atoms.atom[i]};
      other.atoms.atom = {back.atoms.atom[i]};
      one.atoms.natoms = other.atoms.natoms = 1;
      structure_files_test::showValue(other, os);
      os << "for ";
      structure_files_test::showValue(one, os);
      return "atom " + std::to_string(i + 1) + " [" + back.atoms.atom[i].label + "] [" + back.atoms.atom[i].info +
             "] for [" + s.atoms.atom[i].label + "] [" + s.atoms.atom[i].info + "]: " + os.str();
    }
  return {};
}

RC_GTEST_PROP(StructureReaderProperties, AGoodFileTypedAnyWayReadsTheSame, ()) {
  const Fixture& f = *rc::gen::elementOf(fixtures());
  const std::vector<std::string> lines = retyped(f);
  const bool crlf = *rc::gen::arbitrary<bool>(), bom = *rc::gen::arbitrary<bool>();
  const std::string path = scratch_file("retyped." + f.mode);
  tool_tests::write_file(path, file_text(lines, crlf, bom));
  RC_LOG() << f.name << " block " << f.block << (crlf ? " CRLF" : "") << (bom ? " BOM" : "") << "\n"
           << file_text(lines, false, false);
  init_err_structure_files();
  const Structure back = read_structure(path, f.mode, f.block);
  RC_ASSERT(structure_error_message == std::string());
  RC_ASSERT(reading_difference(back, f.structure) == std::string());
}

// ---- Damaged files ----------------------------------------------------------------------

// The lines of the fixture that hold its data: no comment, no text field,
// nothing after a SHELX HKLF or END line, no title, symbol or operator text.
std::vector<std::size_t> data_lines(const Fixture& f) {
  std::vector<std::size_t> found;
  bool in_text_field = false;
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const std::string& line = f.lines[i];
    if (f.mode == "cif" && !line.empty() && line.front() == ';') {
      in_text_field = !in_text_field;
      continue;
    }
    if (in_text_field) continue;
    const std::vector<std::string> tokens = tokens_of(line, f.mode);
    if (tokens.empty() || free_text_line(tokens.front(), f.mode)) continue;
    const char first = tokens.front().front();
    if (first == '#' || first == '!') continue;
    const std::string key = tlvr::string_utilities::u_case(tokens.front());
    if (f.mode == "shx" && (key == "HKLF" || key == "END")) break;
    found.push_back(i);
  }
  return found;
}

// Words that are no number where a number stands (1e39 none a real holds).
const std::vector<std::string>& garbage_words() {
  static const std::vector<std::string> all = {"3..5", "1e", "0.5abc", "1.2.3", "--1", "x1", "0.1(", "(2)",
                                               "1e39", "12a", "0.3(4", "+-2", "1,5"};
  return all;
}

// Whether the message names the line (numbered from 1).
bool names_line(const std::string& message, std::size_t line);

// Whether the message names the line (numbered from 1), or, for a SHELX
// continuation line, the line it continues (where the atom is named).
bool names_damaged_line(const Fixture& f, const std::string& message, std::size_t line) {
  if (names_line(message, line + 1)) return true;
  // A CIF row may run over lines: a loop that loses values says where it
  // ends in the middle of a row.
  if (f.mode == "cif" && message.find("ends in the middle of a row") != std::string::npos) return true;
  std::size_t first = line;
  while (f.mode == "shx" && first > 0) {
    const std::vector<std::string> before = tokens_of(f.lines[first - 1], f.mode);
    if (before.empty() || before.back() != "=") break;
    --first;
  }
  return first != line && names_line(message, first + 1);
}

bool names_line(const std::string& message, std::size_t line) {
  const std::string lower = tlvr::string_utilities::l_case(message);
  const std::string number = std::to_string(line);
  for (std::size_t at = lower.find("line"); at != std::string::npos; at = lower.find("line", at + 1)) {
    std::size_t k = at + 4;
    while (k < lower.size() && lower[k] == ' ') ++k;
    if (lower.compare(k, number.size(), number) == 0 &&
        (k + number.size() == lower.size() || !std::isdigit(static_cast<unsigned char>(lower[k + number.size()]))))
      return true;
  }
  return false;
}

// What a refused read leaves: no part of a structure.
bool nothing_left(const Structure& s) {
  return s.atoms.natoms == 0 && s.atoms.atom.empty() && s.group.Multiplicity == 0 &&
         s.cell.Lengths == cm::Vec3<float>{} && s.cell.Angles == cm::Vec3<float>{};
}

Structure read_damaged(const Fixture& f, const std::vector<std::string>& lines, const std::string& damage) {
  const std::string path = scratch_file(damage + "." + f.mode);
  tool_tests::write_file(path, file_text(lines, false, false));
  RC_LOG() << f.name << " block " << f.block << " damaged:\n" << file_text(lines, false, false);
  init_err_structure_files();
  Structure back = read_structure(path, f.mode, f.block);
  RC_LOG() << "message: " << structure_error_message << "\n";
  return back;
}

// A number of a data line replaced by a word that is no number: the read
// is refused naming the line and the value, and leaves nothing, or, where
// the reader passes the item over, gives the undamaged structure.
RC_GTEST_PROP(StructureReaderProperties, ANumberReplacedByGarbageIsRefusedOrHarmless, ()) {
  const Fixture& f = *rc::gen::elementOf(fixtures());
  std::vector<std::pair<std::size_t, Token_Place>> numbers;
  for (const std::size_t i : data_lines(f))
    for (const Token_Place& t : token_places(f.lines[i], f.mode)) {
      float v = 0.0f, sd = 0.0f;
      if (detail::read_number(std::string_view(f.lines[i]).substr(t.begin, t.size), v, sd) ==
          detail::Number_Reading::read)
        numbers.push_back({i, t});
    }
  RC_PRE(!numbers.empty());
  const auto [line, place] = *rc::gen::elementOf(numbers);
  const std::string garbage = *rc::gen::elementOf(garbage_words());
  std::vector<std::string> lines = f.lines;
  lines[line].replace(place.begin, place.size, garbage);
  const Structure back = read_damaged(f, lines, "garbage");
  if (structure_error) {
    RC_ASSERT(names_damaged_line(f, structure_error_message, line));
    RC_ASSERT(structure_error_message.find(garbage) != std::string::npos ||
              structure_error_message.find("too large") != std::string::npos);
    RC_ASSERT(nothing_left(back));
  } else {
    RC_ASSERT(reading_difference(back, f.structure) == std::string());
  }
}

// A data line cut between two of its words: the read is refused naming the
// line and leaves nothing, or gives the undamaged structure; a line whose
// last values the grammar leaves out (a QZF or SHELX atom line beyond its
// coordinates, the SHELX lists of free variables and types, the sof of a
// PART line) is read as it
// stands, or refused where what it lost is missed (a free variable an atom
// names), leaving nothing.
RC_GTEST_PROP(StructureReaderProperties, ALineCutBetweenItsWordsIsRefusedOrHarmless, ()) {
  const Fixture& f = *rc::gen::elementOf(fixtures());
  std::vector<std::size_t> cuttable;
  for (const std::size_t i : data_lines(f))
    if (token_places(f.lines[i], f.mode).size() >= 2) cuttable.push_back(i);
  RC_PRE(!cuttable.empty());
  const std::size_t line = *rc::gen::elementOf(cuttable);
  const std::vector<Token_Place> places = token_places(f.lines[line], f.mode);
  const std::size_t keep = static_cast<std::size_t>(*rc::gen::inRange<int>(1, static_cast<int>(places.size())));
  std::vector<std::string> lines = f.lines;
  lines[line].resize(places[keep - 1].begin + places[keep - 1].size);
  const Structure back = read_damaged(f, lines, "cut_line");
  const std::string key = tlvr::string_utilities::u_case(tokens_of(f.lines[line], f.mode).front());
  const bool optional_values =
      (f.mode == "qzf" && key == "ATOM" && keep >= 6) ||
      (f.mode == "shx" && ((!detail::is_shelx_instruction(key) && keep >= 5) || key == "FVAR" || key == "SFAC" || key == "PART"));
  if (structure_error) {
    RC_ASSERT(optional_values || names_damaged_line(f, structure_error_message, line));
    RC_ASSERT(nothing_left(back));
  } else if (!optional_values) {
    RC_ASSERT(reading_difference(back, f.structure) == std::string());
  }
}

// The file cut at any byte: the read is refused and leaves nothing, or
// gives the atoms the file still holds, with the undamaged ones' labels and
// positions but for the last (which the cut may have reached). A cut
// inside a number, a symbol or an operator list may leave a shorter value
// the grammar reads as it stands.
RC_GTEST_PROP(StructureReaderProperties, AFileCutAnywhereIsRefusedOrReadsWhatItHolds, ()) {
  const Fixture& f = *rc::gen::elementOf(fixtures());
  const std::string whole = file_text(f.lines, false, false);
  const std::size_t cut = static_cast<std::size_t>(*rc::gen::inRange<int>(0, static_cast<int>(whole.size())));
  const std::string path = scratch_file("cut." + f.mode);
  tool_tests::write_file(path, whole.substr(0, cut));
  RC_LOG() << f.name << " block " << f.block << " cut at " << cut << ":\n" << whole.substr(0, cut);
  init_err_structure_files();
  const Structure back = read_structure(path, f.mode, f.block);
  if (structure_error) {
    RC_ASSERT(!structure_error_message.empty());
    RC_ASSERT(nothing_left(back));
    return;
  }
  RC_ASSERT(back.atoms.natoms <= f.structure.atoms.natoms);
  for (int i = 0; i + 1 < back.atoms.natoms; ++i) {
    RC_ASSERT(back.atoms.atom[static_cast<std::size_t>(i)].label ==
              f.structure.atoms.atom[static_cast<std::size_t>(i)].label);
    RC_ASSERT(back.atoms.atom[static_cast<std::size_t>(i)].x == f.structure.atoms.atom[static_cast<std::size_t>(i)].x);
  }
}

}  // namespace
