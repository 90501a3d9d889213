// GSAS files as instruments write them, opened through File > Open pattern
// file with the GSAS formats of the format dialog: headings of any length,
// CONST, CONS and SLOG binning, STD, ESD, ALT and FXYE banks, and banks
// shorter than their BANK line. Each opens with the points the file holds,
// the same points the engine's GSAS reader gives for it.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "gsas_test_files.h"
#include "pattern_loading.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gsas_files.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;
namespace fio = tlvr::fortran_io;
namespace gsas = tlvr::gsas_files;

constexpr int gsas_cw_format = 10;
constexpr int gsas_tof_format = 11;

// What point i (from 1) of every bank holds.
float y_of(int i) { return static_cast<float>(100 + 7 * i); }
float e_of(int i) { return static_cast<float>(2 + i % 5); }

// Records of the points 1 .. n, `per` points a record.
template <class F>
std::string records(int n, int per, F point) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += point(i);
    if (i % per == 0 || i == n) text += "\n";
  }
  return text;
}
std::string std_records(int n) {
  return records(n, 10, [](int i) { return fio::fmt("(i2,f6.0)", 1, y_of(i)); });
}
std::string std_tof_records(int n) {
  return records(n, 10, [](int i) { return fio::fmt("(f8.1)", y_of(i)); });
}
std::string esd_records(int n) {
  return records(n, 5, [](int i) { return fio::fmt("(2f8.1)", y_of(i), e_of(i)); });
}
// ALT positions at 32 (1000 + 10 i).
std::string alt_records(int n) {
  return records(n, 4, [](int i) {
    return fio::fmt("(f8.0,f7.1,f5.1)", static_cast<float>(32 * (1000 + 10 * i)), y_of(i), e_of(i));
  });
}
// FXYE points at x(i), one a record.
template <class X>
std::string fxye_records(int n, X x) {
  return records(n, 1, [&x](int i) { return fio::fmt("(f14.4,2f12.3)", x(i), y_of(i), e_of(i)); });
}

// FXY points at x(i), one a record: x and y.
template <class X>
std::string fxy_records(int n, X x) {
  return records(n, 1, [&x](int i) { return fio::fmt("(f14.4,f12.3)", x(i), y_of(i)); });
}

// The heading: no line (the BANK line first), or a title and `hashes`
// "#" lines of the lengths instruments write.
std::string heading(int lines) {
  if (lines == 0) return {};
  std::string text = "LaB6 standard, 295 K, a title of the length reduction programs give it: " +
                     std::string(20, 'x') + "\n";
  for (int k = 1; k < lines; ++k)
    text += "# " + std::to_string(k) + " Monitor: 123456 Instrument parameter file: inst_" + std::to_string(k) +
            ".prm\n";
  return text;
}

struct Gsas_Case {
  std::string name;
  std::string text;
  int format;
  int points;  // the points the file holds
  // The first and the last point: x and y.
  float x_first, y_first, x_last, y_last;
};

std::vector<Gsas_Case> gsas_cases() {
  std::vector<Gsas_Case> cases;
  for (int lines : {0, 1, 2, 9, 31}) {
    cases.push_back({"STD, a heading of " + std::to_string(lines) + " lines",
                     heading(lines) + "BANK 1 25 3 CONST 1000.0 5.0 0 0 STD\n" + std_records(25), gsas_cw_format, 25,
                     10.0f, y_of(1), 10.0f + 24 * 0.05f, y_of(25)});
  }
  const float log_step = 0.002f;
  const auto slog_x = [log_step](int i) {
    float x = 1000.0f;
    for (int k = 1; k < i; ++k) x *= 1.0f + log_step;
    return x;
  };
  cases.insert(
      cases.end(),
      {
          {"CONS, the short spelling", heading(3) + "BANK 1 25 3 CONS 1000.0 5.0 0 0 STD\n" + std_records(25),
           gsas_cw_format, 25, 10.0f, y_of(1), 10.0f + 24 * 0.05f, y_of(25)},
          {"ESD", heading(5) + "BANK 1 12 3 CONST 1000.0 5.0 0 0 ESD\n" + esd_records(12), gsas_cw_format, 12,
           10.0f, y_of(1), 10.0f + 11 * 0.05f, y_of(12)},
          {"STD of time of flight", heading(2) + "BANK 1 20 2 CONST 1000 5 0 0 STD\n" + std_tof_records(20),
           gsas_tof_format, 20, 1000.0f, y_of(1), 1000.0f + 19 * 5.0f, y_of(20)},
          {"ALT of time of flight", heading(2) + "BANK 1 12 3 CONST 1010 10 0 0 ALT\n" + alt_records(12),
           gsas_tof_format, 12, 1010.0f, y_of(1), 1120.0f, y_of(12)},
          {"FXYE after a title and 8 \"#\" lines, three records",
           heading(9) + "BANK 1 3 3 CONST 1000.0 1.0 0 0 FXYE\n" +
               fxye_records(3, [](int i) { return 1000.0f + static_cast<float>(i - 1); }),
           gsas_tof_format, 3, 1000.0f, y_of(1), 1002.0f, y_of(3)},
          {"FXYE with SLOG bins", heading(4) + "BANK 1 30 30 SLOG 1000.0 1100.0 0.002 0 FXYE\n" +
                                      fxye_records(30, slog_x),
           gsas_tof_format, 30, slog_x(1), y_of(1), slog_x(30), y_of(30)},
          {"FXYE of constant wavelength in centidegrees",
           heading(6) + "BANK 1 8 8 CONST 1000.0 2.0 0 0 FXYE\n" +
               fxye_records(8, [](int i) { return 1000.0f + 2.0f * static_cast<float>(i - 1); }),
           gsas_cw_format, 8, 10.0f, y_of(1), 10.14f, y_of(8)},
          {"STD cut after 40 of 100 points", heading(3) + "BANK 1 100 10 CONST 1000.0 5.0 0 0 STD\n" + std_records(40),
           gsas_cw_format, 40, 10.0f, y_of(1), 10.0f + 39 * 0.05f, y_of(40)},
          {"STD, a last record cut short", heading(3) + "BANK 1 30 3 CONST 1000.0 5.0 0 0 STD\n" + std_records(25),
           gsas_cw_format, 25, 10.0f, y_of(1), 10.0f + 24 * 0.05f, y_of(25)},
          {"FXY of time of flight", heading(2) + "BANK 1 5 5 CONST 1000 10 0 0 FXY\n" +
                                        fxy_records(5, [](int i) { return 1000.0f + 10.0f * static_cast<float>(i - 1); }),
           gsas_tof_format, 5, 1000.0f, y_of(1), 1040.0f, y_of(5)},
          {"FXY cut inside its last record", heading(2) + "BANK 1 5 5 CONST 1000 10 0 0 FXY\n" +
                                                 fxy_records(3, [](int i) { return 1000.0f + 10.0f * static_cast<float>(i - 1); }) +
                                                 "     1030.0000",
           gsas_tof_format, 3, 1000.0f, y_of(1), 1020.0f, y_of(3)},
          {"FXYE of 4 of 6 points and a trailing blank line",
           heading(2) + "BANK 1 6 6 CONST 1000 10 0 0 FXYE\n" +
               fxye_records(4, [](int i) { return 1000.0f + 10.0f * static_cast<float>(i - 1); }) + "\n",
           gsas_tof_format, 4, 1000.0f, y_of(1), 1030.0f, y_of(4)},
      });
  return cases;
}

class GsasPatternFiles : public Vantor2006_Test {};

TEST_F(GsasPatternFiles, OpenWithThePointsTheEnginesReaderGives) {
  gk::WindowStatusBarParts({4500, 1500, 1500, 1500, 1000});
  for (const Gsas_Case& c : gsas_cases()) {
    SCOPED_TRACE(c.name);
    const fs::path file = work / "bank.gsa";
    tool_tests::write_file(file, c.text);
    const int radio = radio_format_first + c.format - 1;
    drv::answer("Format of the data file", [radio](const drv::Prompt_Info&) {
      gk::WDialogPutRadioButton(radio);
      return drv::Prompt_Reply(gk::IdOk);
    });
    reset_program_state();
    gk::WindowOutStatusBar(1, "");
    Open_Pattern_Files(file.string());
    ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
    const auto& p = Profile_Pattern(1);
    ASSERT_EQ(p.npoints, c.points);
    const auto last = static_cast<std::size_t>(c.points - 1);
    EXPECT_NEAR(p.x[0], c.x_first, 1e-3f);
    EXPECT_NEAR(p.x[last], c.x_last, 1e-3f);
    EXPECT_FLOAT_EQ(p.y[0], c.y_first);
    EXPECT_FLOAT_EQ(p.y[last], c.y_last);

    // The engine's reader on the same file.
    const int unit = 61;
    fio::Unit_Redirect in(unit, c.text);
    gsas::File_Position at;
    gsas::Bank bank;
    ASSERT_TRUE(gsas::Read_Gsas_Bank(unit, {.time_of_flight = c.format == gsas_tof_format}, at, bank))
        << gsas::Err_Gsas_Message;
    ASSERT_EQ(bank.y.size(), static_cast<std::size_t>(c.points));
    for (std::size_t i = 0; i < bank.y.size(); ++i) {
      ASSERT_EQ(p.x[i], bank.x[i]) << "point " << i + 1;
      ASSERT_EQ(p.y[i], bank.y[i]) << "point " << i + 1;
      ASSERT_EQ(p.sigma[i], bank.variance[i]) << "point " << i + 1;
    }
    // A bank shorter than its BANK line says how many points it gave.
    const std::string note = drv::status_text(1);
    if (bank.whole()) {
      EXPECT_EQ(note, "");
    } else {
      EXPECT_EQ(note, "bank.gsa: " + gsas::Short_Bank_Message(bank));
      EXPECT_TRUE(note.starts_with("bank.gsa: GSAS bank 1: the BANK line declares " +
                                   std::to_string(bank.bank_line.NCHAN) + " points, only " +
                                   std::to_string(c.points) + " were read ("))
          << note;
    }
  }
}

// The files every program reads (the table the engine's and vantor's tests
// read too: records beyond the points declared, a last field cut, banks 2
// and 4 of time of flight alone in their file) open with the points the
// library's pattern loader gives, and a short bank says so in the same words.
TEST_F(GsasPatternFiles, TheTableOfGsasFilesOpensAsTheEngineReadsIt) {
  gk::WindowStatusBarParts({4500, 1500, 1500, 1500, 1000});
  for (const gsas_test_files::File& f : gsas_test_files::files()) {
    SCOPED_TRACE(f.name);
    const fs::path file = work / "bank.gsa";
    std::string text;
    for (const std::string& l : f.lines) text += l + "\n";
    tool_tests::write_file(file, text);
    const int radio = radio_format_first + (f.tof ? gsas_tof_format : gsas_cw_format) - 1;
    drv::answer("Format of the data file", [radio](const drv::Prompt_Info&) {
      gk::WDialogPutRadioButton(radio);
      return drv::Prompt_Reply(gk::IdOk);
    });
    reset_program_state();
    gk::WindowOutStatusBar(1, "");
    Open_Pattern_Files(file.string());
    ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
    const auto& p = Profile_Pattern(1);

    tlvr::powder_patterns::Powder_Pattern_Type q;
    tlvr::powder_patterns::Load_Powder_Pattern(file.string(), q, f.tof ? "GSASTOF" : "GSAS");
    ASSERT_EQ(p.npoints, q.npoints);
    ASSERT_GE(p.npoints, f.written - 1);
    for (std::size_t i = 0; i < static_cast<std::size_t>(p.npoints); ++i) {
      ASSERT_EQ(p.x[i], q.x[i]) << "point " << i + 1;
      ASSERT_EQ(p.y[i], q.y[i]) << "point " << i + 1;
      ASSERT_EQ(p.sigma[i], q.sigma[i]) << "point " << i + 1;
    }
    EXPECT_EQ(drv::status_text(1), f.message.empty() ? "" : "bank.gsa: " + f.message);
  }
}

// The program started on the file's name as start_program starts it, the
// format dialog answered "GSAS (TOF)".
void start_with_file(const fs::path& file) {
  drv::start();
  for (const char* box : {"Error Message", "Information Message", "Loading preferences file", "Vantor-2006"})
    drv::answer_button(box, 1, true);
  drv::answer("Format of the data file", [](const drv::Prompt_Info&) {
    gk::WDialogPutRadioButton(radio_format_first + gsas_tof_format - 1);
    return drv::Prompt_Reply(gk::IdOk);
  });
  reset_program_state();
  vantor2006::Start_Up({"vantor-2006", file.filename().string()});
}

// A file of one time-of-flight bank numbered 4 opens from the command line
// by its .fxye extension, in the format the dialog names.
TEST_F(GsasPatternFiles, AnFxyeFileOpensFromTheCommandLine) {
  const fs::path file = work / "bank4.fxye";
  tool_tests::write_file(file, heading(3) + "BANK 4 3 3 SLOG 10000 10010.005 0.0005 0 FXYE\n" +
                                   fxye_records(3, [](int i) { return 10000.0f * (1.0f + 0.0005f * static_cast<float>(i - 1)); }));
  start_with_file(file);
  ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
  EXPECT_EQ(Profile_Pattern(1).npoints, 3);
  EXPECT_FLOAT_EQ(Profile_Pattern(1).x[0], 10000.0f);
  EXPECT_TRUE(box_messages("Vantor-2006").empty());
}

// A GSAS file opens from the command line under every extension GSAS files
// are written with, in the format the dialog names, as from the chooser
// (whose list holds them all); an FXY bank among them.
TEST_F(GsasPatternFiles, EveryGsasExtensionOpensFromTheCommandLine) {
  const std::vector<std::string> extensions = {"gsa", "gss", "gsas", "GSAS", "gda", "XRA", "xra", "CWN", "raw", "fxye", "fxy"};
  for (const std::string& extension : extensions) {
    SCOPED_TRACE(extension);
    std::string lower = extension;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(std::find(pattern_file_extensions.begin(), pattern_file_extensions.end(), lower),
              pattern_file_extensions.end());
    const fs::path file = work / ("bank." + extension);
    tool_tests::write_file(file, heading(3) + "BANK 1 3 3 CONST 1000 10 0 0 FXY\n" +
                                     fxy_records(3, [](int i) { return 1000.0f + 10.0f * static_cast<float>(i - 1); }));
    start_with_file(file);
    EXPECT_TRUE(box_messages("Vantor-2006").empty());
    ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
    EXPECT_EQ(Profile_Pattern(1).npoints, 3);
    EXPECT_FLOAT_EQ(Profile_Pattern(1).x[2], 1020.0f);
    EXPECT_FLOAT_EQ(Profile_Pattern(1).y[2], y_of(3));
    EXPECT_FLOAT_EQ(Profile_Pattern(1).sigma[2], y_of(3));
    EXPECT_EQ(Profile_Record(1).file_name, "bank." + extension);
  }
}

TEST_F(GsasPatternFiles, AFileWithoutPointsIsStillRefused) {
  const fs::path file = work / "empty.gsa";
  tool_tests::write_file(file, heading(9) + "BANK 1 25 3 CONST 1000.0 5.0 0 0 STD\n");
  drv::answer("Format of the data file", [](const drv::Prompt_Info&) {
    gk::WDialogPutRadioButton(radio_format_first + gsas_cw_format - 1);
    return drv::Prompt_Reply(gk::IdOk);
  });
  Open_Pattern_Files(file.string());
  EXPECT_EQ(nperfiles, 0);
  ASSERT_FALSE(box_messages("Error Message").empty());
  EXPECT_TRUE(box_messages("Error Message").back().starts_with("ERROR in file: empty.gsa"));
}

}  // namespace
