// Pattern files, buffer files and raw two-axis files into the profile list:
// the chooser and the format, the refusals naming the file, the kinds of the
// new profiles, the uniform-profiles flag and the full list.
#include <algorithm>
#include <array>

#include "start_up_configuration.h"
#include "pattern_loading.h"
#include "raw_fixtures.h"
#include "tlvr_powder_patterns.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;
namespace fio = tlvr::fortran_io;
namespace pp = tlvr::powder_patterns;

// An XYSIGMA file of 12 points from 10 degrees in steps of 1; with `calc`
// a fourth column of calculated intensities.
std::string xys_text(float first = 10.0f, bool calc = false, float step = 1.0f) {
  std::string text = "title of the scan\n";
  for (int i = 0; i < 12; ++i) {
    text += std::to_string(first + step * static_cast<float>(i)) + " " + std::to_string(100 + i) + " 10";
    if (calc) text += " 5";
    text += "\n";
  }
  return text;
}

class PatternFiles : public Vantor2006_Test {
 protected:
  fs::path file(const std::string& name, const std::string& text) {
    const fs::path path = work / name;
    tool_tests::write_file(path, text);
    return path;
  }
};

TEST_F(PatternFiles, TwoMarkedTogetherAreReadInTheLastOnesFormatLastFirst) {
  file("a.dat", xys_text());
  file("b.xy", xys_text(12.0f));
  drv::answer_files("Select data files to open", work.string(), {"a.dat", "b.xy"});
  Open_Pattern_Files("");
  const auto& prompt = drv::prompts().front();
  EXPECT_EQ(prompt.filter,
            "Input Data File |*.dat;*.xy;*.xys;*.xye;*.uxd;*.sub;*.udf;*.csv;*.jcp;*.xrdml;*.bac;*.gsa;*.gss;*.fxye;*.fxy;"
            "*.gsas;*.gda;*.xra;*.cwn;*.raw;*.sim|");
  ASSERT_EQ(nperfiles, 2) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
  EXPECT_EQ(Profile_Record(1).file_name, "b.xy");
  EXPECT_EQ(Profile_Record(2).file_name, "a.dat");
  EXPECT_EQ(Profile_Record(1).file_dir, work.string());
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(Profile_Record(k).data_format, "XYSIGMA");
    EXPECT_EQ(Profile_Record(k).kind, "DATA");
  }
  EXPECT_FLOAT_EQ(Profile_Pattern(1).x_min, 12.0f);
  EXPECT_EQ(Plot_State.PresentXspace, "2theta");
  EXPECT_TRUE(Uniform_Profiles);
  EXPECT_EQ(recent_file(1), (work / "a.dat").string());
  EXPECT_EQ(recent_file(2), (work / "b.xy").string());
  // A third later clears the flag.
  Open_Pattern_Files((work / "b.xy").string());
  EXPECT_EQ(nperfiles, 3);
  EXPECT_FALSE(Uniform_Profiles);
}

TEST_F(PatternFiles, AnExtensionThatDoesNotTellAsksForTheFormat) {
  const fs::path scan = file("scan.bac", xys_text());
  drv::answer_button("Format of the data file", gk::IdCancel);
  Open_Pattern_Files(scan.string());
  EXPECT_EQ(nperfiles, 0);
  drv::answer("Format of the data file", [](const drv::Prompt_Info&) {
    gk::WDialogPutRadioButton(radio_format_first + 8);  // XYSIGMA
    return drv::Prompt_Reply(gk::IdOk);
  });
  Open_Pattern_Files(scan.string());
  ASSERT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).data_format, "XYSIGMA");
  EXPECT_EQ(Data_Format_Index, 9);
  // A bare name is read from the current folder.
  fs::current_path(work);
  drv::answer_button("Format of the data file", gk::IdOk);  // the last choice stays chosen
  Open_Pattern_Files("scan.bac");
  EXPECT_EQ(nperfiles, 2);
  EXPECT_EQ(Profile_Record(2).file_dir, fs::current_path().string());
}

TEST_F(PatternFiles, AFileWithoutHeadingKeepsItsFirstPoint) {
  Open_Pattern_Files(file("scan.xy", "20.0 100\n21.0 500\n22.0 300\n23.0 200\n").string());
  ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
  const auto& p = Profile_Pattern(1);
  ASSERT_EQ(p.npoints, 4);
  const float x[] = {20.0f, 21.0f, 22.0f, 23.0f};
  const float y[] = {100.0f, 500.0f, 300.0f, 200.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.x[static_cast<std::size_t>(i)], x[i]) << "point " << i + 1;
    EXPECT_EQ(p.y[static_cast<std::size_t>(i)], y[i]) << "point " << i + 1;
  }
  EXPECT_EQ(p.title, "");
  EXPECT_FLOAT_EQ(p.x_min, 20.0f);
  EXPECT_FLOAT_EQ(p.x_max, 23.0f);
}

// A diffractometer scan of our own in the XML form: 2theta from 20 to 21
// degrees in six points under Cu K-alpha 1 and 2.
// A scan whose counts stand in the element of schema 1.x files, or of
// schema 2.x files (after their beam attenuation factors).
std::string xrdml_text(bool schema_2 = false) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xrdMeasurements>\n"
         " <xrdMeasurement measurementType=\"Scan\">\n"
         "  <usedWavelength intended=\"K-Alpha 1\">\n"
         "   <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n"
         "   <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
         "   <kBeta unit=\"Angstrom\">1.3922500</kBeta>\n"
         "   <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n"
         "  </usedWavelength>\n"
         "  <scan>\n"
         "   <dataPoints>\n"
         "    <positions axis=\"2Theta\" unit=\"deg\">\n"
         "     <startPosition>20.00</startPosition>\n"
         "     <endPosition>21.00</endPosition>\n"
         "    </positions>\n"
         "    <commonCountingTime unit=\"seconds\">2.0</commonCountingTime>\n"
         + std::string(schema_2 ? "    <beamAttenuationFactors>1 1 1 1 1 1</beamAttenuationFactors>\n"
                                  "    <counts unit=\"counts\">120 135 410 980 390 140</counts>\n"
                                : "    <intensities unit=\"counts\">120 135 410 980 390 140</intensities>\n") +
         "   </dataPoints>\n"
         "  </scan>\n"
         " </xrdMeasurement>\n"
         "</xrdMeasurements>\n";
}

// Both schemas of the format: the counts of schema 2.x files too.
TEST_F(PatternFiles, AnXmlScanIsReadInTheDiffractometersFormat) {
  for (bool schema_2 : {false, true}) {
    SCOPED_TRACE(schema_2 ? "schema 2.x" : "schema 1.x");
    reset_program_state();
    const fs::path scan = file("quartz scan.xrdml", xrdml_text(schema_2));
    drv::answer_files("Select data files to open", work.string(), {"quartz scan.xrdml"});
    Open_Pattern_Files("");
    ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
    EXPECT_TRUE(box_messages("Format of the data file").empty()) << "the extension tells the format";
    EXPECT_EQ(Data_Format_Index, 12);
    EXPECT_EQ(Profile_Record(1).data_format, "PANALYTICAL");
    EXPECT_EQ(Profile_Record(1).file_name, "quartz scan.xrdml");
    EXPECT_EQ(Profile_Record(1).kind, "DATA");
    const auto& p = Profile_Pattern(1);
    ASSERT_EQ(p.npoints, 6);
    EXPECT_FLOAT_EQ(p.x[0], 20.0f);
    EXPECT_FLOAT_EQ(p.x[5], 21.0f);
    EXPECT_NEAR(p.x[1] - p.x[0], 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(p.y[3], 980.0f);
    EXPECT_FLOAT_EQ(p.conversion[0], 1.540598f);
    EXPECT_FLOAT_EQ(p.conversion[1], 1.544426f);
    EXPECT_EQ(Plot_State.PresentXspace, "2theta");
    EXPECT_EQ(recent_file(1), scan.string());
  }
}

// Dialog 104 opens on the format of the last call, whether chosen in it or
// told by an extension.
TEST_F(PatternFiles, TheFormatDialogOpensOnTheLastFormat) {
  file("scan.uxd", "title\n");
  const fs::path bac = file("scan.bac", xys_text());
  std::vector<int> shown;
  auto answer = [&](int choose) {
    drv::answer("Format of the data file", [&shown, choose](const drv::Prompt_Info&) {
      int on = 0;
      gk::WDialogGetRadioButton(radio_format_first, on);
      shown.push_back(on - radio_format_first + 1);
      if (choose > 0) gk::WDialogPutRadioButton(radio_format_first + choose - 1);
      return drv::Prompt_Reply(gk::IdOk);
    });
  };
  answer(9);  // the first call: format 1, XYSIGMA chosen
  Open_Pattern_Files(bac.string());
  answer(0);  // the next one shows XYSIGMA
  Open_Pattern_Files(bac.string());
  Open_Pattern_Files((work / "scan.uxd").string());  // the extension gives format 8 without the dialog
  answer(0);
  Open_Pattern_Files(bac.string());
  EXPECT_EQ(shown, (std::vector<int>{1, 9, 8}));
  EXPECT_EQ(Data_Format_Index, 8);
}

// The recent files across two runs of the program: reopening slot 3 swaps
// it with slot 1, a new name pushes slot 5 out, the exit writes the list and
// the next start reads it back into the File menu, whose items open them.
TEST_F(PatternFiles, TheRecentFilesGoOnIntoTheNextRun) {
  std::vector<std::string> paths;
  for (const char* name : {"a.xy", "b.xy", "c.xy", "d.xy", "e.xy", "f.xy"})
    paths.push_back(file(name, xys_text()).string());
  start_program({});
  Startup_Config.confirm_exit = false;
  for (int k = 0; k < 5; ++k) Open_Pattern_Files(paths[static_cast<std::size_t>(k)]);
  using Slots = std::array<std::string, 5>;
  ASSERT_EQ(Startup_Config.recent_files, (Slots{paths[4], paths[3], paths[2], paths[1], paths[0]}));
  Root_Command(recent_file_commands[2]);  // the third item: c.xy
  EXPECT_EQ(nperfiles, 6);
  EXPECT_EQ(Profile_Record(6).file_name, "c.xy");
  EXPECT_EQ(Startup_Config.recent_files, (Slots{paths[2], paths[3], paths[4], paths[1], paths[0]}));
  Open_Pattern_Files(paths[5]);
  const Slots expected{paths[5], paths[2], paths[3], paths[4], paths[1]};
  EXPECT_EQ(Startup_Config.recent_files, expected);
  Root_Command(40005);
  ASSERT_TRUE(Win_Root.program_ended);
  EXPECT_EQ(file_text(work / "vantor.mlf"), paths[5] + "\n" + paths[2] + "\n" + paths[3] + "\n" + paths[4] + "\n" +
                                                paths[1] + "\n");
  // The second run.
  start_program({});
  EXPECT_EQ(nperfiles, 0);
  EXPECT_EQ(Startup_Config.recent_files, expected);
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(drv::menu_text(recent_file_commands[static_cast<std::size_t>(n - 1)]),
              std::to_string(n) + ". " + expected[static_cast<std::size_t>(n - 1)]);
    EXPECT_EQ(drv::menu_state(recent_file_commands[static_cast<std::size_t>(n - 1)], gk::ItemEnabled), 1);
  }
  Root_Command(recent_file_commands[4]);  // b.xy
  ASSERT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).file_name, "b.xy");
  EXPECT_EQ(recent_file(1), paths[1]);
  EXPECT_EQ(recent_file(5), paths[5]);  // slot 5 swapped with slot 1
}

TEST_F(PatternFiles, RefusalsNameTheFileAndLeaveTheList) {
  std::string flat = "title\n";
  for (int i = 0; i < 12; ++i) flat += "30 5 1\n";
  struct Case {
    std::string name, text, message;
  };
  const std::vector<Case> cases{
      {"none.xy", "", "ERROR in file: none.xy\n The file " + (work / "none.xy").string() + " doesn't exist"},
      {"flat.xy", flat, "ERROR Opening file: flat.xy\nxmin value >= xmax value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.text.empty()) file(c.name, c.text);
    Open_Pattern_Files((work / c.name).string());
    EXPECT_EQ(nperfiles, 0);
    ASSERT_FALSE(box_messages("Error Message").empty());
    EXPECT_EQ(box_messages("Error Message").back(), c.message);
  }
  // Damaged: random bytes, cut lines, a text where a number stands.
  std::string junk = "title\n10 5 1\n11 x 1\n\x01\x02\xff\n";
  file("junk.xy", junk);
  Open_Pattern_Files((work / "junk.xy").string());
  EXPECT_EQ(nperfiles, 0);
  EXPECT_EQ(box_messages("Error Message").back().rfind("ERROR in file: junk.xy\n", 0), 0u)
      << box_messages("Error Message").back();
  // The x-space check: a time-of-flight file into a 2theta list.
  file("ok.xy", xys_text());
  Open_Pattern_Files((work / "ok.xy").string());
  ASSERT_EQ(nperfiles, 1);
  file("tof.xy", xys_text(1000.0f, false, 100.0f));
  Open_Pattern_Files((work / "tof.xy").string());
  EXPECT_EQ(nperfiles, 1);
  EXPECT_EQ(box_messages("Error Message").back(),
            "Present space: 2theta, file in TOF,\nIt is not possible to merge different scattering variables");
  EXPECT_TRUE(drv::failures().empty());
}

// A column file holding a value beyond the reals (1e39 reads as infinite)
// is refused naming its line, as vantor and the engine refuse it, a file of
// intensities alone naming the point and its line; the profiles loaded
// before stay as they were.
TEST_F(PatternFiles, ValuesBeyondTheRealsAreRefusedNamingTheLine) {
  file("ok.xy", xys_text());
  Open_Pattern_Files((work / "ok.xy").string());
  ASSERT_EQ(nperfiles, 1);
  struct Case {
    std::string name, line;
  };
  const std::vector<Case> cases{
      {"intensity.xy", "11 1e39 1"}, {"sigma.xy", "11 2 1e39"}, {"x.xy", "1e39 2 1"}, {"negative.xy", "11 -1e39 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    file(c.name, "title of the scan\n10 1 1\n" + c.line + "\n12 3 1\n13 4 1\n");
    Open_Pattern_Files((work / c.name).string());
    EXPECT_EQ(nperfiles, 1);
    ASSERT_FALSE(box_messages("Error Message").empty());
    EXPECT_EQ(box_messages("Error Message").back(), "ERROR in file: " + c.name +
                                                        "\n Error in Intensity file, a value is not a finite number at "
                                                        "line 3: \"" + c.line + "\"");
    EXPECT_EQ(Profile_Record(1).file_name, "ok.xy");
    EXPECT_EQ(Profile_Pattern(1).npoints, 12);
  }
  // A file of intensities alone names the point and its line.
  std::string free_format = "10.0 1.0 24.0\n1";
  for (int i = 2; i <= 15; ++i) free_format += i == 4 ? " 1e39" : " " + std::to_string(i);
  file("free.dat", free_format + "\n");
  drv::answer("Format of the data file", [](const drv::Prompt_Info&) {
    gk::WDialogPutRadioButton(radio_format_first);  // Free Format
    return drv::Prompt_Reply(gk::IdOk);
  });
  Open_Pattern_Files((work / "free.dat").string());
  EXPECT_EQ(nperfiles, 1);
  EXPECT_EQ(box_messages("Error Message").back(),
            "ERROR in file: free.dat\n Error in Intensity file, point 4, line 2: the intensity is not a finite number");
}

TEST_F(PatternFiles, CalculatedIntensitiesMakeRietvUpToSlot20AndTheListHasItsEnd) {
  const fs::path calc = file("calc.xys", xys_text(10.0f, true));
  Open_Pattern_Files(calc.string());
  ASSERT_EQ(nperfiles, 1);
  EXPECT_EQ(Profile_Record(1).kind, "RIETV");
  EXPECT_TRUE(profile_show_calc(1));
  for (int k = 2; k <= 20; ++k) Copy_DiffPattern(Profile_Pattern(1), Profile_Pattern(k));
  nperfiles = 20;
  Open_Pattern_Files(calc.string());
  ASSERT_EQ(nperfiles, 21);
  EXPECT_EQ(Profile_Record(21).kind, "DATA");
  nperfiles = MAX_PROFILES;
  Open_Pattern_Files(calc.string());
  EXPECT_EQ(nperfiles, MAX_PROFILES);
  EXPECT_EQ(box_messages("Error Message").back(), "The maximum number of profiles has been attained!");
  nperfiles = 21;
}

// ---------------------------------------------------------------------------

class BufferFiles : public PatternFiles {
 protected:
  void answer_xysigma() {
    drv::answer("Format of the data file", [](const drv::Prompt_Info&) {
      gk::WDialogPutRadioButton(radio_format_first + 8);
      return drv::Prompt_Reply(gk::IdOk);
    });
  }
};

// Files whose x descend (the d-space save of the other plotting program
// among them) or run in no order open in the order of x, each intensity and
// deviation with its x, whether opened alone or from a buffer file; a scan
// whose header gives its range under a key other than "Data angle range"
// opens too. The range is that of the points.
TEST_F(BufferFiles, FilesOpenInTheOrderOfXWithTheRangeOfTheirPoints) {
  struct Point {
    float x, y, s;
  };
  const std::string d_save_header =
      "! Initial file:   /data/si.dat\n! Initial format:   1\n! X_data : d-spacing (\xC3\x85)\n"
      "! Y_data : Intensity\n!     X         Y        sig_Y\n!" + std::string(80, '-') + "\n";
  const std::string scan_header =
      "[Measurement conditions]\nFile name,C:\\data\\scan.xrdml\nK-Alpha1 wavelength,1.5405980\n"
      "Scan range,30.0000,19.0000\nScan step size,1.0000\nNo. of points,12\n[Scan points]\nAngle,Intensity\n";
  enum class Form { columns, buffer, csv };
  struct Case {
    std::string name, header;
    std::vector<Point> points;
    Form form;
  };
  std::vector<Point> down, d_values, shuffled;
  for (int i = 0; i < 12; ++i) down.push_back({30.0f - static_cast<float>(i), 100.0f + i, 10.0f + i});
  for (int i = 0; i < 15; ++i) d_values.push_back({3.1355f - 0.125f * static_cast<float>(i), 5.5f * i + 7.0f, 2.5f + i});
  for (int i : {4, 0, 7, 1, 9, 3, 11, 2, 8, 5, 10, 6})
    shuffled.push_back({12.0f + 0.5f * static_cast<float>(i), 40.0f + 3.0f * i, 6.0f + i});
  const std::vector<Case> cases{{"down.xy", "title\n", down, Form::columns},
                                {"si_dat.XY", d_save_header, d_values, Form::columns},
                                {"shuffled.xy", "title\n", shuffled, Form::columns},
                                {"listed.dat", "title\n", down, Form::buffer},
                                {"scan.csv", scan_header, down, Form::csv}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset_All();
    Plot_State.PresentXspace = "----";
    std::string text = c.header;
    for (const Point& p : c.points)
      text += (c.form == Form::csv ? fio::fmt("(F8.4,A,F8.1)", p.x, ",", p.y) : fio::fmt("(3F12.4)", p.x, p.y, p.s)) +
              "\n";
    file(c.name, text);
    if (c.form == Form::buffer) {
      answer_xysigma();
      Load_Buffer_File(file("list.buf", c.name + "\n").string());
    } else {
      Open_Pattern_Files((work / c.name).string());
    }
    ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
    std::vector<Point> expected = c.points;
    std::sort(expected.begin(), expected.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    const auto& p = Profile_Pattern(1);
    ASSERT_EQ(p.npoints, static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_FLOAT_EQ(p.x[i], expected[i].x) << i;
      EXPECT_FLOAT_EQ(p.y[i], expected[i].y) << i;
      // A scan's variances are its counts; a buffer's profiles keep none.
      if (c.form == Form::columns) {
        EXPECT_FLOAT_EQ(p.sigma[i], expected[i].s * expected[i].s) << i;
      } else if (c.form == Form::csv) {
        EXPECT_FLOAT_EQ(p.sigma[i], expected[i].y) << i;
      }
    }
    EXPECT_FLOAT_EQ(p.x_min, expected.front().x);
    EXPECT_FLOAT_EQ(p.x_max, expected.back().x);
  }
}

TEST_F(BufferFiles, TitleBareNamesAndAbsolutePaths) {
  file("x1.dat", xys_text());
  fs::create_directories(work / "other");
  file("other/x2.dat", xys_text(11.0f));
  file("x3.dat", xys_text());
  const fs::path buffer = file("list.buf", "! a comment\nTITLE My run\n  x1.dat\n" + (work / "other" / "x2.dat").string() +
                                               "\n\nx3.dat\n");
  answer_xysigma();
  Load_Buffer_File(buffer.string());
  ASSERT_EQ(nperfiles, 2) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
  EXPECT_EQ(Buffer_Title, "My run");
  EXPECT_EQ(Profile_Record(1).file_name, "x1.dat");
  EXPECT_EQ(Profile_Record(1).file_dir, "");
  EXPECT_EQ(Profile_Record(2).file_name, "x2.dat");
  EXPECT_EQ(Profile_Record(2).file_dir, (work / "other").string());
  EXPECT_FLOAT_EQ(Profile_Pattern(2).x_min, 11.0f);
  EXPECT_TRUE(Uniform_Profiles);
  EXPECT_EQ(recent_file(1), buffer.string());
}

// A listed file whose sigma of 0 is taken as that of a count says so, as
// one opened alone does.
TEST_F(BufferFiles, ASigmaOf0OfAListedFileIsSaid) {
  file("zero.dat", "title\n10.0 100 10\n10.5 121 0\n11.0 144 12\n");
  answer_xysigma();
  Load_Buffer_File(file("list.buf", "zero.dat\n").string());
  ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
  EXPECT_FLOAT_EQ(Profile_Pattern(1).sigma[1], 121.0f);
  EXPECT_EQ(drv::status_text(1), "zero.dat: " + pp::Zero_Sigma_Note(3, 1));
}

TEST_F(BufferFiles, AMissingBufferAndAnUnreadableEntry) {
  drv::answer_button("File doesn't exist", 2);
  Load_Buffer_File((work / "gone.buf").string());
  EXPECT_EQ(box_messages("File doesn't exist"), std::vector<std::string>{"File doesn't exist..."});
  answer_xysigma();
  drv::answer_button("File doesn't exist", 1);
  Load_Buffer_File((work / "gone.buf").string());
  EXPECT_EQ(box_messages("Error Message").back(), "Unable to read buffer file " + (work / "gone.buf").string());
  // Two profiles loaded before; the buffer's own are given back when one of
  // its entries cannot be read.
  file("x1.dat", xys_text());
  file("x0.xy", xys_text());
  Open_Pattern_Files((work / "x0.xy").string());
  Open_Pattern_Files((work / "x0.xy").string());
  ASSERT_EQ(nperfiles, 2);
  const fs::path buffer = file("bad.buf", "x1.dat\nmissing.dat\nx1.dat\n");
  answer_xysigma();
  Load_Buffer_File(buffer.string());
  EXPECT_EQ(nperfiles, 2);
  EXPECT_EQ(box_messages("Error Message").back().rfind("ERROR Opening file: missing.dat\n", 0), 0u);
  EXPECT_EQ(Profile_Pattern(3).npoints, 0);
  EXPECT_FALSE(Uniform_Profiles);
  EXPECT_TRUE(drv::failures().empty());
}

// A raw file read through the loader: the extension gives the instrument
// code, the number of detectors of its lines (70 for ".hj2", 20 for
// ".he3o", 50 for any other), one profile a detector after those loaded.
TEST_F(BufferFiles, RawFilesGiveAProfileForEachDetectorOfTheirInstrument) {
  struct Case {
    std::string name;
    int detectors;
  };
  const std::vector<Case> cases{{"run 1.hj2", 70}, {"run 2.he3o", 20}, {"run 3.dat", 50}};
  int before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    raw_fixtures::Raw_File raw;
    raw.detectors = c.detectors;
    write_lines(work / c.name, raw.lines());
    drv::answer_button("Raw Data (Efficiency Correction)", gk::IdOk);
    Open_Raw_TwoAxis((work / c.name).string());
    ASSERT_EQ(nperfiles, before + c.detectors)
        << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
    for (int k : {before + 1, nperfiles}) {
      EXPECT_EQ(Profile_Record(k).kind, "RAW");
      EXPECT_EQ(Profile_Record(k).file_name, c.name);
      EXPECT_EQ(Profile_Pattern(k).npoints, raw.steps);
    }
    EXPECT_EQ(Profile_Pattern(nperfiles).title, "Detector No. " + fio::fmt("(I6)", c.detectors) + " of " + c.name);
    before = nperfiles;
  }
  EXPECT_EQ(Plot_State.PresentXspace, "2theta");
  EXPECT_TRUE(box_messages("Error Message").empty());
}

TEST_F(BufferFiles, RawFilesMarkedTogetherAreRefused) {
  Open_Raw_TwoAxis(std::string("/d\0a.hj2\0b.hj2\0\0", 17));
  EXPECT_EQ(box_messages("Error Message").back(), "Trying to select more than one file!");
  EXPECT_EQ(nperfiles, 0);
  // A raw file that is not there: the reader's message, nothing loaded.
  drv::answer_button("Raw Data (Efficiency Correction)", gk::IdOk);
  Open_Raw_TwoAxis((work / "none.hj2").string());
  EXPECT_EQ(nperfiles, 0);
  EXPECT_TRUE(Plot_State.raw_two_axis_option);
  EXPECT_NE(box_messages("Error Message").back().find("none.hj2"), std::string::npos);
}

TEST(PatternResources, TheFormatDialogInItsOrder) {
  std::vector<gk::Control_Use> uses{{dialog_raw_efficiency, radio_efficiency_on, gk::FieldRadio},
                                    {dialog_raw_efficiency, radio_efficiency_off, gk::FieldRadio}};
  for (int k = 0; k < data_formats; ++k) uses.push_back({dialog_data_format, radio_format_first + k, gk::FieldRadio});
  const auto problems = gk::check_control_uses(gk::program_resources(), uses);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace

// What reaches the program as it reaches its users: a file saved after a
// UTF-8 byte-order mark opens with its first point; a point without its
// intensity, in the middle or as the last line cut short, and a CSV scan of
// fewer points than its header declares, or with a damaged point, are
// refused naming the line, never opened with a point of intensity 0 or
// without the points after the damage.
TEST_F(PatternFiles, EveryPointOfAGoodFileOrTheLineThatIsNot) {
  std::string xy, csv_head = "[Measurement conditions:]\nK-Alpha1 wavelength,1.5406\nNo. of points,12\n[Scan points]\nAngle,Intensity\n";
  std::vector<std::string> csv_points;
  for (int i = 0; i < 12; ++i) {
    const std::string x = fio::fmt("(F0.4)", 10.0f + 0.5f * static_cast<float>(i));
    xy += x + " " + std::to_string(100 + i) + "\n";
    csv_points.push_back(x + "," + std::to_string(100 + i) + "\n");
  }
  const auto joined = [](const std::vector<std::string>& lines, std::size_t count) {
    std::string t;
    for (std::size_t k = 0; k < count; ++k) t += lines[k];
    return t;
  };
  std::vector<std::string> damaged = csv_points, empty = csv_points, long_line = csv_points;
  damaged[5] = "12.5000,12x3\n";
  empty[5] = "12.5000,\n";
  long_line[5] = "12.5000," + std::string(100000, ' ') + "105\n";
  struct Case {
    std::string name, text;
    std::string refusal;  // empty: every point opens
  };
  const std::vector<Case> cases{
      {"mark.xy", "\xEF\xBB\xBF" + xy, ""},
      {"mark.xye", "\xEF\xBB\xBF" "10.0 100 10\n10.5 101 10\n11.0 102 10\n11.5 103 10\n", ""},
      {"crlf.xy", "10.0 100\r\n10.5 101\r\n11.0 102\r\n", ""},
      {"gap.xy", "10.0 100\n10.5 101\n12.5000 \n13.0 103\n", "line 3"},
      {"cut.xy", "10.0 100\n10.5 101\n12.5 102\n13", "line 4"},
      {"scan.csv", csv_head + joined(csv_points, 12), ""},
      {"damaged.csv", csv_head + joined(damaged, 12), "point 6, line 11"},
      {"empty.csv", csv_head + joined(empty, 12), "point 6, line 11"},
      {"cut.csv", csv_head + joined(csv_points, 7) + "13.0", "line 13"},
      {"short.csv", csv_head + joined(csv_points, 7), "the file ends after point 7, its header declares 12 points"},
      // A line is read whole, however long.
      {"long.csv", csv_head + joined(long_line, 12), ""},
      {"beyond.csv", csv_head + joined(csv_points, 12) + "16.0000,112\n", "line 18 holds a point beyond the 12"},
      {"one.xy", "10.0 100\n", ""},
      // Every line holds the file's layout, the first as any other: its x
      // alone, a deviation missing, or a value more, is refused at its line.
      {"first.xy", "10.0\n10.5 107\n11.0 114\n11.5 121\n", "line 1"},
      {"more.xy", "10.0 100\n10.5 107\n11.0 114 999\n11.5 121\n", "line 3"},
      {"first.xye", "10.0 100\n10.5 101 10\n11.0 102 10\n11.5 103 10\n", "line 1"},
      {"sigma.xye", "10.0 100 10\n10.5 101 10\n12.5000 135\n13.0 103 10\n", "line 3"},
      {"last.xye", "10.0 100 10\n10.5 101 10\n11.0 102 10\n11.5 103\n", "line 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_program_state();
    Open_Pattern_Files(file(c.name, c.text).string());
    if (c.refusal.empty()) {
      ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
      const auto& p = Profile_Pattern(1);
      EXPECT_FLOAT_EQ(p.x[0], 10.0f) << "the first point stays";
      EXPECT_FLOAT_EQ(p.y[0], 100.0f);
      const std::size_t n = std::count(c.text.begin(), c.text.end(), '\n') - (c.name.ends_with(".csv") ? 5 : 0);
      EXPECT_EQ(static_cast<std::size_t>(p.npoints), n) << "every point of the file";
    } else {
      EXPECT_EQ(nperfiles, 0);
      ASSERT_FALSE(box_messages("Error Message").empty());
      const std::string said = box_messages("Error Message").back();
      EXPECT_EQ(said.rfind("ERROR in file: " + c.name + "\n", 0), 0u) << said;
      EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
    }
  }
}

// A file of one point, which vantor opens, opens through the File menu and
// is drawn.
TEST_F(PatternFiles, AOnePointFileOpensAndIsDrawn) {
  file("one.xy", "12.5 135\n");
  start_program({});
  drv::answer_files("Select data files to open", work.string(), {"one.xy"});
  Root_Command(40014);
  ASSERT_EQ(nperfiles, 1) << (box_messages("Error Message").empty() ? "" : box_messages("Error Message").back());
  EXPECT_EQ(Profile_Pattern(1).npoints, 1);
  EXPECT_FLOAT_EQ(Profile_Pattern(1).x[0], 12.5f);
  EXPECT_FLOAT_EQ(Profile_Pattern(1).y[0], 135.0f);
  ASSERT_TRUE(drv::render_window_png(0, (work / "one.png").string()));
  EXPECT_TRUE(drv::failures().empty());
}

// A refusal is shown whole, however long the name of the file's folder: the
// message of a bank record damaged with records after it ends with its
// reason.
TEST_F(PatternFiles, ARefusalIsShownWhole) {
  const fs::path folder = work / std::string(120, 'f');
  fs::create_directories(folder);
  std::string record;
  for (int i = 0; i < 10; ++i) record += " 1   100";
  const std::string text = "a bank\nBANK 1 20 2 CONST 1000 10 0 0 STD\n" + std::string(80, 'x') + "\n" + record + "\n";
  tool_tests::write_file(folder / "bank.gsa", text);
  drv::answer("Format of the data file", [](const drv::Prompt_Info&) {
    gk::WDialogPutRadioButton(radio_format_first + 10 - 1);  // GSAS
    return drv::Prompt_Reply(gk::IdOk);
  });
  Open_Pattern_Files((folder / "bank.gsa").string());
  EXPECT_EQ(nperfiles, 0);
  ASSERT_FALSE(box_messages("Error Message").empty());
  const std::string said = box_messages("Error Message").back();
  EXPECT_GT(said.size(), 150u);
  EXPECT_TRUE(said.ends_with("only the last record of a bank may be short")) << said;
}
