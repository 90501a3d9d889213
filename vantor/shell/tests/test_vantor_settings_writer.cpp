// The settings writer and the run-program table.
#include <functional>
#include <iostream>
#include <sstream>

#include "settings_reader.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Adds helpers to Started_Test for tests that work on the global vp: save() drives one whole save
// through its prompts, section() cuts out part of a written file, and read_table() feeds a program
// table straight to the reader. Because vp outlives a single read or save, a test that wants to
// prove a value came from the file must reset vp first.
class VantorSettingsWriter : public Started_Test {
 protected:
  // Saves with the question answered yes and the report read.
  std::string save() {
    // The answers are registered before save_vantor_setup() is called, since the prompts come up
    // during that call.
    drv::answer_button("", rw::IDYES);
    // Filled by the handler below, which runs inside save_vantor_setup() while this local is still
    // alive. If the report prompt never comes the string stays empty, and a caller that compares
    // it fails.
    std::string report;
    drv::answer("Save Vantor settings:", [&](const drv::Prompt_Info& p) {
      report = p.message;
      return drv::Prompt_Reply(1);
    });
    save_vantor_setup();
    return report;
  }
  std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // The lines under a section header up to the first blank line.
  std::vector<std::string> section(const std::string& text, const std::string& header) {
    // Finds the header by comparing whole lines, so the same name inside another line does not
    // count. A header that is not there gives an empty list.
    std::vector<std::string> all = lines_of(text), out;
    bool in = false;
    for (const std::string& l : all) {
      // The order of the three tests matters: the blank line ends the section before it could be
      // stored, and the header is matched last so that it is not stored itself. "[A]", "x", "",
      // "y" gives just "x" for "[A]".
      if (in && l.empty()) break;
      if (in) out.push_back(l);
      if (l == header) in = true;
    }
    return out;
  }
  // Reads program, application and web site sections from a string into vp, without a settings
  // file and without a new start.
  void read_table(const std::string& text) {
    std::istringstream in(text);
    read_run_program_sections(in, true);
  }
};

}  // namespace

TEST_F(VantorSettingsWriter, TwoSavesKeepTheFileBeforeTheSecondAsTheBackup) {
  start_in("writer two saves", "[OPTIONS]\nwrite_log_file = N\n");
  const std::string set = dir->file("vantor.set");
  // The save goes to the path held here, so it is set before save() is called.
  vp.vantor_file_setup = set;
  EXPECT_EQ(save(), "Vantor.set file has been saved in " + dir->path.string() + "/ folder.");
  const std::string first = read_file(set);
  EXPECT_EQ(section(first, "[PATTERNS PLOT OPTIONS]").size(), 6u) << "the comment and five rows with nothing loaded";
  // Changes an option between the saves so that the two texts differ. With equal texts the backup
  // check could not tell the first save's file from the second's.
  vp.help_files = true;
  save();
  EXPECT_EQ(read_file(dir->file("vantor.bak")), first);
  EXPECT_NE(read_file(set), first);
  // Any answer but yes writes nothing.
  const std::string before = read_file(set);
  vp.sigma_arrays = true;
  drv::answer_button("", rw::IDNO);
  save_vantor_setup();
  EXPECT_EQ(read_file(set), before);
  EXPECT_EQ(read_file(dir->file("vantor.bak")), first);
}

// The backup name comes from the stem of the settings file: my_plots.set gives my_plots.bak, not
// vantor.bak.
TEST_F(VantorSettingsWriter, AnotherNameHasItsOwnBackupAndAnEmptyFolderInTheReport) {
  start_in("writer other name", "");
  vp.vantor_file_setup = dir->file("my_plots.set");
  EXPECT_EQ(save(), "Vantor.set file has been saved in  folder.");
  // By now my_plots.set exists from the first save, so this one has a file to back up.
  save();
  EXPECT_TRUE(fs::exists(dir->file("my_plots.bak")));
  // The new text goes through a file with ".part" added to the full name. After a successful save
  // that name must be gone.
  EXPECT_FALSE(fs::exists(dir->file("my_plots.set.part")));
}

TEST_F(VantorSettingsWriter, AFailedBackupOrWriteLeavesTheFileByteForByte) {
  start_in("writer failures", "[OPTIONS]\nhelp_file = Y\n");
  const std::string set = dir->file("vantor.set");
  vp.vantor_file_setup = set;
  const std::string before = read_file(set);
  // A folder standing under the backup's name blocks a regular file of that name whatever the
  // user's rights are, which a read-only flag would not do for a privileged user.
  fs::create_directories(dir->file("vantor.bak"));  // a backup that cannot be written
  drv::answer_button("", rw::IDYES);
  // Two boxes appear on this path: the question, then the error message in place of the save
  // report. Both need an answer ready.
  drv::answer_button("Vantor message: ", 1);
  save_vantor_setup();
  // The error is the last prompt raised, so back() finds it after the question.
  EXPECT_EQ(drv::prompts().back().message,
            "! The backup file " + dir->file("vantor.bak") + " cannot be written: the settings have not been saved !");
  EXPECT_EQ(read_file(set), before);
  // Clears the first obstacle so that the save passes the backup step and fails at the later one,
  // making the new file.
  fs::remove_all(dir->file("vantor.bak"));
  fs::create_directories(dir->file("vantor.set.part"));  // the new file cannot be made
  drv::answer_button("", rw::IDYES);
  drv::answer_button("Vantor message: ", 1);
  save_vantor_setup();
  EXPECT_EQ(drv::prompts().back().message,
            "! The settings file " + set + " cannot be written: it is left as it was !");
  // The old file survives because the new text is first made under the ".part" name and not
  // written over the settings file itself.
  EXPECT_EQ(read_file(set), before);
}

// Values are set in the live fields (scale_Y, pattern) and some are checked in their set_
// counterparts, which are the ones the reader fills at a start. Most values chosen differ from the
// start values, so a line that was not written or not read shows up.
TEST_F(VantorSettingsWriter, AFileSavedAndReadBackGivesTheSameOptions) {
  start_in("writer round trip", "");
  vp.log_file = false;
  vp.help_files = true;
  vp.sigma_arrays = true;
  vp.skip_exit_message = true;
  vp.scale_Y = Y_Scale_Record{false, false, false, true};
  // Both widths are given the same value; the check after the restart looks at largeur_tmp.
  vp.cadre.largeur = vp.cadre.largeur_tmp = 0.55f;
  vp.grad_auto_X = false;
  vp.grad_X.nb = 8;
  vp.edit_morvet = true;
  vp.plot_prf = false;
  vp.legend_Y.color = rw::rgb(12, 34, 56);
  vp.back_plot_color = rw::rgb(1, 2, 3);
  vp.alpha1 = 0.70932f;
  vp.alpha2 = 0.71354f;
  // A place that fits the screen, with 0.2 + 0.6 = 0.8 across and 0.15 + 0.7 = 0.85 down. A window
  // reaching past 1.0 would be adjusted when read and would not come back as written.
  vp.jzx_window = Window_Record{0.2f, 0.15f, 0.6f, 0.7f};
  vp.pattern(2).marker = 7;
  vp.system_browser = "/usr/bin/Browser";
  // The fields of a program line are name = command ! help ! version. A leading @ marks the
  // program for quick launch, and the number in brackets after DOS version is its argument count.
  read_table("[RUN PROGRAMS]\n Dicvol = /opt/dv/dicvol ! ! DOS version\n@ Mytool = /opt/x/tool ! my tool ! DOS version (2)\n\n"
             "[WEB SITES]\nmy site = http://example.org ! the example\n");
  // Set again after read_table(), so that the save finds this value whatever reading the sections
  // left in the field.
  vp.system_browser = "/usr/bin/Browser";
  save();
  // A copy kept for the fields whose expected value is simply what was there before, such as
  // MaxCourbes and my_editor.
  const Vantor_Params saved = vp;
  // Wipes the options so that what the checks find can come from the start values or the file, not
  // from memory.
  vp = Vantor_Params{};
  start_store();
  EXPECT_TRUE(vp.help_files);
  EXPECT_TRUE(vp.sigma_arrays);
  EXPECT_TRUE(vp.skip_exit_message);
  EXPECT_FALSE(vp.log_file);
  EXPECT_TRUE(vp.set_scale_Y.yq2);
  EXPECT_FLOAT_EQ(vp.cadre.largeur_tmp, 0.55f);
  EXPECT_FALSE(vp.grad_auto_X);
  EXPECT_EQ(vp.grad_X.nb, 8);
  // The Y flag was not touched while the X flag was cleared, so this catches the two being swapped
  // or written from one field.
  EXPECT_TRUE(vp.grad_auto_Y);
  EXPECT_TRUE(vp.edit_morvet);
  EXPECT_FALSE(vp.edit_pcr);
  EXPECT_FALSE(vp.plot_prf);
  EXPECT_EQ(vp.legend_Y.color, rw::rgb(12, 34, 56));
  EXPECT_EQ(vp.back_plot_color, rw::rgb(1, 2, 3));
  EXPECT_FLOAT_EQ(vp.alpha1, 0.70932f);
  EXPECT_FLOAT_EQ(vp.alpha2, 0.71354f);
  EXPECT_FLOAT_EQ(vp.jzx_window.x, 0.2f);
  EXPECT_FLOAT_EQ(vp.jzx_window.height, 0.7f);
  EXPECT_EQ(vp.set_pattern(2).marker, 7);
  EXPECT_EQ(vp.dicvol, "/opt/dv/dicvol");
  EXPECT_EQ(vp.version(vp.num_dicvol), "DOS version");
  EXPECT_EQ(vp.nb_user_progr, 1);
  EXPECT_EQ(vp.user_progr(1), "/opt/x/tool");
  EXPECT_TRUE(vp.user_progr_link(1));
  EXPECT_EQ(vp.nb_dos_arg(vp.user_progr_num(1)), 2);
  // The quick-launch help is built from the command, although the table line gives "my tool" as
  // its own help text.
  EXPECT_EQ(vp.link_exe_help(1), "Run /opt/x/tool program");
  EXPECT_EQ(vp.system_browser, "/usr/bin/Browser");
  EXPECT_EQ(vp.nb_web_sites, 1);
  EXPECT_EQ(vp.web_site_address(1), "http://example.org");
  EXPECT_EQ(vp.web_site_comment(1), "the example");
  EXPECT_EQ(vp.MaxCourbes, saved.MaxCourbes);
  EXPECT_EQ(vp.my_editor, saved.my_editor);
}

TEST_F(VantorSettingsWriter, TheWritersLinesAreTheLayoutsToTheColumn) {
  start_in("writer layout", "");
  vp.jzx_window = Window_Record{0.1f, 0.1f, 0.8f, 0.8f};
  // The two blanks after @ are not part of the name: the writer sets the name in its own column,
  // as the mytool line expected below shows.
  read_table("[RUN PROGRAMS]\n@  mytool = /opt/x/tool ! ! Windows version\n\n[WEB SITES]\nsite = http://a.b ! c\n");
  const std::string text = settings_file_text();
  const std::vector<std::string> l = lines_of(text);
  // With VANTOR_SHOW_SETTINGS set in the environment the whole text is printed, which helps when a
  // line below no longer matches.
  if (std::getenv("VANTOR_SHOW_SETTINGS")) std::cout << text;
  // Compares complete lines, so one blank too many or too few is a failure. The layout is what is
  // under test, not just the values.
  auto has = [&](const std::string& line) { return std::find(l.begin(), l.end(), line) != l.end(); };
  EXPECT_TRUE(has("[MAIN WINDOW POSITION AND SIZE]"));
  EXPECT_TRUE(has("      0.100  0.100  0.800  0.800"));
  EXPECT_TRUE(has(" Max_Patterns =       15    ! max. number of patterns"));
  EXPECT_TRUE(has("write_log_file       = N"));
  EXPECT_TRUE(has("peak_search_write_2T = N"));
  EXPECT_TRUE(has("Y_scale             = LINEAR"));
  EXPECT_TRUE(has("screen_width  =    1024."));
  EXPECT_TRUE(has("prf_tics        =     20.00000     1.00000"));
  EXPECT_TRUE(has("       0.020  2.000"));
  EXPECT_TRUE(has("       Pradex = wpx2k    ! Pradex program    !  Windows version"));
  EXPECT_TRUE(has("         Edit = xdg-open    ! My favorite editor  !  Windows version"));
  EXPECT_TRUE(has("          ITO = wito15    ! ITO15 program       !  Windows version"));
  EXPECT_TRUE(has("@       mytool = /opt/x/tool  !   !  Windows version"));
  EXPECT_TRUE(has("Browser          = "));
  EXPECT_TRUE(has("site                             = http://a.b ! c"));
  EXPECT_TRUE(has("  1 RGB(  0,  0,255)        4       1.5       1           1"));
  EXPECT_TRUE(has("  plot_prf                          no_edit_pcr                       no_draw_pxt"));
  EXPECT_TRUE(has("3D_color      = RGB(255,  0,  0)"));
  EXPECT_TRUE(has("  main title:      RGB(  0,  0,  0)"));
  EXPECT_TRUE(has("   X legend:       0.600  0.920   0.0"));
  EXPECT_TRUE(has("   0.70"));
  EXPECT_TRUE(has("    3    3    3    1    1    4    4    3    3"));
  EXPECT_TRUE(has("    1.54060  1.54439  0.50000  0.00000"));
  EXPECT_TRUE(has("  background screen color: RGB(166,202,240)"));
  EXPECT_TRUE(has(" RGB(192,192,192)"));
  // Format lines: "! " in column 50.
  for (const std::string& line : l) {
    // rfind with position 0 can match at the start of the line and nowhere else, so this is a
    // "starts with" test.
    if (line.rfind("       1     *.XY", 0) == 0) {
      // Offset 49 counted from zero is column 50. A line shorter than 49 characters makes substr
      // throw, which fails the test too.
      EXPECT_EQ(line.substr(49, 2), "! ") << line;
    }
  }
}

// The cases run one after another on the same vp without a restart, so they also need
// read_run_program_sections() to begin afresh: the user program of two successive cases is number
// 1 both times.
TEST_F(VantorSettingsWriter, TheRunProgramSectionsWithTheirDefaultsAndLimits) {
  start_in("run programs", "");
  struct Case {
    const char* name;
    std::string text;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"the editor alone", "[RUN PROGRAMS]\neditor = /usr/bin/ed ! my editor ! Windows version\n",
       [] {
         EXPECT_EQ(vp.my_editor, "/usr/bin/ed");
         EXPECT_EQ(vp.version(vp.num_edit), "Windows version");
         // Programs are numbered in the order of their lines, and those without a line follow with
         // their default commands. Here the editor takes 1 and the nine others take 2 to 10,
         // ending with gorvex.
         EXPECT_EQ(vp.num_edit, 1);
         EXPECT_EQ(vp.Pradex, "wpx2k");
         EXPECT_EQ(vp.Px_console, "px2k");
         EXPECT_EQ(vp.version(vp.num_px_console), "DOS version");
         EXPECT_EQ(vp.dicvol, "Wdicvol06");
         EXPECT_EQ(vp.supercell, "supercel");
         EXPECT_EQ(vp.treor, "wtreor90");
         EXPECT_EQ(vp.ito, "wito15");
         EXPECT_EQ(vp.morvet, "morvet");
         EXPECT_EQ(vp.gkelvra, "gkelvra");
         EXPECT_EQ(vp.gorvex, "gorvex");
         EXPECT_EQ(vp.nb_progs, 10);
         EXPECT_EQ(vp.num_gorvex, 10);
         EXPECT_EQ(vp.nb_user_progr, 0);
       }},
      {"a quick-launch user program", "[RUN PROGRAMS]\n@mytool = /opt/x/tool ! ! Windows version\n",
       [] {
         EXPECT_EQ(vp.nb_link, 1);
         EXPECT_TRUE(vp.link_exe_log(1));
         // A program marked with @ is entered twice, among the user programs and in the
         // quick-launch table, each with its own numbering from 1.
         EXPECT_EQ(vp.link_exe(1), "/opt/x/tool");
         EXPECT_EQ(vp.link_exe_help(1), "Run /opt/x/tool program");
         EXPECT_EQ(vp.user_progr_name(1), "mytool");
       }},
      {"a quoted console program", "[RUN PROGRAMS]\nmytool = \"/opt/my tool/t\" ! pradex tool ! DOS version (2)\n",
       [] {
         // The quotes are dropped and the blank inside them stays in the command.
         EXPECT_EQ(vp.user_progr(1), "/opt/my tool/t");
         EXPECT_TRUE(vp.pradex_progr(1));
         EXPECT_EQ(vp.user_progr_help(1), "pradex tool");
         EXPECT_EQ(vp.nb_dos_arg(vp.user_progr_num(1)), 2);
         EXPECT_EQ(vp.user_progr_num(1), 1);
       }},
      {"a shortcut ends the section",
       "[RUN PROGRAMS]\nDicvol = /opt/d ! ! Windows version\nTreor = /opt/T.LNK ! ! Windows version\n"
       "ito = /opt/i ! ! Windows version\n",
       [] {
         EXPECT_EQ(vp.dicvol, "/opt/d");
         // The ending .LNK is refused, so treor keeps its default, and reading stops there: the
         // valid ito line after it is not taken either.
         EXPECT_EQ(vp.treor, "wtreor90");
         EXPECT_EQ(vp.ito, "wito15");
       }},
      {"the system applications keep their case",
       "[SYSTEM APPLICATIONS]\nbrowser = /usr/bin/b\nPDFreader=/opt/Reader/R\nfoo = x\nCIFviewer = /c\n",
       [] {
         // Keys match in upper or lower case and with or without blanks around the equals sign,
         // while the value keeps its capitals, as paths need.
         EXPECT_EQ(vp.system_browser, "/usr/bin/b");
         EXPECT_EQ(vp.system_PDF_reader, "/opt/Reader/R");
         EXPECT_EQ(vp.system_CIF_viewer, "") << "an unknown key ends the section";
       }},
      {"four web sites of six",
       "[WEB SITES]\na = http://a ! A\nb = http://b ! B\nc = http://c\nd = http://d ! D\ne = http://e ! E\n"
       "f = http://f ! F\n",
       [] {
         // The fifth and sixth sites are dropped. The third has no comment and still counts, with
         // an empty comment.
         EXPECT_EQ(vp.nb_web_sites, 4);
         EXPECT_EQ(vp.web_site_name(3), "c");
         EXPECT_EQ(vp.web_site_comment(3), "");
         EXPECT_EQ(vp.web_site_address(4), "http://d");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    read_table(c.text);
    c.check();
  }
  // Thirteen user lines give twelve; with the eight keyed lines and the
  // refused thirteenth the section numbers 23 entries.
  std::string text = "[RUN PROGRAMS]\n";
  for (const char* key : {"Pradex", "px_console", "edit", "dicvol", "supercell", "treor", "ito", "morvet"})
    text += std::string(key) + " = /opt/" + key + " ! ! Windows version\n";
  for (int u = 1; u <= 13; ++u) text += "user" + std::to_string(u) + " = /opt/u" + std::to_string(u) + " ! ! DOS version (1)\n";
  // Stands after the refused thirteenth user program and gets no number; if it did, nb_progs below
  // would be 24.
  text += "ignored = /opt/z ! ! Windows version\n";
  read_table(text);
  EXPECT_EQ(vp.nb_user_progr, 12);
  // Keyed lines take 1 to 8, the twelve user programs 9 to 20 and the refused thirteenth 21. The
  // two programs without a line follow, gkelvra as 22 and gorvex as 23.
  EXPECT_EQ(vp.num_gkelvra, 22);
  EXPECT_EQ(vp.num_gorvex, 23);
  EXPECT_EQ(vp.nb_progs, 23);
  EXPECT_EQ(vp.nb_dos_arg(vp.user_progr_num(12)), 1);
  EXPECT_EQ(vp.user_progr_num(12), 20);
  // Reading the same text again must give the same tables. Entries left from the first reading
  // would show as a higher count or as longer data.
  const Vantor_Params first = vp;
  read_table(text);
  EXPECT_EQ(vp.nb_progs, first.nb_progs);
  EXPECT_EQ(vp.version.data(), first.version.data());
  EXPECT_EQ(vp.user_progr.data(), first.user_progr.data());
  // A section that repeats its keys numbers beyond 23: the tables grow.
  std::string repeated = "[RUN PROGRAMS]\n";
  for (int k = 0; k < 30; ++k) repeated += "Pradex = /opt/p ! ! Windows version\n";
  read_table(repeated);
  // Every repeated line takes a new number and the last one counts, so Pradex ends at 30 and the
  // nine other programs take 31 to 39.
  EXPECT_EQ(vp.num_pradex, 30);
  EXPECT_EQ(vp.num_gorvex, 39);
  EXPECT_EQ(vp.version(vp.num_gorvex), "Windows version");
}

// Values wider than their columns are written whole (never as stars) and
// come back on the next start; a colour part beyond a byte is not taken.
TEST_F(VantorSettingsWriter, ValuesWiderThanTheirColumnsReadBack) {
  // One case feeds several places: marker also serves as the XRF and 3D marker and as the number
  // of Y graduations, and size, style and pen are shared in the same way.
  struct Case {
    int marker, style, pen, step;
    float size, shift;
  };
  // The first two cases pass the column widths with many digits, signs and values near the ends of
  // int and float; -3.4e38 can still be negated without overflow. The third is ordinary and shows
  // that normal values take the same path.
  const std::vector<Case> cases = {
      {999999999, -99, 12345, 999999999, 999999999.0f, 1.0e9f},
      {-2147483647, 100, -10, -1000, -99.5f, -3.4e38f},
      {5, 1, 2, 3, 2.5f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    start_in("writer wide", "");
    vp.vantor_file_setup = dir->file("vantor.set");
    vp.pattern(1) = Pattern_Features_Type{rw::rgb(1, 2, 3), c.marker, c.size, c.style, c.pen};
    vp.PRF_pattern(2).size = c.size;
    vp.XRF_pattern(3).marker = c.marker;
    vp.plot_3D_lines_step = c.step;
    vp.plot_3D_size = c.size;
    vp.plot_3D_marker = c.marker;
    vp.plot_3D_pen_width = c.pen;
    vp.plot_3D_style = c.style;
    vp.shift_x = c.shift;
    // The opposite sign of shift_x, so that a large value is written both with and without a minus
    // in the same case.
    vp.common_offset_Y = -c.shift;
    vp.grad_auto_Y = false;
    vp.grad_Y.nb = c.marker;
    save();
    const std::string text = read_file(dir->file("vantor.set"));
    // The search for stars is kept to these sections because the file holds legitimate ones
    // elsewhere, such as the extension *.XY.
    for (const char* header : {"[PATTERNS PLOT OPTIONS]", "[PRF PLOT OPTIONS]", "[XRF PLOT OPTIONS]",
                               "[3D PLOT OPTIONS]", "[SHIFT AND OFFSET]", "[GRADUATIONS]"})
      for (const std::string& line : section(text, header)) EXPECT_EQ(line.find('*'), std::string::npos) << line;
    // Without this reset the checks below would find the values set above even if the file lacked
    // them.
    vp = Vantor_Params{};
    start_store();
    EXPECT_EQ(vp.set_pattern(1).marker, c.marker);
    EXPECT_FLOAT_EQ(vp.set_pattern(1).size, c.size);
    EXPECT_EQ(vp.set_pattern(1).style, c.style);
    EXPECT_EQ(vp.set_pattern(1).pen_width, c.pen);
    EXPECT_EQ(vp.set_pattern(1).color, rw::rgb(1, 2, 3));
    EXPECT_FLOAT_EQ(vp.PRF_pattern(2).size, c.size);
    EXPECT_EQ(vp.XRF_pattern(3).marker, c.marker);
    EXPECT_EQ(vp.plot_3D_lines_step, c.step);
    EXPECT_FLOAT_EQ(vp.plot_3D_size, c.size);
    EXPECT_EQ(vp.plot_3D_marker, c.marker);
    EXPECT_EQ(vp.plot_3D_pen_width, c.pen);
    EXPECT_EQ(vp.plot_3D_style, c.style);
    EXPECT_FLOAT_EQ(vp.shift_x, c.shift);
    EXPECT_FLOAT_EQ(vp.common_offset_Y, -c.shift);
    EXPECT_EQ(vp.grad_Y.nb, c.marker);
  }
  // RGB(0, 999999999, 255): 256 times the green part would pass the integer's
  // range; the colour is not taken.
  start_in("writer wide colour", "[3D PLOT OPTIONS]\n3D_color      = RGB(0, 999999999, 255)\n\n"
                                 "[PATTERNS PLOT OPTIONS]\n! n  color\n  1 RGB(0, 999999999, 255)  1  2.0  1  1\n");
  // 256 * 999999999 is 255999999744, far beyond 2147483647. The 3D colour falls back to its
  // default, red.
  EXPECT_EQ(vp.plot_3D_color, rw::rgb(255, 0, 0));
  // For the pattern the test asks no particular colour, just one that fits three bytes, 0 to
  // 0xFFFFFF.
  EXPECT_GE(vp.set_pattern(1).color, 0);
  EXPECT_LE(vp.set_pattern(1).color, 0xFFFFFF);
}

// The settings written read back to the same settings: the text written
// from a file, read again, is written the same, also for the start values
// (an empty file), for the descriptions of the data formats, whose leading
// blank aligns " 1." under "10.", and for a user program's name of the 16
// characters the reader takes.
TEST_F(VantorSettingsWriter, WrittenSettingsReadAgainAreWrittenTheSame) {
  // check runs twice for a case, after reading the hand-written settings and after reading what
  // was written from them.
  struct Case {
    const char* what;
    std::string settings;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"the start values", "", [] { EXPECT_EQ(vp.vantor_data_file(2).description, " 2. INSTRM=0: Free F.(Ti,step,Tf)"); }},
      {"descriptions written by hand",
       "[DATA FILES EXTENSIONS]\n! format_number   extension   type\n"
       "  1   *.XY   !1. my own\n  2   *.DAT   !    2. far in\n  3   *.DAT\n",
       [] {
         // One blank after the exclamation mark is a separator and is dropped; further blanks
         // belong to the text. So "!1." loses nothing, and the four blanks before "2." become
         // three.
         EXPECT_EQ(vp.vantor_data_file(1).description, "1. my own");
         EXPECT_EQ(vp.vantor_data_file(2).description, "   2. far in");
       }},
      {"user programs with long names",
       "[RUN PROGRAMS]\nA sixteen char n = /opt/x ! tool ! DOS version\n@F          F X = /opt/y ! ! Windows version\n",
       [] {
         EXPECT_EQ(vp.user_progr_name(1), "A sixteen char n");
         // The run of blanks inside the name is kept, and the @ is not part of it.
         EXPECT_EQ(vp.user_progr_name(2), "F          F X");
         EXPECT_TRUE(vp.user_progr_link(2));
       }},
      {"one pattern and the curves of the profile plots",
       "[DIMENSIONS OF ARRAYS]\n Max_Patterns = 1\n Max_Points = 100\n Max_Refl = 10\n\n"
       "[XRF PLOT OPTIONS]\n! n color marker size style pen_width\n"
       "  1 RGB(255,  0,  0)  4  1.5  0  0\n  2 RGB(0, 0, 0)  1  0.0  1  1\n  3 RGB(0, 0, 255)  1  0.0  1  1\n"
       "  4 RGB(0, 0, 0)  1  0.0  1  1\n  5 RGB(0, 128, 0)  8  2.5  0  3\n",
       [] {
         // Room for one pattern must not cut the XRF table, which keeps its five curves, the fifth
         // with its own pen width of 3.
         EXPECT_EQ(vp.MaxCourbes, 1);
         EXPECT_EQ(vp.XRF_pattern(1).pen_width, 0);
         EXPECT_EQ(vp.XRF_pattern(5).pen_width, 3);
         EXPECT_EQ(vp.PRF_pattern(4).marker, 8) << "the default fourth curve";
       }},
      {"a command longer than 132 characters", "[RUN PROGRAMS]\n Edit = /opt/" + std::string(200, 'e') + " ! ! Windows version\n",
       [] { EXPECT_EQ(vp.my_editor, "/opt/" + std::string(200, 'e')); }},
      {"a program key without its command", "[RUN PROGRAMS]\n SuperCell =   ! ! Windows version\n",
       [] { EXPECT_EQ(vp.supercell, "supercel") << "the default"; }},
      // A text holding another section's name before that section: the
      // section is still the one under its own header, and without a header
      // the line that holds the name starts it, as before.
      {"a program's text holding a later section's name",
       "[RUN PROGRAMS]\n SuperCell = supercel ! SuperCell program ! see web sites\n"
       "     Treor = wtreor90 ! TREOR90 program ! Windows version\n\n"
       "[WEB SITES]\nPowder = https://example.org/powder ! powder links\n",
       [] {
         EXPECT_EQ(vp.nb_web_sites, 1);
         EXPECT_EQ(vp.web_site_name(1), "Powder");
         EXPECT_EQ(vp.web_site_comment(1), "powder links");
         EXPECT_EQ(vp.treor, "wtreor90");
       }},
      {"a later section's name in a damaged line and no header of its own",
       "[RUN PROGRAMS]\n SuperCell = supercel ! SuperCell program ! Wiweb sitession\n"
       "     Treor = wtreor90 ! TREOR90 program ! Windows version\n"
       "Browser = \nPostScriptViewer = \n\n[SYSTEM APPLICATIONS]\nBrowser = firefox\n",
       [] {
         // "Wiweb sitession" contains "web sites", so the section starts at that line. The three
         // lines up to the blank one become sites: Treor, Browser and PostScriptViewer, the last
         // two without an address.
         EXPECT_EQ(vp.nb_web_sites, 3);
         EXPECT_EQ(vp.web_site_name(1), "Treor");
         // The text is split at the first exclamation mark; the second one stays in the comment.
         EXPECT_EQ(vp.web_site_comment(1), "TREOR90 program ! Windows version");
         EXPECT_EQ(vp.web_site_name(3), "PostScriptViewer");
         EXPECT_EQ(vp.system_browser, "firefox");
       }},
      {"a later section's name in a text and no links",
       "[RUN PROGRAMS]\n SuperCell = supercel ! SuperCell program ! see web sites\n",
       [] { EXPECT_EQ(vp.nb_web_sites, 0); }},
      {"a section's header with a commented one before it",
       "! [WEB SITES] of an older layout\n[WEB SITES]\nPowder = https://example.org ! links\n",
       [] { EXPECT_EQ(vp.nb_web_sites, 0) << "a commented first line makes the section absent"; }},
      {"values beyond their fields",
       "[MAIN WINDOW POSITION AND SIZE]\n 1e9 0.1 0.8 -99999\n\n[FRAME WIDTH (0.2-0.8)]\n 123456\n\n"
       "[MY WAVELENGTHS (A)]\n 1e9 -123456 4 99999999\n\n[PEAK SEARCH DETECTION THRESHOLDS]\n 1e20 -5000\n",
       [] {
         EXPECT_FLOAT_EQ(vp.alpha1, 1e9f);
         EXPECT_FLOAT_EQ(vp.alpha2, -123456.0f);
         EXPECT_FLOAT_EQ(vp.CTHM, 99999999.0f);
         EXPECT_FLOAT_EQ(vp.peak_critere, 1e20f);
         EXPECT_FLOAT_EQ(vp.shoulder_critere, -5000.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_in("settings written twice", c.settings);
    c.check();
    const std::string once = settings_file_text();
    // The comparison starts from the written text, not from the case's own, since hand-written
    // settings need not have the writer's layout. From here on reading and writing must change
    // nothing.
    start_in("settings written twice", once);
    c.check();
    EXPECT_EQ(settings_file_text(), once);
  }
}

// Dimensions wider than their field of eight are written whole and read back
// (the arrays are not made again here: the file's dimensions alone are read).
TEST_F(VantorSettingsWriter, DimensionsWiderThanTheirFieldReadBack) {
  // Three sizes are tried: one digit, nine digits in a field of eight, and the largest int of ten
  // digits.
  start_in("wide dimensions", "");
  vp.MaxCourbes = 2;
  vp.MaxPoints = 123456789;
  vp.MaxRefl = 2147483647;
  const std::string text = settings_file_text();
  // The nine digits push the rest of the line to the right instead of being cut.
  EXPECT_NE(text.find(" Max_Points   =  123456789    !"), std::string::npos) << text;
  write_file(dir->file("wide.set"), text);
  // get_dimensions_arrays() reads the file named here, so the name is set before the call.
  vp.vantor_file_setup = dir->file("wide.set");
  get_dimensions_arrays();
  EXPECT_EQ(vp.MaxCourbes, 2);
  EXPECT_EQ(vp.MaxPoints, 123456789);
  EXPECT_EQ(vp.MaxRefl, 2147483647);
}
