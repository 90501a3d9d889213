// The PANalytical and Philips data files of Ins 13, chosen by the data
// file's extension: the JCP profile file, the UDF file, the X'Celerator csv
// file and the XRDML file. Each reads its heading keywords (wavelengths are
// only listed), then its intensities, and gives every point a variance equal
// to its intensity (1.0 for an intensity not above 1.0E-5). The JCP file is
// a JCAMP-DX scan, read by the library's reader of that format, which every
// program that opens such a scan shares.
//
// The XRDML file is XML; only the small part the pattern needs is read, by
// its tags, line by line: the first 2theta positions (start and end) and the
// first intensities in counts, each element on one line of any length.
#include <algorithm>  // min
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fortran_io_exact_fields.h"  // read_whole_fields
#include "tlvr_powder_patterns.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

using detail::write_listing;

bool starts(std::string_view line, std::string_view keyword) { return line.compare(0, keyword.size(), keyword) == 0; }

// Columns first .. last (from 1) of the line; empty when none of them exists.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (first < 1 || first > line.size() || last < first) return {};
  return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

template <class... T>
bool read_kept(std::string_view text, T&... values) {
  const fio::Runtime_Error_Kept kept;
  return fio::read_list(text, values...) == 0;
}

// The next heading line; the end of the file stops with the reader's message.
std::string heading_line(detail::Data_File_Lines& in, std::string_view end_message, bool whole = false) {
  std::string line;
  if (!in.next_or_end(line, "a heading line", whole))
    detail::Stop_On_Profile_Data(end_message, "data file " + in.file() + ": the file ends after line " +
                                                  std::to_string(Data_Reader_State.Line_Count));
  return line;
}

// A value the pattern's grid needs: one that does not read stops.
template <class T>
void grid_value(const detail::Data_File_Lines& in, std::string_view text, std::string_view keyword, T& value) {
  if (!read_kept(text, value))
    detail::Stop_On_Profile_Data(in.location() + ", the value of \"" + std::string(keyword) + "\" does not read");
}

// The points of a constant step with the variance rule.
void fill_points(detail::Gathered_Points& points, const std::vector<float>& y, float thmin, float step,
                 bool grid_x) {
  const int npts = static_cast<int>(y.size());
  points.y = y;
  points.var.resize(y.size());
  points.x.resize(y.size());
  for (int i = 1; i <= npts; ++i) {
    at1(points.var, i) = at1(y, i) <= 1.0e-5f ? 1.0f : at1(y, i);
    if (grid_x) at1(points.x, i) = detail::Constant_Step_X(thmin, step, i);
  }
}

// The heading keywords whose values are only listed: the two wavelengths and
// their intensity ratio, each with the column its value starts in.
struct Listed_Values {
  std::array<std::string_view, 3> keyword;
  std::array<std::size_t, 3> first;
};
constexpr std::array<std::string_view, 3> listed_labels = {" -> K-Alpha1 wavelength: ", " -> K-Alpha2 wavelength: ",
                                                           " -> Ratio K-Alpha2/K-Alpha1: "};
// Lists the value of a line with one of those keywords (0 when it does not
// read, up to column last); false for any other line.
bool list_value_line(std::string_view line, std::size_t last, const Listed_Values& v) {
  for (std::size_t i = 0; i < v.keyword.size(); ++i)
    if (starts(line, v.keyword[i])) {
      float value = 0.0f;
      read_kept(columns(line, v.first[i], last), value);
      write_listing("(a,f10.5)", listed_labels[i], value);
      return true;
    }
  return false;
}

constexpr Listed_Values udf_listed = {{"LabdaAlpha1,", "LabdaAlpha2,", "RatioAlpha21,"}, {23, 23, 14}};
constexpr Listed_Values csv_listed = {{"K-Alpha1 wavelength", "K-Alpha2 wavelength", "Ratio K-Alpha2/K-Alpha1"},
                                      {21, 21, 25}};

}  // namespace

void Read_Panalytical_Data(int n) {
  const std::string extension = text::cut_to(at1(Data_Extensions, n), 6);
  write_listing("(a)", "      Data from PANalytical formats");
  write_listing("(a,a)", "      Extension:  ", text::pad_to(extension, 6));
  const std::string_view e = text::stripped(extension);
  if (text::equal_nocase(e, ".csv")) {
    Read_Csv_Data(n);
  } else if (text::equal_nocase(e, ".udf")) {
    Read_Udf_Data(n);
  } else if (text::equal_nocase(e, ".jcp")) {
    Read_Jcp_Data(n);
  } else if (text::equal_nocase(e, ".xrdml")) {
    Read_Xrdml_Data(n);
  } else {
    detail::Stop_On_Data_File(" Error on Intensity file, check your instr parameter! ",
                              "data file " + fio::file_of_unit(detail::data_unit) + ": the extension \"" +
                                  std::string(e) + "\" is none of .csv, .udf, .jcp and .xrdml (Ins = 13)");
  }
  Finish_Powder_Pattern(n);
}

void Read_Jcp_Data(int n) {
  write_listing("(/,a)", " => Reading a profile DATA file in format: PANalytical-JCP");
  // The scan by the rule of every program that opens it (the library's
  // JCAMP-DX reader), from the line the file stands at to its END line when
  // the next pattern reads on in the file, else to the end of the file,
  // whose lines after the scan the reader refuses.
  detail::Data_File_Lines in;
  const int first_line = Data_Reader_State.Line_Count + 1;
  const bool next_reads_on = detail::Next_Pattern_Reads_On(n);
  std::vector<std::string> lines;
  for (std::string line; in.next_or_end(line, "a line of the scan", true);) {
    lines.push_back(std::move(line));
    if (next_reads_on && powder_patterns::Jcp_End_Line(lines.back())) break;
  }
  powder_patterns::Jcp_Scan scan;
  const powder_patterns::Jcp_Reading r = powder_patterns::Read_Jcp_Scan(lines, first_line, scan);
  // The point limit as soon as the count is known, before any fault of the
  // data lines.
  if (scan.npoints > 0) Check_Point_Limit(scan.npoints);
  if (!r.read)
    detail::Stop_On_Profile_Data(r.file_ended ? " Error reading a profile JCP-DATA file: end of file!"
                                              : " Error reading a profile JCP-DATA file:",
                                 "data file " + in.file() + ", " + r.problem);
  // The engine holds its points in single precision.
  const float thmin = static_cast<float>(scan.first_x.value_or(scan.x.front()));
  const float thmax = static_cast<float>(scan.last_x.value_or(scan.x.back()));
  const float step = static_cast<float>(scan.step);
  if (!scan.title.empty()) write_listing("(a,a)", " -> Title: ", scan.title);
  const std::array<const std::optional<float>*, 3> listed = {&scan.alpha1, &scan.alpha2, &scan.ratio};
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (listed[i]->has_value()) write_listing("(a,f10.5)", listed_labels[i], **listed[i]);
  write_listing("(a,f10.5)", " -> Initial angle: ", thmin);
  write_listing("(a,f10.5)", " -> Final   angle: ", thmax);
  write_listing("(a,f10.6)", " -> Scan step size: ", step);
  write_listing("(a,i5)", " -> No. of points: ", scan.npoints);
  detail::Gathered_Points points;
  fill_points(points, std::vector<float>(scan.y.begin(), scan.y.end()), thmin, step, false);
  points.x.assign(scan.x.begin(), scan.x.end());
  at1(Measured_Patterns, n).Constant_Step = 0;
  detail::Store_Points(n, thmin, step, thmax, points);
}

void Read_Udf_Data(int n) {
  write_listing("(/,a)", " => Reading a profile DATA file in format: PANalytical-UDF");
  detail::Data_File_Lines in;
  const std::string_view end_message = " Error reading a profile UDF-DATA file: end of file!";
  const Pattern_Flags_Type& pattern = Pattern_Slot(n);
  float thmin = pattern.Thmin, thmax = pattern.Thmax, step = pattern.Step;
  int npts = 0;
  for (;;) {
    const std::string line = heading_line(in, end_message);
    const std::size_t L = text::trimmed_length(line);
    // Value lines end with ",/", which is not part of the value.
    const std::size_t value_end = L >= 2 ? L - 2 : 0;
    if (starts(line, "RawScan")) break;
    if (starts(line, "SampleIdent,")) {
      write_listing("(a,a)", " -> Sample Identification: ", text::stripped(columns(line, 13, 132)));
    } else if (list_value_line(line, value_end, udf_listed)) {
      // only listed
    } else if (starts(line, "DataAngleRange,")) {
      const std::string_view range = columns(line, 16, value_end);
      const std::size_t comma = range.find(',');
      grid_value(in, range.substr(0, comma), "DataAngleRange", thmin);
      grid_value(in, comma == std::string_view::npos ? std::string_view{} : range.substr(comma + 1), "DataAngleRange",
                 thmax);
      write_listing("(a,2f10.5)", " -> Data angle range: ", thmin, thmax);
    } else if (starts(line, "ScanStepSize,")) {
      grid_value(in, columns(line, 14, value_end), "ScanStepSize", step);
      write_listing("(a,f10.6)", " -> Scan step size: ", step);
      npts = detail::Points_Of_Range(thmin, step, thmax, 1.2);
      write_listing("(a,i5)", " -> No. of points: ", npts);
    }
  }
  if (npts < 1) detail::Stop_On_Profile_Data(in.location() + ", RawScan: the heading gives no point before it");
  Check_Point_Limit(npts);
  std::vector<float> y(static_cast<std::size_t>(npts), 0.0f);
  for (int first = 1; first <= npts; first += 8) {
    const int count = std::min(8, npts - first + 1);
    std::string record;
    if (!in.next_or_end(record, "a data record"))
      detail::Stop_On_Profile_Data("data file " + in.file() + ": the file ends before intensity " +
                                   std::to_string(first) + " of " + std::to_string(npts));
    // A blank record would read as intensities of zero.
    if (record.find_first_not_of(" \t") == std::string::npos)
      detail::Stop_On_Profile_Data(in.location() + ", a data record is blank, where intensities " +
                                   std::to_string(first) + " to " + std::to_string(first + count - 1) + " stand");
    std::vector<float> v(static_cast<std::size_t>(count), 0.0f);
    int status = 0;
    {
      const fio::Runtime_Error_Kept kept;
      status = fio::read_whole_fields(record, count == 8 ? "(7(f8.0,1x),f8.0)" : "(" + std::to_string(count) + "(f8.0,tr1))",
                                      v);
    }
    if (status > 0) detail::Stop_On_Profile_Data(in.location() + ", a data record does not read");
    for (int k = 0; k < count; ++k) at1(y, first + k) = v[static_cast<std::size_t>(k)];
  }
  detail::Gathered_Points points;
  fill_points(points, y, thmin, step, true);
  at1(Measured_Patterns, n).Constant_Step = 1;
  detail::Store_Points(n, thmin, step, thmax, points);
}

void Read_Csv_Data(int n) {
  write_listing("(/,a)", " => Reading a profile DATA file in format: Philips_Xcelerator (csv)");
  detail::Data_File_Lines in;
  const std::string_view end_message = " Error reading a profile CSV-DATA file: end of file!";
  const Pattern_Flags_Type& pattern = Pattern_Slot(n);
  float thmin = pattern.Thmin, thmax = pattern.Thmax, step = pattern.Step;
  int npts = 0;
  for (;;) {
    const std::string line = heading_line(in, end_message);
    const std::size_t L = text::trimmed_length(line);
    if (starts(line, "[Scan points]")) break;
    if (starts(line, "Title 1")) {
      write_listing("(a,a)", " -> Title of data file: ", text::stripped(columns(line, 8, 132)));
    } else if (list_value_line(line, L, csv_listed)) {
      // only listed
    } else if (starts(line, "Data angle range")) {
      if (!read_kept(columns(line, 18, L), thmin, thmax))
        detail::Stop_On_Profile_Data(in.location() + ", the value of \"Data angle range\" does not read");
      write_listing("(a,2f10.5)", " -> Data angle range: ", thmin, thmax);
    } else if (starts(line, "Scan step size")) {
      grid_value(in, columns(line, 16, L), "Scan step size", step);
      write_listing("(a,f10.6)", " -> Scan step size: ", step);
    } else if (starts(line, "No. of points")) {
      grid_value(in, columns(line, 15, L), "No. of points", npts);
      write_listing("(a,i5)", " -> No. of points: ", npts);
    }
  }
  if (npts < 1) detail::Stop_On_Profile_Data(in.location() + ", [Scan points]: the heading announces no point");
  Check_Point_Limit(npts);
  std::string line;
  if (!in.next_or_end(line, "the column heading"))
    detail::Stop_On_Profile_Data("data file " + in.file() + ": the file ends before its column heading");
  // The points the heading announces, x and y a line by the library's rule
  // of point lines: a blank or comment line is passed, a line cut short,
  // holding a third value or one that does not read stops the run at its
  // line, and so does a file that ends before the last point.
  std::vector<float> x, y;
  std::array<float, 2> point{};
  while (static_cast<int>(y.size()) < npts) {
    if (!in.next_or_end(line, "a data line"))
      detail::Stop_On_Profile_Data(" Error reading a profile CSV-DATA file:",
                                   "data file " + in.file() + ": the file ends after point " +
                                       std::to_string(y.size()) + ", its heading declares " + std::to_string(npts) +
                                       " points");
    const powder_patterns::Point_Line_Reading r = powder_patterns::Read_Layout_Line(line, point);
    if (r.kind == powder_patterns::Point_Line::passed) continue;
    if (r.kind != powder_patterns::Point_Line::point)
      detail::Stop_On_Profile_Data(" Error reading a profile CSV-DATA file:",
                                   in.location() + ": \"" + powder_patterns::Point_Line_Shown(line) + "\" (" +
                                       powder_patterns::Point_Line_Problem(r, 2) + ")");
    x.push_back(point[0]);
    y.push_back(point[1]);
  }
  detail::Gathered_Points points;
  fill_points(points, y, thmin, step, false);
  points.x = x;
  at1(Measured_Patterns, n).Constant_Step = 0;
  detail::Store_Points(n, thmin, step, thmax, points);
}

void Read_Xrdml_Data(int n) {
  detail::Data_File_Lines in;
  const std::string error = " Error reading a profile XRDML-DATA file: ";
  // The next line holding the text; the end of the file stops with the
  // message of what was looked for.
  const auto line_where = [&](const auto& wanted, std::string_view missing) {
    std::string line;
    for (;;) {
      if (!in.next_or_end(line, "a line", true))
        detail::Stop_On_Profile_Data(error + std::string(missing),
                                     "data file " + in.file() + ": the file ends after line " +
                                         std::to_string(Data_Reader_State.Line_Count));
      if (wanted(line)) return line;
    }
  };
  const auto line_with = [&](std::string_view text, std::string_view missing) {
    return line_where([text](const std::string& line) { return line.find(text) != std::string::npos; }, missing);
  };
  // The text between the opening tag and its closing tag on the same line.
  const auto element_text = [&](const std::string& line, std::string_view open, std::string_view close) {
    const std::size_t from = line.find(open) + open.size();
    const std::size_t to = line.find(close, from);
    if (to == std::string::npos)
      detail::Stop_On_Profile_Data(in.location() + ": " + std::string(close) + " is not on the line of " +
                                   std::string(open));
    return std::string_view(line).substr(from, to - from);
  };
  line_with("<positions axis=\"2Theta\" unit=\"deg\">", "end of file!");
  float thmin = 0.0f, thmax = 0.0f;
  {
    const std::string line = line_with("<startPosition>", "<startPosition> string not found!");
    grid_value(in, element_text(line, "<startPosition>", "</startPosition>"), "<startPosition>", thmin);
  }
  {
    const std::string line = line_with("<endPosition>", "<endPosition> string not found!");
    grid_value(in, element_text(line, "<endPosition>", "</endPosition>"), "<endPosition>", thmax);
  }
  // The counts in either element the format's schemas give them.
  const auto& elements = tlvr::powder_patterns::Xrdml_Counts_Elements;
  std::string counts_missing;
  for (const auto& element : elements) counts_missing += (counts_missing.empty() ? "" : " or ") + std::string(element.open);
  const std::string line = line_where(
      [](const std::string& l) { return tlvr::powder_patterns::Xrdml_Counts_On(l).has_value(); },
      counts_missing + " string not found!");
  const tlvr::powder_patterns::Xrdml_Counts_Element counts = *tlvr::powder_patterns::Xrdml_Counts_On(line);
  const std::string_view values = element_text(line, counts.open, counts.close);
  const std::vector<std::string_view> words = detail::Blank_Separated_Words(values);
  const int npts = static_cast<int>(words.size());
  if (npts < 2)
    detail::Stop_On_Profile_Data(in.location() + ": " + std::to_string(npts) + (npts == 1 ? " intensity" : " intensities") +
                                 " given, a scan needs two at least");
  Check_Point_Limit(npts);
  const float step = (thmax - thmin) / static_cast<float>(npts - 1);
  std::vector<float> y(words.size(), 0.0f);
  {
    const fio::Runtime_Error_Kept kept;
    if (fio::read_list(values, y) != 0)
      detail::Stop_On_Profile_Data(error + "error reading the intensities", in.location() + ", the intensities");
  }
  detail::Gathered_Points points;
  fill_points(points, y, thmin, step, true);
  detail::Store_Points(n, thmin, step, thmax, points);
}

}  // namespace tlvr::engine
