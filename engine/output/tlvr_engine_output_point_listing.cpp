// The table of every point of a pattern in the output listing: x, observed
// and calculated intensity and variance, in pages of 240 points set in four
// columns of 60 lines.
#include <string>

#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// Prints the points of one pattern as tables that read down the columns: a full page has points 1
// to 60 in its first column, 61 to 120 in the next. Full pages go out first, then the remaining
// points on a last page; without points nothing is written.
constexpr int page_points = 240;
constexpr int page_lines = 60;

}  // namespace

void List_Profile_Points(int n) {
  const int npts = detail::Points_Of(n);
  const int uni = Pattern_Slot(n).Uni;
  const char* label = uni == 0 ? "2THETA   YOBS    YCALC VARIANCE "
                      : uni == 1 ? "T.O.F.   YOBS    YCALC VARIANCE "
                                 : "Energy   YOBS    YCALC VARIANCE ";
  std::string heading = "1 ";
  for (int k = 0; k < 4; ++k) heading += label;
  const char* group_format = uni == 0 ? "(1X,F7.3,3F8.0)" : "(1X,F7.0,3F8.0)";
  const Pattern_Points_Type& P = Pattern_Points;
  const auto group = [&](int i) { return fio::fmt(group_format, P.TXV(i, n), P.Y(i, n), P.YC(i, n), P.VAR(i, n)); };
  const auto put = [](const std::string& line) { fio::write_record(listing_file_unit, line); };

  const int pages = npts / page_points;
  for (int page = 0; page < pages; ++page) {
    put(heading);
    for (int m = 1; m <= page_lines; ++m) {
      std::string line;
      for (int c = 0; c < 4; ++c) line += group(page * page_points + c * page_lines + m);
      put(line);
    }
    put("");
  }
  const int r = npts % page_points;
  if (r == 0) return;
  // The last page has h full columns and one more of l points. With npts 400, r is 160, h 2, l 40
  // and b 240: the first loop writes 40 lines of three groups, from points 241, 301 and 361, the
  // second 20 lines of two, from 281 and 341.
  const int h = r / page_lines, l = r - page_lines * h, b = page_points * pages;
  put("");
  put(heading);
  for (int m = 1; m <= l; ++m) {
    std::string line;
    for (int c = 0; c <= h; ++c) line += group(b + m + page_lines * c);
    put(line);
  }
  // With h 0 these lines are empty, so the last page still takes 60 lines.
  for (int m = 1; m <= page_lines - l; ++m) {
    std::string line;
    for (int c = 0; c < h; ++c) line += group(b + l + m + page_lines * c);
    put(line);
  }
}

}  // namespace tlvr::engine
