// The peak, satellite and background lists: the plain lists, the inputs of
// the indexing programs and of dravik line by line, their dialogs' presets,
// and the runs the main window offers after them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "peak_lists.h"
#include "profile_list.h"
#include "main_window.h"
#include "tlvr_fortran_io.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006;
using vantor2006_test::box_messages;
using vantor2006_test::file_text;
using vantor2006_test::Vantor2006_Test;
using vantor2006_test::write_lines;
namespace fs = std::filesystem;
namespace gk = tlvr::gui_kit;
namespace drv = tlvr::gui_kit::driver;
namespace fio = tlvr::fortran_io;

std::vector<std::string> lines_of(const fs::path& file) { return tool_tests::lines_of(file_text(file)); }

using Fill = std::function<void()>;

// Fixture for the list tests. It starts each test from one profile, one pattern in 2theta and
// three peaks, all held in global program state. Replies to dialogs, choosers and question boxes
// are queued with the driver before the call that opens them, so a test sets up its answers first
// and saves afterwards.
class Lists : public Vantor2006_Test {
 protected:
  void SetUp() override {
    Vantor2006_Test::SetUp();
    // 7 March 2013 at 09:05:41.
    Lists_Clock = [] { return std::array<int, 8>{2013, 3, 7, 60, 9, 5, 41, 0}; };
    // From here on the global tables describe a single data file. Its directory and name give the
    // "! Data file" line of the written lists, and its name without the last extension gives the
    // file name some choosers start with.
    nperfiles = 1;
    auto& profile = Profile_Record(1);
    profile.file_name = "run.01.dat";
    profile.file_dir = work.string();
    profile.kind = "DATA";
    auto& pattern = Profile_Pattern(1);
    pattern.title = "Fe2O3";
    pattern.scattering_variable = "2theta";
    // The leading blanks are deliberate data: they come through unchanged in the expected "!
    // Format" and "! INSTRM" lines.
    pattern.instrument = "  3  - KW3";
    // This wavelength is the one the dialogs offer while peak_type means single peaks; for the
    // doublet types the tests expect fixed values instead.
    pattern.conversion[0] = 1.5940f;
    Plot_State.PresentXspace = "2theta";
    peaks(3);
  }
  void TearDown() override {
    // The clock is a global hook, so it is cleared here; otherwise later tests in the same program
    // would go on seeing the fixed date.
    Lists_Clock = nullptr;
    Vantor2006_Test::TearDown();
  }
  // Fills the first n peaks with values that are easy to recognise in a file: peak 0 is 10.0,
  // 1000, 50.5, and peak 2 is 15.0, 1020, 52.5. With n = 0 only the count changes and the old
  // entries stay in the array, so code under test must go by npeaks. n must not exceed the size of
  // the array.
  void peaks(int n) {
    Peak_Lists.npeaks = n;
    for (int i = 0; i < n; ++i)
      Peak_Lists.peaks[static_cast<std::size_t>(i)] = {10.0f + 2.5f * i, 1000.0f + 10.0f * i, 50.5f + i};
  }
  // Answers the dialog of that title: the fill runs in it (the presets are
  // read or changed there), then OK.
  void dialog(const std::string& title, Fill fill = [] {}) {
    // The handler runs only when the dialog opens, after this function has returned, so fill is
    // captured by value. A fill that itself captures locals of the test by reference needs them to
    // live until the save has been made.
    drv::answer(title, [fill](const drv::Prompt_Info&) {
      fill();
      return drv::Prompt_Reply(gk::IdOk);
    });
  }
  struct Saved {
    // Starts as a failure, so a save that never sets the code cannot pass for a success.
    int ierr = -1;
    std::string message, outname;
  };
  // The chooser answered with the file (replaced when it exists).
  Saved save(const std::string& kind, const std::string& file) {
    drv::answer_file(chooser(kind), (work / file).string());
    // The overwrite question is answered only when the file is already there, since it is not
    // asked for a new name. Button 1 is Yes; the refusal test uses 2 for No. Tests that save twice
    // under one name depend on this.
    if (fs::exists(work / file)) drv::answer_button("Over Write this file?", 1);
    Saved s;
    Save_Peaks_File(kind, s.ierr, s.message, &s.outname);
    return s;
  }
  // Maps the format name to the title of its chooser, because replies are matched by title.
  // FreeFormat and every name not listed end at the plain peak list's title.
  static std::string chooser(const std::string& kind) {
    if (kind == "DicvolFormat") return "DicVol06 Data File";
    if (kind == "ItoFormat") return "Ito15 Data File";
    if (kind == "TreorFormat") return "Treor90 Data File";
    if (kind == "dravikFormat") return "Save Satellites Data File";
    return "Save Peaks Data File";
  }
  // The name the chooser of that title was shown with.
  static std::string chooser_start(const std::string& title) {
    std::string start;
    // The loop runs on after a match, so with several saves the latest prompt wins. The result is
    // empty if no such chooser was shown.
    for (const auto& p : drv::prompts())
      if (p.title == title) start = p.start_name;
    return start;
  }
  // Reads a field of the dialog now open, so it belongs inside a fill; the text is copied out
  // there and compared after the save.
  static std::string get(int field) {
    std::string text;
    gk::WDialogGetString(field, text);
    return text;
  }
  static float get_real(int field) {
    float v = 0.0f;
    gk::WDialogGetReal(field, v);
    return v;
  }
};

// Day, month, hour, minute and second are padded to two places with blanks, not zeros: 7 March at
// 09:05:41 becomes " 7/ 3/2013 at  9: 5:41". The clock array holds year, month and day first and
// the time from index 4; the 60 at index 3 does not appear in the text.
TEST_F(Lists, TheDateText) {
  EXPECT_EQ(Date_Text(), " 7/ 3/2013 at  9: 5:41");
  Lists_Clock = [] { return std::array<int, 8>{2026, 12, 17, 0, 19, 30, 5, 0}; };
  EXPECT_EQ(Date_Text(), "17/12/2026 at 19:30: 5");
}

TEST_F(Lists, ThePlainPeakAndBackgroundLists) {
  const Saved s = save("FreeFormat", "my.aps");
  ASSERT_EQ(s.ierr, 0) << s.message;
  // On success the message carries the full path of the written file; on failure the same argument
  // carries the reason.
  EXPECT_EQ(s.message, (work / "my.aps").string());
  EXPECT_EQ(chooser_start("Save Peaks Data File"), "peak.aps");
  const std::string dir = work.string();
  // Each number takes 15 places with 5 decimals and the columns have no separator of their own:
  // 1000 is written as ten characters after five blanks.
  EXPECT_EQ(lines_of(work / "my.aps"),
            (std::vector<std::string>{"! Data file : " + dir + "/run.01.dat", "! Format    :   3  - KW3",
                                      "! peak_position   peak_intensity    peak_background",
                                      "       10.00000     1000.00000       50.50000",
                                      "       12.50000     1010.00000       51.50000",
                                      "       15.00000     1020.00000       52.50000"}));

  Peak_Lists.nbkg_points = 2;
  Peak_Lists.bkg_points[0] = {10.0f, 40.25f};
  // Chosen to overflow the column: 10000000000.00000 needs 17 characters and the field has 15, so
  // it is filled with asterisks as in Fortran output, and the save still succeeds.
  Peak_Lists.bkg_points[1] = {80.0f, 1.0e10f};
  drv::answer_file("Save Background Points Data File", (work / "b.bgr").string());
  int ierr = -1;
  std::string message;
  Save_Background_File(ierr, message);
  ASSERT_EQ(ierr, 0) << message;
  EXPECT_EQ(chooser_start("Save Background Points Data File"), "background.bgr");
  EXPECT_EQ(lines_of(work / "b.bgr"),
            (std::vector<std::string>{"! Data file : " + dir + "/run.01.dat", "! Format    :   3  - KW3",
                                      "! Position      Background_value", "       10.00000       40.25000",
                                      "       80.00000***************"}));
}

// Each case must end with code -1, its own message, the old file untouched and no new file in the
// work directory. The cases stop at different stages: before any dialog, in the dialog, in the
// chooser or at the overwrite question.
TEST_F(Lists, RefusalsAndCancelsLeaveEveryFileAsItWas) {
  struct Case {
    std::string what;
    std::function<void()> arrange;
    std::string kind;  // empty: the background list
    std::string message;
  };
  const fs::path old = work / "old.sat";
  const std::vector<Case> cases = {
      {"no peaks", [this] { peaks(0); }, "FreeFormat", "No peaks has been selected"},
      {"no background", [] { Peak_Lists.nbkg_points = 0; }, "", "No background points has been selected"},
      {"unknown kind", [] {}, "McMailleFormat", "File format unknow!"},
      {"peaks in time of flight for DICVOL06, which takes angles, d or Q",
       [this] {
         // The positions are in time of flight while the dialog asks for d-spacings, so a
         // conversion would be needed. Only the dialog is answered in this case: the refusal
         // depends on the button chosen there, and no reply for a chooser is queued.
         Plot_State.PresentXspace = "TOF";
         dialog("Input parameters for DICVOL", [] { gk::WDialogPutRadioButton(field_dicvol_d); });
       },
       "DicvolFormat",
       "The peak at 10.00000 (TOF) has no d-spacing for the wavelength 1.59400: the DicVol06 file is not written!"},
      {"dialog cancelled",
       [] {
         drv::answer("Input parameters for DRAVIK",
                     [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::IdCancel); });
       },
       "dravikFormat", "Cancelled"},
      {"chooser cancelled",
       [] {
         drv::answer("Save Peaks Data File",
                     [](const drv::Prompt_Info&) { return drv::Prompt_Reply(gk::CommonCancel); });
       },
       "FreeFormat", "Cancelled"},
      {"No to the overwrite question",
       [this, old] {
         dialog("Input parameters for DRAVIK");
         drv::answer_file("Save Satellites Data File", old.string());
         // Button 2 is No. The chosen file is the one made before each case, so the question does
         // come up, and declining must give the same result as any other cancel.
         drv::answer_button("Over Write this file?", 2);
       },
       "dravikFormat", "Cancelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share global state, and some of them change the peak count or the x-space, so both
    // are put back and the old file rewritten before arrange applies the next change.
    peaks(3);
    Plot_State.PresentXspace = "2theta";
    tool_tests::write_file(old, "old\r\n");
    c.arrange();
    // Both start values differ from what a refusal must leave: ierr has to be set to -1, and
    // outname has to be emptied by the peak save. The background save takes no outname, so there
    // the "x" must survive.
    int ierr = 0;
    std::string message, outname = "x";
    if (c.kind.empty()) Save_Background_File(ierr, message);
    else Save_Peaks_File(c.kind, ierr, message, &outname);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(outname, c.kind.empty() ? "x" : "");
    EXPECT_EQ(file_text(old), "old\r\n");
    // Only old.sat may be left; a count of one shows that no partly written or empty file was
    // created before the refusal.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(work)) ++files;
    EXPECT_EQ(files, 1u);
  }
  for (const auto& p : drv::prompts())
    if (p.title == "Over Write this file?") {
      EXPECT_EQ(p.message, "The file exist,\nDo you want overwrite it?");
      // The default is No, so accepting the box without a choice keeps the existing file.
      EXPECT_EQ(p.default_button, 2);
    }
}

// The first title may carry the cell after "CELL:" and the lattice symbol after "SPGR:". The title
// field is cut only at "CELL:", so "NiO SPGR: F m -3 m" stays whole while its lattice is still
// picked out. Without the tags the lattice is " P" and the default cell is used. The blank after a
// tag is kept as part of the value.
TEST_F(Lists, TheDravikDialogPresetsFromTheFirstTitle) {
  struct Case {
    std::string title;
    std::string want_title, want_lattice, want_cell;
  };
  const std::string default_cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
  const std::vector<Case> cases = {
      {"Fe2O3 CELL: 5.035 5.035 13.75 90 90 120 SPGR: R -3 m", "Fe2O3", " R -3 m", " 5.035 5.035 13.75 90 90 120 "},
      {"Fe2O3 at 300K", "Fe2O3 at 300K", " P", default_cell},
      {"NiO SPGR: F m -3 m", "NiO SPGR: F m -3 m", " F m -3 m", default_cell},
      {"MnO SPGR: F m -3 m CELL: 4.4 4.4 4.4", "MnO SPGR: F m -3 m", " F m -3 m CELL: 4.4 4.4 4.4", ""},
      {"CoO CELL: 4.26 4.26 4.26 90 90 90", "CoO", " P", " 4.26 4.26 4.26 90 90 90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const Dravik_Presets p = Dravik_Dialog_Presets(c.title);
    EXPECT_EQ(p.title, c.want_title);
    EXPECT_EQ(p.lattice, c.want_lattice);
    EXPECT_EQ(p.cell, c.want_cell);
  }
}

TEST_F(Lists, TheDravikFileLineByLine) {
  Profile_Pattern(1).title = "Fe2O3 CELL: 5.035 5.035 13.75 90 90 120 SPGR: R -3 m";
  std::string title, lattice, cell, tolerance, wave;
  // The presets can be read only while the dialog is open, so the fill copies them into locals
  // that are checked after the save. It changes nothing, so the file below is built from the
  // presets alone.
  dialog("Input parameters for DRAVIK", [&] {
    title = get(field_dravik_title);
    lattice = get(field_dravik_lattice);
    cell = get(field_dravik_cell);
    tolerance = get(field_dravik_tolerance);
    wave = get(field_dravik_wave);
  });
  Saved s = save("dravikFormat", "fe.sat");
  ASSERT_EQ(s.ierr, 0) << s.message;
  EXPECT_EQ(s.outname, (work / "fe.sat").string());
  // This offered name is fixed, unlike the indexing formats, whose names follow the data file.
  EXPECT_EQ(chooser_start("Save Satellites Data File"), "dravik.sat");
  EXPECT_EQ(title, "Fe2O3");
  EXPECT_EQ(lattice, " R -3 m");
  EXPECT_EQ(cell, " 5.035 5.035 13.75 90 90 120 ");
  EXPECT_EQ(tolerance, "  0.300 ");
  EXPECT_EQ(wave, "       1.59400");
  // Title, lattice, cell and tolerance come from the dialog fields. The cell field ends in a blank
  // but its line stops at 120. The number after 2THETA_LIST is the count of peak lines that
  // follow.
  EXPECT_EQ(lines_of(work / "fe.sat"),
            (std::vector<std::string>{"! Input file for DRAVIK", "! created by Vantor-2006: 7/ 3/2013 at  9: 5:41",
                                      "! Data file : " + work.string() + "/run.01.dat", "TITLE Fe2O3",
                                      "SPGR     R -3 m", "CELL     5.035 5.035 13.75 90 90 120", "SHORT-OUTPUT",
                                      "CWTOL        1.59400    0.300", "K_RANGE    0.0  0.5    0.0  0.5    0.0  0.5",
                                      "K_DIV         100         100         100",
                                      "! peak_position  peak_intensity  peak_background", "2THETA_LIST      3",
                                      "       10.00000     1000.00000       50.50000",
                                      "       12.50000     1010.00000       51.50000",
                                      "       15.00000     1020.00000       52.50000"}));

  // The output buttons and the special vectors; time of flight, other
  // variables and the x-spaces.
  struct Case {
    std::string variable, xspace;
    std::string tolerance_line, list_line;  // empty: none
  };
  // Two settings act separately. The scattering variable picks the tolerance line: CWTOL for
  // 2theta, TOFTOL for TOF, none for Energy. The x-space on show picks the keyword of the list;
  // "----" with 2theta still gives 2THETA_LIST, and "mono" gives no list line.
  const std::vector<Case> cases = {
      {"TOF", "TOF", "TOFTOL        1.59400   2000.00", "TOF_LIST      3"},
      {"Energy", "d-space", "", "D_LIST      3"},
      {"2theta", "----", "CWTOL        1.59400    0.300", "2THETA_LIST      3"},
      {"2theta", "q-space", "CWTOL        1.59400    0.300", "Q_LIST      3"},
      {"2theta", "s-space", "CWTOL        1.59400    0.300", "D*_LIST      3"},
      {"2theta", "mono", "CWTOL        1.59400    0.300", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable + " " + c.xspace);
    Profile_Pattern(1).scattering_variable = c.variable;
    Plot_State.PresentXspace = c.xspace;
    dialog("Input parameters for DRAVIK", [] {
      gk::WDialogPutRadioButton(field_dravik_long);
      gk::WDialogPutCheckBox(field_dravik_special, 1);
    });
    s = save("dravikFormat", "fe.sat");
    ASSERT_EQ(s.ierr, 0) << s.message;
    const auto lines = lines_of(work / "fe.sat");
    // Stops the test before the fixed indexes below could read past the end of a short file.
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[6], "LONG-OUTPUT");
    EXPECT_EQ(lines[7], "K_COMMENSURATE");
    // The comparisons in the loop run only for lines that are found, so a missing line would pass
    // unnoticed. The flags catch that, and also a line that appears where the case expects none.
    bool tolerance = false, list = false;
    for (const auto& l : lines) {
      if (l.rfind("CWTOL ", 0) == 0 || l.rfind("TOFTOL ", 0) == 0) {
        EXPECT_EQ(l, c.tolerance_line);
        tolerance = true;
      }
      if (l.find("_LIST") != std::string::npos) {
        EXPECT_EQ(l, c.list_line);
        list = true;
      }
    }
    EXPECT_EQ(tolerance, !c.tolerance_line.empty());
    EXPECT_EQ(list, !c.list_line.empty());
  }
}

TEST_F(Lists, TheDicvolFileLineByLine) {
  std::string title;
  float wave = 0.0f;
  int lines_used = 0;
  dialog("Input parameters for DICVOL", [&] {
    title = get(field_dicvol_title);
    wave = get_real(field_dicvol_wave);
    gk::WDialogGetInteger(field_dicvol_lines, lines_used);
  });
  const Saved s = save("DicvolFormat", "run.01.dic");
  ASSERT_EQ(s.ierr, 0) << s.message;
  // Only the last extension is replaced: run.01.dat gives run.01.dic, not run.dic.
  EXPECT_EQ(chooser_start("DicVol06 Data File"), "run.01.dic");
  EXPECT_EQ(title, "Fe2O3");
  EXPECT_FLOAT_EQ(wave, 1.594f);
  EXPECT_EQ(lines_used, 3);
  // ITYPE is 2 because the peaks go out in 2theta. For single peaks the WAVE line repeats the one
  // wavelength with the ratio 1.00000. The entry that begins with EPS and FOM values is one string
  // made of two adjacent literals; a comma between them would split it into two expected lines.
  const std::vector<std::string> want = {
      "# Input file for WDICVOL06",
      "# created by Vantor-2006: 7/ 3/2013 at  9: 5:41",
      "! DATA FILE: run.01.dat",
      "! INSTRM:   3  - KW3",
      "! WAVE:   1.59400  1.59400  1.00000",
      " Fe2O3",
      "   3   2   1   1   1   1   0   0                      ! N,ITYPE,JC,JT,JH,JO,JM,JTR",
      "  25.0  25.0  25.0      0.0   2500.0  90.0 125.0      ! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX",
      "  1.59400    0.000    0.000    0.000                  ! WAVE,POIMOL,DENS,DELDEN",
      "    0.030   10.000   0   0   1   0   2                ! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, "
      "DICVOL06_OPTION, ISUP",
      "      10.00000        1000.000          50.500",
      "      12.50000        1010.000          51.500",
      "      15.00000        1020.000          52.500"};
  EXPECT_EQ(lines_of(work / "run.01.dic"), want);
  // The remarks after the numbers start at the same column, index 54. As the file has just been
  // compared with these strings, this checks the file's layout too, and it shows a miscounted
  // blank in the expected text.
  EXPECT_EQ(want[6].find('!'), 54u);
  EXPECT_EQ(want[9].find('!'), 54u);
}

// Each case looks at a single line of the file. A typed count above the number of peaks is cut to
// it, 50 becoming 30, while 12 is taken as typed. Clearing the boxes zeroes the symmetry flags,
// and the d button changes ITYPE from 2 to 3.
TEST_F(Lists, TheDicvolLinesUsedSymmetryAndDoublets) {
  peaks(30);
  struct Case {
    std::string what;
    int peak_type;
    float lambda1;
    Fill fill;
    int line;  // 1-based line of the file
    std::string want;
  };
  const Fill none = [] {};
  const std::vector<Case> cases = {
      {"50 lines typed", 1, 1.5f, [] { gk::WDialogPutInteger(field_dicvol_lines, 50); }, 7,
       "  30   2   1   1   1   1   0   0                      ! N,ITYPE,JC,JT,JH,JO,JM,JTR"},
      {"12 lines typed", 1, 1.5f, [] { gk::WDialogPutInteger(field_dicvol_lines, 12); }, 7,
       "  12   2   1   1   1   1   0   0                      ! N,ITYPE,JC,JT,JH,JO,JM,JTR"},
      {"no symmetry box",
       1,
       1.5f,
       [] {
         // Walks the boxes by field number, so the identifiers from cubic to triclinic have to
         // stay consecutive and in this order.
         for (int f = field_dicvol_cubic; f <= field_dicvol_triclinic; ++f) gk::WDialogPutCheckBox(f, 0);
         gk::WDialogPutRadioButton(field_dicvol_d);
       },
       7, "  30   3   0   0   0   0   0   0                      ! N,ITYPE,JC,JT,JH,JO,JM,JTR"},
      {"cobalt doublets", 4, 1.5f, none, 5, "! WAVE:   1.78892  1.79285  0.50000"},
      {"copper doublets", 2, 1.5f, none, 5, "! WAVE:   1.54060  1.54439  0.50000"},
      {"single peaks without a wavelength", 1, 0.0f, none, 5, "! WAVE:   0.00000  0.00000  1.00000"},
      // The d-spacings by numpy: 1.5 / (2 sin(10 / 2)) in single precision.
      {"d-spacings chosen for 2theta peaks: the lines in d", 1, 1.5f,
       [] { gk::WDialogPutRadioButton(field_dicvol_d); }, 11, "       8.60528        1000.000          50.500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Peak_Lists.peak_type = c.peak_type;
    Profile_Pattern(1).conversion[0] = c.lambda1;
    float offered = 0.0f;
    dialog("Input parameters for DICVOL", [&] {
      // Read before the case's own fill, so this is the value the dialog offers and not one typed
      // afterwards.
      offered = get_real(field_dicvol_wave);
      c.fill();
    });
    const Saved s = save("DicvolFormat", "x.dic");
    ASSERT_EQ(s.ierr, 0) << s.message;
    const auto lines = lines_of(work / "x.dic");
    // Ten lines of heading, then one for each of the 30 peaks. This holds for the case with 12
    // lines typed as well: the typed number changes N in the heading, not how many peaks are
    // written.
    ASSERT_EQ(lines.size(), 10u + 30u);
    EXPECT_EQ(lines[static_cast<std::size_t>(c.line - 1)], c.want);
    // The doublet wavelength replaces the pattern's own 1.5, already in the dialog and not just in
    // the file.
    if (c.peak_type == 4) { EXPECT_FLOAT_EQ(offered, 1.788920f); }
  }
}

TEST_F(Lists, TheItoFileLineByLine) {
  // A name without an extension simply gains the new one: run becomes run.ito.
  Profile_Record(1).file_name = "run";
  dialog("Input parameters for ITO");
  Saved s = save("ItoFormat", "run.ito");
  ASSERT_EQ(s.ierr, 0) << s.message;
  EXPECT_EQ(chooser_start("Ito15 Data File"), "run.ito");
  // This format takes positions only, ten places with two decimals, without intensity or
  // background. The list is closed by the "0.0 " line and then END.
  EXPECT_EQ(lines_of(work / "run.ito"),
            (std::vector<std::string>{"Fe2O3", "00 4 0 0 0 3.00 4.50   1.59400 000 3 6 6 6 0",
                                      "   0.00000   4.00000  14.00000   0.00000", "  10.00000", "  12.50000",
                                      "  15.00000", "0.0 ", "END"}));

  struct Case {
    std::string what;
    int peak_type;
    float lambda1;
    Fill fill;
    float offered;
    std::string line1, line2;
  };
  // When the wavelength is zero or as small as 0.0005, the whole parameter line shrinks to "9",
  // yet the save succeeds. The cobalt value here, 1.79278, is not the 1.78892 that the DICVOL and
  // TREOR tests expect, so the formats must not be made to share one number. A blank title is
  // replaced by a standard text.
  const std::vector<Case> cases = {
      {"a typed wavelength of 0.0005", 1, 1.5f, [] { gk::WDialogPutReal(field_ito_wave, 0.0005f); }, 1.5f,
       "Fe2O3", "9"},
      {"single peaks without a wavelength", 1, 0.0f, [] {}, 0.0f, "Fe2O3", "9"},
      {"cobalt doublets", 4, 1.5f, [] {}, 1.79278f, "Fe2O3", "00 4 0 0 0 3.00 4.50   1.79278 000 3 6 6 6 0"},
      {"molybdenum doublets and a blank title", 3, 1.5f, [] { gk::WDialogPutString(field_ito_title, ""); },
       0.71354f, "ITO input parameters", "00 4 0 0 0 3.00 4.50   0.71354 000 3 6 6 6 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Peak_Lists.peak_type = c.peak_type;
    Profile_Pattern(1).conversion[0] = c.lambda1;
    // Zero is a legitimate offer in one of the cases, so the start value is negative to show
    // whether the fill ran at all.
    float offered = -1.0f;
    dialog("Input parameters for ITO", [&] {
      offered = get_real(field_ito_wave);
      c.fill();
    });
    s = save("ItoFormat", "run.ito");
    ASSERT_EQ(s.ierr, 0) << s.message;
    const auto lines = lines_of(work / "run.ito");
    // Three heading lines, three peaks and two closing lines; the count stays eight even when the
    // second line is just "9".
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_FLOAT_EQ(offered, c.offered);
    EXPECT_EQ(lines[0], c.line1);
    EXPECT_EQ(lines[1], c.line2);
  }
}

TEST_F(Lists, TheTreorFileLineByLine) {
  // Replies are matched by title, so the spelling here has to be exactly that of the dialog.
  dialog("Input paramaters for TREOR");
  Saved s = save("TreorFormat", "run.01.inp");
  ASSERT_EQ(s.ierr, 0) << s.message;
  EXPECT_EQ(chooser_start("Treor90 Data File"), "run.01.inp");
  // The peaks follow the title directly, and a line with one blank separates them from the
  // keywords. CHOICE is 3 for 2theta and becomes 4 for d-spacings. Every keyword line ends with a
  // comma except the last, END*.
  EXPECT_EQ(lines_of(work / "run.01.inp"),
            (std::vector<std::string>{"Fe2O3", "      10.00000    1000.00000      50.50000",
                                      "      12.50000    1010.00000      51.50000",
                                      "      15.00000    1020.00000      52.50000", " ", "  CHOICE=3,",
                                      "  WAVE= 1.59400,", "  MONO=125.00,", "  VOL=  1500.,", "  CEM=  20.,",
                                      "  MERIT=  10.,", "  END*"}));

  struct Case {
    std::string what;
    int peak_type;
    Fill fill;
    std::vector<std::string> want;  // the lines from the title's, less the peak lines
    std::string first_peak = {};    // the first peak line, when given
  };
  const std::vector<Case> cases = {
      {"Beta_max 0, cell edge 0, F.O.M. 0.001, a 40-character title",
       1,
       [] {
         // Beta_max of 0 drops the MONO line and a merit of 0.001 drops MERIT, whereas a cell edge
         // of 0 still gives CEM=  20. The title keeps its first 30 characters, ending at ", c".
         gk::WDialogPutReal(field_treor_beta, 0.0f);
         gk::WDialogPutReal(field_treor_cell_edge, 0.0f);
         gk::WDialogPutReal(field_treor_fom, 0.001f);
         gk::WDialogPutString(field_treor_title, "A title of forty characters, cut to 30.");
         gk::WDialogPutRadioButton(field_treor_d);
       },
       {"A title of forty characters, c", "  CHOICE=4,", "  WAVE= 1.59400,", "  VOL=  1500.,", "  CEM=  20.,",
        "  END*"},
       // d-spacings, by numpy: 1.594 / (2 sin(10 / 2)) in single precision.
       "       9.14455    1000.00000      50.50000"},
      {"cobalt doublets, a blank title",
       4,
       [] { gk::WDialogPutString(field_treor_title, ""); },
       {"Treor input parameters", "  CHOICE=3,", "  WAVE= 1.78892,", "  MONO=125.00,", "  VOL=  1500.,",
        "  CEM=  20.,", "  MERIT=  10.,", "  END*"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Peak_Lists.peak_type = c.peak_type;
    dialog("Input paramaters for TREOR", c.fill);
    s = save("TreorFormat", "t.inp");
    ASSERT_EQ(s.ierr, 0) << s.message;
    auto lines = lines_of(work / "t.inp");
    // The four extra lines are the three peaks and the blank line after them.
    ASSERT_EQ(lines.size(), c.want.size() + 4u);
    if (!c.first_peak.empty()) {
      EXPECT_EQ(lines[1], c.first_peak);
    }
    // Removes indexes 1 to 4, the peaks and the blank separator, as the end of the range is not
    // included. The first peak has to be checked before this.
    lines.erase(lines.begin() + 1, lines.begin() + 5);
    EXPECT_EQ(lines, c.want);
  }
}

// The main window's commands: the file, then the question, then the start
// recorded as an argument vector.
TEST_F(Lists, TheProgramsRunOnTheWrittenFiles) {
  // With no prefix the program's name is the first argument; the prefixed form is tested further
  // down.
  Startup_Config.console_prefix = "";
  struct Case {
    int command;
    std::string dialog_title, chooser, file, question_title;
    std::vector<std::string> argv;
    int flags;
  };
  // The path holds a blank and must still arrive as one argument, which a command line joined and
  // split again would not give.
  const std::string spaced = (work / "my run.dic").string();
  // DICVOL, TREOR and DRAVIK get the path of the saved file. ITO gets the fixed name ito_inp.dat
  // instead, so its input has to be copied there before the start. The three indexing programs are
  // started with ProcBlocked, DRAVIK with no flags.
  const std::vector<Case> cases = {
      {40098, "Input parameters for DICVOL", "DicVol06 Data File", "my run.dic", "Running DICVOL06",
       {"dicvol06", spaced}, gk::ProcBlocked},
      {40191, "Input paramaters for TREOR", "Treor90 Data File", "a.inp", "Running TREOR90",
       {"treor90", (work / "a.inp").string()}, gk::ProcBlocked},
      {40160, "Input parameters for ITO", "Ito15 Data File", "b.ito", "Running ITO15", {"ito15", "ito_inp.dat"},
       gk::ProcBlocked},
      {40177, "Input parameters for DRAVIK", "Save Satellites Data File", "c d.sat", "Running Dravik",
       {"dravik", (work / "c d.sat").string()}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    dialog(c.dialog_title);
    drv::answer_file(c.chooser, (work / c.file).string());
    drv::answer_button(c.question_title, 1);
    // Counting first makes sure that back() below is the process started by this command and not
    // one left from the previous case.
    const auto before = drv::processes().size();
    Root_Command(c.command);
    ASSERT_EQ(drv::processes().size(), before + 1);
    EXPECT_EQ(drv::processes().back().argv, c.argv);
    EXPECT_EQ(drv::processes().back().flags, c.flags);
    EXPECT_TRUE(fs::exists(work / c.file));
  }
  // The copy that ITO reads must match the file the user saved, byte for byte.
  EXPECT_EQ(file_text(work / "ito_inp.dat"), file_text(work / "b.ito"));
  for (const auto& p : drv::prompts())
    if (p.title == "Running Dravik") { EXPECT_EQ(p.message, "Do you want to run Dravik?"); }

  // A console prefix of two words comes first as two arguments; No runs nothing.
  Startup_Config.console_prefix = "xterm -e";
  dialog("Input parameters for DRAVIK");
  drv::answer_file("Save Satellites Data File", (work / "e.sat").string());
  drv::answer_button("Running Dravik", 1);
  Root_Command(40177);
  EXPECT_EQ(drv::processes().back().argv,
            (std::vector<std::string>{"xterm", "-e", "dravik", (work / "e.sat").string()}));
  const auto before = drv::processes().size();
  dialog("Input parameters for DICVOL");
  drv::answer_file("DicVol06 Data File", (work / "f.dic").string());
  // Declining the run comes after the file has been written, so the file stays and only the start
  // is skipped.
  drv::answer_button("Running DICVOL06", 2);
  Root_Command(40098);
  EXPECT_EQ(drv::processes().size(), before);
  EXPECT_TRUE(fs::exists(work / "f.dic"));

  // A refusal is shown in the error box; a cancel is not.
  peaks(0);
  // The empty peak list stops the command before any dialog, so no replies are queued. The third
  // command is refused for the background list, which this test never fills.
  Root_Command(40098);
  Root_Command(40010);
  Root_Command(40002);
  EXPECT_EQ(box_messages("Error Message"),
            (std::vector<std::string>{"No peaks has been selected", "No peaks has been selected",
                                      "No background points has been selected"}));
}

}  // namespace
