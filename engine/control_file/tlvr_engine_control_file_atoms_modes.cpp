// The symmetry-mode block of a phase of type 6 or -6, after its atoms: the
// polarisation vectors, the amplitude line with its refinement flags, the
// optional largest amplitude and one line per amplitude.
#include <algorithm>  // all_of, clamp, copy, min
#include <limits>  // numeric_limits
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace {
constexpr int line_integers_taken = 100;  // of the amplitude line
}  // namespace

std::optional<std::string> Amplitude_Flags_Of_Line(int na, const std::vector<int>& given,
                                                   std::array<int, Max_Amplitude_Flags>& flags) {
  flags.fill(0);
  const int integers = std::min({static_cast<int>(given.size()), na, line_integers_taken});
  std::copy(given.begin(), given.begin() + std::max(integers, 0), flags.begin());
  if (std::all_of(flags.begin(), flags.end(), [](int f) { return f == 0; })) flags[0] = -3;
  const int v = flags[0];
  const int flagged = std::min(na, Max_Amplitude_Flags);
  const auto set_all = [&](int f) { std::fill_n(flags.begin(), flagged, f); };
  if (v > -3 && v < 3) return std::nullopt;
  if (v == na) {
    set_all(1);
  } else if (v == -na) {
    set_all(0);
  } else if (v == -3) {
    set_all(-1);
  } else {
    set_all(-1);
    if (v >= 1) {
      if (v > integers - 1)
        return "it names" + fortran_io::fmt("(I6)", v) + " amplitudes but gives" + fortran_io::fmt("(I6)", std::max(integers - 1, 0));
      for (int j = 1; j <= v; ++j) {
        const int k = given[static_cast<std::size_t>(j)];
        if (k == 0) continue;
        const int number = k < 0 ? -k : k;
        if (number > flagged)
          return "amplitude" + fortran_io::fmt("(I6)", number) + " is beyond the last," + fortran_io::fmt("(I6)", flagged);
        flags[static_cast<std::size_t>(number - 1)] = k > 0 ? 1 : 0;
      }
    }
  }
  return std::nullopt;
}

}  // namespace tlvr::engine

namespace tlvr::engine::detail {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

namespace {

constexpr int amplitude_line_integers = line_integers_taken;
constexpr int amplitude_name_width = 14;
constexpr float default_max_amplitude = 2.0f;

std::string phase_text(int phase) { return fio::fmt("(I3)", phase); }

bool refuse_amplitude_line(int phase, std::string_view what) {
  Set_Reader_Error(100, {" Amplitude line of phase" + phase_text(phase) + " (line" +
                         fio::fmt("(I6)", Control_Line_Count()) + "): " + std::string(what)});
  return false;
}

// The fields of a data line: its words up to a "!" comment.
int data_items(std::string_view line) {
  const std::size_t bang = line.find('!');
  return Count_Line_Items(line.substr(0, bang));
}

bool read_polarisation_vectors(int phase, Phase_Modes_Type& modes) {
  int count = 0;
  std::string word;
  if (!Read_Data_Record({.fields = "7i", .what = "the vector count line of phase " + std::to_string(phase),
                         .labels = "V_MODES Count"},
                        word, count))
    return false;
  modes.N_vector_modes = count;
  if (count < 1) {
    Set_Reader_Error(100, {" Number of vector modes equal to ZERO ! "});
    return false;
  }
  auto& table = Symmetry_Modes.Vector_Modes;
  if (phase == 1) {
    table.assign(static_cast<std::size_t>(std::max(Run_Flags.Nph, 1)),
                 std::vector<Mode_Vector_Type>(static_cast<std::size_t>(count)));
  } else if (at1(Symmetry_Modes.Phase, phase - 1).N_vector_modes < count ||
             table.size() < static_cast<std::size_t>(phase) ||
             at1(table, phase).size() < static_cast<std::size_t>(count)) {
    Set_Reader_Error(100,
                     {" Allocation problem: The first phase must have the highest number of modes! ",
                      " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) "});
    return false;
  }
  for (int i = 1; i <= count; ++i) {
    std::string line, format;
    if (!Read_Data_Line({.fields = "i6cffff",
                         .what = "polarisation vector " + std::to_string(i) + " of phase " + std::to_string(phase) +
                                 " (" + std::to_string(count) + " vectors)",
                         .labels = "Nm Atm Irrep Vx Vy Vz Coeff"},
                        line, format)) {
      Append_Reader_Error(" Is the number of given polarisation vectors correct? Reading pol.vec. # " +
                          fio::fmt("(I6)", i));
      return false;
    }
    // The fields go in one by one; the first that does not convert ends the
    // line quietly, the fields after it keep what they held.
    Mode_Vector_Type& v = at1(at1(table, phase), i);
    std::string atom = v.Atm, irrep = v.Irrep;
    {
      fio::Runtime_Error_Kept kept;
      fio::read_formatted(line, format, v.Nm, atom, irrep, v.Vx, v.Vy, v.Vz, v.Coeff);
    }
    v.Atm = text::cut_to(atom, atom_label_width);
    v.Irrep = text::cut_to(irrep, 12);
  }
  return true;
}

// The amplitude line: the number of amplitudes and the integers that set
// their refinement flags.
bool read_amplitude_flags(int phase, Phase_Modes_Type& modes) {
  std::string line, word;
  int na = 0;
  std::array<int, amplitude_line_integers> given{};
  modes.Amplitude_Flags.fill(0);
  // The integers after the count are as many as the flags they give (of a
  // long line only the first are read).
  if (!Read_Data_Record_With_Line({.fields = "7" + std::string(amplitude_line_integers + 1, 'i'),
                                   .what = "the amplitude line of phase " + std::to_string(phase),
                                   .least = 2,
                                   .most = std::numeric_limits<int>::max()},
                                  line, word, na, given))
    return false;
  if (na < 0) return refuse_amplitude_line(phase, "the number of amplitudes is negative");
  modes.N_Amplitudes = na;
  const int integers = std::clamp(data_items(line) - 2, 0, amplitude_line_integers);
  const std::vector<int> items(given.begin(), given.begin() + integers);
  if (const std::optional<std::string> refused = Amplitude_Flags_Of_Line(na, items, modes.Amplitude_Flags))
    return refuse_amplitude_line(phase, *refused);
  at1(Phase_Flags, phase).Furth = na;
  return true;
}

// The optional "max_amplitude" line, recognised in any case; any other line
// is given back, and the end of the file means the line is absent.
void read_max_amplitude(Phase_Modes_Type& modes) {
  std::string line;
  modes.Max_Amplitude_Given = false;
  bool read = false;
  {
    fio::Runtime_Error_Kept kept;
    read = Read_Text_Line(line);
  }
  if (!read) return;
  const std::string lower = su::l_case(line.substr(0, 80));
  const std::size_t at = lower.find("max_amplitude");
  if (at == std::string::npos) {
    Give_Back_Line();
    return;
  }
  float value = default_max_amplitude;
  if (!read_list_quietly(std::string_view(line).substr(at + 13), value)) value = default_max_amplitude;
  modes.Max_Amplitude = value;
  modes.Max_Amplitude_Given = true;
}

bool read_amplitudes(int phase, Phase_Modes_Type& modes) {
  const int count = at1(Phase_Flags, phase).Furth;
  modes.Amplitude_Name.clear();
  modes.Amplitude_value.clear();
  modes.Refinement_code.clear();
  for (int k = 1; k <= count; ++k) {
    std::string name;
    float value = 0.0f, code = 0.0f;
    if (!Read_Data_Record({.fields = "eff",
                           .what = "amplitude " + std::to_string(k) + " of phase " + std::to_string(phase) + " (" +
                                   std::to_string(count) + " amplitudes)",
                           .labels = "Name Value Code"},
                          name, value, code)) {
      Append_Reader_Error(" Is the number of given amplitudes correct? Reading amplitude # " + fio::fmt("(I6)", k));
      return false;
    }
    if (k > Max_Mode_Amplitudes) {
      Set_Reader_Error(100, {" Too many amplitudes ! Maximum number: " + fio::fmt("(I6)", Max_Mode_Amplitudes)});
      return false;
    }
    modes.Amplitude_Name.push_back(text::cut_to(name, amplitude_name_width));
    modes.Amplitude_value.push_back(value);
    modes.Refinement_code.push_back(code);
    // The amplitude is refined as a parameter of the phase in the first
    // pattern, where the mode structure factor takes it.
    const int slot = First_Free_Slot_Default + k;
    if (slot <= Profile_Parameter_Slots && Profile_Parameters.Patterns() >= 1) {
      Profile_Parameters.Profile_Value(phase, slot, 1) = value;
      Profile_Parameters.Profile_Code(phase, slot, 1) = code;
      Profile_Parameters.Profile_Parameter_Name(phase, slot) = text::cut_to(name, amplitude_name_width);
    }
  }
  return true;
}

}  // namespace

bool Read_Symmetry_Mode_Lines(int phase) {
  Symmetry_Modes.Modes_Present = true;
  Phase_Modes_Type& modes = at1(Symmetry_Modes.Phase, phase);
  if (!read_polarisation_vectors(phase, modes) || !read_amplitude_flags(phase, modes)) return false;
  read_max_amplitude(modes);
  if (!read_amplitudes(phase, modes)) return false;
  at1(Profile_Parameters.First_Free_Slot, phase) = First_Free_Slot_Default + at1(Phase_Flags, phase).Furth;
  return true;
}

}  // namespace tlvr::engine::detail
