// The symmetry-mode lines of a phase described by modes in the updated
// control file: the polarisation vectors, the amplitude line that says which
// amplitudes are refined, the largest amplitude and one line per amplitude
// with its refined value and codeword.
#include <algorithm>  // clamp, count, min
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_engine_control_file.h"  // Amplitude_Flags_Of_Line
#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

namespace {

namespace fio = tlvr::fortran_io;

constexpr std::size_t irrep_width = 12;
constexpr std::size_t amplitude_name_width = 14;

// One way of writing the amplitude line: the integers after the count and
// the width of their fields.
struct Amplitude_Line {
  std::vector<int> items;
  int width = 5;
  std::string text(int nam) const {
    // One line whatever the number of items: the reader takes one line.
    const std::string format = "(A,I4,4X," + std::to_string(std::max<std::size_t>(items.size(), 1)) + "I" +
                               std::to_string(width) + ")";
    return fio::fmt(format, "A_MODES ", nam, items);
  }
};

// The form the amplitude line takes by the flags: the first case of the
// table that applies. The list form is headed by the number of its entries,
// which the reader takes as their count.
Amplitude_Line chosen_form(int nam, int first, const std::vector<int>& flags) {
  const int ones = static_cast<int>(std::count(flags.begin(), flags.end(), 1));
  const int zeros = static_cast<int>(std::count(flags.begin(), flags.end(), 0));
  if (first == 2 || first == -2) return {{first}, 2};
  if (ones == nam) return {{nam}, 5};
  if (zeros == nam) return {{-nam}, 5};
  if (zeros + ones == nam) return {flags, 2};
  if (zeros + ones == 0) return {{-3}, 2};
  Amplitude_Line list;
  list.items.push_back(0);
  for (int k = 1; k <= nam; ++k) {
    const int f = flags[static_cast<std::size_t>(k - 1)];
    if (f < 0) continue;
    list.items.push_back(f == 1 ? k : (f == 0 ? -k : 0));
  }
  list.items[0] = static_cast<int>(list.items.size()) - 1;
  return list;
}

// True when the reader, given the line, comes back with the same flags: the
// numbers it takes lie within its width, every number fits its field.
bool reads_back(const Amplitude_Line& line, int nam, const std::array<int, Max_Amplitude_Flags>& flags) {
  constexpr std::size_t head = 16;  // "A_MODES ", the count and four blanks
  constexpr std::size_t numbers_taken = 101;
  const std::size_t taken = std::min(line.items.size(), numbers_taken);
  if (head + taken * static_cast<std::size_t>(line.width) > control_line_width) return false;
  if (line.text(nam).find('*') != std::string::npos) return false;
  std::array<int, Max_Amplitude_Flags> read{};
  return !Amplitude_Flags_Of_Line(nam, line.items, read) && read == flags;
}

// The amplitude line. The form of the table is written when the reader
// takes it back to the same flags; otherwise the flags themselves when they
// do (a count of 1 or 2 amplitudes, for instance, reads as a flag, and -3 of
// three amplitudes fixes them all).
std::string amplitude_line(const Phase_Modes_Type& modes) {
  const int nam = modes.N_Amplitudes;
  const int flagged = std::clamp(nam, 0, Max_Amplitude_Flags);
  const std::vector<int> flags(modes.Amplitude_Flags.begin(), modes.Amplitude_Flags.begin() + flagged);
  const Amplitude_Line chosen = chosen_form(nam, modes.Amplitude_Flags[0], flags);
  if (reads_back(chosen, nam, modes.Amplitude_Flags)) return chosen.text(nam);
  // Fields of three columns: the free-format reader needs the blank
  // between two negative flags.
  const Amplitude_Line plain{flags, 3};
  if (!flags.empty() && reads_back(plain, nam, modes.Amplitude_Flags)) return plain.text(nam);
  return chosen.text(nam);
}

}  // namespace

void Write_Symmetry_Mode_Lines(Pcr_Text& out, int ph) {
  const Phase_Modes_Type& modes = at1(Symmetry_Modes.Phase, ph);
  const auto& table = Symmetry_Modes.Vector_Modes;
  out.line("! Polarisation Vectors of Symmetry Modes for each atom ");
  out.put("(A,I4)", "V_MODES ", modes.N_vector_modes);
  out.line("! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
  if (ph >= 1 && static_cast<std::size_t>(ph) <= table.size()) {
    const std::vector<Mode_Vector_Type>& vectors = at1(table, ph);
    const int n = std::clamp(modes.N_vector_modes, 0, static_cast<int>(vectors.size()));
    for (int i = 1; i <= n; ++i) {
      const Mode_Vector_Type& v = at1(vectors, i);
      out.put("(I4,2(2X,A),2X,3F10.6,F12.6)", v.Nm, text::pad_to(v.Atm, atom_label_width),
              text::pad_to(v.Irrep, irrep_width), v.Vx, v.Vy, v.Vz, v.Coeff);
    }
  }
  out.line("! Amplitudes of Symmetry Modes  ");
  out.line(amplitude_line(modes));
  if (modes.Max_Amplitude_Given) out.put("(A,F9.4)", "Max_Amplitude ", modes.Max_Amplitude);
  // Amplitude k is refined as the phase's parameter in slot 97 + k of the
  // first pattern.
  const int n = std::clamp(modes.N_Amplitudes, 0, Profile_Parameter_Slots - First_Free_Slot_Default);
  for (int k = 1; k <= n; ++k) {
    const int slot = First_Free_Slot_Default + k;
    const std::string name = static_cast<std::size_t>(k) <= modes.Amplitude_Name.size()
                                 ? at1(modes.Amplitude_Name, k)
                                 : Profile_Parameters.Profile_Parameter_Name(ph, slot);
    out.put("(A,2F14.6)", std::string(6, ' ') + text::pad_to(name, amplitude_name_width),
            Profile_Parameters.Profile_Value(ph, slot, 1), Profile_Parameters.Profile_Code(ph, slot, 1));
  }
}

}  // namespace tlvr::engine::detail
