// Outside programs, the environment report, the small services and the
// numerics of the pattern operations.
#include <cmath>

#include "command_dispatcher.h"
#include "pattern_numerics.h"
#include "program_services.h"
#include "text_documents.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Checks what the program hands to the outside and computes for itself: the argument vectors and
// directories of started programs, the texts of its boxes, the files its small services write, and
// the numerics on tables worked out by hand. Menu commands go through rw_control, as a choice by
// the user would, while other routines are called directly. Starts and prompts are recorded in
// lists that grow during a test, so checks look at the end of a list or compare its size before
// and after. Answers must be scripted before the call that asks.
class VantorOutside : public Started_Test {
 protected:
  void start(const std::string& settings = "") {
    start_in("outside", settings);
    open_main_window();
  }
  bool command(int id) {
    int c = id, w = menu_module().fenetre_principale, p = 0, l = 0;
    return rw_control(c, w, p, l);
  }
  // With nothing started an empty record comes back, since back() on an empty list is undefined; a
  // comparison of argv then fails in the ordinary way.
  drv::Process_Record last() { return drv::processes().empty() ? drv::Process_Record{} : drv::processes().back(); }
};

}  // namespace

TEST_F(VantorOutside, TheCommandsStartArgumentVectorsInTheirDirectories) {
  start();
  fs::create_directories(dir->file("data"));
  vp.data_directory = dir->file("data") + "/";
  EXPECT_TRUE(command(902));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"xdg-open", dir->file("data") + "/"}));
  EXPECT_TRUE(command(901));
  EXPECT_EQ(last().argv, std::vector<std::string>{"x-terminal-emulator"});
  // The terminal gets no argument and learns the folder from its start directory alone. Path
  // equality compares element by element, so a final separator would count as a difference: the
  // recorded directory has none.
  EXPECT_EQ(fs::path(last().directory), fs::path(dir->file("data")));
  EXPECT_EQ(fs::current_path(), dir->path) << "the directory is the program's again";
  EXPECT_TRUE(command(927));
  EXPECT_EQ(last().argv, std::vector<std::string>{dir->path.string() + "/morvet"});
  // Both the variable and the stored path must go, or the program's directory would still be known
  // and put before the name.
  unsetenv("VANTOR");
  vp.vantor_path_name.clear();
  EXPECT_TRUE(command(927));
  EXPECT_EQ(fs::path(last().argv.front()).filename(), "morvet") << "by its name, beside vantor or on the path";
  for (int id : {928, 929, 2021, 2022}) EXPECT_TRUE(command(id));
  const auto& p = drv::processes();
  // The indices below subtract up to 4 from an unsigned size, which would wrap round on a shorter
  // list.
  ASSERT_GE(p.size(), 4u);
  EXPECT_EQ(fs::path(p[p.size() - 4].argv.front()).filename(), "gkelvra");
  EXPECT_EQ(fs::path(p[p.size() - 3].argv.front()).filename(), "gorvex");
  EXPECT_EQ(fs::path(p[p.size() - 2].argv.front()).filename(), "tpx");
  EXPECT_EQ(fs::path(p[p.size() - 1].argv.front()).filename(), "sorvan");
  EXPECT_EQ(p[p.size() - 1].program, SORVAN_PROGRAM) << "found in its folder of the build tree";
  vp.link_exe(2) = "/opt/x/tool -v \"a b\"";
  EXPECT_TRUE(command(2024));
  // Blanks separate the arguments and double quotes hold one together, then vanish: the command
  // text gives three entries, the last being a b.
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/opt/x/tool", "-v", "a b"}));
  // A program that cannot start: the kit's report.
  drv::script_start_failure();
  drv::answer_button("Error", 1);
  EXPECT_TRUE(command(928));
  EXPECT_EQ(drv::prompts().back().message, "Unable to spawn process: " + p.back().argv.front());
}

TEST_F(VantorOutside, TheRoutesOfTheRunKinds) {
  start();
  fs::create_directories(dir->file("data"));
  vp.data_directory = dir->file("data") + "/";
  std::vector<std::string> arguments;
  vp.version(5) = "Windows version";
  // The optional file name becomes the last argument; the next call leaves it out and the vector
  // holds the program alone.
  execute(5, "/opt/p/prog", arguments, std::string("input.dat"));
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/opt/p/prog", "input.dat"}));
  EXPECT_EQ(fs::path(last().directory), dir->path);
  execute(5, "/opt/p/prog", arguments);
  EXPECT_EQ(last().argv, std::vector<std::string>{"/opt/p/prog"});
  vp.version(5) = "dos version";  // a lower-case first letter: windowed
  execute(5, "/opt/p/prog", arguments);
  EXPECT_EQ(fs::path(last().directory), dir->path);
  // A console program: its arguments asked, started in the data directory.
  vp.version(5) = "DOS version (2)";
  // The count decides how many files are asked for. They are chosen by full path but passed by
  // bare name, which works because the program starts in the data directory that holds them.
  vp.nb_dos_arg(5) = 2;
  for (const char* name : {"arg1", "arg2"}) write_file(dir->file("data") + "/" + name, "x\n");
  drv::answer_file("Select argument 1 for \"/opt/p/console\": ", dir->file("data") + "/arg1");
  drv::answer_file("Select argument 2 for \"/opt/p/console\": ", dir->file("data") + "/arg2");
  execute(5, "/opt/p/console", arguments);
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/opt/p/console", "arg1", "arg2"}));
  EXPECT_EQ(fs::path(last().directory), fs::path(dir->file("data")));
  EXPECT_FALSE(fs::exists(dir->file("jzx_temp.bat"))) << "no batch file: the start is an argument vector";
  // A cancelled choice starts nothing.
  const std::size_t started = drv::processes().size();
  drv::answer_button("Select argument 1 for \"/opt/p/console\": ", rw::IDCANCEL);
  execute(5, "/opt/p/console", arguments);
  EXPECT_EQ(drv::processes().size(), started);
  // The editor: [editor, file].
  vp.my_editor = "/usr/bin/myedit";
  vp.version(vp.num_edit) = "Windows version";
  edition_fichier("notes.txt");
  EXPECT_EQ(last().argv, (std::vector<std::string>{"/usr/bin/myedit", "notes.txt"}));
}

TEST_F(VantorOutside, TheEnvironmentReport) {
  start();
  unsetenv("VANTOR");
  // The value ends with a separator and the report shows it without one.
  setenv("PRADEX", (dir->path.string() + "/suite/").c_str(), 1);
  drv::answer_button("Vantor message: Environment variables:", 1, true);
  EXPECT_TRUE(command(1124));
  EXPECT_EQ(drv::prompts().back().message, "\n VANTOR:  not defined\n PRADEX:   " + dir->path.string() + "/suite");
  EXPECT_FALSE(vp.vantor_getenv);
  setenv("VANTOR", (dir->path.string() + "/").c_str(), 1);
  // The report also reads the variables afresh: with VANTOR now set, the stored path takes its
  // value without the final separator.
  EXPECT_TRUE(command(1124));
  EXPECT_EQ(vp.vantor_path_name, dir->path.string());
  drv::answer_button("Vantor message: OS Information", 1);
  get_operating_system();
  EXPECT_EQ(drv::prompts().back().message, "Your operating system is");
}

TEST_F(VantorOutside, BufferFilesOfOneExtension) {
  start();
  // The files are made from 12 down to 1, so the expected order cannot be that of creation. Names
  // are sorted as text, which puts scan10 before scan2, and other.xy stays out.
  for (int k = 12; k >= 1; --k) write_file(dir->file("scan" + std::to_string(k) + ".dat"), "1 2\n");
  write_file(dir->file("other.xy"), "1 2\n");
  answer_typed("Vantor: create buffer file", 2, "*.dat");
  drv::answer_button("Vantor", 1);
  drv::answer_button("", rw::IDNO);
  EXPECT_TRUE(command(1001));
  const auto& p = drv::prompts();
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p[p.size() - 2].message, " data.buf buffer file has been created (  12 with files extension = *.dat).");
  EXPECT_EQ(p.back().message, "Edit buffer file ?");
  std::string expected;
  for (const char* n : {"scan1.dat", "scan10.dat", "scan11.dat", "scan12.dat", "scan2.dat", "scan3.dat", "scan4.dat",
                        "scan5.dat", "scan6.dat", "scan7.dat", "scan8.dat", "scan9.dat"})
    expected += std::string(n) + "\n";
  EXPECT_EQ(read_file(dir->file("data_dat.buf")), expected);
  // No file of the extension: the box, no file and no question.
  answer_typed("Vantor: create buffer file", 2, "*.xyz");
  drv::answer_button("Vantor", 1);
  const std::size_t asked = drv::prompts().size();
  create_buffer_file();
  // The dialog for the pattern is itself recorded as a prompt, hence 2 with the box that follows,
  // and 1 after the cancel further down.
  EXPECT_EQ(drv::prompts().size(), asked + 2) << "the question and the box alone";
  EXPECT_EQ(drv::prompts().back().message, " no data file with *.xyz extension in the current folder !");
  EXPECT_FALSE(fs::exists(dir->file("data_xyz.buf")));
  // A pattern that names another folder is refused.
  answer_typed("Vantor: create buffer file", 2, "*../../x");
  drv::answer_button("Vantor", 1);
  create_buffer_file();
  EXPECT_EQ(drv::prompts().back().message,
            "! The extension *../../x is refused: give a pattern of the current folder such as *.dat !");
  // A cancelled dialog does nothing.
  const std::size_t now = drv::prompts().size();
  drv::answer_button("Vantor: create buffer file", rw::IDCANCEL);
  create_buffer_file();
  EXPECT_EQ(drv::prompts().size(), now + 1) << "the question alone";
}

TEST_F(VantorOutside, BlankLinesRemovedFromACopy) {
  start();
  for (const char* name : {"scan.dat", "README"}) {
    write_file(dir->file(name), "  first  \n\n   \nsecond\t\n\nlast");
    drv::answer_file("Select a particular file:", dir->file(name));
    drv::answer_button("Vantor", 1);
    remove_empty_lines();
  }
  // A line of blanks counts as empty. Trailing blanks go but the tab after second stays, leading
  // blanks are kept, and the last line gains a newline. The suffix goes before the extension, or
  // at the end of a name without one.
  EXPECT_EQ(read_file(dir->file("scan_noemptylines.dat")), "  first\nsecond\t\nlast\n");
  EXPECT_EQ(read_file(dir->file("README_noemptylines")), "  first\nsecond\t\nlast\n");
  EXPECT_EQ(drv::prompts().back().message, "README_noemptylines has been created (all empty lines have been removed).");
  // A copy that cannot be made: the box naming it.
  fs::create_directories(dir->file("x_noemptylines.txt"));
  write_file(dir->file("x.txt"), "a\n");
  drv::answer_file("Select a particular file:", dir->file("x.txt"));
  drv::answer_button("Vantor", 1);
  remove_empty_lines();
  EXPECT_EQ(drv::prompts().back().message, "! The file " + dir->file("x_noemptylines.txt") + " cannot be created !");
}

TEST_F(VantorOutside, SmallServices) {
  start();
  // 13 * 3600 + 5 * 60 + 7 + 250 / 1000 = 47107.25.
  EXPECT_FLOAT_EQ(seconds_of_day(13, 5, 7, 250), 47107.25f);
  float t = -1.0f;
  get_time(t);
  EXPECT_GE(t, 0.0f);
  EXPECT_LT(t, 86400.0f);
  vp.Xmini = 5, vp.Xmaxi = 50, vp.Ymini = -1, vp.Ymaxi = 900;
  vp.zoom = true;
  vp.grad_auto_X = vp.auto_last_grad_Y = false;
  init_grad();
  EXPECT_EQ(vp.zoom_Xmin, 5.0f);
  EXPECT_EQ(vp.zoom_Ymax, 900.0f);
  EXPECT_FALSE(vp.zoom);
  EXPECT_TRUE(vp.grad_auto_X && vp.auto_last_grad_Y);
  // The counter n is raised by the call and not reset, so it goes to 1 here and to 2 in the next
  // call, where it gives the row written.
  int n = 0;
  vp.sup_file = false;
  create_selected_hkl_file(1, n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(vp.sup, 0);
  vp.sup_file = true;
  vp.Npat = 1;  // the supplementary pattern is the next one
  vp.num_file_on_screen = 1;
  vp.X(3, 1) = 12.5f;
  vp.Y(3, 1) = 300.0f;
  create_selected_hkl_file(3, n);
  EXPECT_EQ(n, 2);
  // Point 3 of pattern 1 lands in row n = 2 of pattern Npat + 1 = 2. The first index is the point,
  // the second the pattern.
  EXPECT_EQ(vp.X(2, 2), 12.5f);
  EXPECT_EQ(vp.MIC_pattern(2).color, 255);
  EXPECT_EQ(vp.MIC_pattern(2).style, 0);
}

TEST(VantorMath, SplineDerivativeSmoothingAndSort) {
  const std::vector<float> x{0, 1, 2, 3}, line{1, 3, 5, 7};
  std::vector<float> y2(4);
  derivee_seconde(x, line, 4, y2);
  for (float v : y2) EXPECT_NEAR(v, 0.0f, 1e-6f);
  float y = 0;
  splint(x, line, y2, 4, 5.0f, y);
  EXPECT_NEAR(y, 11.0f, 1e-5f);
  const std::vector<float> close{0.0f, 5.0e-7f}, yc{1, 2}, z2{0, 0};
  // The -7 is a marker that shows whether the output was written.
  y = -7.0f;
  splint(close, yc, z2, 2, 0.2e-6f, y);
  EXPECT_EQ(y, -7.0f) << "an interval narrower than 1.0e-6 leaves the output";
  const std::vector<float> xs{1, 2, 3, 4}, sq{1, 4, 9, 16};
  std::vector<float> d2(4), d1(4);
  derivee_seconde(xs, sq, 4, d2);
  derivee_premiere(xs, sq, 4, d1, d2);
  // Each end value of the second derivative is minus half its neighbour, not the zero of a natural
  // spline. The first derivatives are the routine's own numbers, not the exact 2, 4, 6 and 8 of
  // the parabola, so a change of end condition shows here.
  const float second[] = {-1.3333f, 2.6667f, 2.6667f, -1.3333f}, first[] = {3.1667f, 3.75f, 6.25f, 6.8333f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(d2[i], second[i], 1e-4f);
    EXPECT_NEAR(d1[i], first[i], 1e-4f);
  }
  // Equal abscissae: the neighbouring interval gives a finite derivative.
  const std::vector<float> xe{0, 1, 1, 2}, ye{0, 2, 2, 4}, ze(4, 0.0f);
  std::vector<float> de(4, -1.0f);
  derivee_premiere(xe, ye, 4, de, ze);
  for (float v : de) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(v, 2.0f, 1e-5f);
  }
  // Both abscissae are equal, so no slope exists; the result must be 0 and neither the -1 put in
  // before nor a division by zero.
  const std::vector<float> one_point{3, 3}, flat{1, 1}, z(2, 0.0f);
  std::vector<float> dz(2, -1.0f);
  derivee_premiere(one_point, flat, 2, dz, z);
  EXPECT_EQ(dz, (std::vector<float>{0.0f, 0.0f})) << "no interval of non-zero width";
  float yi = 0;
  interpolation_cubic_spline(x, line, 4, 1.5f, yi);
  EXPECT_NEAR(yi, 4.0f, 1e-5f);
  std::vector<float> peak(20, 0.0f), constant(20, 7.5f);
  // A single 32 in a row of zeros lays the weights bare: 1, 5, 10, 0, 10, 5 and 1 over 32, centred
  // on index 9. They add up to 32, so a constant table must come through unchanged, its ends
  // included.
  peak[9] = 32.0f;
  smoothing_proc(peak, 20, 1);
  const float expected[] = {1, 5, 10, 0, 10, 5, 1};
  for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(peak[static_cast<std::size_t>(6 + k)], expected[k]);
  smoothing_proc(constant, 20, 3);
  for (float v : constant) EXPECT_FLOAT_EQ(v, 7.5f);
  std::vector<float> keys{2, 2, 1}, values{10, 20, 30};
  std::vector<std::string> labels{"a", "b", "c"};
  // The sort exchanges entries and is not stable: the 1 at the end changes places with the first
  // 2, so c, b, a results and the two equal keys have swapped their order.
  classement_par_ordre_croissant(keys, values, 3, labels);
  EXPECT_EQ(keys, (std::vector<float>{1, 2, 2}));
  EXPECT_EQ(labels, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(values, (std::vector<float>{30, 20, 10}));
  std::vector<float> sorted{1, 2, 3}, with{4, 5, 6};
  std::vector<std::string> l2{"x", "y", "z"};
  classement_par_ordre_croissant(sorted, with, 3, l2);
  EXPECT_EQ(l2, (std::vector<std::string>{"x", "y", "z"}));
  // A strictly falling table comes out as the exchanges give it, every
  // companion with its key; only the first n move.
  std::vector<float> falling{5, 4, 3, 2, 1, 0}, f1{1, 2, 3, 4, 5, 6}, f2{7, 8, 9, 10, 11, 12};
  std::vector<std::string> fl{"a", "b", "c", "d", "e", "f"};
  std::vector<float> ex = falling, e1 = f1, e2 = f2;
  std::vector<std::string> el = fl;
  // The reference result comes from the plain exchange loops over the first 5 entries, with the
  // companions moved along with the keys.
  for (std::size_t i = 0; i + 1 < 5; ++i)
    for (std::size_t j = i + 1; j < 5; ++j)
      if (ex[j] < ex[i]) std::swap(ex[i], ex[j]), std::swap(e1[i], e1[j]), std::swap(e2[i], e2[j]),
                         std::swap(el[i], el[j]);
  classement_par_ordre_croissant(falling, f1, 5, fl, f2);
  EXPECT_EQ(falling, ex);
  EXPECT_EQ(f1, e1);
  EXPECT_EQ(fl, el);
  EXPECT_EQ(f2, e2);
  // The sixth key is the smallest, so it would come first if the count of 5 were not respected.
  EXPECT_EQ(falling.back(), 0.0f);
}
