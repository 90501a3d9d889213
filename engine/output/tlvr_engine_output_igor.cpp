// The profile file of a pattern as an IGOR text file: waves of the points,
// of the reflection marks of each phase and of the excluded regions, then
// the command lines that draw and label the plot.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_pattern_files_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace pf = pattern_files;

namespace {

// Holds seven full names of 30 characters with their two-character separators (222); an eighth
// would be cut after 16 characters.
constexpr std::size_t phase_names_width = 240;

}  // namespace

// Expects the profile file to be already open on its unit, and closes it at the end. One pass over
// the points finds the vertical scale, from which the tick heights and curve offsets follow; the
// waves are then written before the commands that refer to them by name.
void Write_Igor_File(int n, int nref, int nphase, int npts) {
  const int u = profile_file_unit;
  const auto put = [](const std::string& line) { fio::write_record(u, line); };
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  const Pattern_Points_Type& P = Pattern_Points;
  // The three counts are clamped before any array is indexed, so a negative count gives empty
  // loops and an unallocated reflection list gives no marks.
  npts = std::clamp(npts, 0, detail::Points_Of(n));
  nphase = std::clamp(nphase, 0, Max_Phases);
  nref = std::clamp(nref, 0, Reflection_Arrays.IREFS.allocated() ? Reflection_Arrays.IREFS.extent(0) : 0);
  const bool observed = std::abs(pat.Job) <= 1;
  const bool tof = pat.Job < 0;
  const std::string x_wave = tof ? "TOF" : "TwoTheta";
  const float zero = Global_Parameters.Global_Value(1, n);

  // E starts far below real differences so that the first observed point in range replaces it,
  // even when every difference is negative.
  float D = 0.0f, E = -99999.0f;
  for (int i = 1; i <= npts; ++i) {
    const float x = P.TXV(i, n);
    // Points outside the limits do not affect the scale, though they are still written to the
    // waves.
    if (x < pat.Thmin || x > pat.Thmax) continue;
    D = std::max(D, P.YC(i, n));
    if (observed) {
      D = std::max(D, P.Y(i, n));
      E = std::max(E, P.Y(i, n) - P.YC(i, n));
    }
  }
  // With D = 3000, E = 200 and two phases, G is 100 and G4 is 25. The tick rows span 0 to -100 and
  // -125 to -225, X is -225, and O is -450, which puts the top of the difference curve at -250,
  // just below the ticks.
  const int G = pf::Truncated(D / 30.0f), G4 = G / 4;
  const int O = -pf::Truncated(E + static_cast<float>(nphase * (G + G4)));
  const int X = -(G * nphase) - G4 * (nphase - 1);

  std::vector<std::vector<float>> ticks(static_cast<std::size_t>(nphase));
  for (int j = 1; j <= nref; ++j) {
    const int ph = Unpack_Reflection_Code(Reflection_Arrays.IREFS(j, n)).phase;
    if (ph >= 1 && ph <= nphase)
      ticks[static_cast<std::size_t>(ph - 1)].push_back(Reflection_Arrays.REFS(j, 2, n) + zero);
  }
  // The separator is a backslash and the letter r, not a control character: IGOR breaks the line
  // in the text box while the command stays on one line of the file.
  std::string names;
  for (int ph = 1; ph <= nphase; ++ph) {
    if (ph > 1) names += "\\r";
    names += text::cut_to(text::trimmed(at1(Phase_Commands, ph).Phase_Name), 30);
  }
  names = text::cut_to(names, phase_names_width);
  std::string date, time;
  Current_Date_Time(date, time);
  // Fixed positions are cut from the date (year, month, day) and time, so 143015.250 becomes
  // 14:30:15.2.
  const std::string day = date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4);
  const std::string clock = time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 4);

  put("IGOR");
  put("WAVES     " + x_wave + (observed ? ",       Iobs,   Icalc,  Diff" : ",       Icalc"));
  put("BEGIN");
  for (int i = 1; i <= npts; ++i) {
    if (observed)
      fio::write_formatted(u, "(F12.3,3F12.2)", P.TXV(i, n), P.Y(i, n), P.YC(i, n), P.Y(i, n) - P.YC(i, n));
    else
      fio::write_formatted(u, "(F12.3,F12.2)", P.TXV(i, n), P.YC(i, n));
  }
  put("END");
  for (int k = 1; k <= nphase; ++k) {
    const std::string number = std::to_string(k);
    put("WAVES     Phase" + number + ", tik" + number);
    put("BEGIN");
    const std::vector<float>& list = ticks[static_cast<std::size_t>(k - 1)];
    // A phase without reflections still gets a blank row, since its waves are appended to the plot
    // later.
    if (list.empty()) put("");
    for (const float x : list) fio::write_formatted(u, "(F12.3,1X,I10)", x, -G);
    put("END");
  }
  const int nex = pf::Excluded_Regions(n);
  for (int i = 1; i <= nex; ++i) {
    const std::string number = std::to_string(i);
    put("WAVES Excrg" + number + ", excl" + number);
    put("BEGIN");
    // The slashes start new records, so one call writes both edges and END. A region from 5 to 12
    // with Thmin 10 is drawn from 10 to 12.
    fio::write_formatted(u, "(F12.2,1X,I10,/,F12.2,1X,I10,/,'END')",
                         std::max(pat.Thmin, Background_Points.Excluded_Low(i, n)), X,
                         std::min(pat.Thmax, Background_Points.Excluded_High(i, n)), X);
  }
  put("X Silent 1");
  put("X DefaultFont Times");
  if (observed) {
    put("X Display Iobs, Icalc, Diff vs " + x_wave);
    put("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
    fio::write_formatted(u, "(A,F8.2,A,F8.2)", "X SetAxis bottom ", pat.Thmin, ", ", pat.Thmax);
    put("X Modify lsize(Iobs)=2");
    // The shift applies to the display only; the Diff wave keeps its true values.
    fio::write_formatted(u, "(A,I7,A)", "X Modify offset(Diff)={0,", O, "}");
  } else {
    put("X Display Icalc vs " + x_wave);
  }
  put("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
  put("X Modify mirror(left)=2, mirror(bottom)=2");
  put("X Modify gfSize=12");
  for (int i = 1; i <= nex; ++i) {
    const std::string e = "excl" + std::to_string(i);
    put("X Append " + e + " vs Excrg" + std::to_string(i));
    put("X Modify mode(" + e + ")=7, hbFill(" + e + ")=4");
    put("X Modify rgb(" + e + ")=(6421,62320,64794)");
  }
  for (int k = 1; k <= nphase; ++k) {
    const std::string number = std::to_string(k);
    put("X Append tik" + number + " vs Phase" + number);
    put("X Modify mode(tik" + number + ")=1");
  }
  // The first phase stays at zero; with G = 100 and G4 = 25 the third moves to -250.
  for (int k = 2; k <= nphase; ++k)
    fio::write_formatted(u, "(A,I6,A)", "X Modify offset(tik" + std::to_string(k) + ")={0,", (k - 1) * (-G - G4), "}");

  const std::string code = pf::Run_Code();
  const std::string box = "X TextBox /F=2/S=3/A=RT \"";
  if (observed) {
    // The nine texts before the number must match 9A; the last argument closes the quote opened in
    // box.
    fio::write_formatted(u, "(9A,F7.2,A)", box + "Files: ", code, "\\rDate of fit: \\Z09 ", day, "/ ", clock,
                         "\\Z12\\r", names, "\\rChi2 = ", at1(Refinement_Control.Pattern_Chi2, n), "\"");
  } else {
    const bool poisson = Run_Flags.Dum != 0;
    fio::write_formatted(u, "(9A)", box + "File:", code,
                         poisson ? "\\rPattern calculation: \\Z09 " : "   \\rPattern calculation: \\Z09 ", day, "/ ",
                         clock, poisson ? "\\Z12\\rRandomized with Poisson noise\\r" : "\\Z12\\r", names, "\"");
  }
  put("X Label left \"\\Z14Intensity\"");
  put(tof ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\"" : "X Label bottom \"\\Z142-Theta (in degrees)\"");
  put("X TileWindows/O=1/C");
  put("X ShowInfo");
  std::string_view title = Pcr_Title;
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  put("X | Title of data set: " + std::string(text::trimmed(title)));
  put("X | Date of run: " + day + " / " + clock);
  put("X Beep");
  put("X Beep");
  fio::close_unit(u);
}

}  // namespace tlvr::engine
