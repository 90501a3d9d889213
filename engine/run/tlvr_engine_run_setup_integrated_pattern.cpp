// The block of an integrated-intensity pattern (Uni 10) in the run's
// listing: its reflection files, the sin(theta)/lambda range, and the models
// of the incident spectrum, the absorption and the detector efficiency with
// their coefficients and codewords. A spectrum given as a histogram file is
// read here, and the wavelength range of every histogram follows from its
// points.
#include <algorithm>  // min
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::to_listing;

namespace {

constexpr int histogram_unit = 96;
constexpr std::size_t histogram_line_width = 256;
// Flux parameters start here. The efficiency coefficients take slots 1 to 12 and the absorption
// coefficients 13 to 40, so the three groups do not overlap; moving one start means checking the
// others.
constexpr int first_flux_slot = 41;

// Returns the stored cell while it still holds the codeword as read; once the codes are decoded,
// the codeword is rebuilt from the parameter number and the cell.
float global_codeword(int slot, int n) {
  const float cell = Global_Parameters.Global_Code(slot, n);
  if (!Codeword_State.Codes_Decoded) return cell;
  return Encode_Codeword(Global_Parameters.Global_Number(slot, n), cell);
}

// Values of `count` slots from `first` in 12.5 and their codewords in 12.2.
void values_and_codes(int n, int first, int count) {
  std::vector<float> v, c;
  for (int k = first; k < first + count; ++k) {
    v.push_back(Global_Parameters.Global_Value(k, n));
    c.push_back(global_codeword(k, n));
  }
  // The count becomes the repeat factor of the format, so all values fit one record: a count of 4
  // gives (4F12.5) and (4F12.2).
  const std::string width = std::to_string(count);
  to_listing(fio::fmt_apart("(" + width + "F12.5)", v));
  to_listing(fio::fmt_apart("(" + width + "F12.2)", c));
}

// The histogram file of pattern n: wavelength and flux of each data line
// (lines beginning with "!", "XY" or "TIT" and lines without two numbers
// are passed over), the fluxes into BK of the pattern. A file that cannot be
// opened, that holds no data line or more points than the pattern's
// columns stops the run.
void read_histogram_file(int n, Laue_Pattern_Type& laue) {
  const std::string name(text::trimmed(laue.Histogram_File));
  if (fio::open_unit(histogram_unit, name, fio::Open_Mode::read, fio::File_Status::old) != 0) {
    Stop_Warning_Box(" => Error opening the histogram file: " + name, 1);
    return;
  }
  std::vector<std::array<float, 2>> points;
  std::string line;
  for (;;) {
    int status = 0;
    {
      fio::Runtime_Error_Kept kept;
      status = fio::read_record(histogram_unit, line);
    }
    // Any non-zero status ends the reading, be it the end of the file or a read error; the points
    // gathered until then are used.
    if (status != 0) break;
    // The line is cut to its width first and stripped afterwards, so an indented "!" is still
    // recognised as a comment. The prefix tests that follow are case-sensitive.
    const std::string_view text = text::stripped(std::string_view(line).substr(0, histogram_line_width));
    if (text.starts_with("!") || text.starts_with("XY") || text.starts_with("TIT")) continue;
    float lambda = 0.0f, flux = 0.0f;
    int read = 0;
    {
      fio::Runtime_Error_Kept kept;
      read = fio::read_list(text, lambda, flux);
    }
    // A line that does not yield two numbers is skipped without a message, which lets further
    // headings or blank lines stand in the file.
    if (read != 0) continue;
    points.push_back({lambda, flux});
  }
  fio::close_unit(histogram_unit);
  if (points.empty()) {
    Stop_Warning_Box(" => The histogram file " + name + " holds no line of wavelength and flux", 1);
    return;
  }
  // The size is capped at the largest int before the cast, since a larger value could not be
  // represented.
  const int count = static_cast<int>(std::min<std::size_t>(points.size(), std::numeric_limits<int>::max()));
  // The point arrays may grow to fit the file, but not when the limit was fixed by the dimension
  // file. In that case the room check below decides.
  if (count > Dimension_Limits.MaxPOINT && !Limit_From_Dimension_File(Dimension_Limit::MaxPOINT))
    Grow_Point_Arrays(count);
  const Engine_Array<float, 2>& bk = Pattern_Points.BK;
  // Room is measured from the array itself after any growth. An array not allocated, or without a
  // column for pattern n, counts as room 0, so even one point is refused.
  const int room = bk.allocated() && n <= bk.upper(1) ? bk.extent(0) : 0;
  if (count > room) {
    for (const std::string& line : Dimension_Limit_Advice(Dimension_Limit::MaxPOINT, count)) Write_Screen_Line(line);
    Stop_Warning_Box(" => The histogram file " + name + " holds more points than a pattern (MaxPOINT)", 1);
    return;
  }
  // The old wavelengths are dropped only after every check has passed, and they must be dropped,
  // or a second reading would append to them.
  laue.Histogram_Lambda.clear();
  for (std::size_t j = 0; j < points.size(); ++j) {
    laue.Histogram_Lambda.push_back(points[j][0]);
    // The vector counts from 0 and BK from 1, so points[0] goes to BK(1, n). Wavelength and flux
    // of a point thus share a position in two separate containers.
    Pattern_Points.BK(static_cast<int>(j) + 1, n) = points[j][1];
  }
  laue.Histogram_Points = static_cast<int>(points.size());
  // The range comes from the first and last points by position, with no search for extremes, so
  // the file has to list its wavelengths in ascending order. Points from 0.8 to 2.4 give a
  // Lambda_norm of 1.6.
  laue.Lambda_min = points.front()[0];
  laue.Lambda_max = points.back()[0];
  laue.Lambda_norm = (laue.Lambda_min + laue.Lambda_max) * 0.5f;
}

// Inc_Spect chooses the model, and from 3 upwards it is itself the number of histogram points. The
// record is passed as non-const because models 2 and above set its wavelength range here; a
// negative number matches no branch.
void echo_spectrum(int n, Laue_Pattern_Type& laue) {
  const int model = laue.Inc_Spect;
  if (model == 0) {
    to_listing("");
    to_listing(" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths");
  } else if (model == 1) {
    to_listing("");
    to_listing(" => Modelling of incident spectrum with exponential of Chebychev polynomials");
    to_listing("           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
    to_listing(fio::fmt_apart("(3F20.5)", laue.Lambda_min, laue.Lambda_max, laue.Lambda_norm));
    to_listing(" -> Chebychev coefficients and refinement codes:  ");
    // Ten rows of six coefficients: the first covers slots 41 to 46, the last 95 to 100.
    for (int r = 0; r < 10; ++r) values_and_codes(n, first_flux_slot + 6 * r, 6);
  } else if (model == 2) {
    // The file has to be read before the lines below, which print the number of points and the
    // range it sets.
    read_histogram_file(n, laue);
    to_listing("");
    to_listing(" => Modelling of incident spectrum with FIXED Histogram");
    to_listing("    The histogram is stored in file: " + std::string(text::trimmed(laue.Histogram_File)));
    to_listing(fio::fmt_apart("(A,I5,A,F10.5,A,F10.5,A)", "    It contains ", laue.Histogram_Points,
                              " points between Lambda_min =", laue.Lambda_min, " and lambda_max =", laue.Lambda_max,
                              " angstroms"));
  } else if (model >= 3) {
    // The number of points is held to the maximum, and both the loop and the last wavelength use
    // the capped number. With model 5, points 1 to 5 take their flux from slots 41 to 45 and their
    // wavelengths from the background positions.
    const int points = std::min(model, Max_Laue_Histogram_Points);
    to_listing("");
    to_listing("=> Histogram coefficients for interpolating the incident spectrum ");
    to_listing("    Wavelength       Flux             Code ");
    for (int j = 1; j <= points; ++j)
      to_listing(fio::fmt_apart("(2F15.5,F15.2)", Background_Points.Background_Position(j, n),
                                Global_Parameters.Global_Value(first_flux_slot - 1 + j, n),
                                global_codeword(first_flux_slot - 1 + j, n)));
    // As with the file, the range is the first and the last point as they stand, so these
    // positions must ascend too.
    laue.Lambda_min = Background_Points.Background_Position(1, n);
    laue.Lambda_max = Background_Points.Background_Position(points, n);
    laue.Lambda_norm = (laue.Lambda_min + laue.Lambda_max) * 0.5f;
  }
}

// Model 1 uses the whole block of slots 13 to 40: four exponential coefficients, twelve for the
// horizontal and twelve for the vertical variable. Model 2 uses the same block from its start but
// needs only slots 13 to 18, so the meaning of a slot depends on Abs_Model.
void echo_absorption(int n, const Laue_Pattern_Type& laue) {
  if (laue.Abs_Model == 0) {
    to_listing("");
    to_listing(" => No absorption correction (Transmission factor A=1)");
  } else if (laue.Abs_Model == 1) {
    to_listing("!");
    to_listing(" => Coefficients for modelling the absorption correction");
    to_listing(" -> A, B, C, D coefficients (exponential) and codes");
    values_and_codes(n, 13, 4);
    to_listing(" -> Absorption Chebychev coefficients for horizontal variable ");
    values_and_codes(n, 17, 6);
    values_and_codes(n, 23, 6);
    to_listing(" -> Absorption Chebychev coefficients for vertical variable ");
    values_and_codes(n, 29, 6);
    values_and_codes(n, 35, 6);
    to_listing(" ");
  } else if (laue.Abs_Model == 2) {
    to_listing("");
    to_listing(" =>  Absorption Coefficients for pseudo-spherical correction ");
    values_and_codes(n, 13, 6);
  }
}

void echo_efficiency(int n, const Laue_Pattern_Type& laue) {
  if (laue.Det_Eff == 0) {
    to_listing("");
    to_listing(" => No Efficiency correction (just use 1/cos(Nu))");
  } else if (laue.Det_Eff == 1) {
    to_listing("");
    to_listing(" => Detector Efficiency correction coefficients and codes");
    const int job = Pattern_Slot(n).Job;
    // For Job 0 or 2 the coefficient in slot 1 has a meaning of its own, so the listing says so
    // before the values. The values are printed the same way for every Job.
    if (job == 0 || job == 2) to_listing(" -> The First coefficient is the synchrotron polarisation: rho ");
    values_and_codes(n, 1, 6);
    values_and_codes(n, 7, 6);
  }
}

}  // namespace

// Besides writing the listing block, this call completes the pattern's record: echo_spectrum may
// read the histogram file and set the wavelength range. Code that needs these has to run after it.
void Set_Up_Integrated_Intensity_Pattern(int n) {
  Laue_Pattern_Type& laue = at1(Laue_Patterns, n);
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  to_listing("");
  to_listing(fio::fmt_apart("(A,I4)", " => Number of Integrated intensity files to be read: ", laue.Laue_Sets));
  // The loop follows the names actually held, not the count Laue_Sets printed above, so it cannot
  // run past the end of the list.
  for (std::size_t f = 0; f < laue.File_Names.size(); ++f)
    to_listing(fio::fmt_apart("(A,I4)", "      -> File #", static_cast<int>(f) + 1) + ":" +
               std::string(text::trimmed(laue.File_Names[f])));
  to_listing("");
  to_listing(fio::fmt_apart("(A,2F9.5,A)", " => Calculated intensities to be generated in the sinTheta/Lambda range: ",
                            p.Thmin, p.Thmax, " reciprocal angstroms"));
  to_listing(fio::fmt_apart("(A,F9.5,A)", " => The width for indexing is Delta(sinTheta/Lambda): ", laue.Delta,
                            " reciprocal angstroms"));
  // Only the spectrum step can change laue; the next two take it as const and merely list it.
  // Their order fixes the order of the blocks in the listing.
  echo_spectrum(n, laue);
  echo_absorption(n, laue);
  echo_efficiency(n, laue);
}

}  // namespace tlvr::engine
