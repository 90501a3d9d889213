// The GSAS data file (Ins 12): one bank per pattern, read by the library's
// GSAS reader from unit 4 where the previous pattern left it, so that
// patterns naming the same file read its banks one after another. Here the
// bank becomes pattern n: its listing lines, the line of how many points
// the BANK line declares and how many were read (on the screen too when
// the bank is short), the weights of counter data, Cnorm and the TOFRG
// range; a bank the reader refuses stops the program naming the file, the
// line and the field, with the pattern left as it was.
#include <algorithm>  // max
#include <string>
#include <utility>  // move

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gsas_files.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace gsas = tlvr::gsas_files;

namespace {

using detail::write_listing;

const std::string intensity_box = " Error on Intensity file, check your instr parameter! ";
// Heading lines before the first BANK line are listed up to this many.
constexpr int heading_listed_lines = 100;

// The heading of the file and its first BANK line as far as they were read.
void list_heading(const gsas::Bank& bank) {
  write_listing("(/,a)", " => Heading of GSAS file:");
  int listed = 0;
  for (const std::string& line : bank.heading) write_listing("(4x,a)", line), ++listed;
  const int total = bank.heading_lines + (bank.bank_line_number > 0 ? 1 : 0);
  if (bank.bank_line_number > 0 && listed < heading_listed_lines)
    write_listing("(4x,a)", bank.bank_line_text);
  if (total > heading_listed_lines) write_listing("(a)", "    ... (the heading goes on, not listed)");
}

// The bank number, the channels and the records in fields of five columns,
// wider when a number needs them all, so that a blank stands between them.
std::string bank_numbers_format(const gsas::Bank_Line& b) {
  std::size_t digits = 0;
  for (int v : {b.IBANK, b.NCHAN, b.NREC}) digits = std::max(digits, std::to_string(v).size());
  return "(a,3i" + std::to_string(std::max<std::size_t>(5, digits + 1)) + ")";
}

void list_bank_line(const gsas::Bank_Line& b) {
  write_listing("(a,i2)", " => Number of items read in BANK line: ", b.items);
  write_listing(bank_numbers_format(b), " -> IBANK,NCHAN,NREC: ", b.IBANK, b.NCHAN, b.NREC);
  write_listing("(a,a)", " -> BINTYP          : ", b.BINTYP);
  write_listing("(a,4f14.3)", " -> COEFFS          : ", b.COEFFS);
  write_listing("(a,a)", " -> DATTYP          : ", b.DATTYP);
}

// What the reader did to the bank's values, as the listing tells it.
void list_reading(const gsas::Bank& bank) {
  const gsas::Bank_Line& b = bank.bank_line;
  if (b.DATTYP == "ALT" && b.BINTYP == "RALF") {
    write_listing("(a)", " => Input Data for format RALF are internally modified");
    write_listing("(a)", " => The format of the triplets TOF,Y,Sigma is read as");
    write_listing("(a)", "                FMT = 4(F8.0,F7.4,F5.4)");
    write_listing("(a)", "    The input TOF is divided by 32 and then ");
    write_listing("(a)", "    Intensities and Standard deviations are trasformed as:");
    write_listing("(a,/,a)", "          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))",
                  "          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))");
  }
  if (b.DATTYP == "FXYE") write_listing("(a)", " => FXYE data: x, y and e of each point read in free format");
  if (b.DATTYP == "FXY") write_listing("(a)", " => FXY data: x and y of each point read in free format, e = sqrt(|y|)");
  // A short bank says where its reading ended.
  const std::string ended = bank.whole() || bank.ended.empty() ? std::string() : " (" + bank.ended + ")";
  write_listing("(a,i0,a,i0,a,a)", " => The BANK line declares ", b.NCHAN, " points; ", bank.read, " were read",
                ended);
  if (bank.divided_by_bin_width) {
    write_listing("(a)", " => The heading says the intensities are multiplied by the bin widths:");
    write_listing("(a)", "    y and e are divided by the width of their bin; x, the start of the bin, becomes its middle");
    if (bank.bin_widths == gsas::Bin_Widths::constant) {
      write_listing("(a,f12.5)", "    bins of constant width ", bank.step);
    } else if (bank.bin_widths == gsas::Bin_Widths::logarithmic) {
      write_listing("(a,f10.7)", "    logarithmic bins, width = x * ", b.COEFFS[2]);
    } else {
      write_listing("(a)", "    bin widths from the x of the next point; the last point has none and is dropped");
    }
  }
  if (bank.without_weight > 0)
    write_listing("(a,i0,a)", " => ", bank.without_weight, " point(s) of zero count and zero e left out (no weight)");
}

// A bank shorter than its BANK line: the screen says so too, in the words
// every program uses. In a sequential series the run on data cut short does
// not end normally: its results are not those of the file, and the next run
// starts from the control file of the last run that did.
void tell_short_bank(const gsas::Bank& bank) {
  if (bank.whole()) return;
  const std::string text = "data file " + bank.file + ", " + gsas::Short_Bank_Message(bank);
  Write_Screen_Line(" => " + text);
  if (Sequential_Mode != 0) Note_Run_Failure(text);
}

// The box a refused bank stops with.
std::string box_of(gsas::Gsas_Failure kind, const gsas::Bank_Line& b) {
  switch (kind) {
    case gsas::Gsas_Failure::no_bank_line: return " => Error in the input GSAS-file: BANK not found!";
    case gsas::Gsas_Failure::binning:
      if (b.DATTYP == "STD") return " => Only BINTYP=CONST is allowed for standard data";
      if (b.DATTYP == "ESD") return " => Only BINTYP=CONST is allowed for ESD data";
      return " => Only BINTYP=RALF or CONST is allowed for ALT data";
    default: return intensity_box;
  }
}

// Keeps the points within the TOFRG range when both its limits are above
// 1.0: those below the minimum are dropped, the first above the maximum ends
// the points kept.
void apply_tof_range(int n, const std::string& file, detail::Gathered_Points& points) {
  const float low = at1(Resolution_Table.Tof_min, n), high = at1(Resolution_Table.Tof_max, n);
  detail::Gathered_Points kept;
  for (std::size_t i = 0; i < points.x.size(); ++i) {
    if (points.x[i] < low) continue;
    if (points.x[i] > high) break;
    kept.x.push_back(points.x[i]);
    kept.y.push_back(points.y[i]);
    kept.var.push_back(points.var[i]);
  }
  if (kept.y.empty())
    detail::Stop_On_Data_File(intensity_box, "data file " + file + ": no point of the bank lies in the TOFRG range " +
                                                 fio::fmt("(f0.2)", low) + " - " + fio::fmt("(f0.2)", high));
  points = std::move(kept);
}

}  // namespace

void Read_Gsas_Data(int n) {
  Data_Reader_State_Type& g = Data_Reader_State;
  gsas::File_Position at;
  at.line = g.Line_Count;
  at.past_heading = g.Keep_Open;
  at.times_bin_width = g.Gsas_Times_Bin_Width;
  at.bank_line = {g.IBANK, g.NCHAN, g.NREC, g.BINTYP, g.COEFFS, g.DATTYP, 0};
  const int job = Pattern_Slot(n).Job;
  gsas::Bank bank;
  const bool read = gsas::Read_Gsas_Bank(detail::data_unit, {.time_of_flight = job < 0, .number = 0}, at, bank);
  const gsas::Gsas_Failure failure = gsas::Err_Gsas_Kind;
  const std::string message = gsas::Err_Gsas_Message;
  g.Line_Count = at.line;
  g.Gsas_Times_Bin_Width = at.times_bin_width;
  const gsas::Bank_Line& b = at.bank_line;
  g.IBANK = b.IBANK, g.NCHAN = b.NCHAN, g.NREC = b.NREC, g.BINTYP = b.BINTYP, g.COEFFS = b.COEFFS, g.DATTYP = b.DATTYP;

  if (!g.Keep_Open) list_heading(bank);
  const bool bank_line_read = bank.bank_line.items > 0;
  if (bank_line_read) list_bank_line(bank.bank_line);
  if (!read) {
    if (bank_line_read && failure != gsas::Gsas_Failure::no_channels) Check_Point_Limit(bank.bank_line.NCHAN);
    detail::Stop_On_Data_File(box_of(failure, bank.bank_line), message);
  }
  Check_Point_Limit(bank.bank_line.NCHAN);
  list_reading(bank);
  tell_short_bank(bank);

  // Counter data weigh by Finish_Counter_Points; the other types by the
  // deviations read. Cnorm is the mean of variance / max(y, 0.001) over the
  // points kept, over the points read for RALF bins.
  detail::Gathered_Points points;
  points.x = std::move(bank.x);
  points.y = std::move(bank.y);
  points.var = std::move(bank.variance);
  float cnorm = 1.0f;
  const bool std_data = bank.bank_line.DATTYP == "STD";
  if (std_data) {
    points.counters = std::move(bank.counters);
    detail::Finish_Counter_Points(points, 1.0f, bank.first, bank.step);
  } else {
    double sum = 0.0;
    for (std::size_t i = 0; i < points.y.size(); ++i) sum += points.var[i] / std::max(points.y[i], 0.001f);
    const int count = static_cast<int>(points.y.size()) + (bank.last_without_width && bank.bank_line.DATTYP == "ALT");
    cnorm = static_cast<float>(sum / count);
  }
  float thmin = bank.first, thmax = bank.last;
  if (!std_data && at1(Resolution_Table.Tof_min, n) > 1.0f && at1(Resolution_Table.Tof_max, n) > 1.0f) {
    apply_tof_range(n, bank.file, points);
    thmin = points.x.front();
    thmax = points.x.back();
  }
  Measured_Pattern_Type& m = at1(Measured_Patterns, n);
  m.Constant_Step = bank.constant_step ? 1 : 0;
  m.Cnorm = cnorm;
  detail::Store_Points(n, thmin, bank.step, thmax, points);
}

}  // namespace tlvr::engine
