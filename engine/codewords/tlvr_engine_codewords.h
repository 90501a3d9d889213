// The codewords of the refinable items: the rule that turns a codeword into a
// parameter number and a multiplier, the passes that decode and encode every
// family of items in place, and the automatic numbering of the items a
// control file asks to refine without a number of their own.
//
// A codeword w gives the parameter number n = trunc(|w| / 10) and the
// multiplier m = (|w| - 10 n) s, s = -1 for w < 0 and +1 otherwise (-0.0
// too), computed in single precision as the control file holds them:
//     11.0 -> (1, 1.0)     -21.5 -> (2, -1.5)     9.99 -> (0, 9.99)
// A codeword that is not finite, or whose magnitude reaches 10 * 2^31, has no
// parameter number; like a number above MaxPARAM it is an input error.
//
// The families, each item a value, a codeword cell (the multiplier once
// decoded) and a parameter number (0: not refined): atom parameters, the
// components of the propagation vectors, the populations of the magnetic
// domains, the profile slots of each phase in each pattern and the global
// slots of each pattern.
//
//     Decode_Codewords();                 // numbers, multipliers, VALX
//     if (Engine_Error_State.Code > 0) ... // the error lines, one pair per faulty codeword
//     Encode_Codewords();                 // codewords again, for the writer
//
// Errors: an item in error stores " Error in a code: " with the codeword and
// " The maximum number of parameters is: " with MaxPARAM in the engine's
// error list and sets its code to 100. A faulty atom parameter ends the
// decoding of that phase's atoms; a faulty item of any other family ends the
// decoding. Every faulty codeword met leaves its two lines.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_records.h"

namespace tlvr::engine {

// One codeword decoded. `valid` is false when the codeword has no parameter
// number (not finite, or |w| >= 10 * 2^31); number and multiplier are 0 then.
struct Decoded_Codeword {
  int number = 0;
  float multiplier = 0.0f;
  bool valid = true;
};
Decoded_Codeword Decode_Codeword(float codeword);
// The inverse: s (|m| + 10 n), s = -1 for m < 0 and +1 otherwise.
float Encode_Codeword(int number, float multiplier);

// Decodes every family in place: per phase its atoms (not for |Jbt| 2 or 3),
// propagation vectors and magnetic domains, then per pattern the profile
// slots of each phase and the global slots. Items of an excluded pattern, and
// the atoms and vectors of a phase that contributes to no refined pattern,
// are switched off (codeword 0) for the run, the codewords the file gave them
// kept for the writer (Excluded_Codewords_Restored); the numbers they leave
// close like those of any item taken out of the refinement, Aut staying as
// the file gives it. The first item of a number with a positive multiplier gives VALX
// its starting value. With Aut on (and no error) the automatic numbering
// follows. Sets Codes_Decoded, and Maximum_Lcode when there was no error.
// Last, with Aut off, the numbers that items taken out of the refinement have
// left without any item (Vacated_Numbers) are closed: the parameters above
// each move down by one, in order, with their starting values, limits lines
// and linear-restraint terms, and the number of refined parameters shrinks
// accordingly (with Aut on the automatic numbering has filled them).
void Decode_Codewords();
// Takes one item out of the refinement during the set-up (a background point
// in an excluded region, the scale of a profile-matching phase): its
// codeword cell and its parameter number become 0. In the decoded form a
// number no item holds any more is closed at once (with Aut off, as
// Decode_Codewords closes them); in the encoded form the number is noted for
// the next Decode_Codewords. The parameter then leaves the normal matrix,
// the shifts, the convergence test, the listings and the written control
// file alike, instead of staying behind with multiplier 0.
void Fix_Refinable_Item(float& code, int& number);
// The parameter numbers the items carry (in the encoded form trunc(|w| /
// 10) of each codeword, in the decoded form each item's number), ascending
// and each once; codewords without a number are passed over.
std::vector<int> Held_Parameter_Numbers();
// The numbers of `held_before` (an earlier Held_Parameter_Numbers) that no
// item carries any more: their items were removed from the model (an atom,
// a phase, a pattern, background terms) or taken out of the refinement.
// They are noted as Fix_Refinable_Item notes the number of its item, and
// closed the same way: at once in the decoded form, at the next
// Decode_Codewords in the encoded form (with Aut off; with Aut on the
// automatic numbering fills them). A number still carried by a kept item
// stays.
void Release_Parameter_Numbers(const std::vector<int>& held_before);
// While it lives, with the codewords encoded, the items the first decoding
// of the control file switched off for an excluded pattern or a phase that
// contributes to no refined pattern hold the codewords the file gave them
// again, and every parameter number is written in the file's own numbering:
// each number of the run as the file numbered its items (the set-up's new
// numbers above the file's), the numbers in use brought to 1.. without gaps
// in their order, the number of refined parameters their count. The control
// file written thus keeps what the user gave: its pattern switched on again,
// it refines what it refined before. The writer of the control file holds
// one while it composes the file; its end puts the run's codewords and count
// back.
class Excluded_Codewords_Restored {
 public:
  Excluded_Codewords_Restored();
  ~Excluded_Codewords_Restored();
  Excluded_Codewords_Restored(const Excluded_Codewords_Restored&) = delete;
  Excluded_Codewords_Restored& operator=(const Excluded_Codewords_Restored&) = delete;

 private:
  std::vector<std::pair<float*, float>> saved_;
  int refined_count_ = 0;
  bool active_ = false;
};
// The items the decoding switched off for an excluded pattern or a phase
// that contributes to no refined pattern whose codeword the file shares
// with an item kept in the refinement (a cell, a zero, a width or a scale
// coded as one value with a refined pattern's, a moment or a propagation
// vector coded as one with an active phase's): each takes the value the
// kept item's shifts give it, so that the codewords' one value stays one in
// every pattern, excluded or not. An item that started from the kept item's
// value with its multiplier takes that item's value; any other keeps its
// offset, moving by its multiplier over the kept item's times the kept
// item's move. Returns the values it set (none when nothing follows).
std::vector<const float*> Follow_Shared_Codewords();
// Puts every number and multiplier back into its codeword; with Aut off an
// item without a number gets codeword 0, with Aut on it keeps its multiplier
// (the mark for automatic numbering). Clears Codes_Decoded.
void Encode_Codewords();
// Sets No_Atom_Codes of each phase with nothing refined among its atom
// parameters (nor, for |Jbt| 4 or 6, among its further profile slots of
// pattern 1). Never clears it.
void Atom_Codes_Present();
// Copies the absolute value of every atom codeword cell into
// Saved_Atom_Code (the set-up calls it right after its first decoding).
void Save_Atom_Codewords();

// The decoding pass of Decode_Codewords alone (no forcing of Aut, no
// automatic numbering, neither Codes_Decoded nor Maximum_Lcode set);
// `highest` receives the highest number met.
void Decode_Codewords_Max(int& highest);
// The highest trunc(|w| / 10) over every codeword of every family, decoding
// nothing; codewords without a number are passed over. 0 when there is none.
void Highest_Codeword_Number(int& highest);
// Whether some codeword, in the encoded form, asks for its item to be
// refined without a parameter number (no number, a multiplier above 0.001
// in magnitude): the automatic numbering would give it one, and with Aut off
// the encoding drops it.
bool Unnumbered_Codewords_Present();
// The atoms of phase p in slots offset + 1 .. offset + atom_count, with the
// phase's atom kind and the moment constraint of helical phases; `highest`
// is raised to the highest number met. False after an error (its lines
// stored), the phase's atom kind then being what was reached.
bool Decode_Phase_Atom_Codewords(int phase, int atom_count, int offset, int& highest, bool inactive);
// The automatic numbering, given the highest number of the decoding: every
// item with a multiplier above 0.001 in magnitude and no number takes the
// first free number (then numbers above the highest), a multiplier above
// 1.001 in magnitude losing 1; then the numbers above the count of
// parameters move down into the gaps, so that the parameters run 1..count.
// Sets the number of refined parameters.
void Number_Codes_Automatically(int highest);

// ---- Names of the profile slots ------------------------------------------------
//
// The name of profile slot `slot` of phase `phase` in pattern `pattern`: the
// word the slot holds for the pattern's kind (Uni 0 constant wavelength, 1
// time of flight, any other energy or Laue) and the phase's flags in the
// pattern, followed by "_ph<phase>_pat<pattern>":
//     Scale_ph1_pat1   U-Cagl_ph2_pat1   Strain15_ph1_pat1   PO_Frac_3_ph1_pat1
// A phase whose |Irf| in the pattern is 4, and every phase of a run whose Cry
// is 4, holds scale factors or domain fractions and extinction parameters in
// the slots that carry them (Scale1..Scale24 or Dom_x1..Dom_x23, Ext1..Ext7,
// x-Lamb1_2, Chir_frac). Slots 98 to 97 + Furth take the phase's own names of
// its further parameters (cut at `length` without notice), the slots after
// them the five names of each special reflection when Nsp_Ref is 1 or more;
// a slot below 1 is PAR_unknown. A slot the pattern's kind or the profile
// function does not use gives a blank name. `name` receives at most `length`
// characters without trailing blanks; a name that does not fit ends in
// " ..?" at `length`.
void Pattern_Parameter_Name(int phase, int slot, int pattern, std::string& name,
                            std::size_t length = 20);

// ---- Names of refined parameters ------------------------------------------------
//
// Every name is a base word followed by suffixes that place the item, numbers
// in plain decimal; a name longer than `length` (20 in NAMPAR, 30 in the
// table of all names) keeps what fits before the marker " ..?":
//     X_Fe1_ph1  Biso_O2_ph3  FF10_Cu_ph1  Kx_2_ph1  Pop_MagD_3_ph2
//     Zero_pat1  SyCos_pat1  Bck_3_pat1  Laue_flux_12_pat2
inline constexpr std::size_t parameter_table_name_width = 30;

// Atom slot `slot` (1..64) of the atom with global index `atom` in phase
// `phase`: the word of the slot (by Isy, Hel and Jbt of the phase for slots 6
// to 15; "FF<n>_" for slot 18 + n), the label and "_ph<phase>". A slot
// outside 1..64 gives a blank name.
void Phase_Parameter_Name(int atom, int slot, int phase, std::string& name, std::size_t length = 20);
// Component 1..3 (Kx_, Ky_, Kz_; PVK_unknown otherwise) of propagation
// vector `vector` of the phase: Kx_12_ph3.
void Pvk_Parameter_Name(int phase, int vector, int component, std::string& name, std::size_t length = 20);
// The population (which 1: Pop_MagD_) or chirality population (2:
// Pop_Chir_MagD_; PMagD_unknown otherwise) of a magnetic domain of the phase.
void Domain_Parameter_Name(int phase, int which, int domain, std::string& name, std::size_t length = 20);
// Global slot `slot` of pattern `pattern`: Zero, SyCos or Dtt1, ... Lambda_rat
// for slots 1 to 13, Bck_<slot - 14> above, GLB_unknown below 1; a Laue
// pattern (Uni 10) names slots 1 to 12 Laue_DEff_1..12, 13 to 40
// Laue_Abs_1..28 and 41 on Laue_flux_1.., a slot below 1 blank.
void Global_Parameter_Name(int slot, int pattern, std::string& name, std::size_t length = 20);
// The layout of a name of a text, a number, a text and a number: the field of
// each number as wide as the number needs ("(a,i2,a,i1)" for 12 and 3); a
// first number below 1 returns `format` unchanged.
std::string Index_Suffix_Format(int first, int second, const std::string& format);

// NAMPAR(k), k = 1..N, from the first item that carries number k, the items
// visited phase by phase (atom slots, vector components, domain populations)
// and then pattern by pattern (profile slots of each phase, global slots).
// Before the codewords are decoded the number of an item is trunc(|code| /
// 10). Entries no item names keep what they held; N below 1 names nothing.
void Set_Parameter_Names(int N);

// Where a named item lives: family 1 a global slot of a pattern, 2 an atom
// slot, 3 a profile slot of a phase in a pattern, 4 a propagation-vector
// component; the fields that do not apply are 0.
struct Parameter_Location {
  int family = 0;
  int slot = 0;
  int atom = 0;  // global atom index
  int vector = 0;
  int phase = 0;
  int pattern = 0;
  bool operator==(const Parameter_Location&) const = default;
};
// The inverse of the names above and of Pattern_Parameter_Name: status 0 and
// the location when the name is found; otherwise the location all 0 and
// status 1 (nothing matched), -1 (a number of the name is missing) or 2 (a
// number cannot be read). The suffixes "_ph" and "_pat" are recognised in
// lower case only; a member of a numbered family (Shf3, PO_Frac_2,
// DHLo_ref2, ...) gives its own slot. Magnetic-domain names are not found.
void Find_Parameter_By_Name(std::string_view name, Parameter_Location& location, int& status);

// The names (parameter_table_name_width characters at most) of every
// refinable item of the job, refined or not, rebuilt by
// Parameter_Names_Table: with Cry below 1 the global slots of each pattern
// (13 plus its background terms), the atom slots of each atom (5, 12, 18 or
// 32 by its kind N_t; 15 for a rigid group; an unknown kind 5) and the vector
// components of each phase, then every profile slot of each phase in each
// pattern; with Cry 1 or more the atom slots and 19 profile slots per phase
// in pattern 1. `count` is the number of names put in (0 without memory).
inline std::vector<std::string> Parameter_Names = Data_Record(Parameter_Names);
void Parameter_Names_Table(int& count);

// ---- Constraints from the symmetry and from the constraint commands ---------
//
// With Aut on, the commands of a phase's title and COMMANDS lines (VARY,
// FIX, FIX_, SAME, DLIM) and the symmetry of the phase turn into numbered
// codewords: the cell obeys its Laue class, atoms on special positions move
// only within their site, betas obey the site symmetry, atoms sharing a site
// with an earlier atom of the same kind share its parameters. New numbers
// are handed out above Codeword_State.Maximum_Lcode.
//
//     Symmetry_Constraints(0);   // once after the phase blocks are read

// The operators that leave a site in place, as get_stabilizer gives them:
// the order (identity counted), the operator numbers (entry 1 the identity)
// and the lattice translation that makes each fix the site.
struct Site_Stabilizer {
  int order = 0;
  std::vector<int> operators;
  std::vector<crystallographic_symmetry::Vec3<float>> translations;
};

// The x, y, z codewords of an atom at x tied by its site: a coordinate that
// asks to refine without a number gets Maximum_Lcode + 1 (raised at once),
// then a coordinate the site fixes gets 0 and one it ties takes the number
// of the coordinate it follows with the factor the site gives (1, -1, 2 or
// 1/2). The stabilizer is computed when not given; a debug unit above 0
// receives the analysis.
void Get_atompos_ctr(const crystallographic_symmetry::Vec3<float>& x,
                     const crystallographic_symmetry::Group_Symmetry_Type& group, int& Maximum_Lcode,
                     std::array<float, 3>& codes, const Site_Stabilizer* stabilizer = nullptr, int debug_unit = 0);
// The six beta codewords (b11 b22 b33 b12 b13 b23) and values of an atom at
// x tied by its site: betas asking to refine without a number are numbered,
// then the pattern of the site (aaa000, aaca00, abcd00 ...) ties numbers,
// fixes cross terms at 0 and sets the values to satisfy the relations; the
// codeword's multiplier becomes the relation factor. Nothing changes when no
// beta has a codeword.
void get_atombet_ctr(const crystallographic_symmetry::Vec3<float>& x, std::array<float, 6>& betas,
                     const crystallographic_symmetry::Group_Symmetry_Type& group, int& Maximum_Lcode,
                     std::array<float, 6>& codes, const Site_Stabilizer* stabilizer = nullptr, int debug_unit = 0);

// What the constraint commands of one phase ask for.
inline constexpr int max_command_labels = 48;
struct Label_Lists {
  std::vector<std::string> xyz, x, y, z, b;  // labels of at most 6 characters
};
struct Constraint_Requests {
  bool vary_xyz = false, vary_b = false, vary_cell = false;
  float xyz_multiplier = 0.0f;
  float b_multiplier = 0.0f;
  bool fix_xyz = false, fix_b = false, fix_cell = false;
  Label_Lists vary, fix;
  std::vector<std::string> fix_types;   // FIX_: at most 10 types of 4 characters
  std::vector<std::string> same_words;  // SAME: at most 20 words of 12 characters
  std::vector<int> same_numbers;        // the number of each (type, B) pair
};

// The DLIM requests of a text (the phase's title, or a command line that
// starts with DLIM): each "DLIM n_pat dlim" found sets the phase's dlim in
// pattern n_pat, echoed on the screen; an unreadable pair or a pattern out of
// 1..80 gives " => W A R N I N G: Dlim not applied!".
void Apply_Dlim_Requests(int phase, std::string_view text, bool command_line);
// The requests of the phase's title and command lines. SAME pairs take
// numbers above Maximum_Lcode here, and the stored command line loses its
// "-" signs. Lists and word lists that overflow keep what fits, with a
// warning on the screen.
Constraint_Requests Read_Constraint_Commands(int phase, int& Maximum_Lcode);
// The cell requests on the six cell codewords (a b c alpha beta gamma).
void Apply_Cell_Requests(const Constraint_Requests& requests, std::span<float, 6> codes);
// vary-b and the VARY b_ list on atom slot `atom` (requests 1 and 2).
void Apply_Vary_B_Requests(const Constraint_Requests& requests, int atom, int& Maximum_Lcode);
// The other requests on atom slot `atom`, in their order: VARY label lists,
// vary-xyz, FIX_ types, SAME pairs, FIX label lists, fix-xyz, fix-b (so a FIX
// always wins over a VARY).
void Apply_Atom_Requests(const Constraint_Requests& requests, int atom);

// The betas and beta codewords of an isotropic B on the phase's reference
// cell (Phase_Reference_Cell):
// beta_ij = (B / 4) (M M^T)_ij with M the cell's Orth_Cr_cel; the codewords
// (w_B, 1, 1, 1, 1, 1) when |w_B| > 1e-5, else all 0.
void Biso_To_Betas(int phase, float B, float B_code, std::array<float, 6>& betas, std::array<float, 6>& codes);

// The angles of a rigid-body atom: the orientation THETA, PHI (slots 7, 8)
// and CHI (slot 15) of the first atom of a group, and the angles among its
// internal coordinates, slots 10 and 11 of the spherical and Z-matrix kinds
// (KIND 0 and 3) and slot 10 of the cylindrical one (KIND 2); none for a
// free atom (a label without a digit) or an atom outside a group (DEG below
// 1), and none for an atom of a phase that is not a rigid-body phase (|Jbt|
// 4). The control file and every file written for users give them in
// degrees; the run holds them in radians between its set-up and the
// writing of the updated control file.
std::vector<int> Rigid_Body_Angle_Slots(int atom);
// Whether refined parameter `number` (1 up) is such an angle: an angle slot
// of some rigid-body atom carries it. Its limits, steps and values in a
// search are then angles too.
bool Rigid_Body_Angle_Parameter(int number);

// The automatic constraints of every phase, once per reading of the control
// file: k-pair completion of phases given with a negative Nvk (a second call
// does not double Nvk again), the title's DLIM requests, and with Aut on and
// Cry not 3 the commands, cell and atom constraints. Bit 0 of `flags`
// writes <code>_debug.inf.
void Symmetry_Constraints(int flags);

}  // namespace tlvr::engine
