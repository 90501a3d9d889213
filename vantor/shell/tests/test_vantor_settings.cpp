// The settings file, the dimension limits and the installation paths.
#include "cw_peak_model.h"
#include "small_routines.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Starts the store on small settings files and checks the state that results in the global vp:
// defaults, accepted and refused values, array sizes and paths. The settings file and VANTOR must
// be in place before start_store, which reads them. Tests that start several times assign a fresh
// Vantor_Params first, or values of the previous start could pass for results of this one. Most
// checks are tables of cases, each pairing a short settings text with what it must give.
class VantorSettings : public Vantor_Test {
 protected:
  // The store started in a scratch directory holding this settings file
  // (none when empty), VANTOR naming that directory.
  void start_with(const Scratch_Directory& dir, const std::string& settings) {
    // An empty text means no file at all, which is a different start from an empty file.
    if (!settings.empty()) write_file(dir.file("vantor.set"), settings);
    setenv("VANTOR", dir.path.string().c_str(), 1);
    start_store();
  }
};

// A colour is packed as red + 256 * green + 65536 * blue, so plain 255 is red, and this green is
// at half strength.
const int RED = 255, BLUE = 65536 * 255, GREEN = 256 * 128, BLACK = 0;

}  // namespace

TEST_F(VantorSettings, WithoutAFileEverySectionHasItsDefault) {
  Scratch_Directory dir("no settings");
  start_with(dir, "");
  EXPECT_EQ(vp.MaxCourbes, 15);
  EXPECT_EQ(vp.MaxPoints, 200000) << "the patterns synchrotron instruments write";
  EXPECT_EQ(vp.MaxRefl, 6000);
  EXPECT_TRUE(vp.set_scale_Y.linear);
  EXPECT_FLOAT_EQ(vp.screen_width, 1024.0f);
  EXPECT_FLOAT_EQ(vp.screen_height, 768.0f);
  EXPECT_FLOAT_EQ(vp.peak_critere, 0.02f);
  EXPECT_FLOAT_EQ(vp.shoulder_critere, 2.0f);
  EXPECT_FLOAT_EQ(vp.background_critere, 0.05f);
  EXPECT_FLOAT_EQ(vp.alpha1, 1.540598f);
  EXPECT_FLOAT_EQ(vp.alpha2, 1.54439f);
  EXPECT_FLOAT_EQ(vp.ratio_I, 0.5f);
  // The frame's edges and height agree: 0.85 - 0.15 = 0.7.
  EXPECT_FLOAT_EQ(vp.cadre.haut, 0.15f);
  EXPECT_FLOAT_EQ(vp.cadre.bas, 0.85f);
  EXPECT_FLOAT_EQ(vp.cadre.largeur_tmp, 0.7f);
  EXPECT_FLOAT_EQ(vp.cadre.hauteur, 0.7f);
  EXPECT_EQ(vp.frame_line_thickness, 3);
  EXPECT_EQ((std::vector<int>{vp.major_X_tics.thickness, vp.major_Y_tics.thickness, vp.minor_X_tics.thickness,
                              vp.minor_Y_tics.thickness, vp.major_X_tics.length, vp.major_Y_tics.length,
                              vp.minor_X_tics.length, vp.minor_Y_tics.length}),
            (std::vector<int>{3, 3, 1, 1, 4, 4, 3, 3}));
  EXPECT_FLOAT_EQ(vp.jzx_window.x, 0.1f);
  EXPECT_FLOAT_EQ(vp.jzx_window.width, 0.8f);
  EXPECT_EQ(vp.my_cmd_line_default_format_dat, 1);
  EXPECT_EQ(vp.my_cmd_line_default_format_prf, 101);
  EXPECT_EQ(vp.my_cmd_line_default_format_uxd, 56);
  EXPECT_EQ(vp.back_screen_color, 166 + 256 * 202 + 65536 * 240);
  // The pattern rows from the ten-colour cycle, row 11 taking the first again.
  EXPECT_EQ(vp.set_pattern(1).color, BLUE);
  EXPECT_EQ(vp.set_pattern(2).color, RED);
  EXPECT_EQ(vp.set_pattern(3).color, GREEN);
  // The cycle has ten colours, so row 11 is at place (11 - 1) % 10 = 0, the colour of row 1.
  EXPECT_EQ(vp.set_pattern(11).color, BLUE);
  EXPECT_EQ(vp.set_pattern(11).marker, 4);
  EXPECT_FLOAT_EQ(vp.set_pattern(11).size, 1.5f);
  EXPECT_EQ(vp.pattern(5).color, vp.set_pattern(5).color) << "the working features are the settings'";
  EXPECT_EQ(vp.set_PRF_pattern(1).color, RED);
  EXPECT_EQ(vp.set_PRF_pattern(4).marker, 8);
  EXPECT_EQ(vp.set_XRF_pattern(4).color, BLACK);
  EXPECT_EQ(vp.set_XRF_pattern(5).color, GREEN);
  EXPECT_EQ(vp.vantor_data_file(1).description, " 1. X,Y data + INSTRM=10");
  EXPECT_EQ(vp.prof_fit_file(2).filter, "*.PRF");
}

TEST_F(VantorSettings, SectionsReadWhatTheyAccept) {
  // The check is a function without captures that reads the global vp, so it has to run right
  // after its own start and before the next case resets vp.
  struct Case {
    const char* what;
    const char* settings;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a file of only the options and the scale", "[OPTIONS]\n  Y_scale   = SQRT\n",
       [] {
         // The scales exclude each other: choosing one clears the default linear flag. The absent
         // sections still get their defaults.
         EXPECT_TRUE(vp.set_scale_Y.sqrt);
         EXPECT_FALSE(vp.set_scale_Y.linear);
         EXPECT_FLOAT_EQ(vp.peak_critere, 0.02f);
       }},
      {"options ending at the end of the file", "[OPTIONS]\nwrite_log_file = Y\nsigma_arrays = 1",
       [] {
         // The last line has no newline and must be read all the same. The option also has the
         // sigma array sized to the pattern limit.
         EXPECT_TRUE(vp.log_file);
         EXPECT_TRUE(vp.sigma_arrays);
         EXPECT_EQ(vp.sigY.columns(), vp.MaxCourbes);
       }},
      {"rows in both forms, then a blank line",
       "[PATTERNS PLOT OPTIONS]\n! n color marker size style pen_width\n  3 RGB(255,  0,  0)  4  1.5  1  1\n"
       "  3 255 4 1.5 1 1\n\n  9 RGB(0,0,0) 1 1 1 1\n",
       [] {
         // Rows are filled in order of appearance: both lines begin with 3, yet they become rows 1
         // and 2. The blank line ends the section, so the line starting with 9 is not taken, and
         // row 3 keeps the green of the cycle.
         EXPECT_EQ(vp.set_pattern(1).color, RED);
         EXPECT_EQ(vp.set_pattern(2).color, RED);
         EXPECT_EQ(vp.set_pattern(1).marker, vp.set_pattern(2).marker);
         EXPECT_FLOAT_EQ(vp.set_pattern(1).size, vp.set_pattern(2).size);
         EXPECT_EQ(vp.set_pattern(3).color, GREEN) << "rows 3 onward from the cycle";
         EXPECT_EQ(vp.set_pattern(11).color, BLUE);
       }},
      {"frame features of one value", "[FRAME FEATURES]\n  10\n",
       [] {
         // A single 10 is no valid set, so the whole section stays at its defaults.
         EXPECT_EQ(vp.frame_line_thickness, 3);
         EXPECT_EQ(vp.minor_Y_tics.length, 3);
       }},
      {"frame features out of range", "[FRAME FEATURES]\n 1 2 3 4 10\n",
       [] { EXPECT_EQ(vp.major_X_tics.thickness, 3); }},
      {"five frame features", "[FRAME FEATURES]\n 1 2 3 4 5\n",
       [] {
         // The five numbers are the frame line, the major and minor tic thickness, then the major
         // and minor tic length.
         EXPECT_EQ(vp.frame_line_thickness, 1);
         EXPECT_EQ(vp.major_Y_tics.thickness, 2);
         EXPECT_EQ(vp.minor_X_tics.thickness, 3);
         EXPECT_EQ(vp.major_Y_tics.length, 4);
         EXPECT_EQ(vp.minor_Y_tics.length, 5);
       }},
      {"one wavelength twice", "[MY WAVELENGTHS (A)]\n  1.5406 1.5406\n",
       [] {
         EXPECT_FLOAT_EQ(vp.alpha1, 1.5406f);
         EXPECT_FLOAT_EQ(vp.alpha2, 1.5406f);
         // The same wavelength twice gives the ratio 1 and not the default 0.5.
         EXPECT_FLOAT_EQ(vp.ratio_I, 1.0f);
       }},
      {"fixed X intervals and automatic Y", "[GRADUATIONS]\n  8  0\n",
       [] {
         // A positive number fixes the count of intervals, while 0 leaves the axis automatic; each
         // axis is judged by itself.
         EXPECT_FALSE(vp.grad_auto_X);
         EXPECT_EQ(vp.grad_X.nb, 8);
         EXPECT_TRUE(vp.grad_auto_Y);
       }},
      {"window fractions", "[MAIN WINDOW POSITION AND SIZE]\n    0.9 0.1 0.5 0.5\n",
       [] {
         // From 0.9 a width of 0.5 would reach 1.4 of the screen. The position goes back to 0.1,
         // and the width that was read stays.
         EXPECT_FLOAT_EQ(vp.jzx_window.x, 0.1f);
         EXPECT_FLOAT_EQ(vp.jzx_window.width, 0.5f);
       }},
      // A value that is no finite number does not read: its default.
      {"window fractions that are no number", "[MAIN WINDOW POSITION AND SIZE]\n    nan 0.1 0.5 0.5\n",
       [] {
         EXPECT_FLOAT_EQ(vp.jzx_window.x, 0.1f);
         // Here the width falls back too, although 0.5 is valid: one unreadable number drops the
         // whole line.
         EXPECT_FLOAT_EQ(vp.jzx_window.width, 0.8f);
       }},
      {"wavelengths beyond the reals", "[MY WAVELENGTHS (A)]\n  1.5406 1e39\n",
       [] {
         // 1e39 is above the largest float, about 3.4e38, so the pair is refused together and the
         // valid 1.5406 is not used either.
         EXPECT_FLOAT_EQ(vp.alpha1, 1.540598f);
         EXPECT_FLOAT_EQ(vp.alpha2, 1.54439f);
         EXPECT_FLOAT_EQ(vp.ratio_I, 0.5f);
       }},
      {"shifts that are no number", "[SHIFT AND OFFSET]\n  shift_x = nan\n  shift_y = 2.5\n  offset_x = -inf\n",
       [] {
         // These values have a line each and are judged singly, so 2.5 is kept between two that
         // are refused.
         EXPECT_FLOAT_EQ(vp.shift_x, 0.0f);
         EXPECT_FLOAT_EQ(vp.shift_y, 2.5f);
         EXPECT_FLOAT_EQ(vp.common_offset_X, 0.0f);
       }},
      {"a window too large", "[MAIN WINDOW POSITION AND SIZE]\n    0.2 0.2 0.9 0.9\n",
       [] {
         EXPECT_FLOAT_EQ(vp.jzx_window.width, 0.8f);
         EXPECT_FLOAT_EQ(vp.jzx_window.height, 0.8f);
       }},
      {"command-line formats in the other order", "[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]\n 2 56 102\n",
       [] {
         // The value decides the kind, not its place: 56 goes to uxd and 102 to prf although they
         // stand in the other order.
         EXPECT_EQ(vp.my_cmd_line_default_format_dat, 2);
         EXPECT_EQ(vp.my_cmd_line_default_format_uxd, 56);
         EXPECT_EQ(vp.my_cmd_line_default_format_prf, 102);
       }},
      {"command-line formats out of range", "[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]\n 0\n",
       [] { EXPECT_EQ(vp.my_cmd_line_default_format_dat, 1) << "a 0 fails the range check"; }},
      {"background colours as texts and integers",
       "[BACKGROUND SCREEN]\n  background screen color: RGB(  1,  2,  3)\n  background text color: 255\n"
       "  background plot color: nonsense\n",
       [] {
         // 1 + 256 * 2 + 65536 * 3 = 197121.
         EXPECT_EQ(vp.back_screen_color, 197121);
         EXPECT_EQ(vp.back_text_color, 255);
         EXPECT_EQ(vp.back_plot_color, 0xFFFFFF) << "an unreadable colour takes its default";
         EXPECT_EQ(vp.frame_color, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Directory dir("sections");
    // vp is shared by all cases, so it is reset before each start, and a new directory keeps files
    // of the previous case out of reach.
    vp = Vantor_Params{};
    start_with(dir, c.settings);
    c.check();
  }
}

TEST_F(VantorSettings, AMissingIrfFileIsReportedAtStartOnlyAndReadingTwiceGivesTheSameState) {
  Scratch_Directory dir("irf");
  drv::answer_button("Vantor message:", 1, true);
  start_with(dir, "[MY IRF FILE (IRESO  IRF file name)]\n  1     none.irf\n\n[OPTIONS]\nwrite_log_file = Y\n");
  ASSERT_EQ(drv::prompts().size(), 1u);
  EXPECT_EQ(drv::prompts()[0].message, "none.irf Erroneous IRF file defined in Vantor.set !");
  // The name of the file that was not found is cleared, while the IRESO value read from the same
  // line is kept.
  EXPECT_EQ(vp.IRF_file_name, "");
  EXPECT_EQ(vp.IRESO, 1);
  // A log left over from an earlier run goes whenever the settings are read.
  write_file(vp.log_file_name, "old log\n");
  ASSERT_TRUE(fs::exists(vp.log_file_name));
  // A full copy of the state, to be compared with vp after the reset.
  const Vantor_Params first = vp;
  // The values and codes of the fit parameters, the whole vector, go too.
  cwl_fit.cwl_params.pv.front() = 2.5f;
  cwl_fit.cwl_params.pv.back() = -1.0f;
  cwl_fit.cwl_params.code[17] = 1;
  cwl_fit.cwl_params.code.back() = 3;
  reinitialisation();
  for (float v : cwl_fit.cwl_params.pv) ASSERT_EQ(v, 0.0f);
  for (int c : cwl_fit.cwl_params.code) ASSERT_EQ(c, 0);
  EXPECT_EQ(cwl_fit.cwl_params.pv.size(), 3000u);
  // The list still holds the box from the start, so 1 means that the second reading added none.
  EXPECT_EQ(drv::prompts().size(), 1u) << "no box after a reset";
  EXPECT_EQ(vp.IRF_file_name, "");
  EXPECT_FALSE(fs::exists(vp.log_file_name));
  EXPECT_EQ(vp.log_file, first.log_file);
  EXPECT_EQ(vp.MaxCourbes, first.MaxCourbes);
  EXPECT_EQ(vp.alpha1, first.alpha1);
  EXPECT_EQ(vp.set_pattern(7).color, first.set_pattern(7).color);
  EXPECT_EQ(vp.nb_user_files, first.nb_user_files);
}

// The first line gives the patterns, the second the points and the third the reflections, whatever
// name stands before the equals sign: Max_Refl = 7 on the first line sets 7 patterns. A line
// without a value takes its default and still uses up its place, and so does a limit of zero or
// below.
TEST_F(VantorSettings, DimensionLinesAreTakenByPosition) {
  struct Case {
    const char* what;
    const char* section;
    int patterns, points, reflections;
  };
  for (const Case& c :
       {Case{"values", "[DIMENSIONS OF ARRAYS]\n Max_Patterns = 20\n Max_Points = 80000\n Max_Refl = 10000\n", 20,
             80000, 10000},
        Case{"no equals sign", "[DIMENSIONS OF ARRAYS]\n 12 ! patterns\n Max_Points =\n Max_Refl = 8000 ! marks\n", 12,
             200000, 8000},
        Case{"another order", "[DIMENSIONS OF ARRAYS]\n Max_Refl = 7\n Max_Patterns = 30\n Max_Points = 100\n", 7, 30,
             100},
        Case{"a commented header", "! [DIMENSIONS OF ARRAYS]\n[DIMENSIONS OF ARRAYS]\n 20\n 80000\n 10000\n", 15,
             200000, 6000},
        Case{"no section", "[OPTIONS]\n", 15, 200000, 6000},
        Case{"limits of zero and below", "[DIMENSIONS OF ARRAYS]\n 0\n -5\n 0\n", 15, 200000, 6000}}) {
    SCOPED_TRACE(c.what);
    Scratch_Directory dir("dimensions");
    vp = Vantor_Params{};
    start_with(dir, c.section);
    EXPECT_EQ(vp.MaxCourbes, c.patterns);
    EXPECT_EQ(vp.MaxPoints, c.points);
    EXPECT_EQ(vp.MaxRefl, c.reflections);
    // The arrays are allocated from the limits, with a row for each point and a column for each
    // pattern.
    EXPECT_EQ(vp.X.rows(), c.points);
    EXPECT_EQ(vp.Y.columns(), c.patterns);
    EXPECT_EQ(vp.H_ref.size(), c.reflections);
  }
}

TEST_F(VantorSettings, InstallationPathsAndTheWorkingDirectoryFile) {
  Scratch_Directory dir("paths");
  const std::string d = dir.path.string();
  // VANTOR with and without its final separator.
  for (const std::string& value : {d, d + "/"}) {
    setenv("VANTOR", value.c_str(), 1);
    vp = Vantor_Params{};
    start_store();
    // The path is stored without its final separator in both cases, so the log name gets exactly
    // one.
    EXPECT_EQ(vp.vantor_path_name, d);
    EXPECT_EQ(vp.log_file_name, d + "/vantor.log");
  }
  // Only PRADEX: vantor.dir is read there (its first line) and, when its
  // directory holds no settings, PRADEX's own settings are used.
  unsetenv("VANTOR");
  fs::create_directories(dir.path / "data");
  // The three lines are the data directory, written without its final separator, the last file and
  // its format.
  write_file(dir.file("vantor.dir"), (dir.path / "data").string() + "\n" + dir.file("x.prf") + "\n 101\n");
  write_file(dir.file("vantor.set"), "[DIMENSIONS OF ARRAYS]\n 9\n 900\n 90\n");
  setenv("PRADEX", d.c_str(), 1);
  vp = Vantor_Params{};
  start_store();
  EXPECT_EQ(vp.data_directory, (dir.path / "data").string());
  EXPECT_EQ(vp.vantor_file_setup, d + "/vantor.set")
      << "vantor.dir's directory is used as written: without its separator no settings are found there";
  EXPECT_EQ(vp.MaxCourbes, 9);
  EXPECT_EQ(vp.log_file_name, "vantor.log") << "without VANTOR the log stays in the current directory";
  // With VANTOR the settings reader reads vantor.dir whole: the separator is
  // added and the format of line 3 becomes the default of its kind.
  setenv("VANTOR", d.c_str(), 1);
  vp = Vantor_Params{};
  start_store();
  EXPECT_EQ(vp.data_directory, (dir.path / "data").string() + "/");
  // Format 101 is a profile format, so it becomes the profile default, and the file name goes to
  // the profile list.
  EXPECT_EQ(vp.my_PROF_default_format, 101);
  EXPECT_EQ(vp.scroll_name(SCROLL_PROFILE), dir.file("x.prf"));
  EXPECT_EQ(vp.scroll_name(SCROLL_PATTERN), "") << "a name moved away leaves the pattern name blank";
  // The launcher's last directory.
  write_file(dir.file("tpx.set"), "[x]\n  LastDirectory = /home/user/run\n");
  // The key may be indented; its value replaces the data directory as written, with no separator
  // added.
  get_tpx_working_directory();
  EXPECT_EQ(vp.data_directory, "/home/user/run");
}

TEST_F(VantorSettings, RunKindsOfOutsidePrograms) {
  Scratch_Directory dir("run kinds");
  start_with(dir, "");
  struct Case {
    const char* kind;
    int count;
  };
  for (const Case& c : {Case{"Windows version", 7}, {"DOS version (2)", 2}, {"DOS version (7)", 3},
                        {"DOS version (0)", 0}, {"DOS version", 0}, {"DOS version (x)", 0}}) {
    vp.version(1) = c.kind;
    // The 7 put in before each call tells the outcomes apart: a Windows kind leaves it alone,
    // while a DOS kind overwrites it with the number in parentheses, at most 3, or with 0 when no
    // number can be read.
    vp.nb_dos_arg(1) = 7;
    windows_or_dos_version(1);
    EXPECT_EQ(vp.nb_dos_arg(1), c.count) << c.kind;
  }
}
