// The buffer list of data files: its header, its names and where the list ends.
#include "jzx_file.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;

namespace {

class VantorBuffer : public Started_Test {
 protected:
  // Writes the text as a list file, reads it and returns the paths of the patterns set to plot,
  // numbered from 1.
  std::vector<std::string> read(const std::string& text) {
    write_file(dir->file("series.buf"), text);
    vp.current_file_name = dir->file("series.buf");
    vp.data_directory = dir->path.string() + "/";
    // Cleared because the cases share one store: a list without a title would otherwise show the
    // previous one's.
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
  // One blank after TITLE or COMMENT is dropped and the next kept. A blank line or "-- end" ends
  // the list, even before its first name. An unquoted name stops at its first blank, so "my
  // file.dat" gives "my". Absolute paths do not get the data directory put before them.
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
    // Holds for the empty file too: a list without names still counts as read.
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
  // Set up before the call, since the box opens during it.
  drv::answer_button("Vantor message:", 1);
  lecture_fichier_tampon();
  EXPECT_FALSE(vp.Lecture_ok);
  EXPECT_EQ(drv::prompts().back().message, "! ERROR OPENING THE " + dir->file("none.buf") + " FILE !");
  EXPECT_EQ(vp.nb_pattern_to_plot, 0);
}
