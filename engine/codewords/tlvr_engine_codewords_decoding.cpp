// Decoding and encoding of the codewords of every refinable family, the
// per-phase flags that fall out of the decoding and the moment constraint of
// helical magnetic phases.
#include <algorithm>  // max, min, clamp, sort, unique, binary_search
#include <cmath>      // trunc, fabs, isfinite, cos, acos, tan
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_codewords_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

// The largest magnitude whose parameter number fits in 32 bits, exclusive.
constexpr float codeword_magnitude_limit = 2.147483648e10f;

Decoded_Codeword Decode_Codeword(float codeword) {
  const float magnitude = std::fabs(codeword);
  if (!std::isfinite(magnitude) || magnitude >= codeword_magnitude_limit) return {0, 0.0f, false};
  const float n = std::trunc(magnitude / 10.0f);
  const float sign = codeword < 0.0f ? -1.0f : 1.0f;
  const float m = (magnitude - 10.0f * n) * sign;
  return {static_cast<int>(n), m, true};
}

float Encode_Codeword(int number, float multiplier) {
  const float sign = multiplier < 0.0f ? -1.0f : 1.0f;
  return sign * (std::fabs(multiplier) + 10.0f * static_cast<float>(number));
}

namespace codewords_detail {

void Report_Codeword_Error(float codeword) {
  const std::string value = fio::list_record(codeword);
  const std::string maximum = fio::list_record(Dimension_Limits.MaxPARAM);
  Store_Error_Line(std::string("                        Error in a code: ") + std::string(text::trimmed(value)));
  Store_Error_Line(std::string("    The maximum number of parameters is: ") + std::string(text::trimmed(maximum)));
}

float& VALX(int number) { return Parameter_Vector.VALX(number); }

int Phase_Atom_Offset(int phase) {
  int offset = 0;
  for (int p = 1; p < phase; ++p) offset += std::max(0, at1(Phase_Flags, p).Nat);
  return offset;
}

int Phase_Atom_Count(int phase) {
  const int offset = Phase_Atom_Offset(phase);
  return std::clamp(at1(Phase_Flags, phase).Nat, 0, std::max(0, Max_Atoms - offset));
}

int Phase_Count() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }

int Pattern_Count() { return std::clamp(Dimension_Limits.NPATT, 0, Max_Patterns); }

int Profile_Pattern_Count() {
  return Profile_Parameters.Profile_Value.allocated() ? std::min(Pattern_Count(), Profile_Parameters.Patterns()) : 0;
}

Magnetic_Domain_Set_Type* Phase_Domain_Set(int phase) {
  const int set = at1(Phase_Commands, phase).Domain_Set;
  if (set < 1 || set > Max_Domain_Sets) return nullptr;
  return &at1(Magnetic_Domain_Sets, set);
}

int Domain_Count(const Magnetic_Domain_Set_Type& set) { return std::clamp(set.Domain_Count, 0, Max_Domains); }

void Size_Vector_Numbers(int phase) {
  Phase_Block_Type& block = at1(Phase_Blocks, phase);
  block.K_Vector_Code.resize(block.K_Vector.size());
  block.K_Vector_Number.resize(block.K_Vector.size());
}

int Vector_Count(int phase) {
  return std::clamp(at1(Phase_Flags, phase).Nvk, 0, static_cast<int>(at1(Phase_Blocks, phase).K_Vector.size()));
}

void Note_Vacated_Number(int number) {
  if (number > 0) Codeword_State.Vacated_Numbers.push_back(number);
}

}  // namespace codewords_detail

using namespace codewords_detail;

void Fix_Refinable_Item(float& code, int& number) {
  const bool decoded = Codeword_State.Codes_Decoded;
  Note_Vacated_Number(decoded ? number : Decode_Codeword(code).number);
  code = 0.0f;
  number = 0;
  // Decoded, the numbers close at once (the count the set-up lists next is
  // then the count refined); encoded, at the next decoding.
  if (decoded) Close_Vacated_Numbers();
}

std::vector<int> Held_Parameter_Numbers() {
  const bool decoded = Codeword_State.Codes_Decoded;
  std::vector<int> held;
  Walk_All_Items([&held, decoded](float&, float& code, int& number) {
    const int n = decoded ? number : Decode_Codeword(code).number;
    if (n > 0) held.push_back(n);
  });
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  return held;
}

void Release_Parameter_Numbers(const std::vector<int>& held_before) {
  const std::vector<int> held = Held_Parameter_Numbers();
  bool released = false;
  for (int n : held_before)
    if (!std::binary_search(held.begin(), held.end(), n)) {
      Note_Vacated_Number(n);
      released = true;
    }
  if (released && Codeword_State.Codes_Decoded) Close_Vacated_Numbers();
}

namespace {

// A codeword cell switched off before its decoding; its number is noted.
void switch_off_codeword(float& code) {
  Note_Vacated_Number(Decode_Codeword(code).number);
  code = 0.0f;
}

// The cells the decoding switches off for an excluded pattern or an inactive
// phase, while a decoding notes them (null otherwise).
std::set<const float*>* excluded_cells = nullptr;

// One item of the decoding: switched off first when asked, then decoded;
// false when the codeword has no acceptable number.
bool decode_item(float value, float& code, int& number, bool switch_off, int& highest) {
  if (switch_off && code != 0.0f && excluded_cells != nullptr) excluded_cells->insert(&code);
  if (switch_off) switch_off_codeword(code);
  const float w = code;
  const Decoded_Codeword d = Decode_Codeword(w);
  if (!d.valid || d.number > Dimension_Limits.MaxPARAM) {
    Report_Codeword_Error(w);
    return false;
  }
  highest = std::max(highest, d.number);
  number = d.number;
  code = d.multiplier;
  float& start = VALX(d.number);
  if (std::fabs(start) <= 1.0e-6f && d.multiplier > 0.0f) start = value;
  return true;
}

constexpr float degrees = 180.0f / std::numbers::pi_v<float>;

void warn_moment_constraint(int atom) {
  Write_Screen_Line(" => Warning: the moment of atom " + at1(Atom_Parameters.Atom_Label, atom) +
                    " is degenerate, its dependent component is kept as read");
}

// Makes the imaginary part of the moment of a helical phase's atom
// perpendicular to its real part; the dependent component is no longer
// refined. A degenerate moment keeps its value and gets a warning.
void apply_moment_constraint(int atom, int jbt, float cos_alpha, float cos_beta, float cos_gamma) {
  Atom_Parameters_Type& A = Atom_Parameters;
  auto x = [&](int k) -> float& { return A.Atom_Value(atom, k); };
  if (jbt == 1 && A.Atom_Number(atom, 8) != 0) {
    const float divisor = x(6) * cos_beta + x(8) + x(7) * cos_alpha;
    const float x11 = -(x(9) * x(6) + x(10) * x(7) + (x(10) * x(6) + x(9) * x(7)) * cos_gamma +
                        (x(9) * cos_beta + x(10) * cos_alpha) * x(8)) /
                      divisor;
    if (divisor == 0.0f || !std::isfinite(x11))
      warn_moment_constraint(atom);
    else
      x(11) = x11;
    Note_Vacated_Number(A.Atom_Number(atom, 11));
    A.Atom_Number(atom, 11) = 0;
    A.Atom_Code(atom, 11) = 0.0f;
  } else if (jbt == -1 && A.Atom_Number(atom, 7) != 0) {
    if (std::fabs(x(8) - x(11)) > 90.0f) {
      x(10) = x(7);
      x(11) = x(8) + 90.0f;
    } else {
      const float argument = -1.0f / (std::tan(x(8) / degrees) * std::tan(x(11) / degrees));
      if (!std::isfinite(argument) || argument < -1.0f || argument > 1.0f)
        warn_moment_constraint(atom);
      else
        x(10) = x(7) + std::acos(argument) * degrees;
    }
    Note_Vacated_Number(A.Atom_Number(atom, 10));
    A.Atom_Number(atom, 10) = 0;
    A.Atom_Code(atom, 10) = 0.0f;
  }
}

// Steps of the pass; each false after an error that ends the whole pass.
void decode_vectors(int phase, bool inactive, int& highest, bool& ok) {
  Size_Vector_Numbers(phase);
  Phase_Block_Type& block = at1(Phase_Blocks, phase);
  for (int i = 1; i <= Vector_Count(phase) && ok; ++i)
    for (int j = 1; j <= 3 && ok; ++j)
      ok = decode_item(at1(at1(block.K_Vector, i), j), at1(at1(block.K_Vector_Code, i), j),
                       at1(at1(block.K_Vector_Number, i), j), inactive, highest);
}

void decode_domains(int phase, int& highest, bool& ok) {
  Magnetic_Domain_Set_Type* set = Phase_Domain_Set(phase);
  if (set == nullptr) return;
  const int n = Domain_Count(*set);
  if (n == 0) return;
  if (set->Chirality) {
    switch_off_codeword(at1(set->Population_Code, n)[1]);
  } else {
    for (int i = 1; i <= n; ++i) switch_off_codeword(at1(set->Population_Code, i)[1]);
    switch_off_codeword(at1(set->Population_Code, n)[0]);
  }
  const int components = set->Chirality ? 2 : 1;
  for (int i = 1; i <= n && ok; ++i)
    for (int j = 0; j < components && ok; ++j)
      ok = decode_item(at1(set->Population, i)[j], at1(set->Population_Code, i)[j],
                       at1(set->Population_Number, i)[j], false, highest);
}

// The pass of steps 2 and 3; false after an error.
bool decoding_pass(int& highest) {
  bool ok = true;
  for (int p = 1; p <= Phase_Count() && ok; ++p) {
    const int jbt = at1(Phase_Flags, p).Jbt;
    const bool inactive = at1(Codeword_State.Phase_Inactive, p);
    if (std::abs(jbt) != 2 && std::abs(jbt) != 3)
      Decode_Phase_Atom_Codewords(p, Phase_Atom_Count(p), Phase_Atom_Offset(p), highest, inactive);
    decode_vectors(p, inactive, highest, ok);
    decode_domains(p, highest, ok);
  }
  for (int k = 1; k <= Pattern_Count() && ok; ++k) {
    const bool excluded = Pattern_Slot(k).Pattern_Refined == 0;
    if (k <= Profile_Pattern_Count()) {
      Profile_Parameters_Type& P = Profile_Parameters;
      for (int p = 1; p <= Phase_Count() && ok; ++p)
        for (int i = 1; i <= Profile_Parameter_Slots && ok; ++i)
          ok = decode_item(P.Profile_Value(p, i, k), P.Profile_Code(p, i, k), P.Profile_Number(p, i, k), excluded,
                           highest);
    }
    Global_Parameters_Type& G = Global_Parameters;
    for (int i = 1; i <= Global_Parameter_Slots && ok; ++i)
      ok = decode_item(G.Global_Value(i, k), G.Global_Code(i, k), G.Global_Number(i, k), excluded, highest);
  }
  return ok && Engine_Error_State.Code == 0;
}

// Whether the decoding switches items off for an excluded pattern or a phase
// that contributes to no refined pattern.
bool items_excluded() {
  for (int k = 1; k <= Pattern_Count(); ++k)
    if (Pattern_Slot(k).Pattern_Refined == 0) return true;
  for (int p = 1; p <= Phase_Count(); ++p)
    if (at1(Codeword_State.Phase_Inactive, p)) return true;
  return false;
}

// The excluded items (Excluded_Codes) whose number the file gives a kept
// item too, each with its leader: a kept item of that number with the same
// multiplier and the same starting value when there is one, else the first
// kept item of that number that moves (multiplier not 0). `codes` and
// `values` are every item's codeword as read and its value, in walk order.
void note_followers(const std::vector<float>& codes, const std::vector<float>& values) {
  std::map<int, std::vector<std::size_t>> kept;  // the file's number -> kept items, in walk order
  for (const Item_Number_Type& k : Codeword_State.Kept_Numbers)
    if (Decode_Codeword(codes[k.item]).multiplier != 0.0f) kept[k.number].push_back(k.item);
  for (const Item_Codeword_Type& e : Codeword_State.Excluded_Codes) {
    const Decoded_Codeword d = Decode_Codeword(e.code);
    const auto leaders = kept.find(d.number);
    if (!d.valid || d.number <= 0 || leaders == kept.end()) continue;
    std::size_t leader = leaders->second.front();
    for (const std::size_t k : leaders->second)
      if (Decode_Codeword(codes[k]).multiplier == d.multiplier && values[k] == values[e.item]) {
        leader = k;
        break;
      }
    Codeword_State.Excluded_Followers.push_back(
        {e.item, leader, d.multiplier, Decode_Codeword(codes[leader]).multiplier, values[e.item], values[leader]});
  }
}

// The decoding pass of the first decoding of a control file that excludes
// items: the codewords the file gave the items it switches off are kept
// (Excluded_Codes), with the numbers it gave the items kept in the
// refinement (Kept_Numbers), so that the control file written gives them
// back in the file's numbering.
bool decoding_pass_keeping_excluded_codes(int& highest) {
  if (!Codeword_State.Excluded_Codes.empty() || !items_excluded()) return decoding_pass(highest);
  std::vector<const float*> cells;
  std::vector<float> as_read, values;
  Walk_All_Items([&](float& value, float& code, int&) {
    cells.push_back(&code);
    as_read.push_back(code);
    values.push_back(value);
  });
  std::set<const float*> switched;
  excluded_cells = &switched;
  const bool ok = decoding_pass(highest);
  excluded_cells = nullptr;
  if (switched.empty()) return ok;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (switched.contains(cells[k])) {
      Codeword_State.Excluded_Codes.push_back({k, as_read[k]});
    } else if (const Decoded_Codeword d = Decode_Codeword(as_read[k]); d.valid && d.number > 0) {
      Codeword_State.Kept_Numbers.push_back({k, d.number});
    }
  }
  Codeword_State.Excluded_Walk_Length = cells.size();
  note_followers(as_read, values);
  return ok;
}

void mark_inactive_phases() {
  for (int p = 1; p <= Phase_Count(); ++p) {
    bool active = false;
    for (int k = 1; k <= Pattern_Count(); ++k)
      if (Pattern_Slot(k).Pattern_Refined + Phase_Pattern(p, k).Contribution == 2) active = true;
    at1(Codeword_State.Phase_Inactive, p) = !active;
  }
}

// The parameters refined only through items with multipliers of 0 or below.
void mark_parameters_without_positive_multiplier() {
  std::vector<bool>& marks = Codeword_State.No_Positive_Multiplier;
  std::vector<bool> positive;
  marks.clear();
  Walk_All_Items([&](float&, float& multiplier, int& number) {
    if (number < 1) return;
    const auto n = static_cast<std::size_t>(number);
    if (marks.size() <= n) {
      marks.resize(n + 1, false);
      positive.resize(n + 1, false);
    }
    marks[n] = true;
    if (multiplier > 0.0f) positive[n] = true;
  });
  for (std::size_t n = 0; n < marks.size(); ++n) marks[n] = marks[n] && !positive[n];
}

}  // namespace

bool Decode_Phase_Atom_Codewords(int phase, int atom_count, int offset, int& highest, bool inactive) {
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  float cos_alpha = 0.0f, cos_beta = 0.0f, cos_gamma = 0.0f;
  if (flags.Hel == 1) {
    const std::array<float, 6> cell = Phase_Reference_Cell_Values(phase);
    cos_alpha = std::cos(cell[3] / degrees);
    cos_beta = std::cos(cell[4] / degrees);
    cos_gamma = std::cos(cell[5] / degrees);
  }
  Atom_Parameters_Type& A = Atom_Parameters;
  int level = 0;
  const int last = std::min(offset + atom_count, Max_Atoms);
  for (int a = std::max(offset, 0) + 1; a <= last; ++a) {
    const int nt = at1(A.N_t, a);
    if (nt == 2 || nt == 3) level = std::max(level, 1);
    if (nt == 4 || nt == 5) level = std::max(level, 3);
    for (int k = 1; k <= Atom_Parameter_Slots; ++k) {
      const float value = A.Atom_Value(a, k);
      if (!decode_item(value, A.Atom_Code(a, k), A.Atom_Number(a, k), inactive, highest)) {
        at1(Codeword_State.Atom_Kind_Level, phase) = level;
        return false;
      }
      if (k >= 9 && k <= 11 && std::fabs(value) >= 1.0e-9f && flags.Jbt != 4) level = std::max(level, 2);
    }
    if (flags.Hel == 1) apply_moment_constraint(a, flags.Jbt, cos_alpha, cos_beta, cos_gamma);
  }
  if (std::abs(flags.Jbt) == 4) level = std::max(level, 1);
  at1(Codeword_State.Atom_Kind_Level, phase) = level;
  return true;
}

void Decode_Codewords_Max(int& highest) {
  highest = 0;
  mark_inactive_phases();
  decoding_pass(highest);
  Codeword_State.Vacated_Numbers.clear();
}

void Decode_Codewords() {
  const bool reset_after = !Run_Flags.Aut && Run_Flags.Refined_Parameter_Count == 0;
  // The items of an excluded pattern leave numbers behind, which close as
  // those of any item taken out of the refinement do: Aut stays as the file
  // gives it (switched on, it would number items the file does not refine
  // and write back Aut 1).
  mark_inactive_phases();
  int highest = 0;
  const bool ok = decoding_pass_keeping_excluded_codes(highest);
  Codeword_State.Codes_Decoded = true;
  if (!ok) return;
  if (Run_Flags.Aut) Number_Codes_Automatically(highest);
  Codeword_State.Maximum_Lcode = highest;
  if (reset_after) {
    Run_Flags.Refined_Parameter_Count = 0;
    Run_Flags.Aut = false;
  }
  Close_Vacated_Numbers();
  mark_parameters_without_positive_multiplier();
}

Excluded_Codewords_Restored::Excluded_Codewords_Restored() {
  const Codeword_State_Type& state = Codeword_State;
  if (state.Excluded_Codes.empty() || state.Codes_Decoded) return;
  std::vector<float*> cells;
  Walk_All_Items([&cells](float&, float& code, int&) { cells.push_back(&code); });
  if (cells.size() != state.Excluded_Walk_Length) return;
  std::vector<bool> excluded(cells.size(), false);
  for (const Item_Codeword_Type& e : state.Excluded_Codes) excluded[e.item] = true;

  // The file's number of each number the run holds: the smallest the file
  // gave its items (numbers the set-up joined share it); a number the set-up
  // made, or one that another number of the run took first, gets a label of
  // its own above every number of the file.
  int file_top = 0;
  for (const Item_Number_Type& k : state.Kept_Numbers) file_top = std::max(file_top, k.number);
  for (const Item_Codeword_Type& e : state.Excluded_Codes)
    if (const Decoded_Codeword d = Decode_Codeword(e.code); d.valid) file_top = std::max(file_top, d.number);
  std::map<int, int> file_number;  // run number -> the file's number
  for (const Item_Number_Type& k : state.Kept_Numbers)
    if (const int n = Decode_Codeword(*cells[k.item]).number; n > 0) {
      const auto [at, added] = file_number.emplace(n, k.number);
      if (!added) at->second = std::min(at->second, k.number);
    }
  std::map<int, int> label;  // run number -> its label
  std::set<int> taken;
  int fresh = file_top;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (excluded[k]) continue;
    const int n = Decode_Codeword(*cells[k]).number;
    if (n <= 0 || label.contains(n)) continue;
    const auto in_file = file_number.find(n);
    const bool own = in_file != file_number.end() && !taken.contains(in_file->second);
    label[n] = own ? in_file->second : ++fresh;
    taken.insert(label[n]);
  }
  // The labels in use, excluded items' numbers among them, run 1.. without
  // gaps in their order: the file's own numbering where the run kept it.
  std::set<int> used = taken;
  for (const Item_Codeword_Type& e : state.Excluded_Codes)
    if (const Decoded_Codeword d = Decode_Codeword(e.code); d.valid && d.number > 0) used.insert(d.number);
  std::map<int, int> written;
  for (const int l : used) written.emplace(l, static_cast<int>(written.size()) + 1);

  refined_count_ = Run_Flags.Refined_Parameter_Count;
  const auto put = [this](float* cell, float code) {
    saved_.emplace_back(cell, *cell);
    *cell = code;
  };
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Decoded_Codeword d = Decode_Codeword(*cells[k]);
    if (!excluded[k] && d.valid && d.number > 0) put(cells[k], Encode_Codeword(written.at(label.at(d.number)), d.multiplier));
  }
  for (const Item_Codeword_Type& e : state.Excluded_Codes) {
    const Decoded_Codeword d = Decode_Codeword(e.code);
    put(cells[e.item], d.valid && d.number > 0 ? Encode_Codeword(written.at(d.number), d.multiplier) : e.code);
  }
  Run_Flags.Refined_Parameter_Count = static_cast<int>(written.size());
  active_ = true;
}

Excluded_Codewords_Restored::~Excluded_Codewords_Restored() {
  if (!active_) return;
  for (const auto& [cell, code] : saved_) *cell = code;
  Run_Flags.Refined_Parameter_Count = refined_count_;
}

std::vector<const float*> Follow_Shared_Codewords() {
  const Codeword_State_Type& state = Codeword_State;
  std::vector<const float*> followed;
  if (state.Excluded_Followers.empty()) return followed;
  std::vector<float*> values;
  Walk_All_Items([&values](float& value, float&, int&) { values.push_back(&value); });
  if (values.size() != state.Excluded_Walk_Length) return followed;
  for (const Item_Follower_Type& f : state.Excluded_Followers) {
    float& value = *values[f.item];
    const float leader = *values[f.leader];
    if (f.multiplier == f.leader_multiplier && f.start == f.leader_start)
      value = leader;
    else
      value = f.start + f.multiplier / f.leader_multiplier * (leader - f.leader_start);
    followed.push_back(&value);
  }
  return followed;
}

void Encode_Codewords() {
  const bool aut = Run_Flags.Aut;
  Walk_All_Items([aut](float&, float& code, int& number) {
    code = (!aut && number == 0) ? 0.0f : Encode_Codeword(number, code);
  });
  Codeword_State.Codes_Decoded = false;
}

void Highest_Codeword_Number(int& highest) {
  highest = 0;
  Walk_All_Items([&highest](float&, float& code, int&) {
    const Decoded_Codeword d = Decode_Codeword(code);
    if (d.valid) highest = std::max(highest, d.number);
  });
}

bool Unnumbered_Codewords_Present() {
  bool present = false;
  Walk_All_Items([&present](float&, float& code, int&) {
    const Decoded_Codeword d = Decode_Codeword(code);
    present = present || (d.valid && d.number == 0 && std::fabs(d.multiplier) > 0.001f);
  });
  return present;
}

void Atom_Codes_Present() {
  for (int p = 1; p <= Phase_Count(); ++p) {
    bool present = false;
    const int offset = Phase_Atom_Offset(p);
    for (int a = offset + 1; a <= offset + Phase_Atom_Count(p) && !present; ++a)
      for (int k = 1; k <= Atom_Parameter_Slots && !present; ++k) present = Atom_Parameters.Atom_Number(a, k) != 0;
    const Phase_Flags_Type& flags = at1(Phase_Flags, p);
    if ((std::abs(flags.Jbt) == 4 || std::abs(flags.Jbt) == 6) && Profile_Pattern_Count() >= 1) {
      const int last = std::min(97 + flags.Furth, Profile_Parameter_Slots);
      for (int i = 98; i <= last && !present; ++i) present = Profile_Parameters.Profile_Number(p, i, 1) != 0;
    }
    if (!present) at1(Codeword_State.No_Atom_Codes, p) = true;
  }
}

}  // namespace tlvr::engine
