// Loading a numor by instrument: codes, compressed numors, the header-only
// request.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "numor_test_files.h"
#include "tlvr_numor_data.h"

using namespace tlvr::numor_data;
using numor_test::fixture_lines;
using numor_test::fixture_path;
using numor_test::write_numor;

namespace {

// Checks that the instrument name chooses the reader, that compressed numors are refused by file
// name, and that a header-only request ends with its call. The tests go through Load_Powder_Scan
// and Load_Crystal_Scan and look at the record together with the shared err_numor,
// err_numor_message and header_only. Several loads follow each other in one test without a reset,
// so the loaders themselves must clear what the previous load left.
class NumorLoaders : public numor_test::Numor_Test {};

// On Windows the preferred separator is a wchar_t, hence the cast to compare it with plain
// characters.
constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);

TEST_F(NumorLoaders, InstrumentCodes) {
  struct Case {
    const char* instrument;
    int numor;  // 0: not read
    std::string message;
  };
  // Leading blanks and case do not matter, and a word after the code is ignored. The code is not
  // cut to three letters, so KX7OLD is refused, and the message repeats the name as given, blanks
  // included. A blank name is no error and reads nothing.
  const Case cases[] = {
      {" kx7", 4711, ""},
      {"KX7  ", 4711, ""},
      {"Kx7 powder", 4711, ""},
      {"KX7OLD", 0, " Not Implemented for the Powder Instrument name: KX7OLD"},
      {"  KX", 0, " Not Implemented for the Powder Instrument name:   KX"},
      {"   ", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    Powder_Scan_Type s;
    // The old title must be gone even when no reader runs, which the comparison with an empty
    // record below shows.
    s.title = "stale";
    Load_Powder_Scan(fixture_path("kx7_004711.num"), c.instrument, s);
    EXPECT_EQ(s.numor, c.numor) << c.instrument;
    // The blank name comes right after a refused one, so this also shows that a load clears the
    // earlier error.
    EXPECT_EQ(err_numor, !c.message.empty()) << c.instrument;
    EXPECT_EQ(err_numor_message, c.message) << c.instrument;
    if (c.numor == 0) {
      EXPECT_EQ(s, Powder_Scan_Type{}) << c.instrument;
    }
  }
  Powder_Scan_Type s;
  Load_Powder_Scan("", "KX7", s);
  EXPECT_FALSE(err_numor);
  Load_Powder_Scan(fixture_path("kw3_102577_layout2.num"), "kw3", s);
  EXPECT_EQ(s.n_pixels, 1600);
}

TEST_F(NumorLoaders, CompressedNumors) {
  const std::vector<std::string> kw3 = fixture_lines("kw3_102577_layout2.num");
  // The contents are ordinary numor text; only the name ends in .Z, so the refusal can come from
  // the name alone.
  const std::string compressed = write_numor(kw3, "012345.Z");
  const std::string in_z_folder = write_numor(kw3, "raw.Z/012345");

  Powder_Scan_Type p;
  p.numor = 9;
  Load_Powder_Scan(compressed, "KW3", p);
  EXPECT_TRUE(err_numor);
  EXPECT_EQ(err_numor_message,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
  // The powder loader empties the record before it refuses, so the 9 is gone. The crystal loader
  // below leaves its record as it was.
  EXPECT_EQ(p, Powder_Scan_Type{});

  // The powder loader looks at the name part only; the crystal loader at
  // the whole name.
  Load_Powder_Scan(in_z_folder, "KW3", p);
  EXPECT_FALSE(err_numor) << err_numor_message;
  EXPECT_EQ(p.numor, 102577);
  Crystal_Scan_Type c;
  c.title = "unchanged";
  Load_Crystal_Scan(in_z_folder, "KS8", c);
  EXPECT_EQ(err_numor_message,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
  EXPECT_EQ(c.title, "unchanged");

  // A separator of the other system is part of the name.
  const char other = separator == '/' ? '\\' : '/';
  // No such file is written: the message about compression shows that the name is checked before
  // the file is opened.
  Load_Powder_Scan(std::string("raw.Z") + other + "012345", "KW3", p);
  EXPECT_EQ(err_numor_message,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
}

TEST_F(NumorLoaders, HeaderOnlyLastsOneLoad) {
  Powder_Scan_Type s;
  Load_Powder_Scan(fixture_path("kx7_004711.num"), "KX7", s, true);
  EXPECT_FALSE(s.counts.allocated);
  EXPECT_FALSE(header_only);
  Load_Powder_Scan(fixture_path("kx7_004711.num"), "KX7", s);
  // Cell 1 of frame 1 holds 100 * 1 + 1, so the counts are read again once the request has ended.
  EXPECT_EQ(s.counts(1, 1), 101.0f);
  // Lowered again when the reader fails, too.
  Load_Powder_Scan(fixture_path("no_such_numor"), "KX7", s, true);
  EXPECT_TRUE(err_numor);
  EXPECT_FALSE(header_only);
  // With an unknown instrument no reader runs, yet the flag must still be lowered.
  Load_Powder_Scan(fixture_path("kx7_004711.num"), "unknown", s, true);
  EXPECT_FALSE(header_only);
}

// A fixture, the instrument a caller names, the numor read.
struct Instrument_Case {
  const char* file;
  const char* instrument;
  int numor;
};

TEST_F(NumorLoaders, EveryPowderInstrument) {
  const Instrument_Case cases[] = {
      {"kx7_004711.num", "KX7", 4711},          {"kw3_102576_layout1.num", "KW3", 102576},
      {"kv5_012345.num", " kv5", 12345},        {"kt2_054321.num", "KT2", 54321},
      {"ku9_077777.num", "ku9 powder", 77777},
  };
  for (const Instrument_Case& c : cases) {
    Powder_Scan_Type s;
    Load_Powder_Scan(fixture_path(c.file), c.instrument, s);
    EXPECT_FALSE(err_numor) << c.instrument << ": " << err_numor_message;
    EXPECT_EQ(s.numor, c.numor) << c.instrument;
    EXPECT_TRUE(s.counts.allocated) << c.instrument;
  }
}

TEST_F(NumorLoaders, EveryCrystalInstrument) {
  const Instrument_Case cases[] = {
      {"ks8_000123.num", "KS8", 123},
      {"kr4_000124.num", " kr4", 124},
      {"kq6_000125.num", "KQ6", 125},
      {"kp1_000777.num", "KP1", 777},
  };
  for (const Instrument_Case& c : cases) {
    Crystal_Scan_Type s;
    Load_Crystal_Scan(fixture_path(c.file), c.instrument, s);
    EXPECT_FALSE(err_numor) << c.instrument << ": " << err_numor_message;
    EXPECT_EQ(s.numor, c.numor) << c.instrument;
    // The KP1 fixture has six frames and the other three have three each, one column of counts per
    // frame.
    EXPECT_EQ(s.counts.columns, c.numor == 777 ? 6 : 3) << c.instrument;
    // Header only: no frame arrays, and the flag is lowered again.
    Crystal_Scan_Type h;
    Load_Crystal_Scan(fixture_path(c.file), c.instrument, h, true);
    EXPECT_EQ(h.numor, c.numor) << c.instrument;
    EXPECT_FALSE(h.counts.allocated) << c.instrument;
    EXPECT_FALSE(header_only);
  }
  // The frames reach the frame-file reader; the other readers ignore them.
  Crystal_Scan_Type s;
  // Trailing blanks in the file name are accepted, and the frames keep the order asked for, 6
  // before 2.
  Load_Crystal_Scan(fixture_path("kp1_000777.num") + "  ", "KP1", s, false, std::vector<int>{6, 2});
  EXPECT_EQ(s.selected_frames, (std::vector<int>{6, 2}));
  Load_Crystal_Scan(fixture_path("ks8_000123.num"), "KS8", s, false, std::vector<int>{2});
  // Asking for frame 2 alone still gives all three frames with KS8.
  EXPECT_EQ(s.counts.columns, 3);

  Load_Crystal_Scan(fixture_path("kx7_004711.num"), " qz1", s);
  EXPECT_TRUE(err_numor);
  EXPECT_EQ(err_numor_message, " Not Implemented for the SXTAL Instrument name:  qz1");
  // An empty instrument name reads nothing and clears the error of the refused load before it.
  Load_Crystal_Scan(fixture_path("kx7_004711.num"), "", s);
  EXPECT_FALSE(err_numor);
}

}  // namespace
