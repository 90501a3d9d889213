// Every kind of file a run writes, made unwritable as a user meets it: a
// folder of that name (the file cannot be opened) or the full device behind
// it (a full disk). Whichever it is, the run names the file, ends with a
// failure status, keeps its control file as it was and leaves the refined
// values in <code>.new, which the screen says; a file that the run opens
// before it refines anything stops it there, naming the file, with nothing
// refined to save. The same runs without the fault write the file and end
// normally, rewriting their control file.
#include <gtest/gtest.h>

#include <sys/stat.h>      // mknod, S_IFCHR
#include <sys/sysmacros.h>  // makedev

#include <algorithm>
#include <string>
#include <vector>

#include "console_end_to_end.h"

namespace {

using namespace tlvr::engine::console_test;

const std::string demo_pcr = file_text(demo_dir / "silicon.pcr");
const std::string demo_dat = file_text(demo_dir / "silicon.dat");
const std::string demo_job2_pcr = file_text(demo_dir / "silicon_job2.pcr");

// The demo's lines of flags and of its phase (from 1).
constexpr int job_line = 3, output_line = 6, phase_line = 27;
// Their fields (from 1).
enum Job_Field { Dum = 8 };
enum Output_Field { Ipr = 1, Ppl = 2, Ls2 = 7, Prf = 10, Rpa = 12, Sym = 13, Hkl = 14, Fou = 15 };
enum Phase_Field { Jbt = 7, More = 15 };

struct Field {
  int line, token;
  const char* value;
};

// The demo with fields changed and, with `more` (further_flags), the
// phase's line of further flags after its flag line.
std::string demo_with(const std::vector<Field>& fields, const std::string& more = "") {
  std::string text = demo_pcr;
  for (const Field& f : fields) text = with_field(text, f.line, f.token, f.value);
  return more.empty() ? text : with_further_flags(text, more);
}

// The demo as a profile matching (Jbt 2): no scale and no atom refined, the
// other codes numbered again from 1.
std::string profile_matching(std::string text) {
  text = with_field(text, phase_line, Jbt, "2");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"      9    !Number", "      7    !Number"},
           {"  0.00000   21.0", "  0.00000   11.0"},
           {"     41.00      51.00", "     21.00      31.00"},
           {"    0.00     0.00     0.00    91.00      0.00", "    0.00     0.00     0.00     0.00      0.00"},
           {"    11.00000     0.000", "     0.00000     0.000"},
           {"     61.000     71.000     81.000", "     41.000     51.000     61.000"},
           {"   31.00000   31.00000   31.00000", "   71.00000   71.00000   71.00000"}})
    text = replaced(text, from, to);
  return text;
}

struct Output_Case {
  const char* kind;
  std::string code;     // the control file's code
  std::string pcr;      // its text
  bool needs_data;      // the demo's silicon.dat beside it
  std::string output;   // the file made unwritable
  bool opened_first = false;  // opened before the refinement
  std::string data = "silicon.dat";  // the data file's name, given on the command line when another
  bool left_by_clean_run = true;     // the output is there after the run without the fault
};

std::vector<Output_Case> output_cases() {
  const std::string tof = file_text(fs::path(PX2K_EXAMPLES_DIR) / "time_of_flight_calc.pcr");
  const auto flag = [](int token, const char* value) { return Field{output_line, token, value}; };
  // The calculated neutron pattern of MnO and its antiferromagnetic order,
  // rewritten in place (Pcr 1).
  const std::string magnetic =
      with_field(filled(magnetic_pcr, magnetic_values({{"job", "3"}, {"ncy", " 1"}, {"refined", "0"}, {"scale", "3.0000"},
                                                       {"c_scale", " 0.000"}, {"rx", "4.00000"}, {"c_rx", "  0.00"}})),
                 5, 5, "1");
  std::vector<Output_Case> cases = {
      {"listing", "silicon", demo_pcr, true, "silicon.out", true},
      {"summary", "silicon", demo_pcr, true, "silicon.sum", true},
      {"profile file", "silicon", demo_pcr, true, "silicon.prf"},
      {"scene file", "silicon", demo_pcr, true, "silicon1.pxt"},
      {"scene file of every cycle", "silicon", demo_with({flag(Ls2, "5")}), true, "silicon1.pxt"},
      {"IGOR file", "silicon", demo_with({flag(Prf, "2")}), true, "silicon.prf"},
      {"plot file 1", "silicon", demo_with({flag(Prf, "4")}), true, "silicon.pl1"},
      {"plot file 2", "silicon", demo_with({flag(Prf, "4")}), true, "silicon.pl2"},
      {"Grace file", "silicon", demo_with({flag(Prf, "7")}), true, "silicon.agr"},
      {"background file", "silicon", demo_with({flag(Ppl, "2")}), true, "silicon.bac"},
      {"difference file", "silicon", demo_with({flag(Ppl, "4")}), true, "silicon.bac"},
      {"phase-contribution file", "silicon", demo_with({flag(Ipr, "2")}), true, "silicon1.sub"},
      {"profile-points file", "silicon", demo_with({flag(Ipr, "-1")}), true, "silicon.spr"},
      {"CIF report", "silicon", demo_with({flag(Rpa, "-1")}), true, "silicon.cif"},
      {"VESTA file", "silicon", demo_with({flag(Rpa, "-1")}), true, "silicon.vesta"},
      {"powder CIF", "silicon", demo_with({flag(Rpa, "-1")}), true, "silicon_prof.cif"},
      {"sequential results", "silicon", demo_with({flag(Rpa, "-3")}), true, "silicon.seq"},
      {"results file", "silicon", demo_with({flag(Rpa, "1")}), true, "silicon.rpa", true},
      {"reflection summary", "silicon", demo_with({flag(Rpa, "2")}), true, "silicon.sav"},
      {"symmetry file", "silicon", demo_with({flag(Sym, "1")}), true, "silicon.sym", true},
      {"reflection file", "silicon", demo_with({flag(Hkl, "1")}), true, "silicon.hkl"},
      {"Fourier file", "silicon", demo_with({flag(Fou, "1")}), true, "silicon.fou"},
      {"SHELX file", "silicon", demo_with({flag(Fou, "2")}), true, "silicon.ins"},
      {"Fourier-program input", "silicon", demo_with({flag(Fou, "3")}), true, "silicon.inp"},
      {"charge-flipping input", "silicon", demo_with({flag(Fou, "7")}), true, "silicon.spf"},
      {"maximum-entropy input", "silicon", demo_with({flag(Fou, "7")}), true, "edma.input"},
      {"atom-coordinate file", "silicon", demo_with({}, further_flags(0, 1)), true, "silicon1.atm"},
      {"QZF file", "silicon", demo_with({}, further_flags(0, 4)), true, "silicon_1.qzf"},
      {"distance file", "silicon", demo_with({}, further_flags(0, 4)), true, "silicon_1.dis"},
      {"distance CIF", "silicon", demo_with({flag(Rpa, "-1")}, further_flags(0, 3)), true, "silicon_1_dis.cif"},
      {"structure-drawing file", "silicon", demo_with({}, further_flags(1, 0)), true, "silicon1.sch"},
      {"reflections of a profile matching", "silicon", profile_matching(demo_pcr), true, "silicon1.hkl"},
      {"extracted intensities", "silicon", profile_matching(demo_with({}, further_flags(11, 0))), true,
       "silicon1_cltr.int"},
      {"structure-solution cell file", "silicon", profile_matching(demo_with({}, further_flags(12, 0))), true,
       "silicon.cdr"},
      {"structure-solution intensities", "silicon", profile_matching(demo_with({}, further_flags(12, 0))), true,
       "silicon.pow"},
      {"simulated pattern", "silicon_job2", with_field(with_field(demo_job2_pcr, 5, Dum, "1"), 8, 5, "1"), false, "silicon_job2.sim"},
      {"magnetic CIF", "mno", magnetic, false, "mno2.mcif"},
      {"magnetic reflections", "mno", magnetic, false, "mno2.hkl"},
      {"time-of-flight resolution table", "time_of_flight_calc", tof, false, "time_of_flight_calc_tof.irf"},
      {"background file of a data file of another name", "silicon", demo_with({flag(Ppl, "2")}), true, "silicon.bac",
       false, "other.dat"},
      {"restraints file", "silicon", demo_with({}, further_flags(0, 3)), true, "TLVR_Restraints_1.tpcr"},
      {"partial control file", "silicon", demo_pcr, true, "silicon.pcr.partial", false, "silicon.dat", false},
  };
  return cases;
}

// The file left in place of the output: a folder of its name with a file in
// it, an empty folder, or a link to the full device.
enum class Fault { folder, empty_folder, full_disk };

struct Case_Run {
  Program_Directory dir;
  Program_Result result;
  Case_Run(const Output_Case& c, std::optional<Fault> fault) {
    dir.write(c.code + ".pcr", c.pcr);
    if (c.needs_data) dir.write(c.data, demo_dat);
    if (fault == Fault::folder) fs::create_directories(dir.run() / c.output / "inside");
    if (fault == Fault::empty_folder) fs::create_directories(dir.run() / c.output);
    if (fault == Fault::full_disk) fs::create_symlink("/dev/full", dir.run() / c.output);
    std::vector<std::string> arguments{c.code};
    if (c.data != "silicon.dat") arguments.push_back(c.data);
    result = dir.start(px2k, arguments);
  }
  bool says(const std::string& text) const { return result.output.find(text) != std::string::npos; }
  // The block of the listing with the final values and sigmas of the
  // refined parameters; empty when the listing has none.
  Lines final_values() const {
    const Lines out = lines_of(file_text(dir.run() / (code_of_listing + ".out")));
    const auto head = std::find_if(out.begin(), out.end(), [](const std::string& l) {
      return l.find("SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:") != std::string::npos;
    });
    Lines block;
    if (head == out.end()) return block;
    block.push_back(*head);
    // After the heading, its rule and a blank line: one line per parameter.
    for (auto l = head + std::min<std::ptrdiff_t>(3, out.end() - head);
         l != out.end() && l->find("->  Parameter number") != std::string::npos; ++l)
      block.push_back(*l);
    return block;
  }
  std::string code_of_listing;
};

TEST(ConsoleUnwritableOutputs, EveryOutputThatCannotBeWrittenFailsTheRunAndKeepsTheControlFile) {
  const bool full_device = fs::exists("/dev/full");
  for (const Output_Case& c : output_cases()) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.output);
    // The final values and sigmas the run without the fault lists.
    Lines final_values;
    {
      // Without the fault: the file is written, the run ends normally and
      // the control file is rewritten in place.
      Case_Run clean(c, std::nullopt);
      clean.code_of_listing = c.code;
      EXPECT_EQ(clean.result.status, 0) << clean.result.output;
      EXPECT_EQ(fs::is_regular_file(clean.dir.run() / c.output), c.left_by_clean_run) << clean.result.output;
      EXPECT_FALSE(fs::exists(clean.dir.run() / (c.code + ".new")));
      EXPECT_NE(file_text(clean.dir.run() / (c.code + ".pcr")), c.pcr);
      EXPECT_FALSE(clean.says("could not be written")) << clean.result.output;
      final_values = clean.final_values();
    }
    for (const Fault fault : {Fault::folder, Fault::empty_folder, Fault::full_disk}) {
      if (fault == Fault::full_disk && !full_device) continue;
      SCOPED_TRACE(fault == Fault::folder         ? "a folder of its name"
                   : fault == Fault::empty_folder ? "an empty folder of its name"
                                                  : "the full device behind its name");
      Case_Run run(c, fault);
      run.code_of_listing = c.code;
      EXPECT_NE(run.result.status, 0) << run.result.output;
      EXPECT_EQ(file_text(run.dir.run() / (c.code + ".pcr")), c.pcr);
      // Nothing the run did not make is removed, nor anything written under
      // the data file's name in the output's place.
      const fs::path put = run.dir.run() / c.output;
      if (fault == Fault::folder) {
        EXPECT_TRUE(fs::exists(put / "inside"));
      }
      if (fault == Fault::empty_folder) {
        EXPECT_TRUE(fs::is_directory(put));
      }
      if (fault == Fault::full_disk) {
        EXPECT_TRUE(fs::is_symlink(put));
      }
      EXPECT_FALSE(fs::exists(run.dir.run() / "other.bac"));
      // A file the run tries again in every cycle is said once.
      const Lines screen = run.result.lines();
      EXPECT_LE(std::count(screen.begin(), screen.end(), " => Error opening file: " + c.output), 1)
          << run.result.output;
      if (c.opened_first && fault != Fault::full_disk) {
        EXPECT_TRUE(run.says(" => Error opening file: " + c.output)) << run.result.output;
        EXPECT_FALSE(fs::exists(run.dir.run() / (c.code + ".new")));
        continue;
      }
      EXPECT_TRUE(run.says(" => The output " + c.output + " could not be written")) << run.result.output;
      EXPECT_TRUE(run.says("the control file " + c.code + ".pcr is kept as it was; the refined parameters are in " +
                           c.code + ".new"))
          << run.result.output;
      EXPECT_FALSE(run.says("could not be saved")) << run.result.output;
      const std::string saved = file_text(run.dir.run() / (c.code + ".new"));
      EXPECT_EQ(saved.substr(0, saved.find('\n')), c.pcr.substr(0, c.pcr.find('\n')));
      EXPECT_NE(saved.find("!Number of refined parameters"), std::string::npos);
      // The final values and their sigmas are listed all the same.
      if (c.output != c.code + ".out") {
        EXPECT_EQ(run.final_values(), final_values) << run.result.output;
      }
    }
  }
}

// With the profile file and the .new both unwritable the screen tells one
// story: the control file is kept, and the refined parameters could not be
// saved; it never says first that they are in the .new.
TEST(ConsoleUnwritableOutputs, ProfileAndNewFileBothUnwritableTellOneStory) {
  Program_Directory dir;
  dir.write("silicon.pcr", demo_pcr);
  dir.write("silicon.dat", demo_dat);
  for (const char* name : {"silicon.prf", "silicon.new"}) fs::create_directories(dir.run() / name / "inside");
  const Program_Result run = dir.start(px2k, {"silicon"});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), demo_pcr);
  EXPECT_EQ(run.output.find("the refined parameters are in"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" => The output silicon.prf could not be written: the control file silicon.pcr is kept as "
                            "it was; the refined parameters could not be saved: Error opening file: silicon.new"),
            std::string::npos)
      << run.output;
  for (const char* name : {"silicon.prf", "silicon.new"}) EXPECT_TRUE(fs::exists(dir.run() / name / "inside"));
}

// A control file that writes its values to <code>.new (Pcr 2), whose name
// links to a device node: the text goes into the device, which stays the
// node it was. A full device (one of our own, the major and minor numbers of
// /dev/full, made where the system lets us) fails the write: the run says
// so and ends with a failure status; the node is never replaced by a file.
TEST(ConsoleUnwritableOutputs, ADeviceUnderTheNameOfTheNewFileIsWrittenIntoNeverReplaced) {
  Program_Directory dir;
  const fs::path node = dir.run() / "full_device";
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "no device node can be made here";
  const std::string pcr = with_field(demo_pcr, output_line, 5, "2");
  dir.write("silicon.pcr", pcr);
  dir.write("silicon.dat", demo_dat);
  fs::create_symlink(node, dir.run() / "silicon.new");
  // Run once, as it stands: a copy of the folder for another thread count
  // would hold no device node.
  const Program_Result run = dir.start_within(px2k, {"silicon"}, 120, RLIM_INFINITY);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(node))) << "the device node was replaced";
  EXPECT_TRUE(fs::is_symlink(dir.run() / "silicon.new"));
  EXPECT_FALSE(fs::exists(dir.run() / "full_device.partial"));
  EXPECT_EQ(file_text(dir.run() / "silicon.pcr"), pcr);
  EXPECT_NE(run.output.find("silicon.new"), std::string::npos) << run.output;
}

}  // namespace
