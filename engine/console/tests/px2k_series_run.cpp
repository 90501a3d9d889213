// The console engine's front end with a recording double of the run for the
// sequential mode. The control file <code>.pcr is a few lines of our own:
//
//     phases 2              the number of phases
//     patterns 1            the number of patterns
//     chi2 1.234 12.34      the Chi2 left by the first, second ... run
//     run yy001.dat         one line added by each run that read the file
//
// Each run reads the file, says in a message line what it was given, how
// many runs the file had seen and whether an earlier run's listing is left, takes its Chi2 from the list by that count,
// writes the run's listing, summary, profile, per-phase reflection,
// microstructure and distance files, each naming the run's data file, and
// writes the control file back with its own "run" line added. A missing
// control file stops the program as the engine's run does.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_engine_console.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
using tlvr::at1;

void write_output(const std::string& name, const std::string& text) { std::ofstream(name) << text << "\n"; }

void recorded_series_run() {
  const std::string code = Control_Code;
  std::ifstream in(code + ".pcr");
  if (!in) Stop_Warning_Box(" => Error opening file: " + code + ".pcr Unit: 1", 1);
  std::vector<std::string> lines;
  std::vector<float> chi2;
  int phases = 1, patterns = 1, runs_before = 0;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "phases") words >> phases;
    if (key == "patterns") words >> patterns;
    if (key == "run") ++runs_before;
    for (float value; key == "chi2" && words >> value;) chi2.push_back(value);
  }
  in.close();

  Run_Flags.Nph = phases;
  Dimension_Limits.NPATT = patterns;
  const std::string data = at1(Data_Codes, 1) + at1(Data_Extensions, 1);
  if (Multi_Pattern_Run)
    for (int ip = 1; ip <= patterns; ++ip)
      at1(Data_Codes, ip) = "pattern" + std::to_string(ip) + "_run" + std::to_string(runs_before + 1);
  at1(Refinement_Control.Pattern_Chi2, 1) =
      static_cast<std::size_t>(runs_before) < chi2.size() ? chi2[static_cast<std::size_t>(runs_before)] : 0.0f;
  const bool listing_left = std::ifstream(code + ".out").good() || std::ifstream(code + ".sum").good();
  Write_Screen_Line(" Run of " + code + ".pcr on " + data + " after " + std::to_string(runs_before) +
                    " runs: listing " + (listing_left ? "left" : "gone") + ", mode " +
                    std::to_string(Sequential_Mode) + ", count " + std::to_string(Numfile) +
                    ", calc " + (Save_Calc_Files ? "on" : "off") + ", temperatures " +
                    (Use_Temperature_File ? "from [" + Temperature_File_Name + "]" : "off"));

  const std::string made = "of the run on " + data;
  write_output(code + ".out", "listing " + made);
  write_output(code + ".sum", "summary " + made);
  for (int ip = 1; ip <= patterns; ++ip) {
    const std::string suffix = Multi_Pattern_Run ? "_" + std::to_string(ip) : "";
    write_output(code + suffix + ".prf", "profile " + made);
    for (int j = 1; j <= phases; ++j)
      write_output(code + std::to_string(j) + suffix + ".hkl", "reflections of phase " + std::to_string(j) + " " + made);
  }
  for (int j = 1; j <= phases; ++j) {
    const std::string p = std::to_string(j);
    write_output(code + p + ".mic", "microstructure " + made);
    write_output(code + "_strain_" + p + ".str", "strains " + made);
    write_output(code + "_size_" + p + ".siz", "sizes " + made);
    write_output(code + "_" + p + ".dis", "distances " + made);
  }

  std::ofstream out(code + ".pcr");
  for (const std::string& line : lines) out << line << "\n";
  out << "run " << data << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
  return Engine_Main_Console(arguments, recorded_series_run);
}
