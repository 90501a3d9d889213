// The machinery the units of the updated control file share: the text being
// built, line by line through the formatted-output runtime, and the writers
// of its blocks in file order.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <type_traits>  // is_same_v
#include <utility>  // move
#include <vector>

#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

// The updated control file as it grows: each call adds the records that the
// format makes of the items, every record ended by a new line. A number that
// fills its field and would run into what stands before it (a negative
// coordinate of an F8.5 field after another number, say) gets a blank in
// front, which widens its line: the reader takes every number line in free
// format. Every number is then checked to read back as itself: a value too
// wide for its field (written as asterisks) or a value that is not finite
// would make the reader refuse the file or read another value. The first
// such field is kept, with its line number, for the caller.
//
// Every real number, a refined one as every other, is written in a form
// that reads back as the same value, so that the next run starts from the
// model this one ended with: the fixed field when it does, else the
// shortest decimal form of the value, right-justified in the field when it
// fits there after a blank, else widened to the right with a blank before it.
// Reals of the engine's data written as one list, each with its place
// (Pcr_Text::put keeps the places as it keeps those of single items).
struct Placed_Reals {
  std::vector<float> values;
  std::vector<const float*> places;
  void push_back(const float& value) {
    values.push_back(value);
    places.push_back(&value);
  }
};

class Pcr_Text {
 public:
  explicit Pcr_Text(Control_File_Form form = Control_File_Form::End_Of_Run) : form_(form) {}
  //
  // A real the reader read into the engine's data and the run left as it was
  // is written with the text of its own field (Text_Read_For): the place of
  // each single-precision item passed as itself is kept for that.
  template <class... Args>
  void put(std::string_view format, const Args&... items) {
    std::vector<fortran_io::detail::Out_Item> v;
    std::vector<const void*> places;
    v.reserve(sizeof...(items));
    (push_with_place(v, places, items), ...);
    put_items(format, v, places);
  }
  // The same for a list of items made at run time (none with a place).
  void put_items(std::string_view format, const std::vector<fortran_io::detail::Out_Item>& items,
                 const std::vector<const void*>& places = {});
  // A line written as it stands (a comment from literals, a copied line).
  void line(std::string_view text) { add(text); }
  // A line of its text without trailing blanks.
  void trimmed(std::string_view text) { line(text::trimmed(text)); }
  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }
  // The first number that would not read back: where it stands and why;
  // empty when every number reads back.
  const std::string& unreadable() const { return unreadable_; }
  Control_File_Form form() const { return form_; }

 private:
  template <class T>
  static void push_with_place(std::vector<fortran_io::detail::Out_Item>& v, std::vector<const void*>& places,
                              const T& item) {
    if constexpr (std::is_same_v<T, Placed_Reals>) {
      fortran_io::detail::push_item(v, item.values);
      places.insert(places.end(), item.places.begin(), item.places.end());
      places.resize(v.size(), nullptr);
    } else {
      const std::size_t before = v.size();
      fortran_io::detail::push_item(v, item);
      places.resize(v.size(), nullptr);
      if constexpr (std::is_same_v<T, float>)
        if (v.size() == before + 1) places.back() = &item;
    }
  }
  void add(std::string_view records);
  static std::string separated_numbers(std::string records, std::vector<fortran_io::Item_Field>& fields);
  std::string exact_numbers(std::string_view records, const std::vector<fortran_io::Item_Field>& fields,
                            const std::vector<fortran_io::detail::Out_Item>& items,
                            const std::vector<const void*>& places);
  void note_unreadable(int record, std::string_view line, const fortran_io::Item_Field& f);

  Control_File_Form form_;
  std::string text_;
  int lines_ = 0;  // lines written so far
  std::string unreadable_;
};

// "-> Patt#" suffixes and the like: the pattern or phase number as I2 and I3.
std::string i2(int n);
std::string i3(int n);

// The line "!" that separates blocks.
inline void separator(Pcr_Text& out) { out.line("!"); }

// The blocks in file order; each reads the engine's data and changes only
// what the file's conventions ask (signs restored, forced flags).
void Write_Instrument_Lines(Pcr_Text& out);           // wavelength or absorption lines, VARY and FIX
void Write_Cycle_And_List_Lines(Pcr_Text& out);       // cycles, ranges, points, regions, factors, count
void Write_Zero_And_Background_Lines(Pcr_Text& out);  // zero lines, microabsorption, background
// The records of the atom lines taken in file order over all phases: the
// SASH records and the local frames of the model atoms written so far.
struct Atom_Record_Counters {
  int sash = 0;
  int model = 0;
};
// The block of phase ph.
void Write_Phase_Block(Pcr_Text& out, int phase, Atom_Record_Counters& records);
// The profile block of phase ph in pattern p with its special reflections.
void Write_Profile_Block(Pcr_Text& out, int phase, int pattern);
void Write_Closing_Blocks(Pcr_Text& out);  // limits, searches, restraints, plot range

// --------------------------------------------- atoms of every phase kind
// Pieces of the ordinary atom lines the other layouts share: the first atom
// of phase ph, n slots of an atom from `first` (values or codewords), the
// factors of x, y, z (the cell length along a layer axis, else 1), the SASH
// lines of the next SASH record, and the form-factor lines of an ordinary
// atom with |N_t| 4 or 5 (with its SASH lines and betas).
int First_Atom_Of_Phase(int phase);
std::vector<float> Atom_Slots(const Engine_Array<float, 2>& table, int atom, int first, int n);
std::array<float, 3> Coordinate_Factors(int phase);
void Write_Sash_Lines(Pcr_Text& out, int& sash_records);
void Write_Form_Factor_Lines(Pcr_Text& out, int atom, int& sash_records);

// Fields of atom n as the atom lines write them: label and type padded to
// their widths, the remark without trailing blanks, `count` value or
// codeword slots from `first`.
inline std::string label_of(int n) { return text::pad_to(at1(Atom_Parameters.Atom_Label, n), atom_label_width); }
inline std::string type_of(int n) { return text::pad_to(at1(Atom_Parameters.Atom_Type, n), atom_type_width); }
inline std::string remark_of(int n) { return std::string(text::trimmed(at1(Atom_Parameters.Atom_Remark, n))); }
inline std::vector<float> values(int n, int first, int count) {
  return Atom_Slots(Atom_Parameters.Atom_Value, n, first, count);
}
inline std::vector<float> codes(int n, int first, int count) {
  return Atom_Slots(Atom_Parameters.Atom_Code, n, first, count);
}

// The atom part of a rigid-body phase: the bodies and the free atoms, the
// angles held in radians turned into degrees in the engine's data first.
void Write_Molecule_Lines(Pcr_Text& out, int phase, int& sash_records);
// The polarisation vectors and amplitudes of a symmetry-mode phase.
void Write_Symmetry_Mode_Lines(Pcr_Text& out, int phase);
// The atom part of a magnetic phase: the nuclear-and-magnetic layout (|Jbt|
// 10), the layout with further moment sets (|Jbt| 15) or the compact layout.
void Write_Magnetic_Atom_Lines(Pcr_Text& out, int phase, Atom_Record_Counters& records);
// The lines after the codes line of a nuclear-and-magnetic atom with a
// scattering model of its own (N_type 4, 5 or -5): its model block by Typ,
// the local frame of a model atom, the SASH lines, the betas of N_type 5.
void Write_Model_Atom_Lines(Pcr_Text& out, int atom, Atom_Record_Counters& records);

// The Irf and Npr of a phase in pattern p as the reader takes them from the
// file written, so that each block is written in the layout it is read in
// (a model made otherwise than by reading, in the editor, may hold others):
// a crystal run (Cry not 0) or a pattern of integrated intensities makes Irf
// 4; an Npr of 0 is the pattern's.
int Irf_As_Read(int phase, int pattern);
int Npr_As_Read(int phase, int pattern);
// Whether the phase is observed through integrated intensities in pattern p
// (|Irf| 4 as read): its block there opens with the scale or domain lines
// and the extinction lines, and its cell line is followed by the pair of
// slots 35-39.
bool Integrated_Intensity_Block(int phase, int pattern);
void Write_Scale_And_Extinction_Lines(Pcr_Text& out, int phase, int pattern);
void Write_Integrated_Cell_Tail(Pcr_Text& out, int phase, int pattern);

// ---- Microstructure lines of a profile block
// The peak-shift, size-broadening and strain-broadening lines of phase ph in
// pattern p (with the generalised size parameters and the Lorentzian strain
// coefficient), between the shape pair and the TLS parameters.
void Write_Microstructure_Lines(Pcr_Text& out, int phase, int pattern);

}  // namespace tlvr::engine::detail
