// The system applications: their dialog and its Browse buttons, the
// viewers after an export and from the menus, the suite's documents, the
// browser and its keys, the editing of files of known and user kinds and of
// the settings file, and the help file. Every start is recorded, not run,
// but one, whose program writes the arguments it was given.
#include <chrono>
#include <sstream>
#include <thread>

#include "command_dispatcher.h"
#include "pattern_loader.h"
#include "reflection_list_generator.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "postscript_export.h"
#include "settings_reader.h"
#include "system_applications.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

const std::string DIALOG = "Define system applications:";

// Tests set the viewers in vp or through the settings text, queue the answers to the prompts, run
// a menu command or call the function itself, and then compare the recorded starts and boxes. Both
// records grow during a test, so many checks compare with a count taken earlier.
class VantorSysApps : public Started_Test {
 protected:
  // By default the settings define just the editor, whose path ends at the first "!"; tests that
  // need a viewer assign it in vp after the start.
  void start(const std::string& settings = "[RUN PROGRAMS]\n Edit = /usr/bin/myedit ! My editor ! Windows version\n") {
    start_in("sysapps", settings);
    open_main_window();
  }
  // A program file of the test (never run unless a test asks).
  std::string program(const std::string& name) {
    // The name may hold folders, as in "tools/pdf reader"; they are made first, since the file
    // could not be written without them.
    const std::string path = dir->file(name);
    fs::create_directories(fs::path(path).parent_path());
    write_file(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // Returns an empty record when nothing was started, so that a comparison of argv fails cleanly
  // instead of calling back() on an empty list.
  drv::Process_Record last() { return drv::processes().empty() ? drv::Process_Record{} : drv::processes().back(); }
  std::size_t started() const { return drv::processes().size(); }
  // Every box of the program answered; their texts in order.
  std::vector<std::string> boxes() {
    // Dialogs and choosers are recorded in the same list and are left out here, so back() on the
    // result is the last message shown, whatever chooser came after it.
    std::vector<std::string> out;
    for (const drv::Prompt_Info& p : drv::prompts())
      if (p.kind == drv::PromptMessageBox) out.push_back(p.message);
    return out;
  }
  const drv::Prompt_Info* prompt(const std::string& title) {
    // Runs through the whole list without stopping, so that the latest prompt of that title wins;
    // tests that open the same chooser twice depend on this. The result points into the record and
    // is null when the title never appeared, and the callers read it before running anything else.
    const drv::Prompt_Info* found = nullptr;
    for (const drv::Prompt_Info& p : drv::prompts())
      if (p.title == title) found = &p;
    return found;
  }
};

}  // namespace

TEST_F(VantorSysApps, TheDialogShowsTheSevenSettingsAndItsOKSavesWhatReadsBackEqual) {
  // The starting values cover a quoted path with a blank, a bare name, plain paths and an empty
  // setting, so that the dialog's display of each can be compared.
  start("[RUN PROGRAMS]\n Edit = /usr/bin/myedit ! My editor ! Windows version\n\n"
        "[SYSTEM APPLICATIONS]\nBrowser = \"/opt/web browser/run\"\nPostScriptViewer = gv\nPDFreader = /opt/pdf\n"
        "BMPviewer = /opt/bmp\nHGLviewer =\nCIFviewer = /opt/cif\n");
  const std::string reader = program("tools/pdf reader");
  std::vector<std::string> labels, shown;
  // Queued ahead of the dialog's own answer because the chooser opens from inside it, when Browse
  // is pushed.
  drv::answer_file("Select PDF reader", reader);
  drv::answer(DIALOG, [&](const drv::Prompt_Info& p) {
    // Each setting takes three fields: label, value, button. For the PDF reader k is 12, with the
    // label at 10 and the value at 11; k from 3 to 21 by 3 gives the seven rows.
    for (int k = 3; k <= 21; k += 3) {
      labels.push_back(drv::field_text(p.dialog, k - 2) + "|" + drv::field_text(p.dialog, k));
      shown.push_back(drv::field_text(p.dialog, k - 1));
    }
    drv::push_button(p.dialog, 12);  // Browse of the PDF reader
    // The chosen path appears in the field at once, before OK.
    EXPECT_EQ(drv::field_text(p.dialog, 11), reader);
    drv::type_into(p.dialog, 14, "");  // the BMP viewer emptied
    // The outer blanks are dropped when the value is taken and the one inside the path is kept.
    drv::type_into(p.dialog, 17, "  /opt/hgl view  ");
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer_button("", rw::IDYES);  // "Do you want to save settings ?"
  drv::answer_button("Save Vantor settings:", 1);
  EXPECT_TRUE(run_command(943));
  EXPECT_EQ(labels, (std::vector<std::string>{"Editor:|Browse", "Browser:|Browse", "PostScript viewer:|Browse",
                                              "PDF reader:|Browse", "BMP viewer:|Browse", "HGL reader:|Browse",
                                              "CIF reader:|Browse"}));
  // Quotes are part of the setting and are shown as written; they are removed later, when the
  // program is started.
  EXPECT_EQ(shown, (std::vector<std::string>{"/usr/bin/myedit", "\"/opt/web browser/run\"", "gv", "/opt/pdf",
                                             "/opt/bmp", "", "/opt/cif"}));
  const drv::Prompt_Info* chooser = prompt("Select PDF reader");
  ASSERT_NE(chooser, nullptr);
  EXPECT_NE(chooser->filter.find("executable file|*.exe|"), std::string::npos);
  EXPECT_NE(chooser->filter.find("All files|*|"), std::string::npos);
  EXPECT_EQ(fs::path(chooser->start_name).filename(), "pdf") << "the setting is the initial file";
  EXPECT_TRUE(vp.click_on_ok);
  EXPECT_EQ(vp.system_PDF_reader, reader);
  EXPECT_EQ(vp.system_BMP_viewer, "") << "an emptied field: not defined";
  EXPECT_EQ(vp.system_HGL_viewer, "/opt/hgl view");
  EXPECT_EQ(vp.system_browser, "\"/opt/web browser/run\"");

  // The file written reads back the same seven settings.
  const Vantor_Params kept = vp;
  // Overwritten with a text that was never saved, so that a setting named here can equal its kept
  // value only if the file supplied it.
  vp.my_editor = vp.system_browser = vp.system_PS_viewer = vp.system_PDF_reader = vp.system_HGL_viewer =
      vp.system_CIF_viewer = "changed";
  std::istringstream in(read_file(dir->file("vantor.set")));
  read_run_program_sections(in, true);
  // Pointers to members let one loop compare the same field in the live parameters and in the copy
  // taken after the dialog.
  for (auto setting : {&Vantor_Params::my_editor, &Vantor_Params::system_browser, &Vantor_Params::system_PS_viewer,
                       &Vantor_Params::system_PDF_reader, &Vantor_Params::system_BMP_viewer,
                       &Vantor_Params::system_HGL_viewer, &Vantor_Params::system_CIF_viewer})
    EXPECT_EQ(vp.*setting, kept.*setting);

  // Cancel keeps every setting and asks nothing more; a Browse cancelled
  // leaves its field.
  drv::answer_button("Select PDF reader", rw::IDCANCEL);
  // Field 11 still shows the reader chosen in the first round after the cancelled Browse; the
  // browser field is then emptied to show that Cancel drops the edit.
  drv::answer(DIALOG, [](const drv::Prompt_Info& p) {
    drv::push_button(p.dialog, 12);
    EXPECT_EQ(fs::path(drv::field_text(p.dialog, 11)).filename(), "pdf reader");
    drv::type_into(p.dialog, 5, "");
    return drv::Prompt_Reply{rw::IDCANCEL};
  });
  const std::size_t asked = drv::prompts().size();
  EXPECT_TRUE(run_command(943));
  // The dialog and the chooser alone: after a Cancel there is no question about saving.
  EXPECT_EQ(drv::prompts().size(), asked + 2);
  EXPECT_FALSE(vp.click_on_ok);
  EXPECT_EQ(vp.system_browser, "\"/opt/web browser/run\"");

  // An editor given as a shortcut is refused (the settings reader refuses
  // it too); the other fields are taken.
  drv::answer(DIALOG, [](const drv::Prompt_Info& p) {
    // The extension is in capitals, so the refusal must not depend on case. Field 8, the
    // PostScript viewer, is changed in the same dialog to show that one refused field does not
    // hold back the others.
    drv::type_into(p.dialog, 2, "C:/tools/edit.LNK");
    drv::type_into(p.dialog, 8, "evince");
    return drv::Prompt_Reply{rw::IDOK};
  });
  drv::answer_button("Vantor message:", 1);
  // Called directly and not through command 943; the refusal is then the last box shown.
  define_system_applications();
  EXPECT_EQ(boxes().back(), "! A shortcut (.lnk) cannot be the editor: C:/tools/edit.LNK ! The editor is unchanged.");
  EXPECT_EQ(vp.my_editor, "/usr/bin/myedit");
  EXPECT_EQ(vp.system_PS_viewer, "evince");
}

TEST_F(VantorSysApps, TheSettingsQuotesDecideThePathTestedAndStarted) {
  start();
  // Blanks in both the folder and the file name: if the setting were split at blanks, the path
  // would be cut short.
  const std::string browser = program("web tools/my browser");
  struct Case {
    std::string setting;
    std::vector<std::string> argv;  // none: nothing started
    std::string message;
  };
  // A matching pair of quotes, single or double, and outer blanks are removed before the path is
  // tested. A quote without its partner stays part of the name, which then does not exist. An
  // empty pair counts as no browser at all.
  const std::vector<Case> cases{
      {"\"" + browser + "\"", {browser, "https://pradex.example.org"}, ""},
      {"'" + browser + "'", {browser, "https://pradex.example.org"}, ""},
      {"  " + browser + "   ", {browser, "https://pradex.example.org"}, ""},
      {"sh", {"sh", "https://pradex.example.org"}, ""},  // a bare name found on the search path
      {"\"" + browser, {}, "\"" + browser + " doesn't exist !"},  // a quote at its start only: unquoted
      {dir->file("none"), {}, dir->file("none") + " doesn't exist !"},
      {"", {}, " No browser defined in the Vantor.Set file!"},
      {"\"\"", {}, " No browser defined in the Vantor.Set file!"},
  };
  for (const Case& c : cases) {
    vp.system_browser = c.setting;
    const std::size_t before = started();
    const std::size_t shown = boxes().size();
    // A box is answered only where one is expected, so the answer cannot be left over for a later
    // case.
    if (!c.message.empty()) drv::answer_button("Vantor message:", 1);
    launch_browser("pxs");
    if (c.argv.empty()) {
      // A refused setting must do two things: start nothing and show exactly one box. An accepted
      // one must do the reverse.
      EXPECT_EQ(started(), before) << c.setting;
      ASSERT_EQ(boxes().size(), shown + 1) << c.setting;
      EXPECT_EQ(boxes().back(), c.message) << c.setting;
    } else {
      ASSERT_EQ(started(), before + 1) << c.setting;
      EXPECT_EQ(last().argv, c.argv) << c.setting;
      EXPECT_EQ(boxes().size(), shown) << c.setting;
    }
  }
}

TEST_F(VantorSysApps, TheBrowserKeysTheLocalDocumentsAndTheWebSites) {
  start();
  // A bare name is enough, since it is found on the search path; no browser file has to be made.
  vp.system_browser = "sh";
  struct Case {
    const char* key;
    std::string address;
  };
  // Known keys become web addresses, with outer blanks ignored. Another page name is looked for
  // under docs of the suite, and an address that already has its scheme passes unchanged, with its
  // blank and shell characters, as one argument.
  const std::vector<Case> cases{
      {"pxs", "https://pradex.example.org"},
      {"  vantor.htm", "https://pradex.example.org/vantor/"},
      {"ccp14", "https://www.iucr.org/resources/other-directories/software"},
      {"Pradex_news.htm", "/docs/Pradex_news.htm"},  // no suite directory: from the root
      {"https://a.example.org/x y?q=1;$(rm -rf .)", "https://a.example.org/x y?q=1;$(rm -rf .)"},
  };
  for (const Case& c : cases) {
    launch_browser(c.key);
    EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", c.address})) << c.key;
  }
  // With a suite directory set, the local page gets it as prefix. The page is not created here, so
  // the browser is started without a check that it exists.
  vp.pradex_path_name = dir->file("suite");
  launch_browser("norlen.htm");
  EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", dir->file("suite") + "/docs/norlen.htm"}));
  // The menus: a page of the suite, a web site of the settings.
  vp.web_site_address(2) = "https://site.example.org/";
  EXPECT_TRUE(run_command(1129));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", "https://pradex.example.org"}));
  // Command 1135 opens the address held at index 2 of the web sites, exactly as written in the
  // settings.
  EXPECT_TRUE(run_command(1135));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", "https://site.example.org/"}));
}

TEST_F(VantorSysApps, AnExportAndMenu945OpenTheExportedFileWhileAtStartTheMenuAsks) {
  start();
  const std::string viewer = program("ps tools/ps view");
  vp.system_PS_viewer = "\"" + viewer + "\"";
  // At start, nothing selected: the chooser; cancelled, nothing starts.
  drv::answer_button("Select a POSTSCRIPT file:", rw::IDCANCEL);
  // With no file selected the command falls back on the chooser, and its Cancel ends the command
  // before the viewer is started.
  EXPECT_TRUE(run_command(945));
  const drv::Prompt_Info* chooser = prompt("Select a POSTSCRIPT file:");
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->filter, "PostScript file|*.PS;*.EPS|");
  EXPECT_EQ(started(), 0u);

  ASSERT_TRUE(load_quietly(dir->file("gauss.xy"), gaussian_pattern(false, 30), 1));
  dessin();
  // The name is given without an extension; the export adds .EPS, and that full name becomes the
  // selected file.
  drv::answer_file("Select a file name to save as PostScript file:", dir->file("plot"));
  drv::answer_button("Vantor message:", 1);
  std::string question;
  // The question's text is read from field 1 while the prompt is open and checked once the export
  // has returned.
  drv::answer("Vantor", [&](const drv::Prompt_Info& p) {
    question = drv::field_text(p.dialog, 1);
    return drv::Prompt_Reply{rw::IDOK};
  });
  // Counts prompts of all kinds, not choosers alone; the later comparisons are differences from
  // this value.
  const std::size_t choosers = drv::prompts().size();
  ASSERT_TRUE(create_postscript_file());
  EXPECT_EQ(question, "Launch the PostScript viewer ?");
  EXPECT_EQ(vp.scroll_name(SCROLL_SELECTED), dir->file("plot.EPS")) << "the file written, with its extension";
  EXPECT_EQ(drv::prompts().size(), choosers + 3) << "the save chooser, the box and the question only";
  ASSERT_EQ(started(), 1u);
  EXPECT_EQ(last().argv, (std::vector<std::string>{viewer, dir->file("plot.EPS")}))
      << "the setting's path without its quotes";
  // The export left its file selected, so the same command that asked for a file above now opens
  // plot.EPS directly.
  EXPECT_TRUE(run_command(945));
  ASSERT_EQ(started(), 2u);
  EXPECT_EQ(last().argv, (std::vector<std::string>{viewer, dir->file("plot.EPS")}));
  EXPECT_EQ(drv::prompts().size(), choosers + 3) << "no chooser";
  // Declined: nothing starts.
  drv::answer_button("Vantor", rw::IDCANCEL);
  // The same question is asked here; without the OK the count of starts stays at 2.
  launch_appli("EPS");
  EXPECT_EQ(started(), 2u);
}

TEST_F(VantorSysApps, TheExportViewersTakeTheirFileThenTheirViewer) {
  start();
  // No export yet: the chooser first, then the viewer's message.
  vp.system_BMP_viewer = "";
  write_file(dir->file("pic.BMP"), "BM");
  // The chooser is answered although no viewer is defined: the file is settled first and the
  // viewer is tested after it.
  drv::answer_file("Select a BITMAP file:", dir->file("pic.BMP"));
  drv::answer_button("Vantor message:", 1);
  run_bmp_viewer();
  EXPECT_EQ(boxes().back(), " No BMP viewer defined in the Vantor.Set file!");
  // The file chosen is remembered even though no viewer could open it, which lets the next call go
  // on without a chooser.
  EXPECT_EQ(vp.scroll_name(SCROLL_BMP), dir->file("pic.BMP"));
  EXPECT_EQ(vp.current_file_name, dir->file("pic.BMP"));
  EXPECT_EQ(started(), 0u);
  vp.system_BMP_viewer = "sh";
  // No chooser is queued this time: the name kept in SCROLL_BMP is used, and defining the viewer
  // is enough to start it.
  run_bmp_viewer();
  EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", dir->file("pic.BMP")}));
  // The HGL viewer missing: its setting named.
  vp.scroll_name(SCROLL_HGL) = vp.current_file_name = dir->file("p.HGL");
  // An absolute path that does not exist, so the box must quote the setting and not the exported
  // file.
  vp.system_HGL_viewer = "/no/hgl";
  drv::answer_button("Vantor message:", 1);
  run_hgl_viewer();
  EXPECT_EQ(boxes().back(), "/no/hgl doesn't exist !");
  // Without a PostScript viewer the message comes first and the operation
  // ends after the file.
  vp.scroll_name(SCROLL_PS) = "x.EPS";
  vp.system_PS_viewer = "";
  drv::answer_button("Vantor message:", 1);
  run_ps_viewer();
  EXPECT_EQ(boxes().back(), " No PostScript viewer defined in the Vantor.Set file!");
  // The one start is that of the BMP viewer; neither the HGL nor the PostScript call added
  // another.
  EXPECT_EQ(started(), 1u);
}

TEST_F(VantorSysApps, TheMenuViewersAndTheReportOfTheLastRefinement) {
  start();
  vp.system_CIF_viewer = "sh";
  // The name has two dots, so the report's name must come from replacing the last extension alone:
  // run.one.pcr gives run.one.cif, not run.cif.
  vp.file_name(FILE_NAME_PCR) = dir->file("run.one.pcr");
  write_file(dir->file("run.one.cif"), "data_x\n");
  EXPECT_TRUE(run_command(948));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", dir->file("run.one.cif")}))
      << "the engine's report, in the case it was written";
  // Both spellings now exist, and the one in capitals is preferred. The two are separate files
  // only where file names are case sensitive.
  write_file(dir->file("run.one.CIF"), "data_x\n");
  EXPECT_TRUE(run_command(948));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", dir->file("run.one.CIF")}));
  EXPECT_EQ(vp.scroll_name(SCROLL_SELECTED), dir->file("run.one.CIF"));
  // Not defined, or missing: the message and nothing else.
  const std::size_t before = started();
  // The last argument lets this one answer serve more than one box; the two commands below each
  // show one.
  drv::answer_button("Vantor message:", 1, true);
  EXPECT_TRUE(run_command(947));
  EXPECT_EQ(boxes().back(), " Please define a HGL viewer in the Vantor.set file!");
  vp.system_PDF_reader = "/no/reader";
  EXPECT_TRUE(run_command(944));
  EXPECT_EQ(boxes().back(), "/no/reader doesn't exist !");
  EXPECT_EQ(started(), before);
  // A selected file is opened without a chooser.
  vp.system_PDF_reader = "sh";
  // The guide is never written to disk: the menu passes the selected name to the reader without
  // testing that the file exists.
  vp.scroll_name(SCROLL_SELECTED) = dir->file("guide.pdf");
  vp.current_file_name = dir->file("guide.pdf");
  const std::size_t asked = drv::prompts().size();
  EXPECT_TRUE(run_command(944));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", dir->file("guide.pdf")}));
  EXPECT_EQ(drv::prompts().size(), asked);
}

TEST_F(VantorSysApps, TheSuitesDocumentsAreLookedForInDocsThenInTutorials) {
  start();
  const std::string suite = dir->file("suite");
  fs::create_directories(suite + "/docs");
  fs::create_directories(suite + "/tutorials");
  // One document is placed in each folder and a third in neither, so that the commands below meet
  // each outcome of the search: found in docs, found in tutorials, not found.
  write_file(suite + "/docs/vantor.pdf", "%PDF");
  write_file(suite + "/tutorials/TOF_pradex.pdf", "%PDF");
  vp.pradex_path_name = suite;
  vp.system_PDF_reader = "sh";
  EXPECT_TRUE(run_command(1102));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", suite + "/docs/vantor.pdf"}));
  EXPECT_TRUE(run_command(1106));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"sh", suite + "/tutorials/TOF_pradex.pdf"}));
  EXPECT_EQ(started(), 2u);
  drv::answer_button("Vantor message:", 1, true);
  EXPECT_TRUE(run_command(1107));
  // When both places fail, the message names the tutorials path, the second one tried.
  EXPECT_EQ(boxes().back(), suite + "/tutorials/microstructural_effects.pdf doesn't exist !");
  vp.system_PDF_reader = "";
  // The document exists this time, so the message can come only from the missing reader.
  EXPECT_TRUE(run_command(1102));
  EXPECT_EQ(boxes().back(), " No PDF reader defined in the Vantor.Set file!");
  EXPECT_EQ(started(), 2u);
}

TEST_F(VantorSysApps, EditingAFileOfAKnownKindRemembersItByItsExtension) {
  start();
  fs::create_directories(dir->file("in put"));
  const std::string data = dir->file("in put") + "/";
  struct Case {
    const char* kind;
    const char* title;
    const char* filter;
  };
  // Each kind has its own chooser title and filter. The title also serves to find the prompt
  // again, so two kinds must not share one.
  const std::vector<Case> kinds{
      {"*.pcr", "Select Pradex input file to edit", "PCR files|*.PCR;*.new|"},
      {"*.dic", "Select DICVOL input file to edit", "DICVOL input files|*.DIC;*.DIC04;*.in|"},
      {"*.inp", "Select TREOR input file to edit", "TREOR input files|*.INP|"},
      {"*.ito", "Select ITO input file to edit", "ITO input files|*.ito|"},
      {"*.pik", "Select Profile Fitting input file to edit", "Profile fitting input files|*.PIK; *NEW|"},
      {"*.sat", "Select SuperCell input file to edit", "SuperCELL input files|*.SAT; *.PIC|"},
      {"*.*", "Select a file to edit", "All files|*.*|"},
  };
  for (const Case& c : kinds) {
    // Cancelling lets the loop look at each chooser without a file being remembered or an editor
    // started, which the count after the loop confirms.
    drv::answer_button(c.title, rw::IDCANCEL);
    edit_file(c.kind);
    ASSERT_NE(prompt(c.title), nullptr) << c.kind;
    EXPECT_EQ(prompt(c.title)->filter, c.filter) << c.kind;
  }
  EXPECT_EQ(started(), 0u) << "cancelled: nothing";

  // A file in capitals is the DICVOL input; its folder the data directory.
  write_file(data + "RUN.DIC", "x\n");
  drv::answer_file("Select DICVOL input file to edit", data + "RUN.DIC");
  EXPECT_TRUE(run_command(906));
  // The extension is compared without regard to case: RUN.DIC is kept as the DICVOL input just as
  // a lower-case name would be.
  EXPECT_EQ(vp.dicvol_file, data + "RUN.DIC");
  // The folder, with its closing slash, becomes the data directory, and fichier_reduit gets the
  // bare file name.
  EXPECT_EQ(vp.data_directory, data);
  EXPECT_EQ(vp.fichier_reduit, "RUN.DIC");
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/usr/bin/myedit", data + "RUN.DIC"}));
  // Offered again as the kind's last input.
  drv::answer_button("Select DICVOL input file to edit", rw::IDCANCEL);
  edit_file("*.dic");
  // The kind's chooser starts from the remembered path, so a cancelled choice must leave that
  // memory alone.
  EXPECT_EQ(prompt("Select DICVOL input file to edit")->start_name, data + "RUN.DIC");

  // Any file, a new one among them: the editor opens it; its extension
  // decides what it becomes.
  drv::answer_file("Select a file to edit", data + "new one.sat");
  EXPECT_TRUE(run_command(903));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/usr/bin/myedit", data + "new one.sat"}));
  // The general chooser was used, yet the .sat extension makes the file the supercell input, as if
  // it had been chosen through its own kind.
  EXPECT_EQ(supercell_input_file(), data + "new one.sat");
  // Editing does not create the file; that is left to the editor, whose start is only recorded
  // here.
  EXPECT_FALSE(fs::exists(data + "new one.sat"));
  // A control file: the last one, and its cell, wavelength and group read.
  write_file(data + "a.pcr",
             "COMM silicon\n! Lambda1  Lambda2    Ratio\n  1.540560 1.544390  0.5000\n"
             "F d -3 m                 <--Space group symbol\n"
             "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
             "   5.431000   5.431000   5.431000  90.000000  90.000000  90.000000\n");
  drv::answer_file("Select Pradex input file to edit", data + "a.pcr");
  edit_file("*.pcr");
  EXPECT_EQ(vp.file_name(FILE_NAME_PCR), data + "a.pcr");
  // Choosing a control file also fills the shared reflection generator, read here after the call.
  // Of the two wavelengths on the line the first is taken, and the symbol ends before the remark
  // that follows it.
  const Hkl_Gen_Parameters& h = hkl_gen_module();
  EXPECT_FLOAT_EQ(h.hkl_cell[0], 5.431f);
  EXPECT_FLOAT_EQ(h.hkl_cell[5], 90.0f);
  EXPECT_FLOAT_EQ(h.hkl_wavelength, 1.54056f);
  EXPECT_EQ(trimmed(h.hkl_spg_symbol), "F d -3 m");
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/usr/bin/myedit", data + "a.pcr"}));
  // With the help files shown, a kind's guide comes with it; "*.ito" has none.
  vp.help_files = true;
  fs::create_directories(dir->file("docs"));
  write_file(dir->file("docs/wdicvol04.ins"), "The guide\n");
  drv::answer_file("Select DICVOL input file to edit", data + "RUN.DIC");
  edit_file("*.dic");
  // The guide opens in a window of its own whose handle is kept in vp; it must be both set and
  // open.
  EXPECT_NE(vp.WinDIC_ins_window, 0);
  EXPECT_TRUE(rw::window_exists(vp.WinDIC_ins_window));
  const std::size_t shown = drv::prompts().size();
  write_file(data + "b.ito", "x\n");
  drv::answer_file("Select ITO input file to edit", data + "b.ito");
  edit_file("*.ito");
  // A guide that was looked for and missed would have added a box; the ITO kind must add nothing
  // beyond its chooser.
  EXPECT_EQ(drv::prompts().size(), shown + 1) << "the chooser only";
  EXPECT_EQ(vp.ito_file, data + "b.ito");
  vp.help_files = false;
  // A name without "." remembers nothing.
  write_file(data + "notes", "x\n");
  // Saved so that the test can show the TREOR input unchanged. The extension, not the kind asked
  // for, decides what is remembered, and this name has none; the editor still opens the file.
  const std::string treor = vp.treor_file;
  drv::answer_file("Select TREOR input file to edit", data + "notes");
  edit_file("*.inp");
  EXPECT_EQ(vp.treor_file, treor);
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/usr/bin/myedit", data + "notes"}));
}

TEST_F(VantorSysApps, EditingAFileOfAUserKind) {
  start("[RUN PROGRAMS]\n Edit = /usr/bin/myedit ! My editor ! Windows version\n\n"
        "[EDIT FILES]\n! pattern ! description\n*.txt ! Notes\n");
  // The rest of the test depends on the section having been read, so a failure here ends it at
  // once.
  ASSERT_EQ(trimmed(vp.user_file_extension(1)), "*.txt");
  fs::create_directories(dir->file("notes"));
  write_file(dir->file("notes/a.txt"), "x\n");
  drv::answer_file("Select a file to edit", dir->file("notes/a.txt"));
  EXPECT_TRUE(run_command(910));
  // The filter is built from the settings line the other way round: description first, then
  // pattern.
  EXPECT_EQ(prompt("Select a file to edit")->filter, "Notes|*.txt|");
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/usr/bin/myedit", dir->file("notes/a.txt")}));
  EXPECT_EQ(vp.data_directory, dir->file("notes") + "/");
  drv::answer_button("Select a file to edit", rw::IDCANCEL);
  // The direct call with 1 matches menu command 910, and the chooser starts from the file edited
  // before.
  edit_user_file(1);
  EXPECT_EQ(prompt("Select a file to edit")->start_name, dir->file("notes/a.txt")) << "the last one chosen";
  // A kind without a pattern: nothing.
  const std::size_t asked = drv::prompts().size();
  // Command 911 belongs to the second user kind, which the settings leave undefined; it must
  // return as handled without a prompt.
  EXPECT_TRUE(run_command(911));
  EXPECT_EQ(drv::prompts().size(), asked);
  EXPECT_EQ(started(), 1u);
}

TEST_F(VantorSysApps, EditingTheSettingsFileOffersToQuit) {
  start();
  // The handle is taken now because the test asks later whether this window still exists, after
  // the program may have closed it.
  const int main_window = menu_module().fenetre_principale;
  const std::string set = vp.vantor_file_setup;
  ASSERT_TRUE(fs::exists(set));
  // No settings file: nothing at all.
  fs::rename(set, set + ".away");
  std::size_t asked = drv::prompts().size();
  EXPECT_TRUE(run_command(914));
  EXPECT_EQ(drv::prompts().size(), asked);
  EXPECT_EQ(started(), 0u);
  fs::rename(set + ".away", set);
  // Two boxes follow each other and their titles differ by a closing blank alone: the first
  // announces the restart, the second asks whether to quit.
  drv::answer_button("Vantor message:", 1);
  drv::answer_button("Vantor message: ", 2);  // "Do you really want to quit Vantor?": No
  EXPECT_TRUE(run_command(914));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/usr/bin/myedit", set}));
  // Compared as a whole list, which fixes the order of the two boxes and also shows that the
  // attempt without the file displayed none.
  EXPECT_EQ(boxes(), (std::vector<std::string>{" Restart Vantor to take into account changes in the " + set + " file",
                                               "Do you really want to quit Vantor?"}));
  EXPECT_TRUE(rw::window_exists(main_window));
  drv::answer_button("Vantor message:", 1);
  drv::answer_button("Vantor message: ", 1);  // Yes
  // Answered Yes this time, so the main window is gone afterwards; nothing that needs it may be
  // added below.
  edit_vantor_set();
  EXPECT_FALSE(rw::window_exists(main_window)) << "the program ends";
  // One start from each answered round: the editor is opened whether or not the user then quits.
  EXPECT_EQ(started(), 2u);
}

TEST_F(VantorSysApps, TheCompiledHelpFileIsNotShownHereAndSaysSo) {
  start();
  // None: nothing.
  const std::size_t asked = drv::prompts().size();
  // The help file is missing, and the command still reports itself as handled.
  EXPECT_TRUE(run_command(1126));
  EXPECT_EQ(drv::prompts().size(), asked);
  // The contents play no part in what is checked: the file's presence alone turns the silent case
  // into one box with its full path.
  write_file(dir->file("vantor.hlp"), "?_\n");
  drv::answer_button("Help", 1);
  EXPECT_TRUE(run_command(1126));
  ASSERT_EQ(drv::prompts().size(), asked + 1);
  EXPECT_EQ(boxes().back(), "The help file " + dir->file("vantor.hlp") +
                                " is a compiled help file (.hlp), a format that cannot be shown on this system.");
  EXPECT_EQ(started(), 0u);
}

TEST_F(VantorSysApps, AViewerGetsANameOfBlanksQuotesAndCommandsAsOneArgument) {
  start();
  const std::string viewer = dir->file("my viewer");
  // The script writes the number of its arguments and the first of them into a file beside itself.
  // A name split at its blanks would give a count above 1.
  write_file(viewer, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/arguments.txt\"\n");
  fs::permissions(viewer, fs::perms::owner_all);
  // The name holds a blank, both kinds of quote, a semicolon and a command substitution,
  // characters a shell would act on if the name were pasted into a command line.
  const std::string file = dir->file("a b'c\";d $(touch pwned).pdf");
  write_file(file, "%PDF");
  vp.system_PDF_reader = "\"" + viewer + "\"";
  vp.scroll_name(SCROLL_SELECTED) = vp.current_file_name = file;
  // From here a start really launches the program; the switch is turned back right after the call
  // so that recording alone is again in force.
  drv::run_processes(true);
  run_viewer("PDF");
  drv::run_processes(false);
  const std::string answer = dir->file("arguments.txt");
  // The viewer runs on its own, so the test waits for its output, up to 400 times 25 ms, or 10
  // seconds. The first line, "1" and its newline, fills positions 0 and 1; a newline found from
  // position 2 on means that the second line is complete.
  for (int k = 0; k < 400 && read_file(answer).find('\n', 2) == std::string::npos; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(read_file(answer), "1\n" + file + "\n");
  // The file would appear if the substitution in the name had been carried out in this folder.
  EXPECT_FALSE(fs::exists(dir->file("pwned")));
}
