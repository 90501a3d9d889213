// GSAS files as instruments and reduction software write them, for the tests
// of every program that reads them: headings of 0 to 30 lines with "#"
// lines (one saying Y was multiplied by the bin widths), CONST, CONS, RALF,
// SLOG and TIME_MAP binning, STD, ESD, ALT, FXYE and FXY data, whole banks, banks
// shorter than their BANK line, banks followed by records beyond their
// points (the last record written twice, one record more), banks whose last
// record is cut inside a field, banks ending in a blank line, and
// time-of-flight banks numbered 2 and 4.
// Each program reads the same files and must give the same points and say
// the same of a short bank.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace gsas_test_files {

// One file: its name for a trace, whether its data are time of flight, the
// number of its bank, whether the bank is FXYE or FXY, the points the file holds
// whole, its lines, and what every program says of a short bank (empty when
// the bank is whole).
struct File {
  std::string name;
  bool tof = false;
  int bank = 1;
  bool fxye = false;
  int written = 0;
  std::vector<std::string> lines;
  std::string message;
};

// The points every bank declares; a short bank holds `declared - 3`.
inline constexpr int declared = 23;
inline constexpr int short_bank = declared - 3;

namespace detail {

template <class... Values>
std::string text(const char* format, Values... values) {
  char field[96];
  std::snprintf(field, sizeof field, format, values...);
  return std::string(field);
}

// A kind of bank: the BANK line after "BANK <n> <points> <records> ", the
// points a record holds and the fields of point i (from 0).
struct Kind {
  std::string name;
  bool tof;
  std::string bank_tail;
  int per_record;
  std::function<std::string(int)> point;
  // FXYE and FXY banks: points in free format, one a record.
  bool fxye() const { return bank_tail.ends_with("FXYE") || bank_tail.ends_with("FXY"); }
};

inline double y(int i) { return 100.0 + 13.0 * (i % 7) + i; }
inline double e(int i) { return std::sqrt(y(i)); }

inline std::vector<Kind> kinds() {
  return {
      {"STD, CONST, constant wavelength", false, "CONST 2000 5 0 0 STD", 10,
       [](int i) { return text("%2d%6.0f", 1 + i % 2, y(i)); }},
      {"STD, CONS, time of flight", true, "CONS 2000 5 0 0 STD", 10, [](int i) { return text("%8.1f", y(i)); }},
      {"ESD, CONS, constant wavelength", false, "CONS 2000 5 0 0 ESD", 5,
       [](int i) { return text("%8.1f%8.2f", y(i), e(i)); }},
      {"ESD, CONST, time of flight", true, "CONST 2000 5 0 0 ESD", 5,
       [](int i) { return text("%8.1f%8.2f", y(i), e(i)); }},
      {"ALT, CONST", true, "CONST 64000 256 0 0 ALT", 4,
       [](int i) { return text("%8.0f%7.1f%5.1f", 32.0 * (2000 + 8 * i), y(i), e(i)); }},
      {"ALT, RALF", true, "RALF 64000 256 0 0 ALT", 4,
       [](int i) { return text("%8.0f%7.1f%5.1f", 32.0 * (2000 + 8 * i + (i * i) % 3), y(i), e(i)); }},
      {"FXYE, CONST, constant wavelength", false, "CONST 2000 5 0 0 FXYE", 1,
       [](int i) { return text("%12.3f %12.3f %10.3f", 2000.0 + 5 * i, y(i), e(i)); }},
      {"FXYE, CONS, multiplied by the bin widths", true, "CONS 2000 8 0 0 FXYE", 1,
       [](int i) { return text("%12.3f %12.3f %10.3f", 2000.0 + 8 * i, 8 * y(i), 8 * e(i)); }},
      {"FXYE, SLOG, multiplied by the bin widths", true, "SLOG 10000 10100 0.0005 0 FXYE", 1,
       [](int i) {
         const double x = 10000.0 * std::pow(1.0005, i);
         return text("%14.5f %12.3f %10.3f", x, x * 0.0005 * y(i), x * 0.0005 * e(i));
       }},
      {"FXYE, TIME_MAP, widths to the next point", true, "TIME_MAP 1 0 0 0 FXYE", 1,
       [](int i) { return text("%12.3f %12.3f %10.3f", 3000.0 + 6 * i + (i % 2), 6 * y(i), 6 * e(i)); }},
      {"FXY, CONST, time of flight", true, "CONST 2000 8 0 0 FXY", 1,
       [](int i) { return text("%12.3f %12.3f", 2000.0 + 8 * i, y(i)); }},
  };
}

// What comes after the records of the points written: nothing, the last
// record again, a record of points beyond those declared, or the last record
// cut: its last field loses its last two columns (a fixed-column point is
// then not whole; the last value of an FXYE or FXY record still reads as a
// number and stays a point), or, in an FXYE or FXY record, the record ends
// inside the field before its last.
enum class After { nothing, last_record_again, one_record_more, last_field_cut, second_field_cut };

inline File file_of(const Kind& k, int heading, int written, int bank, After after, bool blank_line = false) {
  File f{k.name, k.tof, bank, k.fxye(), written, {}, {}};
  for (int l = 0; l < heading; ++l)
    f.lines.push_back(l == 0   ? "A GSAS file of " + k.name
                      : l == 1 ? "# with Y multiplied by the bin widths."
                               : "# heading line " + std::to_string(l));
  f.lines.push_back("BANK " + std::to_string(bank) + " " + std::to_string(declared) + " " +
                    std::to_string((declared + k.per_record - 1) / k.per_record) + " " + k.bank_tail);
  std::string record;
  for (int i = 0; i < written; ++i) {
    record += k.point(i);
    if ((i + 1) % k.per_record == 0 || i + 1 == written) f.lines.push_back(record), record.clear();
  }
  bool cut = false;
  switch (after) {
    case After::nothing: break;
    case After::last_record_again: f.lines.push_back(f.lines.back()); break;
    case After::one_record_more:
      for (int i = written; i < written + k.per_record; ++i) record += k.point(i + 40);
      f.lines.push_back(record);
      break;
    case After::last_field_cut:
      f.lines.back().resize(f.lines.back().size() - 2);
      if (!k.fxye()) --f.written, cut = true;
      break;
    case After::second_field_cut: {
      // Up to the decimal point of the field before the last ("   213." of
      // "   213.000").
      std::string& last = f.lines.back();
      const std::size_t e_start = last.find_last_of(' ') + 1;
      last.resize(last.find_last_not_of(' ', e_start - 1) + 1 - 3);
      --f.written, cut = true;
      break;
    }
  }
  const int cut_line = static_cast<int>(f.lines.size());
  if (blank_line) f.lines.emplace_back();
  const int last_line = static_cast<int>(f.lines.size());
  if (f.written < declared) {
    // A blank line ends a bank, fixed-column or FXYE.
    const std::string ended = cut          ? "line " + std::to_string(cut_line) + " is cut short"
                              : blank_line ? "line " + std::to_string(last_line) + " is blank"
                                           : "the file ends after line " + std::to_string(last_line);
    f.message = "GSAS bank " + std::to_string(bank) + ": the BANK line declares " + std::to_string(declared) +
                " points, only " + std::to_string(f.written) + " were read (" + ended + ")";
  }
  return f;
}

}  // namespace detail

// Every kind of bank after headings of 0, 1, 8 and 30 lines, whole and short
// (the title first, then "# with Y multiplied by the bin widths." and "#"
// lines); after 8 heading lines, each kind followed by its last record once
// more and by a record of points beyond those declared, with its last field
// cut, short and ending in a blank line, each FXYE and FXY kind with its
// last record cut inside the field before its last (before the end of the
// file and before a blank line),
// and the time-of-flight kinds as banks 2 and 4.
inline std::vector<File> files() {
  using detail::After;
  std::vector<File> all;
  const auto add = [&all](const detail::Kind& k, int heading, int written, int bank, After after,
                          const std::string& what, bool blank_line = false) {
    File f = detail::file_of(k, heading, written, bank, after, blank_line);
    f.name += ", " + what;
    all.push_back(std::move(f));
  };
  for (const detail::Kind& k : detail::kinds()) {
    for (int heading : {0, 1, 8, 30})
      for (int written : {declared, short_bank})
        add(k, heading, written, 1, After::nothing,
            "a heading of " + std::to_string(heading) + " lines, " + std::to_string(written) + " points written");
    add(k, 8, declared, 1, After::last_record_again, "its last record written twice");
    add(k, 8, declared, 1, After::one_record_more, "a record of points beyond those declared");
    add(k, 8, declared, 1, After::last_field_cut, "its last field cut short");
    add(k, 8, short_bank, 1, After::nothing, "a blank last line after " + std::to_string(short_bank) + " points",
        true);
    if (k.fxye()) {
      add(k, 8, declared, 1, After::second_field_cut, "its last record cut inside the field before its last");
      add(k, 8, declared, 1, After::second_field_cut,
          "its last record cut inside the field before its last, then a blank line", true);
    }
    if (k.tof)
      for (int bank : {2, 4}) add(k, 8, declared, bank, After::nothing, "bank " + std::to_string(bank));
  }
  return all;
}

}  // namespace gsas_test_files
