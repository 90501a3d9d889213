// The updated control file: its target (the control file itself or the .new
// file beside it), the safe replacement of the file on disk, the frame of the
// whole file and its general lines (title, Chi2 comment, pattern count and
// weights, flag lines, weighting lines, file names, output flags).
#include <cerrno>
#include <cstdlib>  // abs
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace detail {

std::string i2(int n) { return fio::fmt("(I2)", n); }
std::string i3(int n) { return fio::fmt("(I3)", n); }

}  // namespace detail

namespace {

using detail::Pcr_Text;
using detail::separator;

constexpr std::string_view chi2_comment = "! Current global Chi2 (Bragg contrib.) = ";
constexpr std::string_view patt_suffix = "  !-> Patt#:";
constexpr int control_file_unit = 1;

std::string trimmed(std::string_view s) { return std::string(text::trimmed(s)); }

// Aut as written: on only when no phase of type 2 takes its reflections from
// a generated list (Irf 0) in some pattern.
bool automatic_codes_written() {
  if (!Run_Flags.Aut) return false;
  for (int ph = 1; ph <= Run_Flags.Nph && ph <= Max_Phases; ++ph) {
    if (at1(Phase_Flags, ph).Jbt != 2) continue;
    for (int p = 1; p <= Dimension_Limits.NPATT; ++p)
      if (Phase_Pattern(ph, p).Irf == 0) return false;
  }
  return true;
}

// The values the file shows in their input form: the sign of Nba. The change
// is made in the engine's data and is idempotent.
void restore_input_signs() {
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    Pattern_Flags_Type& s = Pattern_Slot(p);
    if (s.Nba_Sign == -1 && s.Nba > 0) s.Nba = -s.Nba;
  }
}

void write_weighting_line(Pcr_Text& out, int p) {
  const Weight_Scheme_Type& w = Reflection_Arrays.WGHT(p);
  out.put("(A,6F9.4,A)", "WGHT ", w.a, w.b, w.c, w.d, w.e, w.f, w.Refine ? "  refine" : "  fixed");
}

void write_flag_lines(Pcr_Text& out, int aut) {
  const Run_Flags_Type& run = Run_Flags;
  const int opt = run.Opt ? 1 : 0;
  const int npatt = Dimension_Limits.NPATT;
  if (Old_Layout) {
    const Pattern_Flags_Type& s = Pattern_Slot(1);
    out.put("(A,A)", "!Job Npr Nph Nba Nex Nsc Nor Dum", " Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    out.put("(19I4)", s.Job, s.Npr, run.Nph, s.Nba, s.Nex, s.Nsc, s.Nor, run.Dum, s.Iwg, s.Ilo, run.Ias, s.Res, s.Ste,
            run.Nre, run.Cry, s.Uni, s.Cor, opt, aut);
    if (s.Iwg == 3) write_weighting_line(out, 1);
    return;
  }
  std::vector<int> refined;
  std::vector<float> weights;
  for (int p = 1; p <= npatt; ++p) {
    refined.push_back(Pattern_Slot(p).Pattern_Refined);
    weights.push_back(Pattern_Slot(p).W_PAT);
  }
  out.line(trimmed(fio::fmt("(A,I5,6X,90I2)", "NPATT  ", npatt, refined)) +
           " <- Flags for patterns (1:refined, 0: excluded)");
  out.put("(A,90F6.3)", "W_PAT  ", weights);
  out.line("!Nph Dum Ias Nre Cry Opt Aut");
  out.put("(17I4)", run.Nph, run.Dum, run.Ias, run.Nre, run.Cry, opt, aut);
  out.put("(A,A)", "!Job Npr Nba Nex Nsc Nor", " Iwg Ilo Res Ste Uni Cor Anm Int");
  for (int p = 1; p <= npatt; ++p) {
    const Pattern_Flags_Type& s = Pattern_Slot(p);
    out.put("(14I4,A,I2)", s.Job, s.Npr, s.Nba, s.Nex, s.Nsc, s.Nor, s.Iwg, s.Ilo, s.Res, s.Ste, s.Uni, s.Cor, s.Anm,
            s.Int ? 1 : 0, patt_suffix, p);
  }
  separator(out);
  for (int p = 1; p <= npatt; ++p)
    if (Pattern_Slot(p).Iwg == 3) write_weighting_line(out, p);
}

void write_data_file_names(Pcr_Text& out) {
  if (!Old_Layout) {
    out.line("!File names of data(patterns) files");
    const bool advance = Sequential_Mode != 0 && Multi_Pattern_Run;
    for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
      std::string& name = at1(Data_Codes, p);
      if (advance) {
        const std::optional<std::string> next = Next_Series_File_Name(name);
        if (next)
          name = text::cut_to(*next, file_name_width);
        else
          Write_Screen_Line(" => No series number after the last \"_\" of the data file " + trimmed(name) +
                            ": the name is kept");
      }
      out.line(trimmed(name) + trimmed(at1(Data_Extensions, p)));
    }
  }
  separator(out);
}

void write_spr_name(Pcr_Text& out, int p, std::string_view comment) {
  out.line(comment);
  out.line(text::pad_to(at1(Spr_File_Names, p), file_name_width));
}

void write_output_flag_lines(Pcr_Text& out) {
  const Run_Flags_Type& run = Run_Flags;
  const int rpa = run.Rpa == -3 ? -2 : run.Rpa;
  const int npatt = Dimension_Limits.NPATT;
  for (int p = 1; p <= npatt; ++p) {
    if (Pattern_Slot(p).Res == 0) continue;
    out.put("(A,I3)", "!  Resolution file for Pattern# ", p);
    out.line(trimmed(at1(Resolution_File_Names, p)));
  }
  if (Old_Layout) {
    const Pattern_Flags_Type& s = Pattern_Slot(1);
    out.put("(A,A)", "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3", " NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    out.put("(17I4)", s.Ipr, s.Ppl, s.Ioc, run.Mat, run.Pcr, s.Ls1, s.Ls2, s.Ls3, run.NLI, s.Prf, s.Ins, rpa, run.Sym,
            s.Hkl, s.Fou, run.Sho, s.Ana);
    if (s.Ipr == -2)
      write_spr_name(out, 1, "!  File name (or filecode) of the *.spr file containing profile points information");
    return;
  }
  out.line("!Mat Pcr NLI Rpa Sym Sho");
  out.put("(6I4)", run.Mat, run.Pcr, run.NLI, rpa, run.Sym, run.Sho);
  out.line("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
  for (int p = 1; p <= npatt; ++p) {
    const Pattern_Flags_Type& s = Pattern_Slot(p);
    out.put("(11I4,A,I2)", s.Ipr, s.Ppl, s.Ioc, s.Ls1, s.Ls2, s.Ls3, s.Prf, s.Ins, s.Hkl, s.Fou, s.Ana, patt_suffix, p);
    if (s.Ipr == -2) write_spr_name(out, p, "!  File name of the *.spr file containing profile points information");
  }
}

// The file the text goes to: the control file that was read (Pcr 1), or
// code.new.
std::filesystem::path target_file() {
  if (Run_Flags.Pcr == 1) {
    const std::string read = fio::file_of_unit(control_file_unit);
    if (!read.empty()) return read;
    return trimmed(Control_Code) + ".pcr";
  }
  return trimmed(Control_Code) + ".new";
}

}  // namespace

std::optional<std::string> Next_Series_File_Name(std::string_view name) {
  const std::string base(text::trimmed(name));
  const std::size_t underscore = base.rfind('_');
  if (underscore == std::string::npos) return std::nullopt;
  const std::string digits = base.substr(underscore + 1);
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const long long n = std::stoll(digits);
  return base.substr(0, underscore + 1) + std::to_string(n + 1);
}

std::string Updated_Control_File_Text() {
  if (Codeword_State.Codes_Decoded) Encode_Codewords();
  Pcr_Text out;
  out.trimmed(Pcr_Title);
  const float chi2 = Refinement_Control.Chi2;
  if (chi2 > 0.0f) out.put("(A,G14.4)", chi2_comment, chi2);

  const int npatt = Dimension_Limits.NPATT;
  if (npatt == 1 && Pcr_Title.substr(0, 4) != "COMM") Old_Layout = false;
  if (Old_Layout)
    out.line("! Files => DAT-file: " + trimmed(at1(Data_Codes, 1)) + trimmed(at1(Data_Extensions, 1)) +
             ",  PCR-file: " + trimmed(Control_Code));

  restore_input_signs();
  // Automatic numbering that a profile-matching phase without a reflection
  // file turns off is written as Aut 0 with no refined parameters. A run
  // that numbered its codewords by hand keeps its count: written as 0, the
  // next run would refine nothing.
  const bool aut = automatic_codes_written();
  if (Run_Flags.Aut && !aut) Run_Flags.Refined_Parameter_Count = 0;

  write_flag_lines(out, aut ? 1 : 0);
  write_data_file_names(out);
  write_output_flag_lines(out);
  separator(out);
  detail::Write_Instrument_Lines(out);
  detail::Write_Cycle_And_List_Lines(out);
  detail::Write_Zero_And_Background_Lines(out);
  detail::Atom_Record_Counters records;
  for (int ph = 1; ph <= Run_Flags.Nph && ph <= Max_Phases; ++ph) {
    out.line("!" + std::string(79, '-'));
    detail::Write_Phase_Block(out, ph, records);
  }
  detail::Write_Closing_Blocks(out);
  return out.take();
}

bool Replace_File_Safely(const std::filesystem::path& target, std::string_view text,
                         const Output_Stream_Opener& open_stream) {
  std::filesystem::path partial = target;
  partial += ".partial";
  std::error_code ec;
  bool written = false;
  {
    std::unique_ptr<std::ostream> stream;
    if (open_stream) {
      stream = open_stream(partial);
    } else {
      auto file = std::make_unique<std::ofstream>(partial, std::ios::binary | std::ios::trunc);
      if (file->is_open()) stream = std::move(file);
    }
    if (stream) {
      stream->write(text.data(), static_cast<std::streamsize>(text.size()));
      stream->flush();
      written = stream->good();
      if (auto* file = dynamic_cast<std::ofstream*>(stream.get())) {
        file->close();
        written = written && !file->fail();
      }
    }
  }
  if (written) {
    // The new file keeps the permissions of the one it replaces.
    const std::filesystem::file_status before = std::filesystem::status(target, ec);
    if (!ec && std::filesystem::exists(before))
      std::filesystem::permissions(partial, before.permissions(), ec);
    std::filesystem::rename(partial, target, ec);
    if (!ec) return true;
  }
  std::filesystem::remove(partial, ec);
  return false;
}

void Write_New_Pcr() {
  const std::string text = Updated_Control_File_Text();
  const std::filesystem::path target = target_file();
  if (!Replace_File_Safely(target, text)) Set_Pending_Error("Error opening file: " + target.string());
}

}  // namespace tlvr::engine
