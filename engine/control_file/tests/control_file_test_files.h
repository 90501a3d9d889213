// Small control files of the reader's tests, written line by line, and the
// reading of one as the run driver does it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace control_file_tests {

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
using tlvr::at1;

inline void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

// Integers in columns of four, as a writer of control files lays them out.
inline std::string ints(std::initializer_list<int> values) {
  std::string line;
  for (int v : values) line += fio::fmt("(I4)", v);
  return line;
}

// The single-pattern flag line of 19 integers.
struct Single_Flags {
  int Job = 0, Npr = 5, Nph = 1, Nba = 0, Nex = 0, Nsc = 0, Nor = 0, Dum = 0, Iwg = 0, Ilo = 0, Ias = 0, Res = 0,
      Ste = 0, Nre = 0, Cry = 0, Uni = 0, Cor = 0, Opt = 0, Aut = 0;
  std::string line() const {
    return ints({Job, Npr, Nph, Nba, Nex, Nsc, Nor, Dum, Iwg, Ilo, Ias, Res, Ste, Nre, Cry, Uni, Cor, Opt, Aut});
  }
};

// The single-pattern output line of 17 integers.
struct Single_Output {
  int Ipr = 0, Ppl = 0, Ioc = 1, Mat = 0, Pcr = 1, Ls1 = 0, Ls2 = 0, Ls3 = 0, NLI = 0, Prf = 1, Ins = 0, Rpa = 0,
      Sym = 0, Hkl = 0, Fou = 0, Sho = 0, Ana = 0;
  std::string line() const {
    return ints({Ipr, Ppl, Ioc, Mat, Pcr, Ls1, Ls2, Ls3, NLI, Prf, Ins, Rpa, Sym, Hkl, Fou, Sho, Ana});
  }
};

// The pattern records that follow from a pattern's flags, in their simplest
// form: the wavelength line of its x unit, its range line, Nba background
// points (when Nba asks for points), Nex excluded regions and |Nsc|
// scattering-factor entries of the form that takes one line.
inline std::vector<std::string> wavelength_records(int uni) {
  // A Laue block without spectrum, absorption or efficiency models; the
  // tests' directory holds its reflection file.
  if (uni == 10)
    return {"! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)",
            "   1   0   0   0   0.0000  1.0000  0.0100", "laue.int"};
  if (uni == 1 || uni == 2) return {"!  Bkpos        Wdt    Iabscor", "  40.000  8.000  0"};
  return {"! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR",
          " 1.540560 1.544390  0.50000   40.000  8.0000  0.9100  0.0000   0.00   0.0000  0.0000"};
}
inline const std::string default_range_line = "  10.000  0.050  100.000  0.000  0.000";
inline std::vector<std::string> background_records(int nba, int nex) {
  std::vector<std::string> l;
  if (nba >= 2 || nba <= -6) {
    l.push_back("!2Theta/TOF/E(Kev)   Background  for Pattern#");
    for (int k = 1; k <= (nba < 0 ? -nba : nba); ++k) l.push_back(fio::fmt("(3F10.3)", 10.0f * k, 100.0f, 0.0f));
  }
  if (nex > 0) l.push_back("! Excluded regions (LowT  HighT) for Pattern#");
  for (int k = 1; k <= nex; ++k) l.push_back(fio::fmt("(2F10.3)", 0.0f, 1.0f * k));
  return l;
}
inline std::vector<std::string> scattering_records(int nsc) {
  std::vector<std::string> l;
  if (nsc != 0) l.push_back("! Additional scattering factors for Pattern#");
  for (int k = 1; k <= (nsc < 0 ? -nsc : nsc); ++k) l.push_back("Fe     9.450  0.000   2");
  return l;
}

// The instrument line of a powder pattern and the background coefficients
// of its model (the optional groups absent); the thermal-neutron lines of
// profile 10.
inline std::vector<std::string> instrument_records(int nba, int uni, int npr) {
  std::vector<std::string> l = {"!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE",
                                "   0.0  0.0  0.0  0.0  0.0  0.0  1.5406  0.0  0"};
  if ((uni == 1 || uni == 2) && npr == 10) append(l, {"  0.0  0.0  0.0  0.0  0.0", "  0.0  0.0  0.0  0.0  0.0"});
  const std::string six = "  0.0  0.0  0.0  0.0  0.0  0.0";
  const auto groups = [&](int n) {
    for (int k = 0; k < 2 * n; ++k) l.push_back(six);
  };
  switch (nba) {
    case 0: groups(1); break;
    case -1: groups(3); break;
    case -2: l.push_back("  0.0"); break;
    case -3: groups(2); break;
    case -4: groups(2), l.push_back("! no further coefficients"); break;
    case -5: groups(2), append(l, {"! no further coefficients", "! none"}); break;
    case 1: append(l, {"  1.0  0.0  0.0  0.0", "  0.0  0.0  0.0  0.0"}); break;
    default: break;
  }
  return l;
}
inline std::vector<std::string> refined_parameters_records(int n) {
  return {"! Number of refined parameters", fio::fmt("(I5)", n)};
}

// A resolution file of a constant-wavelength pattern: its title and the
// parameters of its two wavelengths.
inline void write_resolution_file(const std::string& name, const std::vector<std::string>& block = {
                                                               "  0.01  -0.02  0.03  0.1  0.2  0.0",
                                                               "  0.01  -0.02  0.03  0.1  0.2  0.0"}) {
  std::vector<std::string> lines = {"Instrument of the tests"};
  append(lines, block);
  write_file(name, lines);
}

// The records after the phase blocks that a run needs: nre limit lines
// (none when Cry is 4), the Monte Carlo line, the three annealing lines or
// the single-crystal line of its Cry, and nli linear restraints.
inline std::vector<std::string> closing_records(int cry, int nre, int nli) {
  std::vector<std::string> l;
  for (int k = 1; k <= nre && cry != 4; ++k) l.push_back(fio::fmt("(I4)", k) + "  0.0  1.0  0.1  0  p" + std::to_string(k));
  switch (cry) {
    case 2: append(l, {"!Nconfg  Nsolu  Num_Ref  Nscalef", "  100  1  0  1"}); break;
    case 3:
      append(l, {"!T_ini  Anneal Accept NumTemps NumThCyc InitConf", "  10.0  0.9  0.1  90  5  0",
                 "!NCyclM  Nsolu  Num_Ref  Nscalef NAlgor", "  100  1  0  1  0", "!ISwap  Var-Real/Imag", "  0  0"});
      break;
    case 4: append(l, {"!  Lambda  itypd  ipow  Polarp  Polarm  UB_mat", "  0.8  0  0  0.0  0.0  0"}); break;
    default: break;
  }
  for (int k = 1; k <= nli; ++k) append(l, {"Sum_" + std::to_string(k) + "  1  1.0  0.01", "  1.0  1"});
  return l;
}

inline const std::string default_cycle_line =
    "   5  0.10  1.00  1.00  1.00  1.00   10.000  0.050  100.000  0.000  0.000";

// A single-pattern control file: title, a comment, the flag line and what
// follows it, the output line and what follows it, the wavelength records,
// the cycle line, the background and scattering-factor records, the rest.
// The pattern records follow from the flags unless given.
struct Single_File {
  std::string title = "COMM a single pattern";
  Single_Flags flags;
  std::vector<std::string> after_flags;
  Single_Output output;
  std::vector<std::string> after_output;
  std::optional<std::vector<std::string>> wavelengths;
  std::string cycle = default_cycle_line;
  std::optional<std::vector<std::string>> background;
  std::optional<std::vector<std::string>> scattering;
  int refined = 0;
  std::optional<std::vector<std::string>> instrument;
  std::vector<std::string> rest;
  // The records after the phase blocks; closing_records of the flags when
  // absent.
  std::optional<std::vector<std::string>> closing;

  std::vector<std::string> lines() const {
    std::vector<std::string> l = {title, "! Files => DAT-file: x",
                                  "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
                                  flags.line()};
    append(l, after_flags);
    l.push_back("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    l.push_back(output.line());
    append(l, after_output);
    const int cry = flags.Cry == 0 && flags.Uni == 10 ? 1 : flags.Cry;
    if (cry == 0 || flags.Uni == 10) append(l, wavelengths.value_or(wavelength_records(flags.Uni)));
    l.push_back("! NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
    l.push_back(cycle);
    if (cry == 0) append(l, background.value_or(background_records(flags.Nba, flags.Nex)));
    append(l, scattering.value_or(scattering_records(flags.Nsc)));
    append(l, refined_parameters_records(refined));
    if (cry == 0) append(l, instrument.value_or(instrument_records(flags.Nba, flags.Uni, flags.Npr)));
    append(l, rest);
    append(l, closing.value_or(closing_records(flags.Cry, flags.Nre, output.NLI)));
    return l;
  }
};

// One pattern of a multi-pattern file: its flag line of 14 integers, its
// data-file line and its output line of 11 integers.
struct Pattern_Lines {
  int Job = 0, Npr = 5, Nba = 0, Nex = 0, Nsc = 0, Nor = 0, Iwg = 0, Ilo = 0, Res = 0, Ste = 0, Uni = 0, Cor = 0,
      Anm = 0, Int = 0;
  std::string data_file = "a.dat";
  int Ipr = 0, Ppl = 0, Ioc = 1, Ls1 = 0, Ls2 = 0, Ls3 = 0, Prf = 1, Ins = 0, Hkl = 0, Fou = 0, Ana = 0;
  std::string flag_line() const { return ints({Job, Npr, Nba, Nex, Nsc, Nor, Iwg, Ilo, Res, Ste, Uni, Cor, Anm, Int}); }
  std::string output_line() const { return ints({Ipr, Ppl, Ioc, Ls1, Ls2, Ls3, Prf, Ins, Hkl, Fou, Ana}); }
};

// The NPATT line with the pattern count in columns 6 to 10 and the pattern
// flags from column 15 on.
inline std::string npatt_line(int npatt, const std::string& flags = "", const std::string& keyword = "NPATT") {
  return keyword + fio::fmt("(I5)", npatt) + "    " + flags;
}

// A multi-pattern control file.
struct Multi_File {
  std::string title = "COMM several patterns";
  std::vector<std::string> comments = {"! Files => DAT-files: a, b"};
  std::string npatt;  // the NPATT line; npatt_line(patterns.size()) when empty
  std::vector<std::string> before_weights;  // comment lines between NPATT and W_PAT
  std::string weights;  // the W_PAT line; a weight of 0.5 per pattern when empty
  int Nph = 1, Dum = 0, Ias = 0, Nre = 0, Cry = 0, Opt = 0, Aut = 0;
  std::vector<Pattern_Lines> patterns = {Pattern_Lines{}};
  std::vector<std::string> after_flags;  // weighting lines
  std::vector<std::string> after_names;  // resolution-file names
  int Mat = 0, Pcr = 1, NLI = 0, Rpa = 0, Sym = 0, Sho = 0;
  std::vector<std::string> after_output;
  std::optional<std::vector<std::string>> wavelengths;
  std::string cycle = "   5  0.10  1.00  1.00  1.00  1.00";
  std::optional<std::vector<std::string>> ranges;
  std::optional<std::vector<std::string>> background;
  std::optional<std::vector<std::string>> scattering;
  int refined = 0;
  std::optional<std::vector<std::string>> instrument;
  std::vector<std::string> rest;
  std::optional<std::vector<std::string>> closing;  // closing_records of the flags when absent

  std::vector<std::string> lines() const {
    std::vector<std::string> l = {title};
    append(l, comments);
    l.push_back(npatt.empty() ? npatt_line(static_cast<int>(patterns.size())) : npatt);
    append(l, before_weights);
    std::string even = "W_PAT";
    for (std::size_t p = 0; p < patterns.size(); ++p) even += "  0.5";
    l.push_back(weights.empty() ? even : weights);
    l.push_back("!Nph Dum Ias Nre Cry Opt Aut");
    l.push_back(ints({Nph, Dum, Ias, Nre, Cry, Opt, Aut}));
    for (const Pattern_Lines& p : patterns) {
      l.push_back("!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int");
      l.push_back(p.flag_line());
    }
    append(l, after_flags);
    for (const Pattern_Lines& p : patterns) {
      l.push_back("!File names of data files");
      l.push_back(p.data_file);
    }
    append(l, after_names);
    l.push_back("!Mat Pcr NLI Rpa Sym Sho");
    l.push_back(ints({Mat, Pcr, NLI, Rpa, Sym, Sho}));
    // A run that is no powder refinement has one pattern, whose output line
    // it reads, and whose wavelength line it reads only for a Laue block.
    const std::size_t used = Cry != 0 ? 1 : patterns.size();
    for (std::size_t p = 0; p < used; ++p) {
      l.push_back("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
      l.push_back(patterns[p].output_line());
    }
    append(l, after_output);
    const auto integrated = [&](std::size_t p) { return patterns[p].Int != 0 || (p == 0 && Cry > 0); };
    if (wavelengths) {
      append(l, *wavelengths);
    } else if (Cry == 0 || patterns[0].Uni == 10) {
      for (std::size_t p = 0; p < used; ++p)
        if (patterns[p].Uni == 10 || !integrated(p)) append(l, wavelength_records(patterns[p].Uni));
    }
    l.push_back("!NCY  Eps  R_at  R_an  R_pr  R_gl");
    l.push_back(cycle);
    if (ranges) {
      append(l, *ranges);
    } else {
      for (std::size_t p = 0; p < used; ++p)
        if (!integrated(p)) append(l, {"!     Thmin       Step       Thmax    PSD    Sent0", default_range_line});
    }
    if (background) {
      append(l, *background);
    } else if (Cry == 0) {
      for (std::size_t p = 0; p < used; ++p)
        if (!integrated(p)) append(l, background_records(patterns[p].Nba, patterns[p].Nex));
    }
    if (scattering) {
      append(l, *scattering);
    } else {
      for (std::size_t p = 0; p < used; ++p) append(l, scattering_records(patterns[p].Nsc));
    }
    append(l, refined_parameters_records(refined));
    if (instrument) {
      append(l, *instrument);
    } else if (Cry == 0) {
      for (std::size_t p = 0; p < used; ++p)
        if (!integrated(p))
          append(l, instrument_records(patterns[p].Nba, patterns[p].Uni, patterns[p].Npr));
    }
    append(l, rest);
    append(l, closing.value_or(closing_records(Cry, Nre, NLI)));
    return l;
  }
};

// Writes the lines as x.pcr, opens it on unit 1 as the run driver does, reads
// it and closes it; gives the reader's error code.
inline int read_control_file(const std::vector<std::string>& lines, std::optional<int> plot_request = std::nullopt) {
  write_file("x.pcr", lines);
  EXPECT_EQ(fio::open_unit(1, "x.pcr", fio::Open_Mode::read, fio::File_Status::old), 0);
  Read_Control_File(Symmetry_Constraints, plot_request);
  fio::close_unit(1);
  return su::findfmt_status;
}

// The reader's stored error lines.
inline std::vector<std::string> error_lines() {
  const auto& m = su::findfmt_messages;
  return std::vector<std::string>(m.lines.begin(), m.lines.begin() + m.count);
}

// Reads an atom block: the lines, then "NEXT", as phase `phase` of `atoms`
// atoms; gives the reader's error code. The file stays open on unit 1, so
// that next_control_line() shows where the reading stopped.
inline int read_atom_block(std::vector<std::string> lines, int phase, int atoms) {
  lines.push_back("NEXT");
  write_file("atoms.pcr", lines);
  EXPECT_EQ(fio::open_unit(1, "atoms.pcr", fio::Open_Mode::read, fio::File_Status::old), 0);
  detail::Start_Line_Reader();
  at1(Phase_Flags, phase).Nat = atoms;
  Read_Atom_Lines(phase, atoms);
  return su::findfmt_status;
}
inline float atom_value(int atom, int slot) { return Atom_Parameters.Atom_Value(atom, slot); }
inline float atom_code(int atom, int slot) { return Atom_Parameters.Atom_Code(atom, slot); }
inline std::string next_control_line() {
  std::string line;
  return detail::Read_Text_Line(line) ? line : "(end of file)";
}

// A scratch directory holding a small pradex.dim, and the engine's state as at
// program start, with the control-file code "x".
// The phase blocks replaced by nothing, for files that hold none.
inline void no_phase_blocks() {}

class Control_File_Test : public ::testing::Test {
 protected:
  // Files of the tests hold no phase blocks unless a test reads them, and
  // the phase blocks they hold no atom or parameter lines unless a test
  // clears these overrides.
  Control_File_Test() {
    write_file("pradex.dim", {"MaxPOINT = 200 !", "MaxREFLX = 100 !", "MaxPARAM = 30 !", "MaxOVERL = 20 !"});
    write_file("laue.int");
    Control_Code = "x";
    Read_Phase_Blocks_Override = no_phase_blocks;
    Read_Atom_Lines_Override = [](int, int) {};
    Read_Phase_Parameters_Override = [](int) {};
  }
  Engine_Test_State state;
  Scratch_Directory dir;
  Pradex_Variable pradex{std::nullopt};
};

}  // namespace control_file_tests
