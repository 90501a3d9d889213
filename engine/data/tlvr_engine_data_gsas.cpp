// The GSAS data file (Ins 12): one bank per pattern, a BANK line (bank,
// channels, records, binning type and coefficients, data type) followed by
// fixed-column records of standard ("STD"), intensity-deviation ("ESD") or
// time-of-flight triplet ("ALT") data, or by free-format records of x, y and
// e ("FXYE"). The BANK line of the first bank is found after a heading of any
// length (title, "Monitor" and "#" lines); "#" lines may also stand between
// banks. Patterns naming the same file read its banks one after another; a
// bank that ends early steps back over the line that ended it, so that the
// next pattern finds it as its BANK line.
//
// FXYE banks whose heading says the intensities were "multiplied by the bin
// widths" (histograms as reduction software writes them) are divided by the
// width of each bin, their e with them, and x, the start of a bin, becomes
// the bin's middle, so that the profile model, which has no factor of the
// bin width, fits them.
#include <algorithm>  // max
#include <array>
#include <cctype>  // tolower
#include <cmath>   // isfinite
#include <limits>
#include <string>
#include <utility>  // move
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

using detail::write_listing;

constexpr std::size_t bank_line_width = 80;
constexpr int max_bank_items = 38;
// Heading lines before the first BANK line are listed up to this many.
constexpr int heading_listed_lines = 100;

[[noreturn]] void stop_with(std::string_view box, const std::string& location) {
  detail::Stop_On_Data_File(box, location);
}

// The runs of non-blank characters in columns 5 .. 80 of the BANK line.
std::vector<std::string> bank_items(std::string_view line) {
  std::vector<std::string> items;
  const std::string_view columns = line.size() > 4 ? line.substr(4, bank_line_width - 4) : std::string_view{};
  for (std::string_view word : detail::Blank_Separated_Words(columns)) {
    if (static_cast<int>(items.size()) == max_bank_items) break;
    items.emplace_back(word);
  }
  return items;
}

template <class T>
void read_item(const detail::Data_File_Lines& in, const std::string& item, int number, T& value) {
  const fio::Runtime_Error_Kept kept;
  if (fio::read_list(item, value) != 0)
    stop_with(" Error on Intensity file, check your instr parameter! ",
              in.location() + ", the BANK line: item " + std::to_string(number) + " \"" + item + "\" does not read");
}

// Reads the values of the bank's records, `per_record` points a record, each
// point `fields` values by the record format, until `npts` points are read.
// A record that does not read (the next BANK line of a short bank) is stepped
// back over; the points before it are those read.
int read_records(detail::Data_File_Lines& in, std::string_view format, int per_record, int fields, int npts,
                 std::vector<float>& values, std::vector<int>* counters = nullptr) {
  values.assign(static_cast<std::size_t>(npts) * fields, 0.0f);
  if (counters) counters->assign(static_cast<std::size_t>(npts), 0);
  int read = 0;
  std::string line;
  while (read < npts && in.next_or_end(line, "a data record")) {
    std::array<float, 12> v{};
    std::array<int, 10> c{};
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      if (counters) {
        status = fio::read_formatted(line, format, c[0], v[0], c[1], v[1], c[2], v[2], c[3], v[3], c[4], v[4], c[5],
                                     v[5], c[6], v[6], c[7], v[7], c[8], v[8], c[9], v[9]);
      } else {
        std::vector<float> row(static_cast<std::size_t>(per_record * fields), 0.0f);
        status = fio::read_formatted(line, format, row);
        for (std::size_t i = 0; i < row.size(); ++i) v[i] = row[i];
      }
    }
    if (status > 0) {
      in.step_back();
      break;
    }
    for (int k = 0; k < per_record && read < npts; ++k, ++read) {
      for (int f = 0; f < fields; ++f)
        values[static_cast<std::size_t>(read * fields + f)] = v[static_cast<std::size_t>(k * fields + f)];
      if (counters) (*counters)[static_cast<std::size_t>(read)] = c[static_cast<std::size_t>(k)];
    }
  }
  return read;
}

// A value for a message, without the blanks of its field.
std::string number_text(float v) { return std::string(text::stripped(fio::fmt("(g14.6)", v))); }

bool is_bank_line(std::string_view line) { return line.compare(0, 4, "BANK") == 0; }
bool is_comment_or_blank(std::string_view line) { return text::trimmed_length(line) == 0 || line[0] == '#'; }

// A heading line saying that the intensities were multiplied by the bin
// widths ("... with Y multiplied by the bin widths.").
bool says_times_bin_width(std::string_view line) {
  std::string lower(line);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find("multiplied by");
  return at != std::string::npos && lower.find("bin width", at) != std::string::npos;
}

// How the width of each bin of an FXYE bank follows: constant (CONST), in
// proportion to x (SLOG: the next bin starts at x (1 + BCOEF3)), or for any
// other binning from the x of the next point (the last point then has no
// width and is dropped).
enum class Bin_Widths { constant, logarithmic, to_next_point };

// The points of an FXYE bank: a record of x, y and e in free format per
// point, up to `nchan` records; a BANK line or a "#" line ends the bank
// early and is stepped back over, blank lines pass. x is divided by the
// divisor of the coefficients. With `per_bin` (y and e multiplied by the bin
// widths) y and e are divided by the width of their bin and x moves from the
// bin's start to its middle. A point of zero count and zero e (a detector
// that gave nothing) has no weight and is left out. `step` gets the constant
// bin width, or the mean step of the points. The result is Cnorm, the mean
// of variance / max(y, 0.001) over the points kept.
float read_fxye_bank(detail::Data_File_Lines& in, int nchan, float divisor, const std::string& bintyp,
                    const std::array<float, 4>& coeffs, bool per_bin, const std::string& bank_location,
                    detail::Gathered_Points& points, float& step) {
  Bin_Widths widths = Bin_Widths::to_next_point;
  float width = 0.0f, ratio = 0.0f;
  if (bintyp == "CONST" || bintyp == "CONS") {
    widths = Bin_Widths::constant;
    width = coeffs[1] / divisor;
  } else if (bintyp == "SLOG") {
    widths = Bin_Widths::logarithmic;
    ratio = coeffs[2];
  }
  if (per_bin && widths == Bin_Widths::constant && !(width > 0.0f && std::isfinite(width)))
    stop_with(" Error on Intensity file, check your instr parameter! ",
              bank_location + ": the bin width BCOEF2 " + number_text(coeffs[1]) + " of " + bintyp +
                  " binning is not positive");
  if (per_bin && widths == Bin_Widths::logarithmic && !(ratio > 0.0f && std::isfinite(ratio)))
    stop_with(" Error on Intensity file, check your instr parameter! ",
              bank_location + ": the bin ratio BCOEF3 " + number_text(coeffs[2]) +
                  " of SLOG binning is not positive");

  const int first_record = Data_Reader_State.Line_Count + 1;
  std::vector<float> x, y, e;
  std::string line;
  constexpr std::string_view what = "an x, y, e record of the FXYE bank";
  while (static_cast<int>(x.size()) < nchan && in.next_or_end(line, what)) {
    if (is_bank_line(line) || line[0] == '#') {
      in.step_back();
      break;
    }
    if (text::trimmed_length(line) == 0) continue;
    // A null value (",,") or a "/" leaves its target as it is: not a number.
    constexpr float unread = std::numeric_limits<float>::quiet_NaN();
    float xv = unread, yv = unread, ev = unread;
    in.read_line_values(line, what, xv, yv, ev);
    if (!std::isfinite(xv) || !std::isfinite(yv) || !std::isfinite(ev))
      in.fail(what, "x, y and e must be finite numbers");
    if (ev < 0.0f) in.fail(what, "the deviation e " + number_text(ev) + " is negative");
    xv /= divisor;
    if (per_bin && widths == Bin_Widths::logarithmic && !(xv > 0.0f))
      in.fail(what, "x " + number_text(xv) + " is not positive, which SLOG bins need");
    if (!x.empty() && !(xv > x.back()))
      in.fail(what, "x " + number_text(xv) + " does not follow the x before it, " + number_text(x.back()));
    x.push_back(xv), y.push_back(yv), e.push_back(ev);
  }
  const int read = static_cast<int>(x.size());
  if (read < 1)
    stop_with(" Error on Intensity file, check your instr parameter! ",
              "data file " + in.file() + ", line " + std::to_string(first_record) +
                  ": the bank holds no data record that reads");
  write_listing("(a)", " => FXYE data: x, y and e of each point read in free format");
  if (read < nchan) write_listing("(a,i0,a,i0,a)", " => The bank ends after ", read, " of its ", nchan, " points");

  int usable = read;
  if (per_bin) {
    write_listing("(a)", " => The heading says the intensities are multiplied by the bin widths:");
    write_listing("(a)", "    y and e are divided by the width of their bin; x, the start of the bin, becomes its middle");
    if (widths == Bin_Widths::constant) {
      write_listing("(a,f12.5)", "    bins of constant width ", width);
    } else if (widths == Bin_Widths::logarithmic) {
      write_listing("(a,f10.7)", "    logarithmic bins, width = x * ", ratio);
    } else {
      write_listing("(a)", "    bin widths from the x of the next point; the last point has none and is dropped");
      usable = read - 1;
      if (usable < 1)
        stop_with(" Error on Intensity file, check your instr parameter! ",
                  "data file " + in.file() + ", line " + std::to_string(first_record) + ": the " + bintyp +
                      " bank holds one point, a bin width needs the next one");
    }
  }

  points.resize(0);
  int dropped = 0;
  double cnorm = 0.0;
  for (int i = 1; i <= usable; ++i) {
    float xi = at1(x, i), yi = at1(y, i), ei = at1(e, i);
    if (yi == 0.0f && ei == 0.0f) {
      ++dropped;
      continue;
    }
    if (per_bin) {
      const float w = widths == Bin_Widths::constant      ? width
                      : widths == Bin_Widths::logarithmic ? xi * ratio
                                                          : at1(x, i + 1) - xi;
      yi /= w;
      ei /= w;
      xi += 0.5f * w;
      if (!std::isfinite(yi) || !std::isfinite(ei))
        stop_with(" Error on Intensity file, check your instr parameter! ",
                  "data file " + in.file() + ": the bin at x " + number_text(at1(x, i)) +
                      " is too narrow to divide its intensity by");
    }
    const float var = ei * ei;
    points.x.push_back(xi);
    points.y.push_back(yi);
    points.var.push_back(var);
    cnorm += var / std::max(yi, 0.001f);
  }
  if (dropped > 0)
    write_listing("(a,i0,a)", " => ", dropped, " point(s) of zero count and zero e left out (no weight)");
  if (points.y.empty())
    stop_with(" Error on Intensity file, check your instr parameter! ",
              "data file " + in.file() + ", line " + std::to_string(first_record) +
                  ": every point of the bank has zero count and zero e");
  const int kept = static_cast<int>(points.y.size());
  if (widths == Bin_Widths::constant)
    step = width;
  else if (kept > 1)
    step = (points.x.back() - points.x.front()) / static_cast<float>(kept - 1);
  else
    step = widths == Bin_Widths::logarithmic ? points.x.front() * ratio : 0.0f;
  return static_cast<float>(cnorm / kept);
}

// Keeps the points within the TOFRG range when both its limits are above
// 1.0: those below the minimum are dropped, the first above the maximum ends
// the points kept.
void apply_tof_range(int n, const detail::Data_File_Lines& in, detail::Gathered_Points& points) {
  const float low = at1(Resolution_Table.Tof_min, n), high = at1(Resolution_Table.Tof_max, n);
  if (!(low > 1.0f && high > 1.0f)) return;
  detail::Gathered_Points kept;
  for (std::size_t i = 0; i < points.x.size(); ++i) {
    if (points.x[i] < low) continue;
    if (points.x[i] > high) break;
    kept.x.push_back(points.x[i]);
    kept.y.push_back(points.y[i]);
    kept.var.push_back(points.var[i]);
  }
  if (kept.y.empty())
    stop_with(" Error on Intensity file, check your instr parameter! ",
              "data file " + in.file() + ": no point of the bank lies in the TOFRG range " + fio::fmt("(f0.2)", low) +
                  " - " + fio::fmt("(f0.2)", high));
  points = std::move(kept);
}

}  // namespace

void Read_Gsas_Data(int n) {
  detail::Data_File_Lines in;
  Data_Reader_State_Type& g = Data_Reader_State;
  std::string bank;
  if (g.Keep_Open) {
    // The next bank's BANK line, after the comment lines that may stand
    // between banks.
    for (;;) {
      const std::string line = in.next("the BANK line");
      if (says_times_bin_width(line)) g.Gsas_Times_Bin_Width = true;
      if (is_comment_or_blank(line)) continue;
      bank = text::cut_to(line, bank_line_width);
      break;
    }
  } else {
    // The first BANK line, after a heading of any length.
    write_listing("(/,a)", " => Heading of GSAS file:");
    g.Gsas_Times_Bin_Width = false;
    std::string line;
    for (int i = 1; bank.empty(); ++i) {
      if (!in.next_or_end(line, "a heading line before the BANK line"))
        detail::Stop_On_Data_File(" => Error in the input GSAS-file: BANK not found!",
                                  "data file " + in.file() + ": no line of the file is a BANK line");
      if (i <= heading_listed_lines) write_listing("(4x,a)", text::cut_to(line, bank_line_width));
      if (i == heading_listed_lines + 1) write_listing("(4x,a)", "... (the heading goes on, not listed)");
      if (is_bank_line(line))
        bank = text::cut_to(line, bank_line_width);
      else if (says_times_bin_width(line))
        g.Gsas_Times_Bin_Width = true;
    }
  }
  const std::vector<std::string> items = bank_items(bank);
  write_listing("(a,i2)", " => Number of items read in BANK line: ", static_cast<int>(items.size()));
  if (items.size() < 3)
    stop_with(" Error on Intensity file, check your instr parameter! ",
              in.location() + ", the BANK line: it gives " + std::to_string(items.size()) +
                  " items, the bank number, the channels and the records are needed");
  int ibank = 0, nchan = 0, nrec = 0;
  std::string bintyp = g.BINTYP, dattyp = "STD";
  std::array<float, 4> coeffs = g.COEFFS;
  read_item(in, items[0], 1, ibank);
  read_item(in, items[1], 2, nchan);
  read_item(in, items[2], 3, nrec);
  if (items.size() >= 4) bintyp = items[3];
  for (std::size_t k = 4; k < 8 && k < items.size(); ++k) read_item(in, items[k], static_cast<int>(k + 1), coeffs[k - 4]);
  if (items.size() >= 9) dattyp = items[8];
  bintyp = text::cut_to(bintyp, 8);
  dattyp = text::cut_to(dattyp, 8);
  g.IBANK = ibank, g.NCHAN = nchan, g.NREC = nrec, g.BINTYP = bintyp, g.COEFFS = coeffs, g.DATTYP = dattyp;
  write_listing("(a,3i5)", " -> IBANK,NCHAN,NREC: ", ibank, nchan, nrec);
  write_listing("(a,a)", " -> BINTYP          : ", bintyp);
  write_listing("(a,4f14.3)", " -> COEFFS          : ", coeffs);
  write_listing("(a,a)", " -> DATTYP          : ", dattyp);
  const std::string bank_location = in.location() + ", the BANK line";
  if (nchan < 1)
    stop_with(" Error on Intensity file, check your instr parameter! ",
              bank_location + ": the number of channels " + std::to_string(nchan) + " is not positive");
  Check_Point_Limit(nchan);

  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  const int job = Pattern_Slot(n).Job;
  const float divisor = job >= 0 ? 100.0f : 1.0f;
  detail::Gathered_Points points;
  std::vector<float> values;
  const int first_record = Data_Reader_State.Line_Count + 1;
  const auto short_bank = [&](int read) {
    if (read < 1)
      stop_with(" Error on Intensity file, check your instr parameter! ",
                "data file " + in.file() + ", line " + std::to_string(first_record) +
                    ": the bank holds no data record that reads");
    return read;
  };
  float thmin = 0.0f, step = 0.0f, thmax = 0.0f;
  int constant_step = 1;
  float cnorm = 1.0f;

  if (dattyp == "STD") {
    if (bintyp != "CONST") detail::Stop_On_Data_File(" => Only BINTYP=CONST is allowed for standard data", bank_location);
    thmin = coeffs[0] / divisor;
    step = coeffs[1] / divisor;
    int read = 0;
    if (job >= 0) {
      std::vector<int> counters;
      read = short_bank(read_records(in, "(10(i2,f6.0))", 10, 1, nchan, values, &counters));
      points.resize(read, true);
      for (int i = 1; i <= read; ++i) at1(points.counters, i) = at1(counters, i);
    } else {
      read = short_bank(read_records(in, "(10f8.0)", 10, 1, nchan, values));
      points.resize(read, true);
      for (int i = 1; i <= read; ++i) at1(points.counters, i) = 1;
    }
    for (int i = 1; i <= read; ++i) at1(points.y, i) = at1(values, i);
    detail::Finish_Counter_Points(points, 1.0f, thmin, step);
    thmax = thmin + static_cast<float>(read - 1) * step;
  } else if (dattyp == "ESD") {
    if (bintyp != "CONST") detail::Stop_On_Data_File(" => Only BINTYP=CONST is allowed for ESD data", bank_location);
    thmin = coeffs[0] / divisor;
    step = coeffs[1] / divisor;
    const int read = short_bank(read_records(in, "(10f8.0)", 5, 2, nchan, values));
    points.resize(read);
    double sum = 0.0;
    for (int i = 1; i <= read; ++i) {
      const float y = values[static_cast<std::size_t>(2 * (i - 1))];
      const float s = values[static_cast<std::size_t>(2 * (i - 1) + 1)];
      at1(points.y, i) = y;
      at1(points.var, i) = s * s;
      at1(points.x, i) = detail::Constant_Step_X(thmin, step, i);
      sum += at1(points.var, i) / std::max(y, 0.001f);
    }
    cnorm = static_cast<float>(sum / read);
    thmax = thmin + static_cast<float>(read - 1) * step;
  } else if (dattyp == "ALT") {
    const bool ralf = bintyp == "RALF";
    if (!ralf && bintyp != "CONST")
      detail::Stop_On_Data_File(" => Only BINTYP=RALF or CONST is allowed for ALT data", bank_location);
    if (ralf) {
      write_listing("(a)", " => Input Data for format RALF are internally modified");
      write_listing("(a)", " => The format of the triplets TOF,Y,Sigma is read as");
      write_listing("(a)", "                FMT = 4(F8.0,F7.4,F5.4)");
      write_listing("(a)", "    The input TOF is divided by 32 and then ");
      write_listing("(a)", "    Intensities and Standard deviations are trasformed as:");
      write_listing("(a,/,a)", "          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))",
                    "          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))");
    }
    const int read = short_bank(read_records(in, "(4(f8.0,f7.4,f5.2))", 4, 3, nchan, values));
    points.resize(read);
    for (int i = 1; i <= read; ++i) {
      at1(points.x, i) = values[static_cast<std::size_t>(3 * (i - 1))] / 32.0f;
      at1(points.y, i) = values[static_cast<std::size_t>(3 * (i - 1) + 1)];
      at1(points.var, i) = values[static_cast<std::size_t>(3 * (i - 1) + 2)];
    }
    double sum = 0.0;
    if (ralf) {
      if (read < 2)
        stop_with(" Error on Intensity file, check your instr parameter! ",
                  "data file " + in.file() + ": a RALF bank needs two points at least");
      for (int i = 1; i < read; ++i) {
        const float delta = at1(points.x, i + 1) - at1(points.x, i);
        if (delta == 0.0f)
          stop_with(" Error on Intensity file, check your instr parameter! ",
                    "data file " + in.file() + ": points " + std::to_string(i) + " and " + std::to_string(i + 1) +
                        " of the bank have the same time of flight");
        at1(points.y, i) = 1000.0f * at1(points.y, i) / delta;
        const float s = 1000.0f * at1(points.var, i) / delta;
        at1(points.var, i) = s * s;
        sum += at1(points.var, i) / std::max(at1(points.y, i), 0.001f);
      }
      cnorm = static_cast<float>(sum / read);
      points.x.pop_back(), points.y.pop_back(), points.var.pop_back();
      constant_step = 0;
      thmin = coeffs[0] / 32.0f;
      step = coeffs[1] / 32.0f;
    } else {
      for (int i = 1; i <= read; ++i) {
        at1(points.var, i) *= at1(points.var, i);
        sum += at1(points.var, i) / std::max(at1(points.y, i), 0.001f);
      }
      cnorm = static_cast<float>(sum / read);
      thmin = coeffs[0];
      step = coeffs[1];
    }
    thmax = points.x.back();
  } else if (dattyp == "FXYE") {
    constant_step = 0;
    cnorm = read_fxye_bank(in, nchan, divisor, bintyp, coeffs, g.Gsas_Times_Bin_Width, bank_location, points, step);
    thmin = points.x.front();
    thmax = points.x.back();
  } else {
    stop_with(" Error on Intensity file, check your instr parameter! ",
              bank_location + ": the data type \"" + dattyp + "\" is none of STD, ESD, ALT and FXYE");
  }
  if (dattyp != "STD" && at1(Resolution_Table.Tof_min, n) > 1.0f && at1(Resolution_Table.Tof_max, n) > 1.0f) {
    apply_tof_range(n, in, points);
    thmin = points.x.front();
    thmax = points.x.back();
  }
  m.Constant_Step = constant_step;
  m.Cnorm = cnorm;
  detail::Store_Points(n, thmin, step, thmax, points);
}

}  // namespace tlvr::engine
