// The JCAMP-DX scans every program reads alike (the library, vantor,
// vantor-2006 and the engine, Ins 13), with the values the standard
// defines for them or the line their refusal names: the XY table X++(Y..Y)
// with XFACTOR and YFACTOR of 1, 0.5, 0.01 and 1000 (a value is the number
// written times its factor, FIRSTX, LASTX, DELTAX and FIRSTY in real
// units); line starts written to 1 to 6 decimals and off their point of
// the grid by 0, half a unit of their last digit, one unit and one step; a
// value dropped from one line and added to the next (the count kept); the
// scans of the report that found the faults; and the files and forms no
// program reads (a second scan, a LINK file, the
// other tables, the compressed forms, a FIRSTY that is not the first y, a
// factor of 0).
#pragma once

#include <cstdlib>  // llabs
#include <string>
#include <vector>

namespace jcamp_cases {

struct Case {
  std::string name, text;
  int refused_line = 0;       // 0: the scan reads
  std::vector<double> x, y;   // the values the standard defines, when it reads
};

namespace detail {

// The decimal of units * 10^-decimals, written with its decimals ("-0.05"
// for -5 and 2; "1025" for 1025 and 0; "10.250" for 10250 and 3).
inline std::string decimal(long long units, int decimals) {
  const bool negative = units < 0;
  std::string digits = std::to_string(std::llabs(units));
  if (decimals > 0) {
    if (static_cast<int>(digits.size()) <= decimals)
      digits.insert(0, std::string(static_cast<std::size_t>(decimals) - digits.size() + 1, '0'));
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return (negative ? "-" : "") + digits;
}

// 10^n.
inline long long power_of_ten(int n) {
  long long p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A value of units * 10^-decimals as the nearest double, the way a reader
// of decimal text takes it.
inline double value_of(long long units, int decimals) { return std::stod(decimal(units, decimals)); }

}  // namespace detail

// The factor tables: 12 points from FIRSTX 10.00 by DELTAX 0.05 to LASTX
// 10.55, five intensities a line, the x of each line and its intensities
// written divided by their factors (x 1000, 1025, 1050 for an XFACTOR of
// 0.01), FIRSTY the first intensity in real units.
inline std::vector<Case> factor_cases() {
  using detail::decimal;
  // A factor as written, and the written value of units * 10^-decimals
  // divided by it, as units of 10^-d: factor = m * 10^e.
  struct Factor {
    std::string word;
    long long mantissa;
    int exponent;  // factor = mantissa * 10^exponent
  };
  const std::vector<Factor> factors = {{"1", 1, 0}, {"0.5", 5, -1}, {"0.01", 1, -2}, {"1000", 1, 3}};
  // The intensities written: 200, 240, 270, ... (real y = written times
  // YFACTOR).
  const auto written_y = [](int i) { return 200 + 40 * i - 10 * (i % 3); };
  std::vector<Case> cases;
  for (const Factor& xf : factors)
    for (const Factor& yf : factors) {
      Case c;
      c.name = "XFACTOR " + xf.word + ", YFACTOR " + yf.word;
      // x in units of 10^-2 is 1000 + 5 i; written: x / XFACTOR. With
      // XFACTOR m 10^e, the written value is (1000 + 5 i) / m in units of
      // 10^(-2 - e), which is exact for the factors of the table (m of 1
      // or 5: 5 i / 5 and 1000 / 5 are whole).
      const auto written_x = [&](int i) {
        const long long units = (1000 + 5 * i) / xf.mantissa;
        const int decimals = 2 + xf.exponent;
        return decimals >= 0 ? decimal(units, decimals)
                             : std::to_string(units * detail::power_of_ten(-decimals));
      };
      // The real intensity as the standard defines it, the decimal written
      // times the factor: y m 10^e.
      const auto real_y = [&](int i) {
        const long long units = written_y(i) * yf.mantissa;
        return yf.exponent >= 0 ? static_cast<double>(units * detail::power_of_ten(yf.exponent))
                                : detail::value_of(units, -yf.exponent);
      };
      const auto real_y_text = [&](int i) {
        const long long units = written_y(i) * yf.mantissa;
        return yf.exponent >= 0 ? std::to_string(units * detail::power_of_ten(yf.exponent))
                                : decimal(units, -yf.exponent);
      };
      c.text = "##TITLE= factors\n##JCAMP-DX= 4.24\n##XUNITS= 2THETA\n##XFACTOR= " + xf.word + "\n##YFACTOR= " +
               yf.word + "\n##FIRSTX= 10.00\n##LASTX= 10.55\n##DELTAX= 0.05\n##FIRSTY= " + real_y_text(0) +
               "\n##NPOINTS= 12\n##XYDATA= (X++(Y..Y))\n";
      for (int i = 0; i < 12; i += 5) {
        c.text += written_x(i);
        for (int k = i; k < std::min(12, i + 5); ++k) c.text += " " + std::to_string(written_y(k));
        c.text += "\n";
      }
      c.text += "##END=\n";
      for (int i = 0; i < 12; ++i) {
        c.x.push_back(detail::value_of(1000 + 5 * i, 2));
        c.y.push_back(real_y(i));
      }
      cases.push_back(c);
    }
  return cases;
}

// The line-start tables: 21 points from FIRSTX 10 by DELTAX 0.0125 (lines
// of five, starting at 10, 10.0625, 10.125 and 10.1875), every line's x
// written to d decimals (rounded half away from zero), the second line's
// moved off its point by 0, half a unit of its last digit, one unit or one
// step before it is rounded; and a value dropped from the second line and
// added to the third. A line whose x lies more than half a unit of its
// last digit from its point is refused at its line (line 7, the second
// data line, or line 8 for the third); the others read, each point on the
// grid.
inline std::vector<Case> line_start_cases() {
  using detail::decimal;
  constexpr int points = 21;
  // In units of 10^-7: the grid starts at 10^8 and steps by 125000.
  constexpr long long unit7 = 10000000LL, start7 = 10 * unit7, step7 = 125000;
  const auto rounded = [](long long v7, int d) {  // to d decimals, in units of 10^-d
    const long long q = detail::power_of_ten(7 - d);
    return (v7 + q / 2) / q;
  };
  std::vector<double> grid;
  for (int i = 0; i < points; ++i) grid.push_back(detail::value_of(start7 + step7 * i, 7));
  std::vector<double> y;
  for (int i = 0; i < points; ++i) y.push_back(static_cast<double>(100 + i));
  const std::string head = "##TITLE= line starts\n##FIRSTX= 10\n##DELTAX= 0.0125\n##NPOINTS= 21\n"
                           "##XYDATA= X++(Y..Y)\n";  // lines 1-5
  struct Offset {
    std::string what;
    long long by7;  // for d decimals: half a unit is 5 * 10^(6 - d)
  };
  std::vector<Case> cases;
  for (int d = 1; d <= 6; ++d) {
    const long long half7 = 5 * detail::power_of_ten(6 - d), unit7d = 2 * half7;
    for (const Offset& o : std::vector<Offset>{{"on its point", 0},
                                                {"half a unit of its last digit off", half7},
                                                {"one unit off", unit7d},
                                                {"one step off", step7}}) {
      Case c;
      c.name = "line starts to " + std::to_string(d) + " decimals, the second " + o.what;
      c.text = head;
      long long written7 = 0;
      for (int first = 0; first < points; first += 5) {
        long long x7 = start7 + step7 * first;
        if (first == 5) x7 += o.by7;
        const long long w = rounded(x7, d);
        if (first == 5) written7 = w * detail::power_of_ten(7 - d);
        c.text += decimal(w, d);
        for (int k = first; k < std::min(points, first + 5); ++k) c.text += " " + std::to_string(100 + k);
        c.text += "\n";
      }
      c.text += "##END=\n";
      // The first line is rounded on its point (10 is exact); the second
      // within half a unit of its point, or refused.
      bool others_on = true;
      for (int first = 10; first < points; first += 5) {
        const long long x7 = start7 + step7 * first;
        if (std::llabs(rounded(x7, d) * detail::power_of_ten(7 - d) - x7) > half7) others_on = false;
      }
      const long long off = std::llabs(written7 - (start7 + step7 * 5));
      if (off > half7) {
        c.refused_line = 7;
      } else if (!others_on) {
        c.refused_line = 8;
      } else {
        c.x = grid;
        c.y = y;
      }
      cases.push_back(c);
    }
    // A value dropped from the second line and one added to the third, the
    // count kept: the third line starts a point early, where the written x
    // tells it (refused at line 8) unless half a unit of its digits holds
    // a step; then the values lie where their order puts them, as the
    // standard reads them.
    Case c;
    c.name = "line starts to " + std::to_string(d) + " decimals, a value moved from the second line to the third";
    c.text = head;
    for (int first = 0; first < points; first += 5) {
      c.text += decimal(rounded(start7 + step7 * first, d), d);
      const int from = first == 10 ? 9 : first, to = first == 5 ? 9 : std::min(points, first + 5);
      for (int k = from; k < to; ++k) c.text += " " + std::to_string(100 + k);
      c.text += "\n";
    }
    c.text += "##END=\n";
    const long long third7 = start7 + step7 * 10, read7 = start7 + step7 * 9;
    if (std::llabs(rounded(third7, d) * detail::power_of_ten(7 - d) - read7) > half7) {
      c.refused_line = 8;
    } else {
      c.x = grid;
      c.y = y;
    }
    cases.push_back(c);
  }
  return cases;
}

// Files and forms no program reads, each refused at its line.
inline std::vector<Case> refused_cases() {
  const std::string head = "##TITLE= t\n##FIRSTX= 10.0\n##DELTAX= 0.5\n##NPOINTS= 4\n##XYDATA= X++(Y..Y)\n";
  return {
      {"a second scan after the END line", head + "10.0 1 2 3 4\n##END=\n##TITLE= second\n##END=\n", 8, {}, {}},
      {"a LINK file of blocks", "##TITLE= link\n##JCAMP-DX= 5.01\n##DATA TYPE= LINK\n##BLOCKS= 2\n" + head +
                                    "10.0 1 2 3 4\n##END=\n",
       3, {}, {}},
      {"an XYPOINTS table", "##TITLE= t\n##NPOINTS= 2\n##XYPOINTS= (XY..XY)\n10.0, 1; 10.5, 2\n##END=\n", 3, {}, {}},
      {"a PEAK TABLE", "##TITLE= t\n##NPOINTS= 2\n##PEAK TABLE= (XY..XY)\n10.0, 1\n##END=\n", 3, {}, {}},
      {"an NTUPLES table", "##TITLE= t\n##NTUPLES= MASS SPECTRUM\n##END=\n", 2, {}, {}},
      {"compressed values (ASDF)", head + "10.0A00B12C34\n##END=\n", 6, {}, {}},
      {"a FIRSTY that is not the first y", "##TITLE= t\n##YFACTOR= 0.5\n##FIRSTY= 2\n##FIRSTX= 10.0\n##DELTAX= 0.5\n"
                                           "##NPOINTS= 2\n##XYDATA= X++(Y..Y)\n10.0 2 4\n##END=\n",
       3, {}, {}},
      {"a YFACTOR of 0", "##TITLE= t\n##YFACTOR= 0\n", 2, {}, {}},
      {"an XFACTOR of 0", "##TITLE= t\n##XFACTOR= 0.000\n", 2, {}, {}},
      {"a value beyond the reals once times its factor",
       "##TITLE= t\n##YFACTOR= 1e10\n##FIRSTX= 10.0\n##DELTAX= 0.5\n##NPOINTS= 2\n##XYDATA= X++(Y..Y)\n10.0 1 1e30\n"
       "##END=\n",
       7, {}, {}},
  };
}

// The scans of the report that found the faults: line starts written to
// one decimal ("10.2" for 10.15, "10.5" for 10.45: each point on the grid,
// none doubled, none beyond LASTX), and a scan of 3120 points from 5.00 by
// 0.05 whose line of x 9.00 is written 9.04, 9.02 or 9.01 (refused at that
// line: off its point by more than half a unit of its last digit).
inline std::vector<Case> reported_cases() {
  std::vector<Case> cases;
  {
    Case c{"line starts written to one decimal", "##TITLE= one decimal\n##FIRSTX= 10.00\n##LASTX= 10.55\n"
                                                  "##DELTAX= 0.05\n##NPOINTS= 12\n##XYDATA= X++(Y..Y)\n"
                                                  "10.0 100 101 102\n10.2 103 104 105\n10.3 106 107 108\n"
                                                  "10.5 109 110 111\n##END=\n",
           0, {}, {}};
    for (int i = 0; i < 12; ++i) {
      c.x.push_back(detail::value_of(1000 + 5 * i, 2));
      c.y.push_back(100.0 + i);
    }
    cases.push_back(c);
  }
  for (const char* written : {"9.04", "9.02", "9.01"}) {
    // Lines of ten points from line 7: the line of point 81 (x 9.00) is
    // line 15.
    Case c{std::string("a line start of 9.00 written ") + written,
           "##TITLE= long\n##FIRSTX= 5.00\n##LASTX= 160.95\n##DELTAX= 0.05\n##NPOINTS= 3120\n##XYDATA= X++(Y..Y)\n",
           15, {}, {}};
    for (int first = 0; first < 3120; first += 10) {
      c.text += first == 80 ? std::string(written) : detail::decimal(500 + 5 * first, 2);
      for (int k = first; k < first + 10; ++k) c.text += " " + std::to_string(1000 + k);
      c.text += "\n";
    }
    c.text += "##END=\n";
    cases.push_back(c);
  }
  return cases;
}

// Every case of the tables.
inline std::vector<Case> cases() {
  std::vector<Case> all = factor_cases();
  for (const std::vector<Case>& more : {line_start_cases(), refused_cases(), reported_cases()})
    all.insert(all.end(), more.begin(), more.end());
  return all;
}

}  // namespace jcamp_cases
