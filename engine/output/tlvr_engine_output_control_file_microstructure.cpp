// The microstructure lines of a phase in a pattern in the updated control
// file: the peak-shift parameters (by ModS), the size-broadening parameters
// (by Size-Model) and the strain-broadening parameters with the generalised
// size parameters of the quadratic form (by Str and Strain-Model), closed by
// the Lorentzian strain coefficient. Each family is written under the same
// condition under which the control-file reader reads it back.
#include <algorithm>  // min
#include <array>
#include <cstdlib>    // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

namespace {

// One group of a Laue-class or harmonic member: its comment, its first slot
// and the number of consecutive slots, and the format of its value and
// codeword records.
struct Group {
  std::string_view comment;
  // Slots are numbered as in Profile_Parameters, and the group covers first to first + count - 1.
  // A group with first 70 and count 5 therefore stands for slots 70 to 74.
  int first;
  int count;
  // Either shift_format, which describes the value record alone, or a format holding both records
  // with a slash between them. In the second kind the repeat number has to equal count, as in
  // 5F14.6 for a count of 5.
  std::string_view format;
};
using Member = std::vector<Group>;

// Holds just the two indices and reads the global Profile_Parameters on each call, so it shows the
// current refined values and costs nothing to pass around.
struct Slots {
  int phase;
  int pattern;
  float value(int s) const { return Profile_Parameters.Profile_Value(phase, s, pattern); }
  float code(int s) const { return Profile_Parameters.Profile_Code(phase, s, pattern); }
  // Gathers n consecutive slots in rising order, the order of the column headings. values(64, 3)
  // returns slots 64, 65 and 66; an n of zero or less returns an empty vector.
  std::vector<float> values(int first, int n) const {
    std::vector<float> v;
    for (int s = first; s < first + n; ++s) v.push_back(value(s));
    return v;
  }
  // Takes the same range in the same order as values, so that each codeword lands in the column
  // under its own value.
  std::vector<float> codes(int first, int n) const {
    std::vector<float> v;
    for (int s = first; s < first + n; ++s) v.push_back(code(s));
    return v;
  }
};

// The groups of the peak-shift members: values on one line, codewords on
// the next, however few the group holds.
constexpr std::string_view shift_format = "(6F12.5)";

// Writes the groups in the order of the table. That order is the order of the lines in the file,
// so rearranging a member's entries changes the layout the reader meets.
void write_member(Pcr_Text& out, const Slots& b, const Member& member) {
  for (const Group& g : member) {
    out.line(g.comment);
    // The choice is made on the text of the format. The shift format has six fields even when a
    // group has fewer values, so the codewords need a record of their own: with four values in one
    // joint format, the first two codewords would fill the fields left over on the value line.
    if (g.format == shift_format) {
      out.put(g.format, b.values(g.first, g.count));
      out.put("(6F12.2)", b.codes(g.first, g.count));
    } else {
      // Here the repeat number matches the group size, so the values use up the fields before the
      // slash and the codewords start on the next line.
      out.put(g.format, b.values(g.first, g.count), b.codes(g.first, g.count));
    }
  }
}

// ---------------------------------------------------------------- shifts

const Member* shift_member(int mods) {
  static constexpr std::string_view d4_1 = "!   D4_400      D4_040      D4_004      D4_220      D4_202";
  // The tables are static: they are built on the first call, and the pointers handed out stay
  // valid for the rest of the run. In every member the D2 terms start at slot 64 and the D4 terms
  // at slot 70. A class with fewer D2 terms leaves the slots between unwritten, as 67 to 69 for
  // ModS 103.
  static const Member m101 = {
      {"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)", 64, 6, shift_format},
      {d4_1, 70, 5, shift_format},
      {"!   D4_022      D4_211      D4_121      D4_112      D4_310", 75, 5, shift_format},
      {"!   D4_301      D4_130      D4_103      D4_013      D4_031", 80, 5, shift_format}};
  static const Member m102 = {{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 64, 4, shift_format},
                              {d4_1, 70, 5, shift_format},
                              {"!   D4_022      D4_121      D4_301      D4_103", 75, 4, shift_format}};
  // Same slots and counts as for 102, but some slots carry another term: slot 67 is D2_110 here
  // and D2_101 there, and slot 76 is D4_112 instead of D4_121. The sign of ModS alone tells the
  // two settings apart.
  static const Member m102c = {{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 64, 4, shift_format},
                               {d4_1, 70, 5, shift_format},
                               {"!   D4_022      D4_112      D4_310      D4_130", 75, 4, shift_format}};
  static const Member m103 = {
      {"!   D2_200      D2_020      D2_002    (Laue:mmm)", 64, 3, shift_format},
      {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", 70, 6, shift_format}};
  static constexpr std::string_view d4_tetragonal = "!   D4_400      D4_004      D4_220      D4_202 ";
  static const Member m104 = {{"!   D2_200      D2_002     (Laue:4/m)", 64, 2, shift_format},
                              {d4_tetragonal, 70, 4, shift_format}};
  static const Member m105 = {{"!   D2_200      D2_002     (Laue:4/mmm) ", 64, 2, shift_format},
                              {d4_tetragonal, 70, 4, shift_format}};
  static constexpr std::string_view d4_rhombohedral = "!   D4_400      D4_004      D4_112      D4_211";
  static const Member m106 = {{"!   D2_200      D2_002     (Laue:-3 R)  ", 64, 2, shift_format},
                              {d4_rhombohedral, 70, 4, shift_format}};
  static const Member m107 = {{"!   D2_200      D2_002     (Laue:-3m R)", 64, 2, shift_format},
                              {d4_rhombohedral, 70, 4, shift_format}};
  static constexpr std::string_view d4_hexagonal = "!   D4_400      D4_004      D4_112";
  static const Member m108 = {{"!   D2_200      D2_002     (Laue:-3 H)", 64, 2, shift_format},
                              {d4_hexagonal, 70, 3, shift_format}};
  static const Member m109 = {{"!   D2_200      D2_002     (Laue:-3m1)", 64, 2, shift_format},
                              {d4_hexagonal, 70, 3, shift_format}};
  static const Member m110 = {{"!   D2_200      D2_002     (Laue:-31m)", 64, 2, shift_format},
                              {d4_hexagonal, 70, 3, shift_format}};
  static const Member m111 = {{"!   D2_200      D2_002     (Laue:6/m)", 64, 2, shift_format},
                              {d4_hexagonal, 70, 3, shift_format}};
  static const Member m112 = {{"!   D2_200      D2_002     (Laue:6/mmm)", 64, 2, shift_format},
                              {d4_hexagonal, 70, 3, shift_format}};
  static constexpr std::string_view d4_cubic = "!   D4_400      D4_220    ";
  static const Member m113 = {{"!   D2_200     (Laue: m3)", 64, 1, shift_format},
                              {d4_cubic, 70, 2, shift_format}};
  static const Member m114 = {{"!   D2_200     (Laue: m3m)", 64, 1, shift_format},
                              {d4_cubic, 70, 2, shift_format}};
  switch (mods) {
    case 101: return &m101;
    case 102: return &m102;
    case -102: return &m102c;
    case 103: return &m103;
    case 104: return &m104;
    case 105: return &m105;
    case 106: return &m106;
    case 107: return &m107;
    case 108: return &m108;
    case 109: return &m109;
    case 110: return &m110;
    case 111: return &m111;
    case 112: return &m112;
    case 113: return &m113;
    case 114: return &m114;
    // A null result tells shift_lines that ModS names no table, which leaves it free to test for
    // the list of conditions.
    default: return nullptr;
  }
}

// The three shifts in slots 38 to 40 and ModS are written for every call; ModS then selects at
// most one further block: an axis, a table of terms or a list of conditions. With ModS 0 nothing
// follows.
void shift_lines(Pcr_Text& out, const Slots& b) {
  const Phase_Flags_Type& f = at1(Phase_Flags, b.phase);
  const Phase_Block_Type& block = at1(Phase_Blocks, b.phase);
  out.line("!   Shift1    Shift2    Shift3    ModS");
  out.put("(3F10.5,i8/3F10.2)", b.values(38, 3), f.ModS, b.codes(38, 3));
  if (f.ModS == 1 || f.ModS == -1) {
    out.put("(3F8.4,12X,A)", block.Shift_Axis[0], block.Shift_Axis[1], block.Shift_Axis[2],
            " Shift-cos(1) or Shift-sin(-1) axis");
  } else if (const Member* member = shift_member(f.ModS)) {
    // The table is looked up before the test for negative ModS because -102 is a table too. In the
    // other order it would be taken for a request for 102 conditions.
    write_member(out, b, *member);
  } else if (f.ModS < -1) {
    out.line("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    // A negative ModS gives the number of conditions. ModS -3 writes three lines with the
    // parameters of slots 64, 65 and 66, the slots that hold the D2 terms when a table applies.
    // The limit keeps the index within the stored conditions.
    for (int i = 1; i <= std::min(-f.ModS, Max_Shift_Conditions); ++i)
      out.put("(1(13X,5I7,F12.5,F10.3))", at1(block.Shift_Condition, i), b.value(63 + i), b.code(63 + i));
  }
}

// ------------------------------------------------------------------ sizes

const Member* size_member(int order) {
  // Expects the absolute value of Size_Model, so both signs share a table. The coefficients run
  // without a gap from slot 51, and a second group goes on at 57: order 15 fills 51 to 56 and then
  // 57 to 59.
  static const Member m15 = {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", 51, 6, "(6F11.6,/,6F11.2)"},
                             {"!   Y42-       Y44+        Y44-", 57, 3, "(3F11.6,/,3F11.2)"}};
  static const Member m16 = {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", 51, 6, "(6F11.6,/,6F11.2)"},
                             {"!   Y66+ ", 57, 1, "(F11.6,/,F11.2)"}};
  static const Member m17 = {{"!   K00        K41         K61        K62         K81 ", 51, 5, "(5F11.6,/,5F11.2)"}};
  static const Member m18 = {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", 51, 6, "(6F11.6,/,6F11.2)"}};
  static const Member m19 = {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", 51, 6, "(6F11.6,/,6F11.2)"}};
  static const Member m20 = {{"!   Y00        Y20         Y40        Y43+        Y43- ", 51, 5, "(5F11.6,/,5F11.2)"}};
  static const Member m21 = {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", 51, 6, "(6F11.6,/,6F11.2)"},
                             {"!   Y64+       Y64-+ ", 57, 2, "(2F11.6,/,2F11.2)"}};
  static const Member m22 = {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", 51, 6, "(6F11.6,/,6F11.2)"}};
  switch (order) {
    case 15: return &m15;
    case 16: return &m16;
    case 17: return &m17;
    case 18: return &m18;
    case 19: return &m19;
    case 20: return &m20;
    case 21: return &m21;
    case 22: return &m22;
    default: return nullptr;
  }
}

void size_lines(Pcr_Text& out, const Slots& b) {
  const Phase_Flags_Type& f = at1(Phase_Flags, b.phase);
  const Phase_Block_Type& block = at1(Phase_Blocks, b.phase);
  const int model = f.Size_Model;
  // The axis and the harmonic tables go by the size of the code, while the selective conditions
  // below depend on its sign; both forms are kept for that reason.
  const int order = std::abs(model);
  if (order == 1)
    out.put("(3F8.4,12X,A)", block.Size_Axis[0], block.Size_Axis[1], block.Size_Axis[2], " Platelet-Needle vector (Size)");
  // Between -2 and -9 the code is also the number of conditions: -4 writes four lines with slots
  // 51 to 54. These slots are shared with the harmonic coefficients, but the two uses cannot meet,
  // as the harmonics need an absolute value of 15 or more.
  if (model <= -2 && model >= -9) {
    out.line("! Selective Size-Broadening:");
    out.line("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
    for (int i = 1; i <= std::min(-model, Max_Size_Conditions); ++i) {
      const Size_Condition_Type& c = at1(block.Size_Condition, i);
      out.put("(1(3I3,4X,5F7.2,F12.5,F10.3))", c.n, c.v, b.value(50 + i), b.code(50 + i));
    }
  }
  // Model 30 is passed over in the fallback because strain_lines writes its slots 51 to 56 as the
  // quadratic form; writing them here as well would put the same parameters in the file twice.
  if (const Member* member = size_member(order)) {
    write_member(out, b, *member);
  } else if (order >= 15 && model != 30) {
    // A model code beyond the harmonic members: the reader takes the six
    // coefficients from slot 51 all the same, so they are kept.
    out.put("(6F11.6,/,6F11.2)", b.values(51, 6), b.codes(51, 6));
  }
}

// ----------------------------------------------------------------- strain

const Member* quartic_member(int model) {
  // Quartic strain terms, packed without gaps from slot 18. The largest set holds 15 terms in
  // slots 18 to 32 and so ends just before slot 33, which holds the Lorentzian strain coefficient.
  static const Member mm2 = {{"!       S_400         S_040         S_004         S_220         S_202", 18, 5, "(5F14.6,/,5F14.2)"},
                             {"!       S_022         S_112         S_310         S_130", 23, 4, "(4F14.6,/,4F14.2)"}};
  static const Member m1 = {{"!   S_400         S_040         S_004         S_220         S_202", 18, 5, "(5F14.6,/,5F14.2)"},
                            {"!   S_022         S_211         S_121         S_112         S_310", 23, 5, "(5F14.6,/,5F14.2)"},
                            {"!   S_301         S_130         S_103         S_013         S_031", 28, 5, "(5F14.6,/,5F14.2)"}};
  static const Member m2 = {{"!   S_400         S_040         S_004         S_220         S_202", 18, 5, "(5F14.6,/,5F14.6)"},
                            {"!       S_022         S_121         S_301         S_103", 23, 4, "(4F14.6,/,4F14.2)"}};
  static const Member m3 = {
      {"!      S_400        S_040        S_004        S_220        S_202        S_022", 18, 6, "(6F13.6,/,6F13.2)"}};
  static const Member m4 = {{"!       S_400         S_004         S_220         S_202", 18, 4, "(4F14.6,/,4F14.2)"}};
  static const Member m6 = {{"!       S_400         S_004         S_112         S_211", 18, 4, "(4F14.6,/,4F14.2)"}};
  static const Member m8 = {{"!       S_400         S_004         S_112", 18, 3, "(3F14.6,/,3F14.2)"}};
  static const Member m13 = {{"!       S_400         S_220", 18, 2, "(2F14.6,/,2F14.2)"}};
  // The position in this list is the number returned by Strain_Term_Set, so the order must not
  // change. Entry 0 is null and makes the caller write no terms.
  static const std::array<const Member*, 9> members = {nullptr, &mm2, &m1, &m2, &m3, &m4, &m6, &m8, &m13};
  // The number is used as an index without a check and has to lie between 0 and 8; a further term
  // set needs its entry in the list as well.
  return members[static_cast<std::size_t>(Strain_Term_Set(model))];
}

// Uses the same slots from 18 upwards as quartic_member, with another meaning that depends on Str.
// The table is picked by the strain model itself, without going through Strain_Term_Set.
const Member* harmonic_member(int model) {
  static const Member mm2 = {
      {"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 18, 5, "(5F14.6,/,5F14.2)"},
      {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 23, 4, "(4F14.6,/,4F14.2)"}};
  static const Member m1 = {
      {"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 18, 5, "(5F14.6,/,5F14.2)"},
      {"!     Y22-                                                         (Strain)", 23, 1, "(F14.6,/,F14.2)"}};
  static const Member m2 = {
      {"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", 18, 5, "(5F14.6,/,5F14.2)"},
      {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", 23, 4, "(4F14.6,/,4F14.2)"}};
  static const Member m3 = {
      {"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)", 18, 6,
       "(6F13.6,/,6F13.2)"}};
  static const Member m4 = {
      {"!       Y00           Y20           Y40           Y44+  (Strain)", 18, 4, "(4F14.6,/,4F14.2)"},
      {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 22, 4, "(4F14.6,/,4F14.2)"}};
  static const Member m5 = {
      {"!       Y00           Y20           Y40           Y44+   (Strain)", 18, 4, "(4F14.6,/,4F14.2)"},
      {"!       Y60           Y64+                               (Strain)", 22, 2, "(2F14.6,/,2F14.2)"}};
  static const Member m6 = {
      {"!       Y00           Y20           Y40           Y43+   (Strain)", 18, 4, "(4F14.6,/,4F14.2)"},
      {"!       Y43-                                             (Strain)", 22, 1, "(F14.6,/,F14.2)"}};
  static const Member m7 = {
      {"!       Y00           Y20           Y40           Y43-  (Strain)", 18, 4, "(4F14.6,/,4F14.2)"},
      {"!       Y60           Y63-          Y66+                (Strain)", 22, 3, "(3F14.6,/,3F14.2)"}};
  static const Member m11 = {
      {"!       Y00           Y20           Y40           Y60     (Strain)", 18, 4, "(4F14.6,/,4F14.2)"},
      {"!       Y66+          Y66-                                (Strain)", 22, 2, "(2F14.6,/,2F14.2)"}};
  static const Member m12 = {
      {"!       Y00           Y20           Y40           Y60      (Strain)", 18, 4, "(4F14.6,/,4F14.2)"},
      {"!       Y66+                                               (Strain)", 22, 1, "(F14.6,/,F14.2)"}};
  static const Member m13 = {
      {"!         K00            K41           K61           K62           K81   (Strain)", 18, 5,
       "(5F14.6,/,5F14.2)"}};
  static const Member m14 = {
      {"!          K00           K41           K61           K81   (Strain)", 18, 4, "(4F14.6,/,4F14.2)"}};
  // Several models share a table: 6 with 8, and 7 with 9 and 10. A change to one of these tables
  // changes the lines of all the models that point to it.
  switch (model) {
    case -2: return &mm2;
    case 1: return &m1;
    case 2: return &m2;
    case 3: return &m3;
    case 4: return &m4;
    case 5: return &m5;
    case 6:
    case 8: return &m6;
    case 7:
    case 9:
    case 10: return &m7;
    case 11: return &m11;
    case 12: return &m12;
    case 13: return &m13;
    case 14: return &m14;
    default: return nullptr;
  }
}

// The generalised size parameters of the quadratic form, slots 51-56.
void quadratic_size_group(Pcr_Text& out, const Slots& b, bool long_form) {
  // The flag affects the headings alone, adding a line that names the columns; the records of
  // slots 51 to 56 are the same in both forms.
  if (long_form) {
    out.line("! Generalised size parameters (quadratic form): ");
    out.line("!      h2           k2           l2          2hk          2hl          2kl");
  } else {
    out.line("! Generalised size parameters (quadratic form):");
  }
  // G editing keeps five significant digits and changes to an exponent for very small or very
  // large values, which a fixed number of decimals would cut to zero or overflow.
  out.put("(6G13.5,/,6F13.2)", b.values(51, 6), b.codes(51, 6));
}

// Slots 21 to 32 in two halves, each half followed at once by its own codewords: values 21 to 26,
// their codes, values 27 to 32, their codes.
void twelve_parameters(Pcr_Text& out, const Slots& b, std::string_view comment) {
  out.line(comment);
  out.put("(6G13.5,/,6F13.2)", b.values(21, 6), b.codes(21, 6));
  out.put("(6G13.5,/,6F13.2)", b.values(27, 6), b.codes(27, 6));
}

// Str decides how the slots from 18 to 32 are read, and the strain model picks the terms within
// that reading. The blocks are therefore tied to Str and must stay in this order, which is the
// order of the lines in the file.
void strain_lines(Pcr_Text& out, const Slots& b) {
  const Phase_Flags_Type& f = at1(Phase_Flags, b.phase);
  const Phase_Block_Type& block = at1(Phase_Blocks, b.phase);
  const int str = f.Str, model = f.Strain_Model;
  if (model == 7 && str == 0)
    out.put("(3F8.4,12X,A)", block.Strain_Axis[0], block.Strain_Axis[1], block.Strain_Axis[2],
            " Axial vector for microstrains");
  // These five parameters sit in slots 21 to 25, which the quartic, harmonic and twelve-parameter
  // forms use too; the test for Str 0 keeps the uses apart.
  if (model >= 9 && str == 0) {
    out.line("! 5 additional strain parameters (IstrainModel>8)");
    out.put("(5F14.5,/,5F14.2)", b.values(21, 5), b.codes(21, 5));
  }
  // Size_Model 30 brings the group in whatever the value of Str, since size_lines leaves that
  // model to this place.
  if (str == 2 || f.Size_Model == 30) quadratic_size_group(out, b, true);
  if (str == 1 || str == -1 || str == 4) {
    if (model == 0) {
      twelve_parameters(out, b, "! 12 General strain parameters:");
    } else {
      // Only Str -1 with a strain model other than 0 gets the size group here, ahead of its
      // quartic terms. With model 0 the twelve general parameters are written alone.
      if (str == -1) quadratic_size_group(out, b, false);
      // Str 4 takes the spherical or cubic harmonics, Str 1 and -1 the quartic terms. A model
      // without a table writes nothing here, but the Lorentzian coefficient below can still
      // follow.
      if (const Member* member = str == 4 ? harmonic_member(model) : quartic_member(model))
        write_member(out, b, *member);
    }
  } else if (str == 3) {
    // For Str 3 the strain model plays no part in this block: the size group comes first and the
    // twelve parameters after it.
    quadratic_size_group(out, b, false);
    twelve_parameters(out, b, "! 12 Additional strain parameters:");
  }
  // The reader takes the coefficient when the phase has a strain model and a
  // profile function of 7 or above.
  if (model != 0 && Npr_As_Read(b.phase, b.pattern) >= 7) {
    out.line("!  Lorentzian strain coeff.+ code ");
    out.put("(2F14.5)", b.value(33), b.code(33));
  }
}

}  // namespace

// Writes the three families in the fixed order shift, size, strain. It changes no engine data; all
// that varies between calls is the phase and pattern pair, which selects the slots.
void Write_Microstructure_Lines(Pcr_Text& out, int phase, int pattern) {
  const Slots b{phase, pattern};
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  // The reader reads the shift lines of Sol 1 and the size lines of the
  // phases whose Str is below 2 or 4.
  if (f.Sol == 1) shift_lines(out, b);
  // Str 2 and 3 are left out because strain_lines writes slots 51 to 56 for them as the quadratic
  // form. Str -1 passes the first test and gets its size lines.
  if (f.Str < 2 || f.Str == 4) size_lines(out, b);
  // Called without a condition because it tests each block itself. With Str 0, strain model 0 and
  // a Size_Model other than 30 it writes nothing.
  strain_lines(out, b);
}

}  // namespace tlvr::engine::detail
