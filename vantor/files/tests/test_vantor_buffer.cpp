// The buffer list of data files: its header, its names and where the list ends.
#include "pattern_loader.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

// Each call of read() writes the text as a list file, loads it and returns the paths of the
// patterns it set up, so a test can compare whole lists.
class VantorBuffer : public Started_Test {
 protected:
  std::vector<std::string> read(const std::string& text) {
    write_file(dir->file("series.buf"), text);
    vp.current_file_name = dir->file("series.buf");
    vp.data_directory = dir->path.string() + "/";
    // Cleared so that a list without a title cannot pass on the title of the list before it.
    vp.legend_buf_text.clear();
    lecture_fichier_tampon();
    std::vector<std::string> out;
    for (int k = 1; k <= vp.nb_pattern_to_plot; ++k) out.push_back(vp.data_file(k).path);
    return out;
  }
};

}  // namespace

TEST_F(VantorBuffer, ListsAsATable) {
  start_in("buffer", "[OPTIONS]\n");
  const std::string d = dir->path.string() + "/";
  struct Case {
    std::string text, title;
    std::vector<std::string> paths;
  };
  // The rows fix these rules: a title keeps all but one blank after its keyword; an empty line or
  // one starting with "--" ends the list; an unquoted name stops at its first blank, a quoted one
  // keeps it; an absolute path gets no directory in front. An empty file is still a successful
  // load.
  const std::vector<Case> cases = {
      {"! a series\nTITLE  Series A\n a1.dat\na2.dat  first\na3.dat\n", " Series A", {d + "a1.dat", d + "a2.dat", d + "a3.dat"}},
      {"COMMENT  two\n\na1.dat\na2.dat\n", " two", {}},
      {"# names\nmy file.dat\n'my file.dat'\n", "", {d + "my", d + "my file.dat"}},
      {"/data/elsewhere/b1.dat\nb2.dat\n-- end\nb3.dat\n", "", {"/data/elsewhere/b1.dat", d + "b2.dat"}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read(c.text), c.paths);
    EXPECT_TRUE(vp.Lecture_ok);
    EXPECT_TRUE(vp.fichier_tampon);
    EXPECT_EQ(vp.legend_buf_text, c.title);
  }
  // Three names, then the list stops at the store's size.
  vp.MaxCourbes = 2;
  EXPECT_EQ(read("a1.dat\na2.dat\na3.dat\n").size(), 2u);
  EXPECT_FALSE(vp.sup_file);
}

TEST_F(VantorBuffer, AMissingListSaysSoAndChangesNothing) {
  start_in("buffer", "[OPTIONS]\n");
  vp.nb_pattern_to_plot = 0;
  vp.current_file_name = dir->file("none.buf");
  // The answer is set up before the call, because the box opens while the list is being loaded.
  drv::answer_button("Vantor message:", 1);
  lecture_fichier_tampon();
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_EQ(drv::prompts().back().message, "! ERROR OPENING THE " + dir->file("none.buf") + " FILE !");
  EXPECT_EQ(vp.nb_pattern_to_plot, 0);
}

TEST_F(VantorBuffer, AReflectionFileFillsTheSlotAfterThePatterns) {
  start_in("reflections", "[OPTIONS]\n");
  vp.nb_pattern_to_plot = 3;
  // A count no file here produces: the 2 expected below shows that slot 4, the one after three
  // patterns, was really filled.
  vp.nombre_de_points(4) = 7;
  write_file(dir->file("ticks.txt"), "! positions\n12.345 (1 1 0)\n  20.5\t(2 0 0) strong\n");
  vp.current_file_name = dir->file("ticks.txt");
  read_reflections_file();
  ASSERT_TRUE(vp.Lecture_ok);
  EXPECT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_FLOAT_EQ(vp.X(1, 4), 12.345f);
  EXPECT_EQ(vp.H_ref(1).hkl, "(1 1 0)");
  EXPECT_FLOAT_EQ(vp.X(2, 4), 20.5f);
  // Everything after the separator, a blank or a tab, is kept as the label, not just the indices.
  EXPECT_EQ(vp.H_ref(2).hkl, "(2 0 0) strong");
  EXPECT_TRUE(vp.reflexion_file && vp.indices_hkl.write);
  EXPECT_FALSE(vp.write_position);
  // A line whose first field is not a number: "! Problem !", nothing changed.
  write_file(dir->file("bad.txt"), "30.0 (3 0 0)\n(1 1 1) 40.0\n");
  vp.current_file_name = dir->file("bad.txt");
  drv::answer_button("Vantor message:" + dir->file("bad.txt"), 1);
  read_reflections_file();
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_EQ(drv::prompts().back().message, "! Problem !");
  // The first line of bad.txt is valid, so an unchanged slot shows that nothing is stored until
  // every line has read.
  EXPECT_EQ(vp.nombre_de_points(4), 2);
  EXPECT_EQ(vp.H_ref(1).hkl, "(1 1 0)");
  // A position that is no finite number, named by its line.
  for (const std::string bad : {"nan", "1e39", "-inf"}) {
    SCOPED_TRACE(bad);
    // 1e39 is a valid decimal number but lies above the single-precision limit of about 3.4e38, so
    // it is refused like nan and -inf.
    write_file(dir->file("bad.txt"), "30.0 (3 0 0)\n" + bad + " (1 1 1)\n");
    drv::answer_button("Vantor message: ERROR in file " + dir->file("bad.txt"), 1);
    read_reflections_file();
    EXPECT_FALSE(vp.Lecture_ok);
    EXPECT_EQ(drv::prompts().back().message, "Error reading the position at line 2: it is not a finite number");
    EXPECT_EQ(vp.nombre_de_points(4), 2);
    EXPECT_FLOAT_EQ(vp.X(2, 4), 20.5f);
  }
  // Beyond the store's points, and with a full store.
  vp.MaxPoints = 1;
  // ticks.txt has two positions, one more than MaxPoints now allows.
  drv::answer_button("Vantor message:", 1);
  vp.current_file_name = dir->file("ticks.txt");
  read_reflections_file();
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_EQ(vp.nombre_de_points(4), 2);
  // With every pattern in use there is no slot after the last one, and the refusal comes under
  // another caption.
  vp.nb_pattern_to_plot = vp.MaxCourbes;
  drv::answer_button("Vantor Warning!", 1);
  read_reflections_file();
  EXPECT_FALSE(vp.Lecture_ok);
}
