// The powder pattern of the job: the atoms in use (the job's, or a random
// supercell in P 1), the reflections and their structure factors, the
// pseudo-Voigt profile, the pattern file and the listing.
#include <algorithm>
#include <chrono>
#include <cmath>  // asin, cos, lround, sqrt
#include <complex>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>  // sysconf

#include "trindle.h"
#include "trindle_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"  // IOsWait
#include "tlvr_math_general.h"  // locate_r
#include "tlvr_message_boxes.h"
#include "tlvr_peak_shapes.h"
#include "tlvr_random_generators.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_factors.h"

namespace trindle {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
namespace sfac = tlvr::structure_factors;
namespace cs = tlvr::crystallographic_symmetry;
using tlvr::text::trimmed;

namespace {

constexpr double degrees_per_radian = 57.29577951308232;

// Shows the message and sets command_state to 1, but does not leave the caller: every caller has
// to return by itself after it, or the calculation would go on with unusable data.
void fail(const std::string& message) {
  tlvr::message_boxes::show_error_box(message);
  command_state = 1;
}

// One reflection's angles and widths, as the profile uses them.
struct Reflection_Widths {
  // Sine, cosine and tangent are those of theta, while two_theta is the full angle in degrees. hl
  // is the Lorentzian width in degrees. The Gaussian width stays squared, in degrees^2, because U,
  // V and W can make it negative: the guard must see the sign before a root is taken.
  float sin_theta, cos_theta, tan_theta, two_theta, hl, hg_squared;
};

// Turns a reflection's sin(theta)/lambda into its angle and its two widths, each a size term that
// grows as 1/cos(theta) plus the instrument's terms. With the default job and sin(theta) = 0.5,
// two_theta is 60, hl is 0.0211 + 0.0009 = 0.0219 and hg_squared is 0.0004 + 0.12 - 0.0049 =
// 0.1156, a Gaussian width of 0.34 degrees.
Reflection_Widths widths_of(const Powder_Pattern_Job& j, float stl) {
  Reflection_Widths r{};
  // Size broadening in degrees: the factor turns lambda/size from radians. For 1.56 and 4900
  // angstrom this is 0.01824.
  const double c_l = static_cast<double>(j.lambda) * degrees_per_radian / j.size_l;
  const double c_g = static_cast<double>(j.lambda) * degrees_per_radian / j.size_g;
  r.sin_theta = stl * j.lambda;
  // The absolute value here and the clamp below keep the root and the arcsine defined when
  // sin(theta) comes out a little above 1, as rounding can make it near 2theta = 180.
  r.cos_theta = std::sqrt(std::abs(1.0f - r.sin_theta * r.sin_theta));
  r.tan_theta = r.sin_theta / r.cos_theta;
  const float s = std::clamp(r.sin_theta, -1.0f, 1.0f);
  r.two_theta = static_cast<float>(2.0 * std::asin(s) * degrees_per_radian);
  const float cl = static_cast<float>(c_l), cg = static_cast<float>(c_g);
  r.hl = cl / r.cos_theta + j.x * r.tan_theta;
  r.hg_squared = cg * cg / (r.cos_theta * r.cos_theta) + j.w + (j.u * r.tan_theta + j.v) * r.tan_theta;
  return r;
}

// The atoms in use: a copy of the job's atoms in the job's cell and group.
bool copy_job_atoms(int& multiplicity) {
  bool error = false;
  tlvr::atom_lists::Allocate_Atom_List(job.atoms.natoms, atoms_in_use, &error);
  if (error) {
    fail("Error allocating the atom list");
    return false;
  }
  // Bounded by natoms and by the vector's own size, so a count larger than the stored atoms does
  // not read past them.
  for (int i = 0; i < job.atoms.natoms && i < static_cast<int>(job.atoms.atom.size()); ++i)
    atoms_in_use.atom[static_cast<std::size_t>(i)] = job.atoms.atom[static_cast<std::size_t>(i)];
  cell_in_use = job.cell;
  group_in_use = job.group;
  // Only a starting value for the size of the reflection list. With 24 reduced operators it is 48;
  // the caller enlarges the list when the estimate turns out too small.
  multiplicity = 2 * job.group.Num_Reduced;
  return true;
}

// The seed of the supercell displacements: the fixed one, or the clock.
void seed_displacements() {
  std::vector<int> seed(static_cast<std::size_t>(std::max(1, tlvr::random_generators::random_seed_size())), 0);
  // A fixed seed need not have the generator's length: a shorter one leaves the remaining words 0,
  // and the surplus of a longer one is ignored.
  if (supercell_seed) {
    std::copy_n(supercell_seed->begin(), std::min(seed.size(), supercell_seed->size()), seed.begin());
  } else {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    for (std::size_t k = 0; k < seed.size(); ++k)
      seed[k] = static_cast<int>((static_cast<unsigned long long>(now) >> (7 * k)) ^ (0x9E3779B9u * (k + 1)));
  }
  tlvr::random_generators::put_random_seed(seed);
}

// The atoms in use: N1 x N2 x N3 cells of every atom of the unit cell, each
// displaced at random inside a box of side job.random_b, in P 1.
bool build_supercell(int& multiplicity) {
  // The box is centred on the ideal position, so half its side is the largest shift along each
  // axis. Dividing by the cell lengths gives fractions of the small cell: a side of 0.2 in a cell
  // of 4 angstrom gives 0.025.
  const float h = 0.5f * job.random_b;
  const float bx = h / job.cell.Lengths[0], by = h / job.cell.Lengths[1], bz = h / job.cell.Lengths[2];
  // The supercell keeps the angles and multiplies each edge: 3 cells of 3.9 angstrom make an edge
  // of 11.7. The job's own cell stays unchanged, since the listing prints both.
  tlvr::crystal_metrics::Vec3<float> lengths{};
  for (int k = 0; k < 3; ++k)
    lengths[static_cast<std::size_t>(k)] =
        static_cast<float>(job.supercell_n[static_cast<std::size_t>(k)]) * job.cell.Lengths[static_cast<std::size_t>(k)];
  tlvr::crystal_metrics::set_crystal_cell(lengths, job.cell.Angles, cell_in_use);

  // One ideal position of the unit cell, in fractions of the small cell, with what its copies
  // need. The list is made once and then repeated for every cell of the supercell.
  struct Position {
    tlvr::math_3d::Vec3<float> x;
    std::string chem;
    float biso;
  };
  std::vector<Position> positions;
  for (int i = 0; i < job.atoms.natoms && i < static_cast<int>(job.atoms.atom.size()); ++i) {
    const auto& atom = job.atoms.atom[static_cast<std::size_t>(i)];
    int mult = 0;
    std::vector<tlvr::math_3d::Vec3<float>> orbit;
    // P 1 has no symmetry to generate equivalent atoms, so each atom's whole orbit in the job's
    // group has to be written out as separate positions first.
    cs::get_orbit(atom.x, job.group, mult, orbit);
    for (int k = 0; k < mult && k < static_cast<int>(orbit.size()); ++k)
      positions.push_back({orbit[static_cast<std::size_t>(k)], std::string(trimmed(atom.chem_symbol)), atom.biso});
  }
  cs::set_spacegroup("P 1", group_in_use);

  // A list that would take more than half the machine's memory counts as one
  // that cannot be allocated: it would end the program rather than fail.
  const long long count = static_cast<long long>(job.supercell_n[0]) * job.supercell_n[1] * job.supercell_n[2] *
                          static_cast<long long>(positions.size());
  const long long memory = static_cast<long long>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGE_SIZE);
  // Where the system gives no memory size, only the limit of an int count remains.
  const long long room = memory > 0 ? memory / 2 / static_cast<long long>(sizeof(tlvr::atom_lists::Structure_Atom_Type))
                                    : std::numeric_limits<int>::max();
  // The count is held in 64 bits and tested before it is narrowed to the int that the allocation
  // takes. The allocation can then still fail in two ways, through its error flag or by an
  // exception, and both end in the same message.
  bool error = count > std::numeric_limits<int>::max() || count > room || count < 0;
  if (!error) {
    try {
      tlvr::atom_lists::Allocate_Atom_List(static_cast<int>(count), atoms_in_use, &error);
    } catch (const std::bad_alloc&) {
      error = true;
    }
  }
  if (error) {
    // Leaves an empty list rather than a partly built one or the atoms of an earlier calculation.
    atoms_in_use = Structure_Atom_List_Type{};
    fail("Error allocating the atom list");
    return false;
  }
  seed_displacements();
  std::size_t n = 0;
  const auto& sn = job.supercell_n;
  // The order of the loops is part of the result: the random numbers are drawn cell by cell and
  // atom by atom, so changing the nesting gives other displacements for the same fixed seed.
  for (int i = 0; i < sn[0]; ++i)
    for (int j = 0; j < sn[1]; ++j)
      for (int k = 0; k < sn[2]; ++k)
        for (const Position& p : positions) {
          // Three separate statements fix which number goes to x, y and z. As operands of one
          // expression their order of evaluation could be left to the compiler.
          const float r1 = tlvr::random_generators::random_uniform();
          const float r2 = tlvr::random_generators::random_uniform();
          const float r3 = tlvr::random_generators::random_uniform();
          auto& atom = atoms_in_use.atom[n++];
          // The label carries the zero-based cell indices, two digits each: Sr in cell 1, 0, 2
          // becomes "Sr_010002".
          atom.label = p.chem + "_" + fio::fmt("(3I2.2)", i, j, k);
          atom.chem_symbol = p.chem;
          atom.scatterer_symbol = p.chem;
          // 2r - 1 spreads the draw over -1 to 1, and the division turns small-cell fractions into
          // supercell ones. With 2 cells along x, i = 1, x = 0.5, bx = 0.025 and r1 = 0.75, the
          // result is (1 + 0.5 + 0.0125) / 2 = 0.75625.
          atom.x = {(static_cast<float>(i) + p.x[0] + (2.0f * r1 - 1.0f) * bx) / static_cast<float>(sn[0]),
                    (static_cast<float>(j) + p.x[1] + (2.0f * r2 - 1.0f) * by) / static_cast<float>(sn[1]),
                    (static_cast<float>(k) + p.x[2] + (2.0f * r3 - 1.0f) * bz) / static_cast<float>(sn[2])};
          atom.occ = 1.0f;
          atom.biso = p.biso;
        }
  // With multiplicity 1 the first list size in Calc_Powder_Pattern already equals its upper bound,
  // so the reflections of a supercell are generated in a single pass.
  multiplicity = 1;
  return true;
}

// The listing's head, the job's cell and group, and the supercell block.
void write_listing(int unit) {
  fio::write_record(unit, "");
  fio::write_record(unit, "");
  fio::write_record(unit, "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------");
  fio::write_record(unit, "                     ---- Version 0.1 April-2009----");
  fio::write_record(unit, "    ***********************************************************************");
  fio::write_record(unit, "    * Calculates powder diffraction patterns from a *.QZF or a *.CIF file *");
  fio::write_record(unit, "    ***********************************************************************");
  char date[32] = {};
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%d-%b-%Y", std::localtime(&now));
  fio::write_record(unit, std::string("                  Powder-pattern calculator of the suite, run of ") + date);
  fio::write_record(unit, "");
  // The job's own cell and group are printed even for a supercell; the enlarged cell follows
  // inside the supercell block.
  tlvr::crystal_metrics::write_crystal_cell(job.cell, unit);
  cs::write_spacegroup(job.group, unit);
  if (job.supercell_on) {
    fio::write_record(unit, "");
    fio::write_record(unit, " -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
    fio::write_record(unit, " -- The Effective Space Group after atom ramdomization is 'P 1' ");
    fio::write_formatted(unit, "(A,F8.4)", " -- Box side for atom generation in angstroms: ", job.random_b);
    fio::write_formatted(unit, "(A,I3,A,I3,A,I3)", "    SuperCell : ", job.supercell_n[0], " x ", job.supercell_n[1], " x ",
                         job.supercell_n[2]);
    const float h = 0.5f * job.random_b;
    fio::write_formatted(unit, "(A,3F9.5)", "    Fractional (Subcell) Box Values for atom generation: ",
                         h / job.cell.Lengths[0], h / job.cell.Lengths[1], h / job.cell.Lengths[2]);
    tlvr::crystal_metrics::write_crystal_cell(cell_in_use, unit);
    fio::write_record(unit, "");
    fio::write_record(unit, "    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
  }
  // Prints the atoms in use: the job's atoms, or with the supercell on, every displaced one, which
  // makes the listing long.
  tlvr::atom_lists::Print_Atom_List(atoms_in_use, 0, unit);
  fio::write_record(unit, " ");
  fio::write_record(unit, " ");
  fio::write_record(unit, "");
  fio::write_record(unit, job.job_type == 1 ? " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"
                                            : " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN ");
  // The peak areas follow the Lorentz factor alone: an X-ray pattern differs
  // from that of a diffractometer with its polarisation, which the listing
  // says.
  fio::write_record(unit, std::string(intensity_factor_text));
  fio::write_formatted(unit, "(A,4F10.5)", " => Resolution parameters UVWX: ", job.u, job.v, job.w, job.x);
  fio::write_formatted(unit, "(A,F10.5)", " => Lambda: ", job.lambda);
  fio::write_formatted(unit, "(A,F10.5,A)", " => Background level: ", job.background, " counts");
  fio::write_formatted(unit, "(A,2F10.2)", " => Lorentzian and Gaussian sizes: ", job.size_l, job.size_g);
  // The three numbers stand as start, step, end, the same order as in the second line of the
  // pattern file.
  fio::write_formatted(unit, "(A,3F10.5)", " => 2Theta range and step: ", job.thmin, job.step, job.thmax);
  fio::write_formatted(unit, "(A,F10.5)", " => Maximum sin(Theta)/Lambda (for generating reflections): ", job.s_max);
  // Needs the F_Calc, A_Part, B_Part and Phase that the calculation has put in the shared
  // reflection list, so the listing can only be written after the structure factors.
  if (job.save_reflections) sfac::print_structure_factors(unit, reflections, job.job_type == 1 ? "NUC" : "XRA");
}

// Opens a new file on a free unit; 0 when it cannot be created.
int open_output(const std::string& name) {
  int unit = 0;
  su::get_logunit(unit);
  // An existing file of this name is replaced. Having no free unit and failing to open both return
  // 0, which is never a valid unit here.
  if (unit < 1 || fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) return 0;
  return unit;
}

}  // namespace

int Pattern_Point_Count(float thmin, float thmax, float step) {
  const double n = (static_cast<double>(thmax) - thmin) / step + 1.02;
  if (!std::isfinite(n) || n >= static_cast<double>(tlvr::powder_patterns::max_pattern_points) + 1.0) return -1;
  return static_cast<int>(n);
}

// Returns the reason why the shared job cannot be profiled, or nothing when it can. It looks at
// the job and at the current reflection list, so what it can find depends on when it is called:
// with an empty list only range, wavelength and sizes are judged.
std::optional<std::string> Profile_Guard_Message() {
  // A step that is not above 0 never reaches the division; it counts as 0 points and gets the
  // message about no points.
  const int npts = job.step > 0.0f ? Pattern_Point_Count(job.thmin, job.thmax, job.step) : 0;
  const std::string range = "The 2Theta range from " + fio::fmt("(F0.4)", job.thmin) + " to " +
                            fio::fmt("(F0.4)", job.thmax) + " in steps of " + fio::fmt("(F0.4)", job.step);
  if (job.step > 0.0f && npts < 0)
    return range + " gives more than " + std::to_string(tlvr::powder_patterns::max_pattern_points) + " points";
  // Comparisons written as !(value > 0) here and below also refuse a NaN, which value <= 0 would
  // let through.
  if (!(job.step > 0.0f) || npts <= 0)
    return range + " gives no points: the step must be above 0 and Thmax not below Thmin";
  if (!(job.lambda > 0.0f)) return "The wavelength " + fio::fmt("(F0.5)", job.lambda) + " must be above 0";
  if (!(job.size_l > 0.0f) || !(job.size_g > 0.0f))
    return "The Lorentzian and Gaussian sizes " + fio::fmt("(F0.2,1X,F0.2)", job.size_l, job.size_g) + " must be above 0";
  for (int r = 0; r < reflections.Num_Refs && r < static_cast<int>(reflections.Ref.size()); ++r) {
    const auto& ref = reflections.Ref[static_cast<std::size_t>(r)];
    const Reflection_Widths w = widths_of(job, ref.Stl);
    const float hg = w.hg_squared >= 0.0f ? std::sqrt(w.hg_squared) : 0.0f;
    // Refuses a negative Gaussian square, a negative combined width (a negative X can make hl
    // negative) and non-finite values. For example U = 0.02, V = -0.2, W = 0.1 at tan(theta) = 1
    // give -0.08 before the size term.
    if (w.hg_squared < 0.0f || tlvr::peak_shapes::Tch_Sum(hg, w.hl) < 0.0f || !std::isfinite(w.hg_squared) ||
        !std::isfinite(w.hl))
      return "The width of reflection (" + fio::fmt("(3I4)", ref.Hkl) + ") at 2Theta = " + fio::fmt("(F0.3)", w.two_theta) +
             " is undefined with U, V, W, X = " + fio::fmt("(4(1X,F0.5))", job.u, job.v, job.w, job.x);
  }
  return std::nullopt;
}

// Builds the pattern anew and adds each reflection's peak to the points around it. It takes
// everything from its arguments, including j.rcell_volume, which must already hold the reciprocal
// volume of the cell in use: at the default of 0 every intensity would be 0.
void Calc_Pattern_Profile(const Powder_Pattern_Job& j, const Hkl_List_Type& list, Powder_Pattern_Type& pat) {
  pat = Powder_Pattern_Type{};
  const int npts = Pattern_Point_Count(j.thmin, j.thmax, j.step);
  tlvr::powder_patterns::New_Powder_Pattern(pat, npts);
  if (npts <= 0 || static_cast<int>(pat.x.size()) < npts || static_cast<int>(pat.calc.size()) < npts) return;

  std::string title = tlvr::text::cut_to(su::left_adjusted(j.title), 180);
  title = std::string(trimmed(title)) + " " + " => lambda,Ls,Gs: " + fio::fmt("(F7.4,2F7.1)", j.lambda, j.size_l, j.size_g);
  pat.title = tlvr::text::cut_to(title, 180);
  pat.scattering_variable = "2-Theta";
  pat.instrument = "Calculated Pattern";
  pat.x_min = j.thmin;
  pat.x_max = j.thmax;
  pat.y_min = 0.0f;
  pat.y_max = 0.0f;
  pat.spare = 1.0f;
  pat.monitor = 0.0f;
  pat.step = j.step;
  pat.t_sample = 300.0f;
  pat.t_setting = 300.0f;
  pat.npoints = npts;
  pat.constant_step = true;
  pat.conversion = {j.lambda, j.lambda, 0.0f, 0.0f, 0.0f};
  // Each position is computed from its index rather than by adding the step repeatedly, so
  // rounding errors do not build up along the range.
  for (int i = 0; i < npts; ++i) pat.x[static_cast<std::size_t>(i)] = j.thmin + static_cast<float>(i) * j.step;

  // The profile is computed in single precision.
  const std::vector<float> x(pat.x.begin(), pat.x.begin() + npts);
  for (int r = 0; r < list.Num_Refs && r < static_cast<int>(list.Ref.size()); ++r) {
    const auto& ref = list.Ref[static_cast<std::size_t>(r)];
    const Reflection_Widths w = widths_of(j, ref.Stl);
    // The clamp keeps the root real for a caller that has not run the guard; a width that is still
    // unusable makes the reflection be skipped below.
    const float hg = std::sqrt(std::max(w.hg_squared, 0.0f));
    float h = 0.0f, eta = 0.0f, q = 0.0f;
    tlvr::peak_shapes::Tch_Rule(hg, w.hl, h, eta, q);
    if (!(h > 0.0f) || !std::isfinite(h)) continue;
    // The more Lorentzian the peak, the longer its tails, so the range summed on each side grows
    // with eta from 25 to 90 times the width h. With eta = 0.3, n is 3 and the factor 45: a peak
    // of h = 0.2 degrees is summed over 9 degrees each way.
    const long n = std::lround(10.0f * eta);
    const float half_width = (n <= 2 ? 25.0f : n <= 5 ? 45.0f : n <= 7 ? 60.0f : 90.0f) * h;
    // Positions are counted from 1, hence the p - 1 in the loop. The limits are held inside the
    // pattern, so a peak beyond its end can still add its tail to the last points.
    const int j1 = std::max(tlvr::math_general::locate_r(x, npts, w.two_theta - half_width), 1);
    const int j2 = std::min(tlvr::math_general::locate_r(x, npts, w.two_theta + half_width), npts);
    // Multiplicity times |F|^2 times the Lorentz factor, scaled by half the reciprocal cell
    // volume. For multiplicity 8, volume 0.02, F = 10 and sin(theta) = 0.5 this is 8 / (0.866 x
    // 0.25) = 36.95.
    const float intensity = static_cast<float>(ref.Refl_Mult) * j.rcell_volume * ref.F_Calc * ref.F_Calc * 0.5f /
                            (w.cos_theta * w.sin_theta * w.sin_theta);
    const std::array<float, 2> shape{h, eta};
    for (int p = j1; p <= j2; ++p) {
      const std::size_t k = static_cast<std::size_t>(p - 1);
      pat.calc[k] += intensity * tlvr::peak_shapes::Pseudo_Voigt_Shape(pat.x[k] - w.two_theta, shape);
    }
  }
}

// Runs the steps in a fixed order, each using what the one before left in the shared working data:
// atoms, cell and group, then reflections, scattering tables, structure factors, profile and the
// two files. A step that fails reports through fail and ends the calculation there.
void Calc_Powder_Pattern() {
  command_state = 0;
  // 1. The atoms in use.
  int multiplicity = 0;
  if (!(job.supercell_on ? build_supercell(multiplicity) : copy_job_atoms(multiplicity))) return;

  // The range, wavelength and sizes first: they decide how many reflections there are.
  reflections = Hkl_List_Type{};
  // These are the same conditions the guard tests, and the reflection list has just been emptied,
  // so the guard is certain to return a message here and can be dereferenced. A new condition
  // added here needs its counterpart there.
  if (!(job.lambda > 0.0f) || !(job.step > 0.0f) || Pattern_Point_Count(job.thmin, job.thmax, job.step) <= 0 ||
      !(job.size_l > 0.0f) || !(job.size_g > 0.0f)) {
    fail(*Profile_Guard_Message());
    return;
  }

  // 2. The reflections.
  // The estimate from the general multiplicity falls short in groups whose
  // special reflections are many (a cubic group's low-angle families): a
  // list that fills it is made again with room to spare, up to the bound of
  // multiplicity 1, so that no reflection inside the range is lost.
  int capacity = tlvr::reflections_utilities::get_maxnumref(job.s_max, cell_in_use.Dir_Vol, std::nullopt, multiplicity);
  const int bound = tlvr::reflections_utilities::get_maxnumref(job.s_max, cell_in_use.Dir_Vol, std::nullopt, 1);
  for (;;) {
    tlvr::reflections_utilities::hkl_uni_refllist(cell_in_use, group_in_use, true, 0.0f, job.s_max, "s", capacity,
                                                  reflections);
    // A list that is exactly full may have been cut short, so only one with room left is accepted
    // as complete. At the bound the loop ends in any case.
    if (reflections.Num_Refs < capacity || capacity >= bound) break;
    // Doubles without passing the bound: from 100 with a bound of 1000 the sizes are 200, 400, 800
    // and then 1000.
    capacity = capacity > bound / 2 ? bound : 2 * capacity;
  }

  // 3. The scattering tables.
  const bool neutrons = job.job_type == 1;
  // Must follow the choice of atoms in use, whose list it is given. Only the X-ray tables are
  // given the wavelength.
  if (neutrons)
    sfac::init_single_sf_tables(atoms_in_use, "NUC");
  else
    sfac::init_single_sf_tables(atoms_in_use, "XRA", job.lambda);
  if (sfac::err_sfac) {
    fail(std::string(trimmed(sfac::err_sfac_mess)));
    return;
  }

  // 4. The structure factors: the longest step for a large supercell, during
  // which the window is repainted every tenth of a second (its messages wait).
  auto repainted = std::chrono::steady_clock::now();
  for (auto& ref : reflections.Ref) {
    if (std::chrono::steady_clock::now() - repainted > std::chrono::milliseconds(100)) {
      tlvr::gui_kit::IOsWait(0);
      repainted = std::chrono::steady_clock::now();
    }
    float q = 0.0f;
    std::complex<float> f;
    sfac::single_structure_factor("P", neutrons ? "N" : "X", ref.Hkl, ref.Stl * ref.Stl, atoms_in_use, group_in_use,
                                  q, {}, &f);
    // q is |F|^2; a value slightly below 0 from rounding counts as 0 instead of giving a NaN
    // amplitude.
    ref.F_Calc = std::sqrt(std::max(q, 0.0f));
    ref.A_Part = f.real();
    ref.B_Part = f.imag();
    ref.Phase = static_cast<float>(std::atan2(f.imag(), f.real()) * degrees_per_radian);
  }
  // The library's error flag is tested once for the whole loop, before any result is used.
  if (sfac::err_sfac) {
    fail(std::string(trimmed(sfac::err_sfac_mess)));
    return;
  }
  // The guard's second call: now that the reflections exist it can check the width of each one. It
  // comes before any output, so an undefined width leaves no file written.
  if (const auto guard = Profile_Guard_Message()) {
    fail(*guard);
    return;
  }

  // 5. and 6. The profile.
  job.rcell_volume = cell_in_use.Rec_Vol;
  Calc_Pattern_Profile(job, reflections, pattern);

  // 7. The pattern file: the profile plus the background.
  const std::string data_name(trimmed(job.output_data_name));
  std::vector<std::string> lines;
  lines.push_back("!" + std::string(trimmed(pattern.title)));
  lines.push_back(fio::fmt("(3F10.4)", pattern.x_min, pattern.step, pattern.x_max));
  std::vector<float> values(static_cast<std::size_t>(std::max(pattern.npoints, 0)));
  // The background goes only into the values written; pattern.calc keeps the pure profile.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = pattern.calc[i] + job.background;
  // Eight values to a line, the last line shorter: 2781 points make 347 full lines and one of 5.
  for (std::size_t i = 0; i < values.size(); i += 8) {
    const std::vector<float> row(values.begin() + static_cast<std::ptrdiff_t>(i),
                                 values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), i + 8)));
    lines.push_back(fio::fmt("(8F16.4)", row));
  }
  if (!Write_Text_File(data_name, lines)) {
    fail("The pattern file " + data_name + " cannot be written");
    return;
  }

  // 8. The listing.
  const std::string listing = std::string(trimmed(job.job_code)) + ".powder";
  const int unit = open_output(listing);
  if (unit == 0) {
    fail("The listing file " + listing + " cannot be written");
    return;
  }
  write_listing(unit);
  fio::flush_unit(unit);
  // The close is checked too, since buffered output may fail only when it is finally written, as
  // on a full disk.
  if (fio::close_unit(unit) != 0) fail("The listing file " + listing + " cannot be written");
}

}  // namespace trindle
