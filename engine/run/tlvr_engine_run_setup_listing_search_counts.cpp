// The run-level conditions of the set-up: the parameter counts of the global
// searches, the global linear restraints, the side files of the run and the
// keyword block appended to the run-summary file.
#include <algorithm>  // min
#include <cstdlib>    // abs
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

// Sets how many data file codes one record of the run summary carries.
constexpr std::size_t codes_per_record = 20;

using detail::listing_unit;
using detail::Listed_Title;
using detail::run_summary_unit;
using detail::symmetry_unit;
using detail::to_both;

// The restraint as one line: "c * Par(  n) +" for each term, the final "+"
// turned into the arrow, then the value, "+/-" and the deviation.
std::string restraint_line(const Linear_Restraint_Type& r) {
  std::string terms;
  // The clamp keeps the loop inside the fixed coefficient and parameter arrays, whatever count was
  // stored; a negative count gives no terms.
  const int count = std::clamp(r.N_Terms, 0, Max_Linear_Terms);
  for (int k = 0; k < count; ++k) terms += fio::fmt("(F8.4,A,I3,A)", r.Coefficient[k], " * Par(", r.Parameter[k], ") +");
  // Locates the final plus sign, which the branch below cuts off. A single term of coefficient 1
  // on parameter 5 is 21 characters long, so the first 20 are kept and the arrow follows. Without
  // terms there is no sign to cut, and the line starts with the arrow.
  const std::size_t last = text::trimmed_length(terms);
  if (last == 0)
    terms = "->";
  else
    terms = terms.substr(0, last - 1) + "->";
  return terms + fio::fmt("(F10.5,A,F10.5)", r.Value, "+/-", r.Sigma);
}

void echo_linear_restraints() {
  const int count = Run_Flags.NLI;
  fio::write_record(listing_unit, "");
  fio::write_record(listing_unit, " ==>  GLOBAL LINEAR RESTRAINTS");
  fio::write_record(listing_unit, "");
  // Reports the number the run declares, while the loop below is limited to the restraints in the
  // list. If the list is shorter, fewer restraints follow than this line announces.
  fio::write_formatted(listing_unit, "(A,I2,A)", " =>  A set of ", count, " linear restraints have been provided:");
  const int stored = std::min<int>(count, static_cast<int>(Linear_Restraints.size()));
  for (int i = 0; i < stored; ++i) {
    const Linear_Restraint_Type& r = Linear_Restraints[static_cast<std::size_t>(i)];
    fio::write_formatted(listing_unit, "(3A,I3,A)", "    Restraint named: ", text::pad_to(r.Identifier, 8), " with ",
                         r.N_Terms, " coefficients");
    fio::write_record(listing_unit, restraint_line(r));
  }
}

// Opens the side file of a purpose; a failure ends the run with the opener's
// message.
void open_side_file(int purpose) {
  // The opener reports failure through the shared Error_Flag and Error_Message, so both must be
  // read right after the call, before another step can change them.
  Open_Run_File(purpose, 0, 0);
  if (Error_Flag) Stop_Warning_Box(Error_Message, 1);
}

void write_run_summary_block() {
  const int u = run_summary_unit;
  const Run_Flags_Type& f = Run_Flags;
  // Limits the loops below to the pattern slots that can exist; with 0 patterns the run-level
  // records and the column headings are still written.
  const int patterns = std::clamp(Dimension_Limits.NPATT, 0, Max_Patterns);
  fio::write_formatted(u, "(A,A)", "TITL ", Listed_Title());
  fio::write_formatted(u, "(A,A)", "FILES => PCR-file : ", std::string(text::trimmed(Control_Code)));
  std::vector<std::string> codes;
  // The codes are padded to one width, so they line up in columns when joined without a separator.
  for (int n = 1; n <= patterns; ++n) codes.push_back(text::pad_to(at1(Data_Codes, n), file_name_width));
  // Twenty codes to a record, the first record after the keyword.
  for (std::size_t k = 0; k == 0 || k < codes.size(); k += codes_per_record) {
    // The loop condition lets the first pass through even without codes, so the keyword record is
    // always present. With 25 codes the first record holds the keyword and 20 codes, the second
    // the remaining 5.
    std::string record = k == 0 ? "FILES => DAT-files: " : "";
    for (std::size_t c = k; c < std::min(codes.size(), k + codes_per_record); ++c) record += codes[c];
    fio::write_record(u, record);
  }
  fio::write_formatted(u, "(A,A)", "DATE & TIME ", text::pad_to(Date_Time_Text, date_time_text_width));
  fio::write_record(u, "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
  fio::write_formatted(u, "(A,5(I5,3X))", "GLB1 ", f.Nph, f.Dum, f.Ias, f.Nre, f.Cry);
  // Keywords repeat with different contents: GLB1 carries run values above and pattern values
  // below, and OUT1 and OUT2 also occur twice. The REM line directly before a group names its
  // columns, so a changed column needs both lines changed together.
  fio::write_record(u, "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
  for (int n = 1; n <= patterns; ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    // Nba is written without its sign, so a reader of the block cannot see whether it was
    // negative.
    fio::write_formatted(u, "(A,6(I5,3X))", "GLB1 ", p.Job, p.Npr, std::abs(p.Nba), p.Nex, p.Nsc, p.Nor);
  }
  fio::write_record(u, "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
  for (int n = 1; n <= patterns; ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    fio::write_formatted(u, "(A,6(I5,3X))", "GLB2 ", p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni, p.Cor);
  }
  fio::write_formatted(u, "(A,A)", "REM  ", " IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF");
  for (int n = 1; n <= patterns; ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    // Mat, Pcr and NLI belong to the run, so they repeat unchanged in the record of each pattern.
    fio::write_formatted(u, "(A,10(I4,2X))", "OUT1 ", p.Ipr, p.Ppl, p.Ioc, f.Mat, f.Pcr, p.Ls1, p.Ls2, p.Ls3, f.NLI,
                         p.Prf);
  }
  fio::write_formatted(u, "(A,A)", "REM  ", " instr  JCIL  JSY  jlkh  jfou ISHOR ianaly");
  for (int n = 1; n <= patterns; ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    fio::write_formatted(u, "(A,7(I4,2X))", "OUT2 ", p.Ins, f.Rpa, f.Sym, p.Hkl, p.Fou, f.Sho, p.Ana);
  }
  fio::write_record(u, "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
  // From here on the values already written are regrouped: run-level options in one record, then
  // the pattern options in records of their own.
  fio::write_formatted(u, "(A,6(I4,2X))", "OUT1 ", f.Mat, f.Pcr, f.NLI, f.Rpa, f.Sym, f.Sho);
  fio::write_record(u, "REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
  for (int n = 1; n <= patterns; ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    fio::write_formatted(u, "(A,10(I4,2X))", "OUT2 ", p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3);
  }
  fio::write_record(u, "REM  PL_PRF INSTR  JLKH JFOU  IANALY");
  for (int n = 1; n <= patterns; ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    fio::write_formatted(u, "(A,10(I4,2X))", "OUT3 ", p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana);
  }
}

}  // namespace

std::string detail::Listed_Title() {
  std::string_view title = Pcr_Title;
  // The keyword is removed before the cut to title_width, so its four characters do not use up
  // room for the title. A shorter title is taken whole, and a title without the keyword keeps its
  // beginning.
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  return std::string(text::trimmed(title.substr(0, std::min(title.size(), title_width))));
}

// Must run before Echo_Options_And_Keyword_Block, which writes to side files under the same flags
// that open them here.
void Echo_Search_Counts_And_Restraints() {
  const Run_Flags_Type& f = Run_Flags;
  if (f.Cry == 2) to_both(fio::fmt_apart("(A,I3,A)", " => Montecarlo search for a number of ", f.Nre, " parameters"));
  // The test covers both signs while the text above is for 2 alone: with Cry at -2 the search is
  // not announced, but a count of 0 still stops the run.
  if (std::abs(f.Cry) == 2 && f.Nre == 0) Stop_Warning_Box("Montecarlo search for 0 parameters???", 1);
  if (f.NLI > 0) echo_linear_restraints();
  if (f.Cry == 3)
    to_both(
        fio::fmt("(A,I3,A)", " => Simulated Annealing for a number of ", f.Nre, " parameters"));
  // The same rule as for the Monte Carlo search: 3 is announced, and both 3 and -3 need at least
  // one parameter.
  if (std::abs(f.Cry) == 3 && f.Nre == 0) Stop_Warning_Box("Simulated Annealing for 0 parameters???", 1);

  // The files are opened after the checks on the searches, so a run stopped for having no
  // parameters does not get as far as opening them. Any positive flag value opens its file.
  if (f.Sym > 0) open_side_file(3);
  if (f.Rpa > 0) open_side_file(4);
}

void Echo_Options_And_Keyword_Block() {
  const Run_Flags_Type& f = Run_Flags;
  fio::write_record(listing_unit, "");
  fio::write_record(listing_unit, " ==> INPUT/OUTPUT OPTIONS:");
  fio::write_record(listing_unit, "");
  // Stricter than the opening of the file: the title is written for Sym equal to 1, while larger
  // values open the file and leave the title out.
  if (f.Sym == 1) fio::write_record(symmetry_unit, " " + Listed_Title());
  if (f.Rpa > 0) write_run_summary_block();
}

}  // namespace tlvr::engine
