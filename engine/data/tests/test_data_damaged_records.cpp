// Every data format the engine reads, with one record of its points blanked
// or given a value too many, at the first, a middle and the last record:
// the file is refused naming the damaged line, or read as its format
// allows it, with the points of the sound file or, for a blank record, of
// the file without it (a column file holds no point on a blank line; a block
// that may end early ends there), never with a point lost or changed (a
// blank line of fixed columns read as points of zero, the points after a
// value too many moved by one).
#include <gtest/gtest.h>

#include <algorithm>  // max
#include <optional>
#include <string>
#include <utility>  // pair
#include <vector>

#include "data_fixture_files.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"

namespace {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

// A field of fixed columns: its first column (from 0), its width, and
// whether the format lets it stand blank (a counter number, which a blank
// leaves 0 and which counts as 1).
struct Column_Field {
  std::size_t column = 0;
  std::size_t width = 0;
  bool may_be_blank = false;
};

// The fields a fixed-column format reads on a line: `repeat` groups of the
// widths, a negative width being columns skipped (nX), after `skip` columns
// and the fields of `first_widths`.
std::vector<Column_Field> fields_of(std::vector<int> widths, int repeat = 1, std::size_t skip = 0,
                                    std::vector<int> first_widths = {}) {
  std::vector<Column_Field> fields;
  std::size_t at = skip;
  const auto group = [&](const std::vector<int>& g) {
    for (const int w : g) {
      if (w > 0) fields.push_back({at, static_cast<std::size_t>(w)});
      at += static_cast<std::size_t>(w < 0 ? -w : w);
    }
  };
  group(first_widths);
  for (int r = 0; r < repeat; ++r) group(widths);
  return fields;
}

// The fields of ten pairs of a counter number (i2) and an intensity.
std::vector<Column_Field> counter_pairs(std::size_t intensity_width) {
  std::vector<Column_Field> fields = fields_of({2, static_cast<int>(intensity_width)}, 10);
  for (std::size_t k = 0; k < fields.size(); k += 2) fields[k].may_be_blank = true;
  return fields;
}

// A data file of one format: its lines, the lines (from 1) of its first, a
// middle and its last record of points, the text a value too many adds to a
// record, and whether the format passes blank lines among its records (free
// format and column files: a blank line is no record there, and a file of
// a record fewer is refused or read as such, wherever the reader finds it
// short).
struct Format_File {
  std::string name;
  int ins;
  std::string extension;
  std::vector<std::string> lines;
  std::vector<int> records;
  std::string more = "  7";
  bool blank_lines_pass = false;
  // The last line a refusal may name, for a format whose records hold any
  // number of values (the data lines of a JCAMP-DX scan): a value too many
  // or a record left out shows where a later line's x, the point count or
  // the end line does. 0: the refusal names the damaged line.
  int seen_up_to = 0;
  // The fields of fixed columns that the reader reads on each record of
  // `records` (for a format of fixed columns; empty for one of values in
  // free format).
  std::vector<std::vector<Column_Field>> record_fields = {};
  // Whether a last record that ends early (its last fields blank) is read
  // as a file cut short there, with the points it holds whole and a line
  // that names it (the banks of GSAS files).
  bool cut_last_record_reads_short = false;
};

// The points of a read, for comparison.
struct Read_Points {
  std::vector<float> x, y, var;
  bool operator==(const Read_Points&) const = default;
};

Read_Points points_read() {
  Read_Points p;
  const int npts = at1(Measured_Patterns, 1).NPTS;
  for (int i = 1; i <= npts; ++i) {
    p.x.push_back(Pattern_Points.TXV(i, 1));
    p.y.push_back(Pattern_Points.Y(i, 1));
    p.var.push_back(Pattern_Points.VAR(i, 1));
  }
  return p;
}

// Pattern 1 read from the lines; nothing when the reading stops.
std::optional<Read_Points> read(const Format_File& f, const std::vector<std::string>& lines) {
  fio::close_unit(4);
  Data_Reader_State = Data_Reader_State_Type{};
  at1(Measured_Patterns, 1) = Measured_Pattern_Type{};
  Recorded_Messages.screen.clear();
  Recorded_Messages.boxes.clear();
  write_file("a" + f.extension, lines);
  at1(Data_Extensions, 1) = f.extension;
  Pattern_Slot(1).Ins = f.ins;
  try {
    Load_Powder_Pattern_Data(1);
  } catch (const Program_Stop&) {
    return std::nullopt;
  }
  return points_read();
}

// Whether a screen line names line `number` of the file.
bool names_line(int number) {
  const std::string at = "line " + std::to_string(number);
  for (const std::string& line : Recorded_Messages.screen)
    for (std::size_t k = line.find(at); k != std::string::npos; k = line.find(at, k + 1)) {
      const std::size_t after = k + at.size();
      if (after == line.size() || line[after] < '0' || line[after] > '9') return true;
    }
  return false;
}

std::vector<Format_File> formats() {
  std::vector<Format_File> f;
  const auto ramp = [](int first, int count, float scale = 1.0f) {
    std::vector<float> v;
    for (int i = 0; i < count; ++i) v.push_back(scale * static_cast<float>(first + i));
    return v;
  };

  // Ins 0: the range line, then 40 intensities ten to a line.
  {
    Format_File ff{"free format", 0, ".dat", {"  10.0  0.1  13.9"}, {2, 3, 5}, "  7", true};
    for (int l = 0; l < 4; ++l) ff.lines.push_back(fio::fmt("(10F8.1)", ramp(100 + 10 * l, 10)));
    f.push_back(ff);
  }
  // Ins 1: the range, then pairs of counter number and intensity.
  {
    Format_File ff{"old KX7", 1, ".dat", {"  10.0  0.1  13.9"}, {2, 3, 5}};
    for (int l = 0; l < 4; ++l) {
      std::string row;
      for (float y : ramp(100 + 10 * l, 10)) row += fio::fmt("(i2,f6.0)", 1, y);
      ff.lines.push_back(row);
    }
    ff.record_fields.assign(3, counter_pairs(6));
    f.push_back(ff);
  }
  {
    Format_File ff{"multidetector", 2, ".dat", fixture("multidetector.dat"), {6, 25, 45}};
    ff.record_fields = {fields_of({6}, 10, 0, {7}), fields_of({6}, 9, 0, {7}), fields_of({6}, 9, 0, {7})};
    f.push_back(ff);
  }
  // Ins 3: 40 points on four lines of pairs, then the bank line.
  {
    std::vector<std::string> kw3 = fixture("kw3.dat");
    Format_File ff{"KW3", 3, ".dat", {kw3[0], kw3[1], kw3[2], kw3[3], "  40 Second title"}, {6, 7, 9}};
    for (int l = 0; l < 4; ++l) {
      std::string row;
      for (float y : ramp(100 + 10 * l, 10)) row += fio::fmt("(i2,f8.0)", 1, y);
      ff.lines.push_back(row);
    }
    ff.lines.push_back("         3");
    ff.record_fields.assign(3, counter_pairs(8));
    f.push_back(ff);
  }
  {
    Format_File scan{"synchrotron scan", 4, ".dat", fixture("synchrotron_scan.dat"), {4, 5, 7}};
    scan.record_fields.assign(3, fields_of({8}, 10));
    f.push_back(scan);
    Format_File aug86{"synchrotron scans of AUG86", -4, ".dat", fixture("synchrotron_aug86.dat"), {4, 8, 10}};
    aug86.record_fields.assign(3, fields_of({10, -1, 10}, 1, 51));
    f.push_back(aug86);
    Format_File oct85{"synchrotron scans of OCT85", -4, ".dat", fixture("synchrotron_oct85.dat"), {4, 8, 10}};
    oct85.record_fields.assign(3, fields_of({7, -1, 7}, 1, 24));
    f.push_back(oct85);
  }
  // Ins 5: 12 intensities, three to a line, in free format.
  {
    Format_File ff{"HB4", 5, ".dat",
                   {"HB4 test", "second line", "third line", "    12  295.5  300.0  0  2.0E6  1.0E6", " 10.0 0.5",
                    " 15.5"},
                   {7, 8, 10},
                   "  7",
                   true};
    for (int l = 0; l < 4; ++l) ff.lines.push_back(fio::fmt("(3F8.1)", ramp(100 + 3 * l, 3)));
    f.push_back(ff);
  }
  // Ins 6: the line before the terminator is no point of the pattern.
  {
    Format_File ff{"KV5", 6, ".dat", fixture("kv5.dat"), {5, 7, 9}};
    ff.record_fields.assign(3, counter_pairs(6));
    f.push_back(ff);
  }
  // Ins 7: 11 points of x, intensity and deviation, five to a line.
  {
    Format_File ff{"deviations", 7, ".dat", {"   11 295.5 Deviation test"}, {2, 3, 4}};
    for (int l = 0; l < 3; ++l) {
      std::string row;
      for (int k = 0; k < 5 && 5 * l + k < 11; ++k) {
        const int i = 5 * l + k;
        row += fio::fmt("(f7.2,1x,f8.1,1x,f5.1)", 10.0f + 0.05f * static_cast<float>(i),
                        100.0f + static_cast<float>(i), 3.0f);
      }
      ff.lines.push_back(row);
    }
    ff.record_fields.assign(3, fields_of({7, -1, 8, -1, 5}, 5));
    f.push_back(ff);
  }
  {
    Format_File ff{"DMC and HRPT", 8, ".dat", fixture("dmc_hrpt.dat"), {4, 5, 7}};
    ff.record_fields.assign(3, fields_of({8}, 10));
    f.push_back(ff);
  }
  f.push_back({"UXD", 9, ".uxd", fixture("uxd_counts.uxd"), {7, 9, 11}, "  7", true});
  // Ins 10: x, y and sigma after the XYDATA heading.
  {
    Format_File ff{"X, Y, sigma", 10, ".dat",
                   {"XYDATA a pattern", "heading 2", "heading 3", "heading 4", "heading 5", "heading 6"},
                   {7, 9, 11},
                   "  7",
                   true};
    for (int i = 0; i < 5; ++i)
      ff.lines.push_back(fio::fmt("(f10.4,2f10.2)", 10.0f + 0.05f * static_cast<float>(i),
                                  100.0f + static_cast<float>(i), 10.0f));
    f.push_back(ff);
  }
  // Ins 11: 15 points of counting time and intensity, five to a line.
  {
    Format_File ff{"variable counting time", 11, ".dat",
                   {"Variable time scan", "heading 2", "heading 3", "heading 4", " 10.0 1.0 24.0"},
                   {6, 7, 8}};
    for (int l = 0; l < 3; ++l) {
      std::string row;
      for (int k = 0; k < 5; ++k) row += fio::fmt("(f6.0,f10.0)", 1.0f, 100.0f + static_cast<float>(5 * l + k));
      ff.lines.push_back(row);
    }
    ff.record_fields.assign(3, fields_of({6, 10}, 5));
    f.push_back(ff);
  }
  // Ins 12: an STD bank of three records and an FXYE bank of six.
  {
    Format_File ff{"GSAS STD", 12, ".gss", {"a GSAS file", "BANK 1 30 3 CONST 1000 5 0 0 STD"}, {3, 4, 5}};
    for (int l = 0; l < 3; ++l) {
      std::string row;
      for (float y : ramp(100 + 10 * l, 10)) row += fio::fmt("(i2,f6.0)", 1, y);
      ff.lines.push_back(row);
    }
    ff.record_fields.assign(3, counter_pairs(6));
    ff.cut_last_record_reads_short = true;
    f.push_back(ff);
    Format_File fxye{"GSAS FXYE", 12, ".gss", {"a GSAS file", "BANK 1 6 6 CONST 1000 10 0 0 FXYE"}, {3, 5, 8}};
    for (int i = 0; i < 6; ++i)
      fxye.lines.push_back(fio::fmt("(3f12.3)", 1000.0f + 10.0f * static_cast<float>(i),
                                    100.0f + static_cast<float>(i), 10.0f));
    f.push_back(fxye);
  }
  // Ins 13: a CSV scan of eight points and a UDF scan of 24, eight to a line.
  {
    Format_File csv{"CSV",
                    13,
                    ".csv",
                    {"[Measurement conditions]", "Data angle range,10.0000,10.3500", "Scan step size,0.0500",
                     "No. of points,8", "[Scan points]", "Angle,Intensity"},
                    {7, 10, 14},
                    ",7",
                    true};
    for (int i = 0; i < 8; ++i)
      csv.lines.push_back(fio::fmt("(f0.4,a,f0.1)", 10.0f + 0.05f * static_cast<float>(i), ",",
                                   100.0f + static_cast<float>(i)));
    f.push_back(csv);
    Format_File udf{"UDF",
                    13,
                    ".udf",
                    {"SampleIdent,Sample 1 ,/", "LabdaAlpha1,         1.54060,/", "DataAngleRange,10.0000,10.4600,/",
                     "ScanStepSize,0.0200,/", "RawScan"},
                    {6, 7, 8},
                    ",7"};
    for (int l = 0; l < 3; ++l) {
      std::string row;
      for (int k = 0; k < 8; ++k) row += fio::fmt("(f8.0)", 100.0f + static_cast<float>(8 * l + k)) + (l == 2 && k == 7 ? "" : ",");
      udf.lines.push_back(row);
    }
    f.push_back(udf);
    // JCP records of an x and five intensities, the count announced; a
    // blank line is no record there, and a record may hold any number of
    // intensities, its x and the count telling where one is missing or
    // one too many (up to the END line, line 10).
    Format_File jcp{"JCP",
                    13,
                    ".jcp",
                    {"## TITLE= a pattern", "## FIRSTX=10.0", "## LASTX=10.28", "## DELTAX=0.02", "## NPOINTS=15",
                     "## XYDATA= X++<Y..Y>"},
                    {7, 8, 9},
                    "  7",
                    true,
                    10};
    for (int k = 0; k < 3; ++k) {
      std::vector<float> v;
      for (int j = 0; j < 5; ++j) v.push_back(100.0f + static_cast<float>(5 * k + j));
      jcp.lines.push_back(fio::fmt("(f9.3,1x,5f11.3)", 10.0f + 0.1f * static_cast<float>(k), v));
    }
    jcp.lines.push_back("## END=");
    f.push_back(jcp);
  }
  f.push_back({"ISIS banks", 14, ".dat", fixture("isis_two_banks.dat"), {6, 7, 10}, "  7", true});
  return f;
}

class DamagedRecords : public ::testing::Test {
 protected:
  DamagedRecords() {
    Allocate_Data_Patterns(1, 2000);
    Dimension_Limits.NPATT = 1;
  }
  Engine_Test_State state;
  Scratch_Directory dir;
};

TEST_F(DamagedRecords, ABlankRecordOrAValueTooManyIsRefusedAtItsLineOrReadWithEveryPoint) {
  for (const Format_File& f : formats()) {
    SCOPED_TRACE(f.name);
    const std::optional<Read_Points> sound = read(f, f.lines);
    ASSERT_TRUE(sound.has_value()) << (Recorded_Messages.screen.empty() ? "" : Recorded_Messages.screen.back());
    ASSERT_GE(sound->y.size(), 2u);
    for (std::size_t r = 0; r < f.records.size(); ++r) {
      const int number = f.records[r];
      ASSERT_LE(static_cast<std::size_t>(number), f.lines.size());
      for (const bool blank : {true, false}) {
        std::vector<std::string> lines = f.lines;
        std::string& damaged = lines[static_cast<std::size_t>(number - 1)];
        damaged = blank ? std::string() : damaged + f.more;
        SCOPED_TRACE("line " + std::to_string(number) + (blank ? " blank" : " given a value too many: " + damaged));
        const std::optional<Read_Points> got = read(f, lines);
        if (!got && blank && f.blank_lines_pass) {
          // Refused as the file without the blank line is.
          std::vector<std::string> without = f.lines;
          without.erase(without.begin() + number - 1);
          EXPECT_FALSE(read(f, without).has_value()) << "the file without the line reads";
          continue;
        }
        if (!got) {
          bool named = names_line(number);
          for (int later = number + 1; later <= f.seen_up_to; ++later) named = named || names_line(later);
          EXPECT_TRUE(named) << (Recorded_Messages.screen.empty() ? "no screen line" : Recorded_Messages.screen.back());
          continue;
        }
        // Read: the points of the sound file, or of the file without the
        // blank record (a file of a point a line holds none there; a
        // format whose last block may end early ends there).
        if (*got == *sound) continue;
        if (blank) {
          std::vector<std::string> without = f.lines;
          without.erase(without.begin() + number - 1);
          const std::optional<Read_Points> ended = read(f, without);
          if (ended && *got == *ended) continue;
        }
        ADD_FAILURE() << "read with " << got->y.size() << " points, where the sound file has " << sound->y.size()
                      << ": a point lost or changed";
      }
    }
  }
}

// The values of a record, by the blanks, tabs and commas between them:
// where each begins and how long it is.
std::vector<std::pair<std::size_t, std::size_t>> values_of(const std::string& record) {
  std::vector<std::pair<std::size_t, std::size_t>> values;
  for (std::size_t at = record.find_first_not_of(" \t,"); at != std::string::npos;) {
    const std::size_t end = record.find_first_of(" \t,", at);
    values.emplace_back(at, (end == std::string::npos ? record.size() : end) - at);
    at = end == std::string::npos ? end : record.find_first_not_of(" \t,", end);
  }
  return values;
}

// A line that begins as data is data: a word in place of any value of the
// first, a middle or the last point line of every layout ("20.0000 144.0
// abc", "abc 144.0 12.00", "20.0000 144.0 -"), the values after it moving
// left, is refused at its line, never taken as a heading (the point lost)
// nor read as a 0 or as another number; so is a word in the columns of any
// field of a layout of fixed columns, the columns kept ("   abc", "     -":
// a sign alone is no number). A field a format lets a line leave blank is
// another matter: the blank records of the test above.
TEST_F(DamagedRecords, AWordInAnyValueOfAPointLineIsRefusedAtItsLine) {
  std::vector<Format_File> files = formats();
  // Ins 10 in its other layouts: two columns after XYDATA and its headings,
  // the headings of the columns among them, and six heading lines without
  // XYDATA.
  {
    Format_File two{"X, Y after XYDATA", 10, ".dat",
                    {"XYDATA a pattern", "heading 2", "heading 3", "heading 4", "heading 5", "heading 6",
                     "2theta counts"},
                    {8, 10, 12}, "  7", true};
    for (int i = 0; i < 5; ++i)
      two.lines.push_back(fio::fmt("(f10.4,f10.2)", 10.0f + 0.05f * static_cast<float>(i), 100.0f + static_cast<float>(i)));
    files.push_back(two);
    Format_File plain{"X, Y, sigma without XYDATA", 10, ".dat",
                      {"a pattern", "heading 2", "heading 3", "heading 4", "heading 5", "heading 6"},
                      {7, 9, 11}, "  7", true};
    for (int i = 0; i < 5; ++i)
      plain.lines.push_back(fio::fmt("(f10.4,2f10.2)", 10.0f + 0.05f * static_cast<float>(i),
                                     100.0f + static_cast<float>(i), 10.0f));
    files.push_back(plain);
  }
  int damaged_lines = 0;
  for (const Format_File& f : files) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(read(f, f.lines).has_value());
    for (std::size_t r = 0; r < f.records.size(); ++r) {
      const int number = f.records[r];
      const std::string& record = f.lines[static_cast<std::size_t>(number - 1)];
      std::vector<std::pair<std::string, bool>> damaged;  // the line, and whether a field of it is blanked
      for (const auto& [at, length] : values_of(record))
        for (const std::string word : {"abc", "-"})
          damaged.emplace_back(std::string(record).replace(at, length, word), false);
      // In fixed columns also a field left blank, where a point's value
      // stands (a field the reader reads as 0 when it is blank).
      if (r < f.record_fields.size())
        for (const Column_Field& field : f.record_fields[r]) {
          if (field.column >= record.size()) continue;
          const std::string held = record.substr(field.column, field.width);
          if (held.find_first_not_of(' ') == std::string::npos) continue;
          for (const std::string word : {"abc", "-", ""}) {
            if (word.empty() && field.may_be_blank) continue;
            const std::string put = word.substr(0, field.width);
            std::string line = record;
            line.resize(std::max(line.size(), field.column + field.width), ' ');
            line.replace(field.column, field.width, std::string(field.width - put.size(), ' ') + put);
            damaged.emplace_back(line, word.empty());
          }
        }
      const bool last = r + 1 == f.records.size();
      for (const auto& [line, blanked] : damaged) {
        std::vector<std::string> lines = f.lines;
        lines[static_cast<std::size_t>(number - 1)] = line;
        SCOPED_TRACE("line " + std::to_string(number) + ": \"" + line + "\"");
        ++damaged_lines;
        const bool ends_early = blanked && line.find_last_not_of(' ') + 1 < record.size();
        if (last && ends_early && f.cut_last_record_reads_short) {
          const std::size_t whole = read(f, f.lines)->y.size();
          const std::optional<Read_Points> got = read(f, lines);
          ASSERT_TRUE(got.has_value());
          EXPECT_LT(got->y.size(), whole);
          EXPECT_TRUE(names_line(number)) << (Recorded_Messages.screen.empty() ? "no screen line" : Recorded_Messages.screen.back());
          continue;
        }
        EXPECT_FALSE(read(f, lines).has_value()) << "read with the word";
        bool named = names_line(number);
        for (int later = number + 1; later <= f.seen_up_to; ++later) named = named || names_line(later);
        EXPECT_TRUE(named) << (Recorded_Messages.screen.empty() ? "no screen line" : Recorded_Messages.screen.back());
      }
    }
  }
  EXPECT_GT(damaged_lines, 500);
}

}  // namespace
