// The help, news, settings and About windows.
#include "command_dispatcher.h"
#include "text_documents.h"
#include "tlvr_gui_kit.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Each test calls start first, which opens the main window, then sends menu commands or calls a
// help routine directly. Results are read back from the kit's windows, the recorded prompts, the
// launched processes or the log file.
class VantorHelp : public Started_Test {
 protected:
  void start(const std::string& settings = "[OPTIONS]\nwrite_log_file = Y\n") {
    start_in("help", settings);
    open_main_window();
  }
  // Sends the menu id with the main window's handle and zeros for the other two arguments, so a
  // test goes through the dispatcher as a menu choice would.
  bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
  // Carriage returns are dropped so that the expected texts can be written with plain newlines.
  std::string text_of(int window) {
    std::string t = drv::editor_text(rw::kit_window(window)), out;
    for (char c : t)
      if (c != '\r') out += c;
    return out;
  }
  // The newest window of the kit's first face that shows text (handles
  // keep growing over the tests of a run).
  int newest_window_with_title(const std::string& title) {
    // Counting down makes the highest handle win when an earlier window had the same title. A
    // handle above 20000 would not be found, and 0 means no match.
    for (int w = 20000; w >= 1; --w)
      if (rw::window_exists(w) && drv::window_title(rw::kit_window(w)) == title) return w;
    return 0;
  }
};

}  // namespace

TEST_F(VantorHelp, PrintWithNothingLoadedWarnsAndLogs) {
  start();
  // The log may already hold text from the start, so its length is kept and only what the command
  // appends is compared.
  const std::size_t before = read_file(vp.log_file_name).size();
  // The answer is registered before the command because the box is raised while the command runs.
  drv::answer_button("VANTOR WARNING !", 1);
  EXPECT_TRUE(command(130));
  EXPECT_EQ(drv::prompts().back().message, "! No data on screen!");
  EXPECT_EQ(read_file(vp.log_file_name).substr(before),
            " \n > Print current plot\n  => WARNING: ! No data on screen!\n \n");
}

TEST_F(VantorHelp, TheSettingsWindowOrTheDimensionsInUse) {
  start();
  EXPECT_TRUE(command(1123));
  const int shown = newest_window_with_title("Vantor.set: vantor.set");
  ASSERT_NE(shown, 0);
  EXPECT_NE(text_of(shown).find("[OPTIONS]"), std::string::npos);
  // The same command now has no file to show, so it must take its other branch: a message, then a
  // window of dimensions.
  fs::remove(dir->file("vantor.set"));
  drv::answer_button("Vantor message:", 1);
  EXPECT_TRUE(command(1123));
  EXPECT_EQ(drv::prompts().back().message,
            "Vantor setting file (vantor.set) does not exist. Default parameters values will be used");
  EXPECT_FALSE(rw::window_exists(shown)) << "the settings window is replaced";
  const int drawing = newest_window_with_title("Vantor settings:");
  ASSERT_NE(drawing, 0);
  std::vector<std::string> texts;
  // This window is drawn rather than held in an editor, so its lines come from the recorded items,
  // in drawing order.
  for (const drv::Drawn_Item& i : drv::drawn_items(rw::kit_window(drawing)))
    if (!i.text.empty()) texts.push_back(i.text);
  // The padding is part of the check: 15, 200000 and 6000 all end in the same column.
  EXPECT_EQ(texts, (std::vector<std::string>{"!", "! dimensions of arrays",
                                             " Max_Patterns =     15! max. number of patterns",
                                             " Max_Points   = 200000! max. number of data points",
                                             " Max_Refl     =   6000! max. number of Bragg reflexions", "!",
                                             "! Sigma arrays: Y", "!"}))
      << "every pattern keeps its sigmas, whatever the settings say";
}

TEST_F(VantorHelp, GuidesInTheEditorAndTheirMissingFiles) {
  start();
  fs::create_directories(dir->file("docs"));
  write_file(dir->file("docs/vantor.new"), "news\n");
  vp.my_editor = "/usr/bin/myedit";
  vp.version(vp.num_edit) = "Windows version";
  EXPECT_TRUE(command(1117));
  // Stops the test here if nothing was launched, since back() on an empty list is undefined.
  ASSERT_FALSE(drv::processes().empty());
  EXPECT_EQ(drv::processes().back().argv,
            (std::vector<std::string>{"/usr/bin/myedit", dir->file("docs/vantor.new")}));
  drv::answer_button("Vantor message:", 1);
  EXPECT_TRUE(command(1110));
  EXPECT_EQ(drv::prompts().back().message, dir->file("docs/ito.ins") + " does not exist");
  // The engine's guide under PRADEX, one separator before "docs".
  setenv("PRADEX", (dir->path.string() + "/suite/").c_str(), 1);
  // The path already ends in a slash, and the suite directory is never created, so both calls
  // below must report a missing file.
  vp.pradex_path_name = dir->path.string() + "/suite/";
  drv::answer_button("Vantor message:", 1);
  edit_user_guide("pradex.ins");
  EXPECT_EQ(drv::prompts().back().message, dir->path.string() + "/suite/docs/pradex.ins does not exist");
  drv::answer_button("Vantor message:", 1);
  pradex_ins_affichage();
  // This routine's message ends with a blank, unlike the one from edit_user_guide.
  EXPECT_EQ(drv::prompts().back().message, dir->path.string() + "/suite/docs/pradex.ins does not exist ");
}

TEST_F(VantorHelp, HelpFileSectionsAndTheGuidesWithoutVantor) {
  start();
  fs::create_directories(dir->file("docs"));
  // The heading is indented here but asked for without its blanks. The window must keep the
  // indentation and the empty line, and stop before the closing heading.
  write_file(dir->file("docs/vantor.ins"),
             "6.8 Before\nskipped\n  6.9 Profile fitting\n  first line\n\n    indented\n6.10 Reload\nafter\n");
  vantor_ins_text("6.9 Profile fitting", "6.10 Reload");
  const int help = newest_window_with_title("Vantor.ins: " + dir->file("docs/vantor.ins"));
  ASSERT_NE(help, 0);
  EXPECT_EQ(text_of(help), "  6.9 Profile fitting\n  first line\n\n    indented\n");
  // An unknown opening heading still opens a window, with no text in it.
  vantor_ins_text("9.9 Missing", "6.10 Reload");
  EXPECT_FALSE(rw::window_exists(help)) << "replaced";
  EXPECT_EQ(text_of(newest_window_with_title("Vantor.ins: " + dir->file("docs/vantor.ins"))), "");
  // With no closing heading found, the text runs to the end of the file.
  vantor_ins_text("6.9 Profile fitting", "7.1 Missing");
  EXPECT_EQ(text_of(newest_window_with_title("Vantor.ins: " + dir->file("docs/vantor.ins"))),
            "  6.9 Profile fitting\n  first line\n\n    indented\n6.10 Reload\nafter\n");
  // Without VANTOR: the indexing guides do nothing, the help file is looked
  // for in the current directory.
  vp.vantor_path_name.clear();
  // An unchanged prompt count shows that the three guides return without even a missing-file
  // message.
  const std::size_t asked = drv::prompts().size();
  windic_ins_affichage();
  treor_ins_affichage();
  supercell_ins_affichage();
  EXPECT_EQ(drv::prompts().size(), asked);
  write_file(dir->file("vantor.ins"), "6.9 Profile fitting\nhere\n");
  vantor_ins_text("6.9 Profile fitting", "6.10 Reload");
  EXPECT_EQ(text_of(newest_window_with_title("Vantor.ins: vantor.ins")), "6.9 Profile fitting\nhere\n");
}

TEST_F(VantorHelp, TheAboutBoxHoldsOurOwnCredits) {
  start();
  drv::answer_button("About Vantor:", 1);
  const std::size_t before = read_file(vp.log_file_name).size();
  EXPECT_TRUE(command(1139));
  EXPECT_EQ(drv::prompts().back().message, about_vantor_text());
  EXPECT_EQ(about_vantor_text().find('@'), std::string::npos) << "no e-mail address";
  // rfind from position 0 can match only at the very start, so this checks that the text begins
  // with 30 blanks and the name.
  EXPECT_EQ(about_vantor_text().rfind(std::string(30, ' ') + "Vantor", 0), 0u);
  const std::string logged = read_file(vp.log_file_name).substr(before);
  // Only the blank lines around the logged entry are fixed, so the wording between them may
  // change.
  EXPECT_EQ(logged.rfind(" \n", 0), 0u);
  EXPECT_EQ(logged.substr(logged.size() - 2), " \n");
}
