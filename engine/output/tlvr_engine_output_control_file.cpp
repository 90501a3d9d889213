// The updated control file: its target (the control file itself or the .new
// file beside it), the safe replacement of the file on disk, the frame of the
// whole file and its general lines (title, Chi2 comment, pattern count and
// weights, flag lines, weighting lines, file names, output flags).
#include <algorithm>  // count, replace, sort
#include <array>
#include <charconv>  // to_chars: the shortest form that reads back as the value
#include <cmath>    // isfinite
#include <cstdlib>  // abs, strtod
#include <filesystem>
#include <fstream>
#include <iterator>  // istreambuf_iterator
#include <utility>   // move
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include <unistd.h>  // access

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_control_file.h"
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

void Pcr_Text::add(std::string_view records) {
  text_ += records;
  text_ += '\n';
  lines_ += 1 + static_cast<int>(std::count(records.begin(), records.end(), '\n'));
}

namespace {

// A number in a comment (after a "!", or on a line that begins with "#") is
// not read.
bool in_comment(std::string_view line, std::size_t column) {
  return (!line.empty() && line[0] == '#') ||
         line.substr(0, std::min(column, line.size())).find('!') != std::string_view::npos;
}

// The field begins with a character that follows another one on its line
// without a separator.
bool joined_to_previous(std::string_view line, const fio::Item_Field& f) {
  if (f.column == 0 || f.column >= line.size() || f.width == 0) return false;
  const char before = line[f.column - 1];
  return line[f.column] != ' ' && before != ' ' && before != ',';
}

// A number field the reader takes back as the value written: one token, not
// joined to what stands before it, that reads as a finite number in full.
// Numbers in a comment (after a "!", or on a line that begins with "#") are
// not read.
bool reads_back(std::string_view line, const fio::Item_Field& f) {
  if (in_comment(line, f.column)) return true;
  if (f.column + f.width > line.size()) return false;
  const std::string_view field = line.substr(f.column, f.width);
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t last = field.find_last_not_of(' ');
  std::string token(field.substr(first, last - first + 1));
  if (token.find(' ') != std::string::npos) return false;
  if (first == 0 && f.column > 0 && line[f.column - 1] != ' ' && line[f.column - 1] != ',') return false;
  std::replace(token.begin(), token.end(), 'D', 'E');
  std::replace(token.begin(), token.end(), 'd', 'e');
  char* end = nullptr;
  const double value = std::strtod(token.c_str(), &end);
  // An underflow (ERANGE with a subnormal or zero) reads as that number.
  return end == token.c_str() + token.size() && std::isfinite(value);
}

// An integer item.
bool integer_item(const fio::detail::Out_Item& item) {
  return std::holds_alternative<int>(item) || std::holds_alternative<long long>(item);
}

// A real item with a finite value.
bool finite_real(const fio::detail::Out_Item& item) {
  if (const float* f = std::get_if<float>(&item)) return std::isfinite(*f);
  if (const double* d = std::get_if<double>(&item)) return std::isfinite(*d);
  return false;
}

// Whether the token, read as the reader reads a real field, gives the item's
// value exactly.
bool reads_as(std::string_view token, const fio::detail::Out_Item& item) {
  const std::string format = "(F" + std::to_string(std::max<std::size_t>(token.size(), 1)) + ".0)";
  fio::Runtime_Error_Kept kept;
  if (std::holds_alternative<float>(item)) {
    float v = 0.0f;
    return fio::read_formatted(token, format, v) == 0 && v == std::get<float>(item);
  }
  double v = 0.0;
  return fio::read_formatted(token, format, v) == 0 && v == std::get<double>(item);
}

// Whether two texts of real numbers give the same value in double
// precision (a D exponent read as E).
bool same_number(std::string_view a, std::string_view b) {
  const auto value = [](std::string_view t) {
    std::string s(t);
    std::replace(s.begin(), s.end(), 'D', 'E');
    std::replace(s.begin(), s.end(), 'd', 'e');
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && !s.empty() ? std::optional<double>(v) : std::nullopt;
  };
  const std::optional<double> x = value(a), y = value(b);
  return x && y && *x == *y;
}

}  // namespace

std::string Pcr_Text::separated_numbers(std::string records, std::vector<fio::Item_Field>& fields) {
  return fio::detail::separate_joined_numbers(std::move(records), fields, [](std::string_view line, const fio::Item_Field& f) {
    return !in_comment(line, f.column) && joined_to_previous(line, f);
  });
}

void Pcr_Text::put_items(std::string_view format, const std::vector<fio::detail::Out_Item>& items,
                         const std::vector<const void*>& places) {
  std::vector<fio::Item_Field> fields;
  const std::string records = separated_numbers(fio::detail::format_items(format, items, &fields), fields);
  add(exact_numbers(records, fields, items, places));
}

void Pcr_Text::note_unreadable(int record, std::string_view line, const fio::Item_Field& f) {
  if (!unreadable_.empty()) return;
  const std::size_t from = std::min(f.column, line.size());
  unreadable_ = "a value does not fit its field at line " + std::to_string(lines_ + 1 + record) + ", columns " +
                std::to_string(f.column + 1) + "-" + std::to_string(f.column + f.width) + ": \"" +
                std::string(line.substr(from, f.width)) + "\"";
}

// Each real field that would read back as another value is written again in
// the shortest form of its value, from the right of each line to its left
// so that the columns of the fields still to do stay where they were; an
// integer too wide for its field is written whole the same way. A value that
// is no finite number cannot be written so: the first is kept as the reason
// the text would not read.
std::string Pcr_Text::exact_numbers(std::string_view records, const std::vector<fio::Item_Field>& fields,
                                    const std::vector<fio::detail::Out_Item>& items,
                                    const std::vector<const void*>& places) {
  std::vector<std::string> lines = fio::detail::split_records(records);
  for (const std::size_t k : fio::detail::number_fields_right_to_left(fields, items.size(), lines.size())) {
    const fio::Item_Field& f = fields[k];
    std::string& line = lines[f.record];
    if (in_comment(line, f.column)) continue;
    if (integer_item(items[k])) {
      // An integer wider than its field (a cycle count of 1000 in I3) is
      // written whole, with a blank before it.
      if (!reads_back(line, f)) {
        const std::size_t begin = std::min(f.column, line.size());
        const std::size_t end = std::min(f.column + f.width, line.size());
        line.replace(begin, end - begin, fio::detail::field_replacement(f, fio::detail::shortest_text(items[k])));
      }
      continue;
    }
    if (!finite_real(items[k])) {
      if (!reads_back(line, f)) note_unreadable(static_cast<int>(f.record), line, f);
      continue;
    }
    const std::size_t begin = std::min(f.column, line.size());
    const std::size_t end = std::min(f.column + f.width, line.size());
    const std::string_view field = text::trimmed(std::string_view(line).substr(begin, end - begin));
    // A value held in single precision that the file gave with more digits
    // is written with the text its own field was read from.
    const float* single = std::get_if<float>(&items[k]);
    const void* place = k < places.size() ? places[k] : nullptr;
    const std::optional<std::string> read = single && place ? Text_Read_For(place, *single) : std::nullopt;
    if (read) {
      if (reads_back(line, f) && same_number(field, *read)) continue;
      line.replace(begin, end - begin, fio::detail::field_replacement(f, *read));
      continue;
    }
    if (reads_back(line, f) && reads_as(field, items[k])) continue;
    const std::string written = fio::detail::field_replacement(f, fio::detail::shortest_text(items[k]));
    line.replace(begin, end - begin, written);
  }
  return fio::detail::join_records(lines);
}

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
  for (int p = 1; p <= npatt; ++p) refined.push_back(Pattern_Slot(p).Pattern_Refined);
  const std::vector<float> weights = Pattern_Weights_As_Given();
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

// The control file that was read: the file open on unit 1, else code.pcr.
std::filesystem::path control_file_read() {
  const std::string read = fio::file_of_unit(control_file_unit);
  if (!read.empty()) return read;
  return trimmed(Control_Code) + ".pcr";
}

// The file the text goes to: the control file that was read (Pcr 1), or
// code.new.
std::filesystem::path target_file() {
  if (Run_Flags.Pcr == 1) return control_file_read();
  return trimmed(Control_Code) + ".new";
}

// The same file under two names (a link, another spelling of the path).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

// The file a name stands for: the target of a symbolic link (followed to its
// end), the name itself otherwise.
std::filesystem::path file_behind(const std::filesystem::path& name) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(name, ec))) return name;
  std::filesystem::path file = name;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec)); ++hops) {
    const std::filesystem::path link = std::filesystem::read_symlink(file, ec);
    if (ec) return name;
    file = link.is_absolute() ? link : file.parent_path() / link;
  }
  return file;
}

std::filesystem::path partial_of(const std::filesystem::path& file) {
  std::filesystem::path partial = file;
  partial += ".partial";
  return partial;
}

// Whether the partial file beside a file is the run's to write and remove:
// missing, or a plain file an earlier run left. Anything else of that name
// (a folder, a link, a device) is the user's and is never touched.
bool partial_is_the_runs(const std::filesystem::path& partial) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(partial, ec);
  return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

// Writes the text to a new stream of the file; true when all of it reached
// the file.
bool write_whole(const std::filesystem::path& file, std::string_view text, const Output_Stream_Opener& open_stream) {
  std::unique_ptr<std::ostream> stream;
  if (open_stream) {
    stream = open_stream(file);
  } else {
    auto f = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
    if (f->is_open()) stream = std::move(f);
  }
  if (!stream) return false;
  stream->write(text.data(), static_cast<std::streamsize>(text.size()));
  stream->flush();
  bool written = stream->good();
  if (auto* f = dynamic_cast<std::ofstream*>(stream.get())) {
    f->close();
    written = written && !f->fail();
  }
  return written;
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

Updated_Control_File Compose_Updated_Control_File(Control_File_Form form) {
  if (Codeword_State.Codes_Decoded) Encode_Codewords();
  Pcr_Text out(form);
  out.trimmed(Pcr_Title);
  const float chi2 = Refinement_Control.Chi2;
  if (chi2 > 0.0f) out.put("(A,G14.4)", chi2_comment, chi2);

  // The layout without NPATT holds one pattern; after a run it is kept only
  // under a title "COMM...", the model as held keeps the layout it was read
  // in.
  const int npatt = Dimension_Limits.NPATT;
  if (npatt != 1 || (form == Control_File_Form::End_Of_Run && Pcr_Title.substr(0, 4) != "COMM")) Old_Layout = false;
  if (Old_Layout)
    out.line("! Files => DAT-file: " + trimmed(at1(Data_Codes, 1)) + trimmed(at1(Data_Extensions, 1)) +
             ",  PCR-file: " + trimmed(Control_Code));

  restore_input_signs();
  // Automatic numbering that a profile-matching phase without a reflection
  // file turns off is written as Aut 0 with no refined parameters. A run
  // that numbered its codewords by hand keeps its count: written as 0, the
  // next run would refine nothing. The model as held keeps both.
  const bool aut = form == Control_File_Form::As_Held ? Run_Flags.Aut : automatic_codes_written();
  if (Run_Flags.Aut && !aut) Run_Flags.Refined_Parameter_Count = 0;
  // The codewords of an excluded pattern and of a phase of excluded patterns
  // alone are written as the file gave them.
  const Excluded_Codewords_Restored excluded_codes;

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
  Updated_Control_File composed;
  composed.unreadable = out.unreadable();
  composed.text = out.take();
  // What the reader refuses would stop the next run as well: no pattern, a
  // phase without the symbol of its group, a refined ratio or a cell out of
  // range, and in a model as held peaks without widths.
  const auto refuse = [&composed](const std::optional<std::string>& fault) {
    if (fault && composed.unreadable.empty()) composed.unreadable = *fault;
  };
  refuse(Pattern_Count_Out_Of_Range());
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases) && composed.unreadable.empty(); ++ph) {
    refuse(Space_Group_Symbol_Missing(ph));
    for (int p = 1; p <= npatt && composed.unreadable.empty(); ++p)
      if (Phase_Pattern(ph, p).Contribution != 0) {
        refuse(Asymmetry_Ratio_Out_Of_Range(ph, p));
        refuse(Cell_Out_Of_Range(ph, p));
        // A model being edited may still lack its widths; a run ends with
        // the widths of a file the reader took.
        if (form == Control_File_Form::As_Held) refuse(Half_Widths_Missing(ph, p));
      }
  }
  return composed;
}

std::string Updated_Control_File_Text() { return Compose_Updated_Control_File().text; }

bool Is_Read_Only_File(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return false;
  using std::filesystem::perms;
  // The mode is asked, not access(): a file the user made read-only stays so
  // for a program run with every privilege.
  return (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none ||
         ::access(file.c_str(), W_OK) != 0;
}

bool Replace_File_Safely(const std::filesystem::path& target, std::string_view text,
                         const Output_Stream_Opener& open_stream) {
  const std::filesystem::path file = file_behind(target);
  if (Is_Read_Only_File(file)) return false;
  std::error_code ec;
  // What the name holds when it is no regular file (a device, a pipe) is
  // written into, never replaced: a full device fails the write, a folder
  // cannot be opened.
  if (const std::filesystem::file_status held = std::filesystem::status(file, ec);
      std::filesystem::exists(held) && !std::filesystem::is_regular_file(held))
    return !std::filesystem::is_directory(held) && write_whole(file, text, open_stream);
  const std::filesystem::path partial = partial_of(file);
  if (!partial_is_the_runs(partial)) return false;
  if (write_whole(partial, text, open_stream)) {
    std::error_code link_ec;
    const bool regular = std::filesystem::is_regular_file(file, link_ec);
    const std::uintmax_t links = regular ? std::filesystem::hard_link_count(file, link_ec) : 1;
    if (regular && !link_ec && links > 1) {
      // Renaming would part this name from the file's other names: the text
      // goes into the file itself. The complete partial copy showed the room
      // is there; should the write fail all the same, the earlier text is put
      // back.
      std::ifstream in(file, std::ios::binary);
      const std::string earlier{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const bool earlier_read = !in.bad();
      in.close();
      bool replaced = earlier_read && write_whole(file, text, open_stream);
      if (!replaced && earlier_read) write_whole(file, earlier, {});
      std::filesystem::remove(partial, ec);
      return replaced;
    }
    // The new file keeps the permissions of the one it replaces.
    const std::filesystem::file_status before = std::filesystem::status(file, ec);
    if (!ec && std::filesystem::exists(before))
      std::filesystem::permissions(partial, before.permissions(), ec);
    std::filesystem::rename(partial, file, ec);
    if (!ec) return true;
  }
  std::filesystem::remove(partial, ec);
  return false;
}

void Remove_Partial_Control_Files() {
  std::error_code ec;
  for (const std::filesystem::path& target : {control_file_read(), std::filesystem::path(trimmed(Control_Code) + ".new")}) {
    const std::filesystem::path partial = partial_of(file_behind(target));
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(partial, ec)))
      std::filesystem::remove(partial, ec);
  }
}

Pending_Control_File Prepare_New_Pcr() {
  Updated_Control_File composed = Compose_Updated_Control_File();
  Pending_Control_File pending;
  Control_File_Save& save = pending.save;
  save.written = target_file();
  save.unreadable = composed.unreadable;
  pending.text = std::move(composed.text);
  // The control file that was read is never replaced by a text its reader
  // would refuse, nor when it is read-only: it is kept, and the text goes
  // beside it.
  const std::filesystem::path control = control_file_read();
  pending.replaces_control_file = Run_Flags.Pcr == 1 || same_file(save.written, control);
  if (pending.replaces_control_file && !save.unreadable.empty()) Keep_Control_File(pending);
  if (pending.replaces_control_file && save.kept.empty() && Is_Read_Only_File(save.written)) {
    Keep_Control_File(pending);
    save.kept_read_only = true;
  }
  return pending;
}

void Keep_Control_File(Pending_Control_File& pending) {
  Control_File_Save& save = pending.save;
  if (!pending.replaces_control_file || !save.kept.empty()) return;
  save.kept = save.written;
  save.written = trimmed(Control_Code) + ".new";
  if (same_file(save.written, save.kept) || save.written == save.kept) save.written += ".new";
}

bool Commit_New_Pcr(const Pending_Control_File& pending) {
  const Control_File_Save& save = pending.save;
  if (Replace_File_Safely(save.written, pending.text)) return true;
  const std::filesystem::path partial = partial_of(file_behind(save.written));
  Open_File_Name = save.written.string();
  if (Is_Read_Only_File(file_behind(save.written))) {
    Set_Pending_Error("Error writing file: " + save.written.string() + " (it is read-only)");
  } else if (!partial_is_the_runs(partial)) {
    Open_File_Name = partial.string();
    Set_Pending_Error("Error opening file: " + partial.string() + ": not a file this run made, it is left as it is");
  } else {
    Set_Pending_Error("Error opening file: " + save.written.string());
  }
  return false;
}

Control_File_Save Write_New_Pcr() {
  const Pending_Control_File pending = Prepare_New_Pcr();
  Commit_New_Pcr(pending);
  return pending.save;
}

}  // namespace tlvr::engine
