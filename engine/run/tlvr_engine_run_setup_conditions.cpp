// The run conditions of each pattern in the listing and the summary: the
// data-file lines with the relative contributions, the title, and for every
// pattern the kind of job, geometry, abscissa, counts, preferred-orientation
// model, weighting scheme, asymmetry, background model and peak shape.
#include <cmath>  // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_powderprofiles_finger.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

using detail::listing_unit;
using detail::summary_unit;
using detail::to_listing;
using detail::to_unit;
// The data-file line's contribution text starts in this column.
constexpr std::size_t contribution_column = 40;

using detail::to_both;
// Writes fixed text, one call per line, to the listing only; an empty view in the list gives a
// blank line, as the weighting text uses. The views are not copied here, so the caller's text must
// live until the call returns, which string literals do.
void to_listing_lines(const std::vector<std::string_view>& lines) {
  for (std::string_view line : lines) to_listing(line);
}


std::string count_line(std::string_view text, int count) { return fio::fmt("(a,i4)", text, count); }

// Chooses the job text by the size of Job, because its sign only adds a line: 1 and -1 both give
// the neutron text, and -1 adds the Time-Of-Flight line. Sizes 2 and 3 print nothing here, since
// Echo_Run_Conditions writes their lines itself.
void write_job_text(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  // Either the run-wide flag or the pattern's own flag is enough to select the
  // integrated-intensity wording for X-rays and neutrons. The electron case looks at Run_Flags.Cry
  // alone.
  const bool integrated = Run_Flags.Cry != 0 || p.Int;
  switch (std::abs(p.Job)) {
    case 0:
      to_both(integrated ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)"
                         : " => Global Refinement of X-ray powder diffraction data");
      // This is a stored setting, not just text. write_geometry_and_abscissa, called later for the
      // same pattern, prints the geometry only when this code is 1, so the job text has to come
      // first.
      Pattern_Slot(n).Radiation_Code = 1;
      if (p.Uni == 2) to_both(" => Energy Dispersive X-ray data");
      break;
    case 1:
      to_both(integrated ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data "
                           "or Flipping Ratios"
                         : " => Global Refinement of neutron powder data ");
      if (p.Job < 0) to_both(" => Neutron Time-Of-Flight data");
      break;
    case 4:
      to_both(Run_Flags.Cry != 0 ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                                 : " => Global Refinement of Electron diffraction data ");
      if (p.Job < 0) to_both(" => Calculation of Electron Diffraction structure factors");
      break;
    default:
      break;
  }
}

// Two independent choices: the geometry from Ilo, printed only for radiation code 1, and the
// abscissa from Uni, printed for every radiation. A value without a case prints nothing, so a
// pattern with Uni 0 gets no abscissa line.
void write_geometry_and_abscissa(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  if (Pattern_Slot(n).Radiation_Code == 1) {
    switch (p.Ilo) {
      case 0:
        to_both("    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)");
        break;
      case -1:
        to_both("    Lorentz-Polarisation not applied: profile LP-corrected");
        break;
      case 1:
        to_both("    Flat plate with PSD");
        break;
      case 2:
        to_both("    Transmission Geometry (Flat Sample)");
        break;
      case -2:
        to_both("    Debye-Scherrer Geometry (X-rays)");
        break;
      case 3:
        to_both("    Synchrotron Debye-Scherrer Geometry");
        break;
      default:
        break;
    }
  }
  switch (p.Uni) {
    case 1:
      to_both(" => Abcisa variable is T.O.F. in microsecs");
      break;
    case 2:
      to_both(" => Abcisa variable is Energy in Kev");
      break;
    case 3:
      to_both(" => Abcisa variable is Q in recipr. Angstr");
      break;
    case 4:
      to_both(" => Abcisa variable is S in recipr. Angstr");
      break;
    default:
      break;
  }
}

// Iwg picks the scheme and Int the wording within it: Iwg 2 means modified weights for integrated
// data but unit weights for a profile. Values other than 1 to 3 fall to the conventional weights.
// Everything goes to the listing, nothing to the summary.
void write_weighting(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  const Weight_Scheme_Type& w = Reflection_Arrays.WGHT(n);
  // The label is padded so that the nine-wide numbers after it fall under the coefficient letters
  // of the heading. A change to its length or to the 9.4 edits has to be matched in both headings.
  const std::string_view wght = "    WGHT                            ";
  switch (p.Iwg) {
    case 1:
      to_listing(p.Int ? " => Same weights for all reflections will be applied, using average variance"
                       : " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )");
      return;
    case 2:
      to_listing(p.Int ? " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"
                       : " => Unit weights will be applied");
      return;
    case 3:
      // The integrated form has six coefficients and the profile form four, because c and e belong
      // to the sin(theta)/lambda terms that only the first formula has. The heading letters, the
      // edit count and the argument list must stay in the same order.
      if (p.Int) {
        to_listing_lines({" => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + e*sin(theta)/Lambda ]",
                    "    with P = f*max(0,Fo^2)+(1-f)*Fc^2", "    q=exp[c*(sin(theta)/lambda)^2] if c is positive",
                    "    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative", "",
                    "    User=gigen weighting coefficients:   a        b        c        d        e        f"});
        to_listing(fio::fmt_apart("(a,6f9.4)", wght, w.a, w.b, w.c, w.d, w.e, w.f));
      } else {
        to_listing_lines({" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]",
                    "    with P = f*max(0,yobs)+(1-f)*ycal", "",
                    "    User=gigen weighting coefficients:   a        b        d        f"});
        to_listing(fio::fmt_apart("(a,4f9.4)", wght, w.a, w.b, w.d, w.f));
      }
      return;
    default:
      to_listing(" => Conventional weights: w=1.0/Variance(yobs)");
      return;
  }
}

// Reads the model from Nba together with the separate sign Nba_Sign. With Nba 4, a negative sign
// means the cosine Fourier series, while otherwise it means linear interpolation between 4 points.
// Nba 0 is the polynomial whatever the sign, and with a negative sign every count above 5 is a
// cubic spline through that many points.
void write_background_model(int n) {
  Pattern_Flags_Type& p = Pattern_Slot(n);
  const bool negative = p.Nba_Sign < 0;
  // Built ahead of the choice, but written only when the sign is not negative and Nba is neither 0
  // nor 1.
  const std::string linear = fio::fmt("(a,i4,a)", " => Background linearly interpolated between the ", p.Nba,
                                      " points given");
  if (p.Nba == 0) {
    to_listing(" => Background refined by polynomial function");
  } else if (p.Nba == 1) {
    to_listing(negative ? " => Background refined by Debye-like and Polynomial functions"
                        : " => Background read from file");
  } else if (!negative) {
    to_listing(linear);
  } else if (p.Nba == 2) {
    to_listing(" => Background adjusted by Fourier filtering ");
    // Selecting Fourier filtering also changes the pattern's Ppl, which is why p is not const in
    // this function. Leaving out the listing of the background would therefore leave out this
    // setting too.
    p.Ppl = 2;
  } else if (p.Nba == 3) {
    to_listing(" => Background adjusted by 12-terms polynomial function ");
  } else if (p.Nba == 4) {
    to_listing(" => Background adjusted by 12/18-terms cosine Fourier series ");
  } else if (p.Nba == 5) {
    to_listing(" => Background adjusted by 24-terms Chebychev polynomials ");
  } else {
    to_listing(fio::fmt_apart("(a,i4,a)", " => Background interpolated by cubic splines between the ", p.Nba,
                              " points given"));
  }
}

// The lines that describe the axial-divergence asymmetry of profiles 7 and
// 12 and where its quadrature comes from.
const std::vector<std::string_view> asymmetry_lines = {
    "    The profile is convoluted with the asymmetry due to axial divergence,",
    "    computed from S_L, the source width over the detector distance, and",
    "    D_L, the detector width over the detector distance (both ratios).",
    "    The axial-divergence asymmetry follows the geometric model of the",
    "    diffraction cone crossing a receiving slit of finite height;",
    "    the convolution integral is computed by Gauss-Legendre quadrature",
    "    with a number of points that grows as the peak gets closer to 2theta=0."};

// Profiles 7 and 12 both need these tables, and several patterns may select them; the ready flag
// skips the work when the tables are already filled. This is preparation for the calculation done
// while listing, so it must not be dropped together with the text.
void fill_asymmetry_tables() {
  if (!powderprofiles_finger::prof_val_ready) powderprofiles_finger::init_prof_val();
}

// The selection line goes to both outputs, the formulas to the listing only. A profile number
// without a case, such as 0 or 3, gets the selection line and no description.
void write_peak_shape(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  to_both(fio::fmt_apart("(a,i4,a)", " => The ", p.Npr, "th default profile function was selected"));
  switch (p.Npr) {
    case 4:
      to_listing_lines({" => Tripled pseudo-Voigt function (ETA unique)",
                  "    p4(x) = sum of three pseudo-Voigt functions of the same ETA, placed at",
                  "    x - D, x and x + D, D being proportional to the peak's full width,",
                  "    pV(x) = ETA*L(x) + (1-ETA)*G(x)"});
      break;
    case 5:
      to_listing_lines({" => Pseudo-Voigt function (ETA variable)", "    ETA = ETA0 + X*2theta",
                  "    pV(x) = ETA*L(x) + (1-ETA)*G(x)"});
      break;
    case 6:
      to_listing_lines({" => Normalized Pearson VII (m exponent variable)",
                  "    PVII(x) = C / [1 + 4(2^(1/m) - 1) x^2 / H^2]^m",
                  "    m = m0 + 100*X/2theta + 10000*Y/2theta^2"});
      break;
    case 7:
      // Time-of-flight patterns get their own heading and no axial-divergence text. The table call
      // after the branch still runs for both kinds.
      if (p.Uni == 1) {
        to_listing_lines({" => T-C-H Pseudo-Voigt function for Time-of-flight",
                    "    This function is supposedly appropriate for pulse-shaping TOF machines "});
      } else {
        to_listing(" => T-C-H Pseudo-Voigt function ");
        to_listing_lines(asymmetry_lines);
      }
      fill_asymmetry_tables();
      break;
    case 8:
      to_listing(" => Numerical profile provided by user in file GLOBAL.SHP");
      break;
    case 9:
    case 10:
      to_listing_lines({" => T.O.F Profile Function #1 ",
                  "    The rise and decay of the moderator pulse are two exponentials",
                  "    (ALPHA and BETA) convoluted with a pseudo-Voigt function",
                  "    whose Gaussian and Lorentzian widths follow SIG and GAM."});
      break;
    case 11:
      to_listing_lines({" => Split pseudo-Voigt function ", "    pV(x) = N [ETA_l L(x,H_l) + (1-ETA_l) G(x,H_l)]  for x < 0",
                  "    pV(x) = N [ETA_r L(x,H_r) + (1-ETA_r) G(x,H_r)]  for x >= 0",
                  "    L(x,H) and G(x,H): Lorentzian and Gaussian of full width H,",
                  "    H_l and H_r the widths of the left and right halves,",
                  "    N normalises the whole function to unit area."});
      break;
    case 12:
      // Same formula text as profile 5; what sets this profile apart is the axial-divergence text
      // and the tables that go with it.
      to_listing_lines({" => Pseudo-Voigt function (ETA variable)", "    ETA = ETA0 + X*2theta",
                  "    pV(x) = ETA*L(x) + (1-ETA)*G(x)"});
      to_listing_lines(asymmetry_lines);
      fill_asymmetry_tables();
      break;
    case 13:
      to_listing_lines({" => T.O.F Profile Function #3 ",
                  "    The moderator pulse follows the Ikeda-Carpenter function,",
                  "    convoluted with a pseudo-Voigt function."});
      break;
    default:
      break;
  }
}

}  // namespace

// Writes one line per pattern to both outputs, then the title to the summary alone. The listing
// receives its title from Echo_Run_Conditions, once per pattern that gets past the return for a
// nonzero Run_Flags.Cry.
void Write_Data_File_Lines() {
  for (int n = 1; n <= Dimension_Limits.NPATT; ++n) {
    std::string name(text::trimmed(at1(Data_Codes, n)));
    name += text::trimmed(at1(Data_Extensions, n));
    // A pattern with neither code nor extension still gets a line, with a blank in place of the
    // name.
    if (name.empty()) name = " ";
    std::string line = " => DAT file code: " + name;
    // The contribution overwrites what a longer name put from its column
    // on; the name's tail beyond it stays on the line.
    const std::string contribution =
        " -> Relative contribution:" + fio::fmt("(f7.4)", Pattern_Slot(n).W_PAT);
    // Column 40 is index 39. The leading text takes 19 characters, so a name of up to 20 stays
    // whole. The contribution is 26 characters of text and 7 of number, so the line is padded to
    // at least 72 before the replacement, which needs its start to lie within the string.
    const std::size_t at = contribution_column - 1;
    if (line.size() < at + contribution.size()) line.resize(at + contribution.size(), ' ');
    line.replace(at, contribution.size(), contribution);
    to_both(text::trimmed(line));
  }
  to_unit(summary_unit, " => Title:" + detail::Listed_Title());
}

// Pattern n counts from 1. The order matters, since the job text and the Job 2 branch store the
// radiation code that the geometry step reads. p refers to the stored slot, so changes made by the
// helpers are seen here.
void Echo_Run_Conditions(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  to_both("");
  to_both(fio::fmt_apart("(a,i3)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", n));
  to_both("");
  write_job_text(n);
  if (p.Cor != 0) to_both(" => Intensities corrections in file *.cor");
  // With Run_Flags.Cry set the echo ends here: only the job text and the corrections line are
  // written, with no geometry, title, counts or profile.
  if (Run_Flags.Cry != 0) return;

  if (p.Job == 2) {
    // write_job_text has no case for Job 2, so the X-ray code is stored here, ahead of the
    // geometry lines that depend on it.
    Pattern_Slot(n).Radiation_Code = 1;
    to_listing(" => Pattern calculation, X-ray");
  }
  write_geometry_and_abscissa(n);
  if (std::abs(p.Job) == 3) to_listing(" => Pattern calculation, Neutrons");
  // Job sizes 0 to 4 are accepted. Size 5, for example, passes through write_job_text without a
  // line and is stopped here, before the title and the counts are written.
  if (std::abs(p.Job) > 4) {
    Stop_Warning_Box(" Invalid JOBTYP ", 1);
    Stop_Program(" Invalid JOBTYP ");
  }
  to_listing(" => Title:" + detail::Listed_Title());
  to_listing("");
  to_listing(count_line(" => Number of phases: ", Run_Flags.Nph));
  to_listing(count_line(" => Number of excluded regions: ", p.Nex));
  // The sign of Nsc is not part of the count, so -2 is listed as 2.
  to_listing(count_line(" => Number of scattering factors supplied: ", std::abs(p.Nsc)));
  switch (p.Nor) {
    case 1:
      to_listing(" => March-Dollase model for preferred orientation");
      break;
    case 2:
      to_listing(" => Multi-axial March-Dollase model for preferred orientation");
      break;
    case 3:
      to_listing(" => Multi-axial March-Dollase-Wright model for preferred orientation");
      break;
    default:
      break;
  }
  write_weighting(n);
  // Integrated intensities have no profile points, so the asymmetry, background and peak-shape
  // lines are left out. The weighting comes before this return because it has wording of its own
  // for such data.
  if (p.Int) return;
  to_listing(" => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)");
  write_background_model(n);
  write_peak_shape(n);
}

}  // namespace tlvr::engine
