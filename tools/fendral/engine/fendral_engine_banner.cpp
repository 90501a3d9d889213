// The program banner, the Gaussian smoothing of an image row and the test
// that tells a row of sharp spots from a continuous streak.
#include <algorithm>  // min
#include <array>
#include <cmath>      // exp, lround, sqrt, asin, sin, isfinite
#include <string>
#include <string_view>
#include <vector>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"
#include "tlvr_fixed_text.h"  // pad_to
#include "tlvr_fortran_io.h"

namespace tlvr::fendral {

namespace {

constexpr std::size_t banner_width = 55;

// The least intensity of a row point that counts as a spot.
constexpr double spot_intensity = 1.0e-4;

// The leading blank counts towards the width: 1 blank and 54 underscores fill the 55 columns.
std::string banner_rule() { return " " + std::string(banner_width - 1, '_'); }

// The size is compared before the subtraction because the difference is unsigned and would wrap
// for a longer text. An odd remainder puts the spare blank on the right: 24 characters leave 31,
// so 15 go before the text and 16 after it.
std::string centred(std::string_view text) {
  const std::size_t left = text.size() < banner_width ? (banner_width - text.size()) / 2 : 0;
  return text::pad_to(std::string(left, ' ') + std::string(text), banner_width);
}

}  // namespace

void Print_Banner(std::optional<int> unit) {
  const std::string blank(banner_width, ' ');
  const std::array<std::string, 22> lines = {
      banner_rule(),
      blank,
      centred("_______ FENDRAL 2015 _______"),
      banner_rule(),
      banner_rule(),
      blank,
      centred("A computer program based on Lamex for"),
      centred("refining faulted layered structures"),
      blank,
      centred("Authors of Lamex:"),
      centred("The developers of the stacking recursion"),
      blank,
      centred("Authors of FENDRAL:"),
      centred("The developers of this suite,"),
      centred("for its input and refinement"),
      centred("The developers of this suite,"),
      centred("for its intensity engine"),
      blank,
      centred("[version: Jan. 2015]"),
      banner_rule(),
      "",
      "",
  };
  for (const std::string& line : lines) {
    if (unit)
      fortran_io::write_record(*unit, line);
    else
      engine_print(line);
  }
}

// Sets ok only to false, so the caller must initialise it. The width is a standard deviation
// counted in row points.
void SMUDGE(const Engine_Data& e, std::span<double> row, int n, double width, bool& ok) {
  // A row left unsmoothed is not clipped to the ceiling either.
  if (width == 0.0 || !std::isfinite(width)) return;
  const int count = std::min(n, static_cast<int>(row.size()));
  if (count <= 0) return;
  const double ceiling = e.sadp_max_value;
  // Clipping comes before the smoothing, so a very strong spot spreads no more intensity than a
  // saturated one.
  for (int i = 0; i < count; ++i) row[static_cast<std::size_t>(i)] = std::min(row[static_cast<std::size_t>(i)], ceiling);
  const std::vector<double> work(row.begin(), row.begin() + count);
  for (int i = 0; i < count; ++i) row[static_cast<std::size_t>(i)] = 0.0;
  // The kernel stops at five standard deviations, where the Gaussian has fallen to about 4e-6 of
  // its centre; width 2 gives m = 10.
  const long m = std::min<long>(std::lround(5.0 * width), count);
  if (m < 0) return;
  const double beta = 1.0 / (2.0 * width * width);
  // The centre counts once and every other weight twice, for its two sides, so the weights sum to
  // 1. Width 1 gives a norm of about 2.507 and a centre weight of about 0.399.
  double norm = 1.0;
  for (long j = 1; j <= m; ++j) norm += 2.0 * std::exp(-beta * static_cast<double>(j * j));
  if (norm == 0.0) {
    engine_print(" => ERROR in SMUDGE: Zero normalization constant.");
    ok = false;
    return;
  }
  // Samples beyond the row ends count as zero: their weight is lost.
  auto sample = [&](long i) { return i >= 0 && i < count ? work[static_cast<std::size_t>(i)] : 0.0; };
  for (long j = 0; j <= m; ++j) {
    const double w = std::exp(-beta * static_cast<double>(j * j)) / norm;
    for (long i = 0; i < count; ++i)
      row[static_cast<std::size_t>(i)] += j == 0 ? w * sample(i) : w * (sample(i - j) + sample(i + j));
  }
}

// Climbs the row from l = 0 to its first spot, then compares that intensity with one a little
// further along. False also covers a failed PNTINT and a row without a spot below theta = 90
// degrees.
bool Sharp_Row_Test(Engine_Data& e, int h, int k, double dl) {
  const double lambda = e.wavelength;
  const double hk_part = e.recip_hh * h * h + e.recip_kk * k * k + e.recip_hk * h * k;
  auto theta_at = [&](double l) { return std::asin(lambda / 2.0 * std::sqrt(hk_part + e.recip_ll * l * l)); };
  bool ok = true;
  double l = 0.0;
  double peak = 0.0;
  while (true) {
    peak = PNTINT(e, h, k, l, ok);
    if (!ok) return false;
    if (peak >= spot_intensity) break;
    // Without a positive step the search would never end.
    if (!(dl > 0.0)) return false;
    l += dl;
    // Past the limit asin returns NaN; the negated comparison catches that too.
    if (!(theta_at(l) < e.pi_value / 2.0)) return false;
  }
  const double theta = theta_at(l);
  const double next = theta + std::min(e.theta_step, e.two_theta_max / 2.0 - theta);
  const double q = 2.0 * std::sin(next) / lambda;
  // Solves 1/d^2 = hk_part + recip_ll l^2 for l at the next angle; a hundredth of it is the offset
  // of the second point.
  const double l_step = std::sqrt((q * q - hk_part) / e.recip_ll);
  const double beside = PNTINT(e, h, k, l + 0.01 * l_step, ok);
  if (!ok) return false;
  // A peak of 10 is sharp with 4 beside it (8 < 10) and a streak with 6.
  return 2.0 * beside < peak;
}

}  // namespace tlvr::fendral
