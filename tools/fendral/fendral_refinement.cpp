// The refinement of the stacking model against the observed pattern: the cost
// function that lm_dif calls, the model evaluation, the calculated pattern
// with its backgrounds, excluded regions and aberrations, the iteration
// report, the background-pattern files, and the refinement job of the driver.
#include <algorithm>
#include <cmath>

#include "fendral_internal.h"
#include "tlvr_math_general.h"
#include "tlvr_string_utilities.h"

namespace fendral {

using namespace detail;
namespace fio = tlvr::fortran_io;
namespace fe = tlvr::fendral;
namespace mg = tlvr::math_general;
namespace pp = tlvr::powder_patterns;
namespace lsq = tlvr::optimization_lsq;

namespace {

constexpr int profile_unit = 25;
constexpr int new_flts_unit = 27;
constexpr int background_unit = 29;
constexpr std::string_view error_line = " => Error calculating spectrum, please check the input parameters";
const std::string dashes = " " + std::string(96, '-');

// The stated count is cut to the shorter of x and y, so that loops over 1..n can index both arrays
// whatever npoints says. A negative count gives 0.
int npoints(const pp::Powder_Pattern_Type& p) {
  return std::clamp(p.npoints, 0, static_cast<int>(std::min(p.x.size(), p.y.size())));
}

// The name of slot entry k in its field of 20 characters.
std::string name20(int k) {
  // Short names are padded with blanks to 20 characters so that the columns of the report line up;
  // longer ones are returned whole.
  std::string name = tlvr::at1(Model.refined_name, k);
  if (name.size() < 20) name.resize(20, ' ');
  return name;
}

// Several slots may share one parameter, so the shift is looked up through the slot's parameter
// number. A number outside 1..max_refined_slots counts as unshifted.
float shift_of(int k) {
  const int p = tlvr::at1(Model.refined_param_no, k);
  return p >= 1 && p <= max_refined_slots ? tlvr::at1(Refinement.param_shift, p) : 0.0f;
}

// Each trial value is the slot's last accepted value plus its multiplier times the parameter
// shift. With value 0.30, multiplier 0.5 and a parameter moved from 0.30 to 0.34, the shift is
// 0.04 and the trial value 0.32. Flts_Refinement_Cost must therefore set param_shift before
// calling this.
void trial_values() {
  for (int k = 1; k <= Model.n_refined_slots; ++k)
    tlvr::at1(Refinement.trial_value, k) =
        tlvr::at1(Model.refined_value, k) +
        static_cast<float>(tlvr::at1(Engine.refined_multipliers, k)) * shift_of(k);
}

// Both limits belong to the region: with limits 20 and 25, the points at exactly 20 and 25 are
// excluded. The count is cut to the shorter of the two limit lists before indexing.
bool in_excluded_region(float x) {
  const int n = std::min({Model.n_excluded_regions, static_cast<int>(Model.excluded_low.size()),
                          static_cast<int>(Model.excluded_high.size())});
  for (int r = 1; r <= n; ++r)
    if (tlvr::at1(Model.excluded_low, r) <= x && x <= tlvr::at1(Model.excluded_high, r)) return true;
  return false;
}

// Whether the calculation grid is the observed one, point for point.
bool grids_agree(const pp::Powder_Pattern_Type& p) {
  const int n = npoints(p);
  // Different point counts settle the answer as false at once. Two empty grids agree, and
  // returning here keeps front() from being called on an empty x.
  if (n != Model.calc_points || n == 0) return n == Model.calc_points;
  // The tolerance is a small fraction of the step, which absorbs rounding in the single-precision
  // start and step. For a step of 0.02 it is 0.000002.
  const float tolerance = 1.0e-4f * std::abs(Model.d_theta);
  return std::abs(p.x.front() - Model.th2_min) <= tolerance && std::abs(p.step - Model.d_theta) <= tolerance;
}

// The report must run before Model.refined_value takes the trial values, since it prints both as
// new and old. A negative nprint sends the slot lines to the console as well as to the listing.
void iteration_report(float rfactor) {
  fio::write_record(listing_unit, dashes);
  fio::write_record(listing_unit,
                    "              Parameter Name           New_Value     Old_Value    Multiplier         Shift ParNum");
  fio::write_record(listing_unit, dashes);
  for (int k = 1; k <= Model.n_refined_slots; ++k) {
    const std::string line =
        fio::fmt("(A,I3,A,A20,4F14.5,I5)", " State(", k, "):  ", name20(k),
                 tlvr::at1(Refinement.trial_value, k), tlvr::at1(Model.refined_value, k),
                 tlvr::at1(Engine.refined_multipliers, k), shift_of(k), tlvr::at1(Model.refined_param_no, k));
    fio::write_record(listing_unit, line);
    if (Model.fit_controls.nprint < 0) console(line);
  }
  const std::string line = fio::fmt("(A,I4,A,F12.5,A,F12.5)", " => Iteration ", Refinement.iteration_no,
                                    "   R-Factor = ", rfactor, "   Chi2 = ", Refinement.last_chi2);
  console(line);
  fio::write_record(listing_unit, line);
}

// An open reading of a background file; false with the message when it is short.
bool read_failed(const std::string& file, std::string_view what) {
  // The unit is released here so that callers can leave with a single return, whether the opening
  // or a later read failed.
  console(" => ERROR reading " + file + ": " + std::string(what));
  fio::close_unit(background_unit);
  return false;
}

}  // namespace

// The flag selects the work: 0 only prints the current state, 1 evaluates the model at x and
// accepts x as the new base point, 2 evaluates it at x but leaves the base point alone, as finite
// differences for the derivatives need. Other values do nothing. The slot values are kept relative
// to the base point, so prev_params and Model.refined_value must always describe the same x.
void Flts_Refinement_Cost(int m, int n, std::span<const float> x, std::span<float> fvec, int& flag) {
  Refinement_State& r = Refinement;
  if (static_cast<int>(r.prev_params.size()) < n) r.prev_params.resize(static_cast<std::size_t>(n), 0.0f);
  // Shifts are measured from the last point accepted with flag 1, and must be taken before
  // prev_params is overwritten below.
  for (int p = 1; p <= std::min(n, max_refined_slots); ++p)
    tlvr::at1(r.param_shift, p) = tlvr::at1(x, p) - tlvr::at1(r.prev_params, p);
  const int points = std::min(m, static_cast<int>(fvec.size()));
  if (flag == 0) {
    console(fio::fmt("(A,I4,A,F14.4)", " => Iteration ", r.iteration_no, "   Chi2 = ", r.last_chi2));
    for (int k = 1; k <= Model.n_refined_slots; ++k)
      console(fio::fmt("(A20,A,F14.5)", name20(k), "  ->  ", tlvr::at1(r.trial_value, k)));
    return;
  }
  if (flag != 1 && flag != 2) return;
  std::fill(fvec.begin(), fvec.begin() + points, 0.0f);
  trial_values();
  // Only an accepted point moves the base. A derivative step that did so would make the next shift
  // start from a perturbed parameter. param_value is kept in step because Apply_Final_Shifts
  // measures the last shift from it.
  if (flag == 1) {
    for (int p = 1; p <= n; ++p) tlvr::at1(r.prev_params, p) = tlvr::at1(x, p);
    for (int p = 1; p <= std::min(n, max_refined_slots); ++p) tlvr::at1(Model.param_value, p) = tlvr::at1(x, p);
  }
  bool ok = true;
  Evaluate_Model(r.trial_value, ok);
  if (ok)
    Calc_Pattern_And_Residuals(Observed_Pattern, r.last_chi2, fvec.first(static_cast<std::size_t>(points)),
                               r.last_rfactor);
  else
    console(error_line);
  // A derivative evaluation ends here, so it neither counts as an evaluation nor changes the slot
  // values or the best chi2.
  if (flag == 2) return;
  ++r.eval_count;
  // The iteration number rises only when chi2 falls below the best so far, so it can lag behind
  // eval_count, which rises with each flag 1 call.
  if (ok && r.last_chi2 < r.best_chi2) {
    ++r.iteration_no;
    r.best_chi2 = r.last_chi2;
    iteration_report(r.last_rfactor);
  }
  // The slot values follow x even when chi2 did not improve, because prev_params already holds x.
  // Leaving them behind would lose this shift from the later trial values.
  Model.refined_value = r.trial_value;
}

// The slot values are placed in the model and engine first, then only the engine stages whose
// inputs can have changed are repeated, in dependency order, and a failing stage stops the rest.
// GOSPEC runs on each successful pass. The result is left in Refinement.spectrum, on the observed
// points, without scale or background; Calc_Pattern_And_Residuals adds those.
void Evaluate_Model(std::span<const float> values, bool& ok) {
  const Refined_Groups& g = Groups;
  // Until one flag 1 call has been counted there are no earlier results to reuse, so each stage
  // runs regardless of what is refined.
  const bool first = Refinement.eval_count == 0;
  Engine.cost_evaluation_count = Refinement.eval_count;
  Engine.raw_spectrum_refined = g.refines_structure ? 1 : 0;
  Apply_Refined_Values(values);
  ok = true;
  if (g.refines_alpha || first) ok = fe::GET_G(Engine);
  // A change of the transition probabilities or of the number of layers calls for this stage
  // again, but only in models that draw a random sequence. It comes after GET_G and is skipped if
  // that failed.
  if ((g.refines_alpha || g.refines_num || first) && ok && Model.draws_random_sequence) ok = fe::GETLAY(Engine);
  if ((g.refines_cell || first) && ok) {
    fe::Reciprocal_Constants(Engine);
    // Unlike the constants above, this is done only for the first evaluation and is not repeated
    // when the cell is refined.
    if (first) fe::Init_Transition_Damping(Engine);
  }
  if (ok && (g.refines_t_or_alpha || g.refines_cell || g.refines_alpha || g.refines_num || g.refines_Biso || first))
    ok = fe::OPTIMZ(Engine, Refinement.input_file, ok, Leading_Word_Length(Refinement.input_file)) ==
             fe::Preparation_Status::done &&
         ok;
  if (!ok) return;
  fe::GOSPEC(Engine, ok);
  if (!ok) return;
  const pp::Powder_Pattern_Type& pattern = Observed_Pattern;
  if (Model.use_aberrations || !grids_agree(pattern)) {
    // Without aberrations a calculation grid that is not the observed one is
    // interpolated all the same: point i of one is not point i of the other.
    if (Model.use_aberrations)
      Interpolate_To_Observed(Model.zero_shift, Model.sycos, Model.sysin);
    else
      Interpolate_To_Observed(0.0f, 0.0f, 0.0f);
    return;
  }
  // Here the two grids match, so intensities are copied index by index. Observed points past the
  // calculated ones keep the 0 assigned to them.
  const int n = npoints(pattern);
  Refinement.spectrum.assign(static_cast<std::size_t>(n), 0.0);
  const int calculated = std::min({Model.calc_points, Engine.spectrum_point_count, fe::max_spectrum_points});
  for (int i = 1; i <= std::min(n, calculated); ++i)
    tlvr::at1(Refinement.spectrum, i) = tlvr::at1(Engine.broadened_spectrum, i);
}

// A cubic spline is laid through the broadened spectrum on the calculation grid and read at the
// corrected angle of each observed point. With all three arguments 0 it is a plain change of grid.
// Refinement.spectrum ends with one entry per observed point.
void Interpolate_To_Observed(float zero_shift, float sycos, float sysin) {
  const pp::Powder_Pattern_Type& pattern = Observed_Pattern;
  const int n = npoints(pattern);
  // The number of spline nodes is held to what the engine reports as calculated and to the
  // capacity of its spectrum array.
  const int c = std::clamp(std::min(Model.calc_points, Engine.spectrum_point_count), 0, fe::max_spectrum_points);
  std::vector<float> g(static_cast<std::size_t>(c)), s(g.size()), d2(g.size());
  for (int i = 1; i <= c; ++i) {
    tlvr::at1(g, i) = Model.th2_min + static_cast<float>(i - 1) * Model.d_theta;
    tlvr::at1(s, i) = static_cast<float>(tlvr::at1(Engine.broadened_spectrum, i));
  }
  mg::spline(g, s, c, 1.0e35f, 1.0e35f, d2);
  Refinement.spectrum.assign(static_cast<std::size_t>(n), 0.0);
  for (int j = 1; j <= n; ++j) {
    const float t = tlvr::at1(pattern.x, j);
    // The aberrations are subtracted from the observed angle to find where the uncorrected
    // calculation must be read. With a zero shift of 0.02 and no other terms, the observed point
    // at 30 takes the value calculated at 29.98. The cosine uses theta and the sine two-theta,
    // both in degrees.
    const float q = t - zero_shift - sycos * mg::cosd_sp(t / 2.0f) - sysin * mg::sind_sp(t);
    float y = 0.0f;
    mg::splint(g, s, d2, c, q, y);
    tlvr::at1(Refinement.spectrum, j) = y;
  }
}

// The series is evaluated through T_k(t) = cos(k acos t), with the observed range mapped onto
// -1..1. For a range of 10 to 90, the angle 70 gives t = 2 * 20 / 80 = 0.5, hence T_1 = 0.5 and
// T_2 = -0.5.
void Chebyshev_Background(std::span<float> bk) {
  const pp::Powder_Pattern_Type& p = Observed_Pattern;
  const int n = std::min(npoints(p), static_cast<int>(bk.size()));
  if (n == 0) return;
  const float first = p.x.front(), last = tlvr::at1(p.x, n);
  const float mid = (first + last) / 2.0f;
  for (int i = 1; i <= n; ++i) {
    // A range of zero width would divide by zero, so t is then 0.
    float t = last != first ? 2.0f * (tlvr::at1(p.x, i) - mid) / (last - first) : 0.0f;
    // Rounding can push an end point just past 1 in magnitude, where acos returns NaN.
    t = std::clamp(t, -1.0f, 1.0f);
    const float phi = std::acos(t);
    float sum = 0.0f;
    // The sum starts at k = 1, so the series has no constant term.
    for (int k = 1; k <= std::min(Model.n_cheb, max_chebyshev); ++k)
      sum += tlvr::at1(Model.cheb_coeffs, k) * std::cos(static_cast<float>(k) * phi);
    tlvr::at1(bk, i) = sum;
  }
}

// The calculated pattern is built in layers: scaled spectrum plus point background, then the
// Chebyshev series, then the scaled background patterns. The sums for chi2 and the R-factor are
// taken in the same pass as the residuals, so both cover the same points.
void Calc_Pattern_And_Residuals(pp::Powder_Pattern_Type& pattern, float& chi2, std::span<float> fvec, float& rfactor) {
  const int n = npoints(pattern);
  if (static_cast<int>(pattern.calc.size()) < n) pattern.calc.resize(static_cast<std::size_t>(n), 0.0f);
  const auto spectrum = [](int i) {
    return i <= static_cast<int>(Refinement.spectrum.size()) ? static_cast<float>(tlvr::at1(Refinement.spectrum, i))
                                                             : 0.0f;
  };
  for (int i = 1; i <= n; ++i) {
    const float bgr = i <= static_cast<int>(pattern.background.size()) ? tlvr::at1(pattern.background, i) : 0.0f;
    tlvr::at1(pattern.calc, i) = Model.Scale_Factor * spectrum(i) + bgr;
  }
  if (Model.bgr_chebyshev) {
    std::vector<float> bk(static_cast<std::size_t>(n), 0.0f);
    Chebyshev_Background(bk);
    for (int i = 1; i <= n; ++i) tlvr::at1(pattern.calc, i) += tlvr::at1(bk, i);
  }
  const int patterns = std::min(Model.n_bgr_patterns, max_background_patterns);
  // The table holds the patterns one after another, n intensities each: with n = 1000, point 3 of
  // pattern 2 is at index 2 + 1000 = 1002. If it is too small for that layout, no background
  // pattern is added.
  if (Refinement.bgr_pattern_table.size() >= static_cast<std::size_t>(n) * static_cast<std::size_t>(patterns))
    for (int j = 1; j <= patterns; ++j)
      for (int i = 1; i <= n; ++i)
        tlvr::at1(pattern.calc, i) += tlvr::at1(Model.bgr_pattern_scale, j) *
                                      Refinement.bgr_pattern_table[tlvr::zero_based(i) + tlvr::zero_based(j) * n];
  float sy = 0.0f, sd = 0.0f, s2 = 0.0f;
  const int residuals = static_cast<int>(fvec.size());
  for (int i = 1; i <= n; ++i) {
    // The sigma array holds variances, hence the square root below: an observed 110 against a
    // calculated 100 with variance 25 gives a residual of 2.
    const float variance = i <= static_cast<int>(pattern.sigma.size()) ? tlvr::at1(pattern.sigma, i) : 0.0f;
    float residual = 0.0f;
    // Points of excluded regions, and points without a positive variance,
    // have no residual.
    if (!in_excluded_region(tlvr::at1(pattern.x, i)) && variance > 0.0f) {
      const float y = tlvr::at1(pattern.y, i), yc = tlvr::at1(pattern.calc, i);
      sy += y;
      sd += std::abs(y - yc);
      residual = (y - yc) / std::sqrt(variance);
      s2 += residual * residual;
    }
    // Points left out are written as 0 rather than skipped, so entry i of fvec stays tied to
    // observed point i.
    if (i <= residuals) tlvr::at1(fvec, i) = residual;
  }
  // The R-factor is a percentage: observed 100 and 200 against calculated 90 and 210 give 100 * 20
  // / 300 = 6.67. A zero sum of intensities gives 0 instead of a division by zero.
  rfactor = sy != 0.0f ? 100.0f * sd / sy : 0.0f;
  // The divisor is at least 1, which covers a pattern with no more points than parameters.
  chi2 = s2 / static_cast<float>(std::max(1, n - Model.fit_controls.npvar));
}

// A first pass over the reflection lists finds the longest, so that the tables can be sized once;
// a second reads each pattern and its optional list. Any failure returns false at once, with the
// patterns read so far left in the tables.
bool Read_Background_Patterns() {
  Refinement_State& r = Refinement;
  const int n = npoints(Observed_Pattern);
  const int patterns = std::clamp(Model.n_bgr_patterns, 0, max_background_patterns);
  r.bgr_pattern_table.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(patterns), 0.0f);
  int room = 0;
  bool lists = false;
  for (int j = 1; j <= patterns; ++j) {
    const std::string name = without_trailing_blanks(tlvr::at1(Model.bgr_hkl_file, j));
    if (name.empty()) continue;
    lists = true;
    int lines = 0;
    tlvr::string_utilities::number_lines(name, lines);
    room = std::max(room, lines);
  }
  // Three lines of each list are headers. Lists of 13 and 23 lines give room for 20 reflections
  // per pattern.
  r.list_room = lists ? std::max(room - 3, 0) : 0;
  r.bgr_reflection_count.assign(static_cast<std::size_t>(patterns), 0);
  r.bgr_hkl.assign(static_cast<std::size_t>(r.list_room) * static_cast<std::size_t>(patterns), {0, 0, 0});
  r.bgr_position.assign(r.bgr_hkl.size(), 0.0f);
  tlvr::fortran_io::Runtime_Error_Kept kept;
  for (int j = 1; j <= patterns; ++j) {
    const std::string file = without_trailing_blanks(tlvr::at1(Model.bgr_pattern_file, j));
    if (fio::open_unit(background_unit, file, fio::Open_Mode::read, fio::File_Status::old) != 0)
      return read_failed(file, "the background pattern file cannot be opened");
    float head1 = 0.0f, head2 = 0.0f, head3 = 0.0f;
    if (fio::read_list(background_unit, head1, head2, head3) != 0)
      return read_failed(file, "its three leading numbers cannot be read");
    std::vector<float> values(static_cast<std::size_t>(n), 0.0f);
    // The intensities are read as one run of n values, matched to the observed points by order
    // alone; the file's angles are not compared with them.
    if (n > 0 && fio::read_list(background_unit, values) != 0)
      return read_failed(file, "it holds fewer than the " + std::to_string(n) + " intensities of the observed points");
    std::copy(values.begin(), values.end(), r.bgr_pattern_table.begin() + static_cast<std::ptrdiff_t>(tlvr::zero_based(j) * n));
    fio::close_unit(background_unit);

    const std::string list = without_trailing_blanks(tlvr::at1(Model.bgr_hkl_file, j));
    // A pattern without a reflection list is allowed and keeps a reflection count of 0.
    if (!lists || list.empty()) continue;
    int lines = 0;
    tlvr::string_utilities::number_lines(list, lines);
    const int count = std::max(lines - 3, 0);
    if (fio::open_unit(background_unit, list, fio::Open_Mode::read, fio::File_Status::old) != 0)
      return read_failed(list, "the reflection list cannot be opened");
    std::string skipped;
    for (int h = 1; h <= 3; ++h)
      if (fio::read_record(background_unit, skipped) != 0) return read_failed(list, "its three header lines are missing");
    for (int k = 1; k <= count; ++k) {
      std::array<int, 3> hkl{};
      int unused_int = 0;
      float unused_real = 0.0f, position = 0.0f;
      if (fio::read_list(background_unit, hkl[0], hkl[1], hkl[2], unused_int, unused_real, position) != 0)
        return read_failed(list, "reflection " + std::to_string(k) + " (line " + std::to_string(k + 3) +
                                     ") is not h, k, l, an integer, a real and 2theta");
      // Each pattern owns a block of list_room entries, also when its own list is shorter. With
      // room for 20, the first reflection of pattern 2 is at index 20; bgr_reflection_count tells
      // how many entries of a block are filled.
      const std::size_t at = tlvr::zero_based(k) + tlvr::zero_based(j) * static_cast<std::size_t>(r.list_room);
      r.bgr_hkl[at] = hkl;
      r.bgr_position[at] = position;
    }
    tlvr::at1(r.bgr_reflection_count, j) = count;
    fio::close_unit(background_unit);
  }
  return true;
}

// The job runs the fit, brings the slot values to the solution, evaluates the model there and
// writes the profile and new input files. run_ok is only ever set to false here, so the caller
// must give it its starting value. A file that cannot be opened does not keep the other from being
// written.
void Run_Refinement(const std::string& input_file, const std::string& root, bool& run_ok) {
  Stacking_Model& m = Model;
  Refinement_State& r = Refinement;
  console(" => Start LMA refinement");
  r.input_file = input_file;
  const int np = m.fit_controls.npvar;
  // The base point starts at the initial parameters, so that the first cost call at these values
  // finds zero shifts and leaves the slot values unchanged.
  r.prev_params.assign(static_cast<std::size_t>(std::max(np, 0)), 0.0f);
  for (int p = 1; p <= np; ++p) tlvr::at1(r.prev_params, p) = tlvr::at1(m.param_value, p);
  float chi2 = 0.0f;
  std::string message;
  lsq::lm_dif(Flts_Refinement_Cost, npoints(Observed_Pattern), m.fit_controls, m.fit_vector, chi2, message);
  lsq::info_lsq_lm_vs(chi2, fio::stdout_unit, m.fit_controls, m.fit_vector);
  lsq::info_lsq_lm_vs(chi2, listing_unit, m.fit_controls, m.fit_vector);
  console(" => " + without_trailing_blanks(message));
  Apply_Final_Shifts();
  // The outputs show the solution: the model is evaluated there once more
  // when the fit evaluated it at all.
  if (r.eval_count > 0) {
    // The last cost call may have been a rejected trial or a derivative step, whose results would
    // otherwise remain in the engine and the pattern. The residual vector is only scratch; what
    // counts is the updated calc array, chi2 and R-factor.
    bool ok = true;
    Evaluate_Model(m.refined_value, ok);
    std::vector<float> residuals(static_cast<std::size_t>(npoints(Observed_Pattern)), 0.0f);
    if (ok) Calc_Pattern_And_Residuals(Observed_Pattern, r.last_chi2, residuals, r.last_rfactor);
  }
  bool named = true;
  const std::string profile = fe::Unique_Output_Name(Engine, root, ".prf", named, m.replace_files);
  if (named && fio::open_unit(profile_unit, profile, fio::Open_Mode::write, fio::File_Status::replace) == 0) {
    Calc_Average_Cell(Observed_Pattern, profile_unit);
    fio::close_unit(profile_unit);
  } else {
    console(" => ERROR: the profile file " + profile + " cannot be opened");
    run_ok = false;
  }
  const std::string refined = root + "_new.flts";
  if (fio::open_unit(new_flts_unit, refined, fio::Open_Mode::write, fio::File_Status::replace) == 0) {
    Write_New_Flts(m, new_flts_unit);
    fio::close_unit(new_flts_unit);
  } else {
    console(" => ERROR: the refined input file " + refined + " cannot be opened");
    run_ok = false;
  }
}

}  // namespace fendral
