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

#include <cstddef>
#include <functional>
#include <string>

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
// are switched off (codeword 0) for good; an excluded pattern also switches
// Aut on. The first item of a number with a positive multiplier gives VALX
// its starting value. With Aut on (and no error) the automatic numbering
// follows. Sets Codes_Decoded, and Maximum_Lcode when there was no error.
void Decode_Codewords();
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

// Builds NAMPAR(1 .. count), the 20-character names of the refined
// parameters, with the phase suffix "_ph" and the pattern suffix "_pat" and
// their numbers. Until the names are built it is a stand-in that runs
// Set_Parameter_Names_Stand_In (when set) and names nothing.
void Set_Parameter_Names(int count);
inline std::function<void(int count)> Set_Parameter_Names_Stand_In;

}  // namespace tlvr::engine
