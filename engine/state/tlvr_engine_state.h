// The engine's global data: the limits of the dimension file and the
// engine's 54 dynamic arrays, the run flags and refinement controls, the 80
// pattern slots, the phase flags and the atom and profile-parameter tables.
// Every record says who fills it and who reads it. Besides these, only the
// messages' records are global (the codes of a run's files, where messages go,
// the pending error and the date; tlvr_engine_messages.h), which this header
// includes.
//
// Texts are held without their trailing blanks and never longer than the
// width of their field (text::cut_to on assignment). Tables are numbered as
// the control file numbers patterns, phases, atoms and slots, from 1:
//     at1(Data_Codes, n)                    // the data-file code of pattern n
//     Pattern_Slot(n).Job                   // a pattern flag
//     Profile_Parameters.Profile_Value(phase, slot, pattern)
//     Pattern_Points.YC.slice(n)            // the calculated profile of pattern n
// Multi-index tables run their first index fastest and keep the pattern as
// their last index, so one pattern of a table is one contiguous slice. Every
// index is checked: an index outside a table throws std::out_of_range, so
// readers test indices taken from input before they use them.
//
// Every record below is declared with its fresh value and registers how it is
// made fresh again (tlvr_engine_records.h): each job starts from
// Reset_Job_State, and reading a control file starts from one defined state:
// Read_Control_File releases and re-creates the dynamic arrays and calls
// Reset_Engine_Data, which gives every data record its fresh value except the
// few that the reader sets before the reset (listed with Reset_Engine_Data).
#pragma once

#include <algorithm>  // copy, equal, fill
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>  // bad_alloc
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_messages.h"  // limits, codes of a run, the pending error
#include "tlvr_one_based.h"

namespace tlvr::engine {

// ---------------------------------------------------------------- limits
// Fixed limits of the data model (Max_Patterns and Max_Phases, which the run
// files' names carry, are the messages'); the dimension file sizes only the
// dynamic arrays.
inline constexpr int Max_Atoms = 830;                 // atom slots of all phases together
inline constexpr int Atom_Parameter_Slots = 64;       // parameter slots of each atom
inline constexpr int Max_Further_Moment_Sets = 6;     // the 64 slots of an atom hold six
inline constexpr int Profile_Parameter_Slots = 1800;  // slots of each phase in each pattern
inline constexpr int Max_Background_Points = 277;     // per pattern
inline constexpr int Max_Excluded_Regions = 30;       // per pattern
inline constexpr int Max_Solutions = 10;              // configurations kept by the global searches
inline constexpr int Profile_Values_Per_Reflection = 6;
inline constexpr int Max_Displacement_Waves = 6;  // parameters 19..60 in groups of seven

// Field widths of the texts below.
inline constexpr std::size_t extinction_warning_width = 120;
inline constexpr std::size_t title_width = 150;
inline constexpr std::size_t control_line_width = 512;    // a line of the control file as read
inline constexpr std::size_t parameter_name_width = 20;   // NAMPAR
inline constexpr std::size_t reflection_info_width = 60;  // extraSXinfo
inline constexpr std::size_t atom_label_width = 6;
inline constexpr std::size_t atom_type_width = 4;
inline constexpr std::size_t atom_remark_width = 80;
inline constexpr std::size_t profile_parameter_name_width = 14;

// ------------------------------------------------------------ the tables
// A table of Rank indices over contiguous storage, each index running from
// its lower bound over its extent, the first index fastest. An extent below
// 1 gives an empty table. A table is either allocated (possibly empty) or not;
// allocation value-initialises every element (0, false, blank texts).
template <class T, std::size_t Rank>
class Engine_Array {
  static_assert(Rank >= 1 && Rank <= 3);

 public:
  using Index = std::array<int, Rank>;
  using value_type = T;
  static constexpr std::size_t rank = Rank;
  static constexpr Index ones() {
    Index i{};
    i.fill(1);
    return i;
  }

  Engine_Array() = default;
  // An allocated table of these extents; throws std::bad_alloc when the
  // memory cannot be had (the fixed tables of the engine).
  explicit Engine_Array(const Index& extents, const Index& lower = ones()) {
    if (!allocate(extents, lower)) throw std::bad_alloc();
  }
  Engine_Array(const Engine_Array& other) { *this = other; }
  Engine_Array& operator=(const Engine_Array& other) {
    if (this == &other) return *this;
    release();
    if (other.allocated_) {
      if (!allocate(other.extent_, other.lower_)) throw std::bad_alloc();
      std::copy(other.data_.get(), other.data_.get() + other.size_, data_.get());
    }
    return *this;
  }
  Engine_Array(Engine_Array&&) noexcept = default;
  Engine_Array& operator=(Engine_Array&&) noexcept = default;

  // Bytes that a table of these extents takes, or nothing when the product
  // does not fit in 64 bits. Extents below 1 count as 0.
  static std::optional<std::int64_t> byte_size(const Index& extents) {
    std::int64_t bytes = static_cast<std::int64_t>(sizeof(T));
    for (int e : extents)
      if (__builtin_mul_overflow(bytes, static_cast<std::int64_t>(e < 0 ? 0 : e), &bytes)) return std::nullopt;
    return bytes;
  }

  // Allocates with the given extents and lower bounds. False, and nothing
  // changed, when the table is allocated already, when its size does not fit
  // in 64 bits or when the memory cannot be had.
  bool allocate(const Index& extents, const Index& lower = ones()) {
    if (allocated_) return false;
    const std::optional<std::int64_t> bytes = byte_size(extents);
    if (!bytes) return false;
    Index clamped{};
    std::size_t size = 1;
    for (std::size_t d = 0; d < Rank; ++d) {
      clamped[d] = extents[d] < 0 ? 0 : extents[d];
      size *= static_cast<std::size_t>(clamped[d]);
    }
    try {
      data_ = std::make_unique<T[]>(size);
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    size_ = size;
    extent_ = clamped;
    lower_ = lower;
    allocated_ = true;
    return true;
  }

  void release() {
    data_.reset();
    size_ = 0;
    extent_ = {};
    lower_ = ones();
    allocated_ = false;
  }

  bool allocated() const { return allocated_; }
  std::size_t size() const { return size_; }
  int extent(std::size_t d) const { return extent_.at(d); }
  int lower(std::size_t d) const { return lower_.at(d); }
  int upper(std::size_t d) const { return lower_.at(d) + extent_.at(d) - 1; }
  bool contains(const Index& i) const {
    for (std::size_t d = 0; d < Rank; ++d)
      if (i[d] < lower_[d] || i[d] > upper(d)) return false;
    return true;
  }

  // The element at the given indices; outside the table std::out_of_range.
  template <class... I>
  requires(sizeof...(I) == Rank && (std::is_integral_v<I> && ...)) T& operator()(I... i) {
    return data_[offset({static_cast<int>(i)...})];
  }
  template <class... I>
  requires(sizeof...(I) == Rank && (std::is_integral_v<I> && ...)) const T& operator()(I... i) const {
    return data_[offset({static_cast<int>(i)...})];
  }

  // The elements whose last index is `last`, in storage order: one pattern
  // of a per-pattern table.
  std::span<T> slice(int last) { return {data_.get() + slice_start(last), slice_size()}; }
  std::span<const T> slice(int last) const { return {data_.get() + slice_start(last), slice_size()}; }

  std::span<T> elements() { return {data_.get(), size_}; }
  std::span<const T> elements() const { return {data_.get(), size_}; }
  void fill(const T& value) { std::fill(data_.get(), data_.get() + size_, value); }

  bool operator==(const Engine_Array& other) const {
    if (allocated_ != other.allocated_ || extent_ != other.extent_) return false;
    if (allocated_ && lower_ != other.lower_) return false;
    return std::equal(data_.get(), data_.get() + size_, other.data_.get());
  }

 private:
  // The index check stays a compare and a branch in every caller: the report
  // is made out of line.
  std::size_t offset(const Index& i) const {
    std::size_t at = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < Rank; ++d) {
      const unsigned from_lower = static_cast<unsigned>(i[d]) - static_cast<unsigned>(lower_[d]);
      if (from_lower >= static_cast<unsigned>(extent_[d])) [[unlikely]]
        throw_outside(i[d], d + 1, lower_[d], lower_[d] + extent_[d] - 1);
      at += static_cast<std::size_t>(from_lower) * stride;
      stride *= static_cast<std::size_t>(extent_[d]);
    }
    return at;
  }
  [[noreturn, gnu::noinline, gnu::cold]] static void throw_outside(int index, std::size_t dimension, int lower,
                                                                    int upper) {
    throw std::out_of_range("index " + std::to_string(index) + " of dimension " + std::to_string(dimension) +
                            " outside " + std::to_string(lower) + ".." + std::to_string(upper));
  }
  std::size_t slice_size() const {
    return Rank == 1 ? (size_ > 0 ? 1 : 0) : size_ / static_cast<std::size_t>(extent_[Rank - 1]);
  }
  std::size_t slice_start(int last) const {
    constexpr std::size_t d = Rank - 1;
    if (last < lower_[d] || last > lower_[d] + extent_[d] - 1) [[unlikely]]
      throw_outside(last, Rank, lower_[d], lower_[d] + extent_[d] - 1);
    return static_cast<std::size_t>(last - lower_[d]) * slice_size();
  }

  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
  Index extent_{};
  Index lower_ = ones();
  bool allocated_ = false;
};

// ------------------------------------------------------- codes of a run
// Control_Code, the data-file codes and extensions, the resolution-file names
// and whether a data file holds its reflections are the run files' own
// (tlvr_engine_messages.h), with the pending error and where messages go.
// Each pattern's profile-points (.spr) file as the control file names it.
// Filled by the control-file reader; read by the reader of that file.
inline std::array<std::string, Max_Patterns> Spr_File_Names = Data_Record(Spr_File_Names);
// The directory of the run files (ending with a separator when not blank) and
// the suite's installation directory. Filled by the main program; read by the
// front ends and the file selection.
inline std::string Working_Directory = Program_Record(Working_Directory);
inline std::string Install_Directory = Program_Record(Install_Directory);

// ------------------------------------------------------- run switches
// The run modes chosen outside the control file. Sequential_Mode is 1 while
// the sequential driver runs a series (the main window's Mode menu, the
// console's sequential command); Multi_Pattern_Run is set when a sequential
// series keeps each pattern's own data file (the "multi_pattern" command) or
// the control file is a multi-pattern file. Filled by the main program and
// the sequential driver; read by the control-file reader, the set-up and the
// writers of the updated control file.
inline int Sequential_Mode = Program_Record(Sequential_Mode);
inline bool Multi_Pattern_Run = Program_Record(Multi_Pattern_Run);

// ------------------------------------------------------- input errors
// The engine's input-error state of a control file and its set-up: the code
// (0 while no input error has occurred, 100 after a fatal one) and every
// error line stored, in the order met, each at most 132 characters. Unlike
// the free-format reader's five-line record it drops no line, so a run shows
// all its faulty codewords. Filled by the codeword decoding and by
// Take_Findfmt_Error_Lines; cleared by the reset; read by the set-up and the
// run driver, which show the lines and stop the run.
inline constexpr std::size_t error_line_width = 132;
struct Engine_Error_State_Type {
  int Code = 0;
  std::vector<std::string> Lines;
  bool operator==(const Engine_Error_State_Type&) const = default;
};
inline Engine_Error_State_Type Engine_Error_State = Data_Record(Engine_Error_State);
// Sets the code 100 and appends the line (cut to 132 characters).
void Store_Error_Line(std::string_view line);
// Appends the free-format reader's stored lines and takes its status as the
// code when that is not 0; the reader's record is left as it is.
void Take_Findfmt_Error_Lines();

// --------------------------------------------------- dimension limits
// The number of patterns of the run and the four limits that size the
// dynamic arrays. NPATT is set by the control-file reader (1 without an NPATT
// line, 1 again for integrated-intensity and search runs); the limits by
// Read_Dimension_File from pradex.dim before every allocation. Read by the
// allocation and by every stage that walks patterns, points, reflections or
// parameters. The limits keep the values read, whatever they are: the
// allocation makes an empty table of an extent below 1.
inline constexpr int Standard_MaxPOINT = 70000;
inline constexpr int Standard_MaxREFLX = 20000;
inline constexpr int Standard_MaxPARAM = 500;
inline constexpr int Standard_MaxOVERL = 2024;
struct Dimension_Limits_Type {
  int NPATT = 1;                     // patterns of the run, 1..80
  int MaxPOINT = Standard_MaxPOINT;  // profile points of one pattern
  int MaxREFLX = Standard_MaxREFLX;  // reflections of one pattern
  int MaxPARAM = Standard_MaxPARAM;  // refinable parameters
  int MaxOVERL = Standard_MaxOVERL;  // reflections that reach one profile point
  bool operator==(const Dimension_Limits_Type&) const = default;
};
inline Dimension_Limits_Type Dimension_Limits = Arrays_Record(Dimension_Limits);

// Finds pradex.dim (the current directory first, then the directory the
// PRADEX environment variable names) and sets the four limits from its first
// four lines; a limit that cannot be read, or a missing line, gets its
// standard value with a warning pair on the screen, a file that cannot be
// opened gives all four standard values with a warning, no file gives them
// silently. Leaves NPATT alone; never fails.
void Read_Dimension_File();

// Where the four limits come from. Set by Read_Dimension_File; read by the
// stores that outgrow a standard limit and by the refusals of a limit that
// stays. A limit the dimension file gives stays as given; a standard one (no
// file, or a line that does not read) lets the point arrays grow to the
// patterns read.
struct Dimension_Source_Type {
  std::string path;  // the dimension file read, empty when none
  // The line of the file that gave MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL
  // (1 to 4), 0 for a standard value.
  std::array<int, 4> line{};
  bool operator==(const Dimension_Source_Type&) const = default;
};
inline Dimension_Source_Type Dimension_Source = Arrays_Record(Dimension_Source);

// The four limits by name and line of the dimension file (1 MaxPOINT,
// 2 MaxREFLX, 3 MaxPARAM, 4 MaxOVERL).
enum class Dimension_Limit { MaxPOINT = 1, MaxREFLX, MaxPARAM, MaxOVERL };
// The limit's value (Dimension_Limits) and whether the dimension file gave it.
int Limit_Value(Dimension_Limit limit);
bool Limit_From_Dimension_File(Dimension_Limit limit);
// What a user does about a limit that holds fewer than `needed`, in two or
// three lines: the limit and where it comes from (the dimension file, its
// path and line, or the standard value), and the line to write in the file
// with the advised value (Advised_Limit),
// in the working directory or in the directory PRADEX names, its line number
// among the four (" => Write that line as:  MaxREFLX = 40000  ! ...").
// `counted`, when given, says what the need counts and follows it in
// parentheses ("the 5000 points and 308106 reflections of pattern 1, and
// one row more").
std::vector<std::string> Dimension_Limit_Advice(Dimension_Limit limit, long long needed,
                                                std::string_view counted = {});
// Thrown by a list that a later cycle remakes (the reflections of a phase,
// those that reach one point) when it outgrows a limit, after the advice
// lines were written: the refinement loop ends with the model of the cycle
// before, which fitted, and the run keeps it in code.new. `why` says which
// limit and what it needs, without a leading " => ". In the set-up and the
// first cycle there is no such model: the limit stops the program there.
struct Limit_Exceeded {
  std::string why;
};

// The value the advice writes for a need: the need itself for MaxPARAM, a
// quarter more for the points, reflections and overlaps, which a refinement
// changes as it remakes its lists (12 reflections needed: MaxREFLX = 15).
long long Advised_Limit(Dimension_Limit limit, long long needed);

// ---------------------------------------------------- dynamic arrays
// The 54 arrays whose extents follow NPATT and the four limits, in their four
// groups. Allocated by Allocate_Engine_Arrays for every control file (after
// Deallocate_Engine_Arrays and Read_Dimension_File), cleared by the reset and
// then filled and read by the stages named with each array; they stay until
// the next control file is read.

// A pattern's SHELX-like weighting scheme, w = 1 / [variance + (a P)^2 + b P
// + d] with P = f max(0, observed) + (1 - f) calculated (for integrated data
// also q from c and the term e sin(theta)/lambda). Set by the control-file
// reader from the pattern's WGHT lines; applied by the profile and agreement
// routines; written back by the writer of the updated control file.
struct Weight_Scheme_Type {
  bool Refine = false;  // the WGHT line ended with "refine"
  float a = 0.2f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
  float e = 0.0f;
  float f = 1.0f / 3.0f;
  bool operator==(const Weight_Scheme_Type&) const = default;
};

// Refinable parameters and the normal equations. Filled by the codeword
// decoding (NAMPAR, VALX), the limits lines of the control file (ILI, NUMPAR,
// JPOUT, VLIM1, VLIM2, VL_Ch, VX, DVX), the least-squares cycle (DERIV, VX,
// RJAC, SHF, IANA, SVALX), the profile calculation (TANN, TANN2, HSS, DERSTO:
// sized for the overlap window, whose values the profile keeps per
// reflection in its own ring, sized to each pattern's pass) and the
// global searches (SOLUC); read by the same stages and the output.
struct Parameter_Vector_Type {
  Engine_Array<std::string, 1> NAMPAR;  // name of each parameter (20 characters)
  Engine_Array<int, 1> ILI;             // parameter number of the m-th limits line
  Engine_Array<int, 1> NUMPAR;          // 1 for a parameter with box limits
  Engine_Array<int, 1> JPOUT;           // integer of each limits line; parameters stopped at a limit
  Engine_Array<int, 1> IANA;            // 1 once a limited parameter's shift is fixed in SHF
  Engine_Array<float, 1> SHF;           // shift fixed for a limited parameter
  Engine_Array<float, 1> VLIM1;         // lower limit of each parameter
  Engine_Array<float, 1> VLIM2;         // upper limit of each parameter
  Engine_Array<bool, 1> VL_Ch;          // limits of the line already turned into radians
  Engine_Array<float, 1> DERIV;         // derivatives of the current quantity
  Engine_Array<float, 1> VX;            // vector of the normal equations
  Engine_Array<float, 1> DVX;           // step of each limits line
  Engine_Array<float, 1> VALX;          // value of each refined parameter, from 0
  Engine_Array<float, 1> SVALX;         // its standard deviation, from 0
  Engine_Array<float, 2> RJAC;          // normal matrix (MaxPARAM, MaxPARAM)
  Engine_Array<float, 1> TANN;          // tan(theta) of a reflection of the overlap window
  Engine_Array<float, 1> TANN2;         // tan(2 theta) of the same reflection
  Engine_Array<float, 1> HSS;           // root of its strain-broadening term
  Engine_Array<float, 2> DERSTO;        // stored profile derivatives (MaxOVERL, MaxPARAM)
  Engine_Array<float, 2> SOLUC;         // best configurations of a search (MaxPARAM, 10)
  bool operator==(const Parameter_Vector_Type&) const = default;
};
inline Parameter_Vector_Type Parameter_Vector = Arrays_Record(Parameter_Vector);

// The derivative vector of the calculation in hand: DERIV, or, on a thread
// that computes reflections of a point pass beside other threads, that
// thread's own vector of DERIV's length and first number (set by the pass
// for the time it computes them). Every routine that adds to the
// derivatives of a reflection adds there.
inline thread_local std::vector<float>* Own_Derivatives = nullptr;
inline std::span<float> Derivative_Vector() {
  return Own_Derivatives != nullptr ? std::span<float>(*Own_Derivatives) : Parameter_Vector.DERIV.elements();
}
// Entry n of the derivative vector in hand (n from DERIV's first number).
inline float& Derivative_Of(int n) {
  return Derivative_Vector()[static_cast<std::size_t>(n - Parameter_Vector.DERIV.lower(0))];
}

// What the codeword decoding leaves beside the item tables: the highest
// parameter number it met (the symmetry constraints hand out numbers above
// it), whether the codeword cells hold multipliers (true) or codewords
// (false), the highest number before the automatic numbering ran, and per
// phase: it contributes to no refined pattern, the kind of its atoms (0 to 3:
// 1 anisotropic or |Jbt| 4, 2 imaginary moment parts, 3 form factors) and
// nothing among its atom parameters is refined. Filled by Decode_Codewords,
// Encode_Codewords and Atom_Codes_Present; read by the parameter names, the
// structure factors, the cycle listing and the writer of the control file.
// Vacated_Numbers: the parameter numbers of items taken out of the refinement
// (Fix_Refinable_Item on encoded codewords, the items the decoding switches
// off) until they are closed; filled by both, emptied by Decode_Codewords.
// No_Positive_Multiplier: entry n is true when parameter n is refined only
// through items whose multipliers are 0 or negative, so that the cycle
// records its value and sigma from such an item (set by Decode_Codewords;
// read by the shift rule).
// Excluded_Codes: the codewords, as the control file gave them, of the items
// the decoding switched off because their pattern is excluded or their phase
// contributes to no refined pattern, each with its place in the walk over
// every item; Kept_Numbers: the parameter number the file gave each item
// kept in the refinement, by its place; Excluded_Walk_Length: the length of
// that walk. Filled by the first decoding of a control file that excludes
// items; read by the writer of the control file, which writes the excluded
// codewords back in the file's own numbering.
// Excluded_Followers: the excluded items whose codeword the file shares with
// an item kept in the refinement (the leader), each with the multipliers
// the file gave both and the values both started from: the codewords make
// them one value, so they take the value the leader's shifts give them.
// Filled with Excluded_Codes; read by the shifts of every cycle.
// File_Numbers: entry n is the number the control file gave the items that
// parameter n of the run holds, where closing vacated numbers renumbered
// them (empty while the run's numbers are the file's). Filled by
// Close_Vacated_Numbers; read by the check of codes above the declared
// count, which names them as the file does.
struct Item_Codeword_Type {
  std::size_t item = 0;
  float code = 0.0f;
  bool operator==(const Item_Codeword_Type&) const = default;
};
struct Item_Number_Type {
  std::size_t item = 0;
  int number = 0;
  bool operator==(const Item_Number_Type&) const = default;
};
struct Item_Follower_Type {
  std::size_t item = 0, leader = 0;
  float multiplier = 0.0f, leader_multiplier = 0.0f;
  float start = 0.0f, leader_start = 0.0f;
  bool operator==(const Item_Follower_Type&) const = default;
};
struct Codeword_State_Type {
  int Maximum_Lcode = 0;
  bool Codes_Decoded = false;
  int Automatic_Highest = 0;
  std::array<bool, Max_Phases> Phase_Inactive{};
  std::array<int, Max_Phases> Atom_Kind_Level{};
  std::array<bool, Max_Phases> No_Atom_Codes{};
  std::vector<int> Vacated_Numbers;
  std::vector<bool> No_Positive_Multiplier;
  std::vector<Item_Codeword_Type> Excluded_Codes;
  std::vector<Item_Number_Type> Kept_Numbers;
  std::vector<Item_Follower_Type> Excluded_Followers;
  std::size_t Excluded_Walk_Length = 0;
  std::vector<int> File_Numbers;
  bool operator==(const Codeword_State_Type&) const = default;
};
inline Codeword_State_Type Codeword_State = Data_Record(Codeword_State);

// Per reflection of each pattern (MaxREFLX rows shared by the phases of a
// pattern, pattern last). Filled by the reflection generation (IREFS, MLT,
// IHKL, REFS, SPEC_REF, ICOD), the resolution of each reflection (GGI, CCI,
// ALFI, BETI, SL_I, DL_I), the structure factors (FF, FHASEN, ASFA, BSFA, Mhv,
// CORR), the profile calculation (HALFL, HALFG, GAM, REFS), the readers of
// integrated data (FOBS, SIGM, extraSXinfo, Code_ph) and the control-file
// reader (WGHT); read by the profile, agreement and output stages.
struct Reflection_Arrays_Type {
  Engine_Array<bool, 2> SPEC_REF;            // the reflection has its own profile parameters
  Engine_Array<int, 2> IREFS;                // packed h, k, l and phase
  Engine_Array<std::string, 2> extraSXinfo;  // rest of the reflection's line of integrated data (60)
  Engine_Array<Weight_Scheme_Type, 1> WGHT;  // weighting scheme of each pattern (NPATT)
  Engine_Array<int, 2> MLT;                  // multiplicity
  Engine_Array<int, 2> ICOD;                 // number of the individual parameter set
  Engine_Array<int, 2> IHKL;                 // propagation vector of the reflection
  Engine_Array<std::int8_t, 2> Code_ph;      // code of each Laue reflection (MaxREFLX, 80)
  Engine_Array<float, 2> FF;                 // squared structure factor
  Engine_Array<float, 2> FHASEN;             // phase angle of the structure factor
  // The reflection's own coefficient of the peak-shift model 2, given with a
  // reflection list read from a file; kept apart from FHASEN, which the
  // structure factors overwrite with the phase angle. Filled by the reader of
  // reflection lists, carried by the sort; read by Anisotropic_Peak_Shift.
  Engine_Array<float, 2> Shift_Coefficient;
  Engine_Array<float, 2> HALFL;              // Lorentzian FWHM
  Engine_Array<float, 2> HALFG;              // Gaussian FWHM
  Engine_Array<float, 2> GAM;                // pseudo-Voigt mixing eta
  Engine_Array<float, 2> GGI;                // instrumental Gaussian term
  Engine_Array<float, 2> CCI;                // instrumental Lorentzian term
  Engine_Array<float, 2> ALFI;               // instrumental alpha of a time-of-flight peak
  Engine_Array<float, 2> BETI;               // instrumental beta of a time-of-flight peak
  Engine_Array<float, 2> SL_I;               // instrumental S_L (time of flight: peak shift)
  Engine_Array<float, 2> DL_I;               // instrumental D_L
  Engine_Array<float, 2> ASFA;               // real part of the structure factor
  Engine_Array<float, 2> BSFA;               // imaginary part of the structure factor
  Engine_Array<float, 2> FOBS;               // observed integrated value
  Engine_Array<float, 2> SIGM;               // its standard deviation
  Engine_Array<float, 2> CORR;               // intensity correction factor
  // What the position-dependent factor of column 3 of REFS (Lorentz,
  // polarisation, absorption; d^4 or d^2) is multiplied by there: the
  // multiplicity with the layer and effective-moment multipliers, or with
  // the intensity a reflection file gives. Written by the list builders
  // with column 3; read when the lists follow the refined parameters, which
  // take column 3 again from the factor at the reflection's new position.
  // Outside the engine's count of bytes.
  Engine_Array<float, 2> Factor_Multiplier;
  Engine_Array<float, 3> REFS;               // six profile values (MaxREFLX, 6, NPATT)
  Engine_Array<std::complex<float>, 2> Mhv;  // magnetic vector of the current phase (3, MaxREFLX)
  // The magnetic part of the squared structure factor of each reflection of
  // a phase of type 10 (nuclear and magnetic), kept apart from the
  // background. Written by the magnetic structure factors; read by the
  // end-of-run reflection analysis. Outside the engine's count of bytes.
  Engine_Array<float, 2> Magnetic_FF;
  // The code IWW of each integrated-intensity reflection (0, or its reflection
  // code when the phase's parameter 35 is in use), kept per reflection rather
  // than in the per-point IWW of the pattern, which may hold fewer slots.
  // Written by the integrated-intensity reader; read by the integrated-data
  // calculation. Outside the engine's count of bytes.
  Engine_Array<int, 2> IWW;
  bool operator==(const Reflection_Arrays_Type&) const = default;
};
inline Reflection_Arrays_Type Reflection_Arrays = Arrays_Record(Reflection_Arrays);

// The guards of the intensity factors of each pattern's reflections: a
// texture parameter (G1 or a March-Dollase r), the texture factor or the
// microabsorption factor of some reflection fell to 1e-6 or below and was
// floored there (Factor_Floored); the absorption model 4 of a time-of-flight
// pattern met a base z <= 0 and took A = 1 (Absorption_Guarded). Set by the
// preferred-orientation routines, which write their warning when they raise a
// flag of a pattern, so once per pattern in a run; cleared by the reset.
struct Intensity_Factor_Guards_Type {
  std::array<bool, Max_Patterns> Factor_Floored{};
  std::array<bool, Max_Patterns> Absorption_Guarded{};
  // The Lorentz-polarisation factor met a divisor below 1e-6 and left that
  // term out (Lp_Divisor_Guarded); the low-absorption formula 2 was used with
  // muR above 1 (Hewat_Range_Noted). Set by Lp_Absorption_Factor and the
  // reflection generation with their one line per pattern.
  std::array<bool, Max_Patterns> Lp_Divisor_Guarded{};
  std::array<bool, Max_Patterns> Hewat_Range_Noted{};
  bool operator==(const Intensity_Factor_Guards_Type&) const = default;
};
inline Intensity_Factor_Guards_Type Intensity_Factor_Guards = Data_Record(Intensity_Factor_Guards);

// The intensity-correction table of each pattern: Cor_Mode 1 a polynomial on
// the calculated intensities, 2 one on the observed data; Cor_Count points
// (Cor_X, Cor_Y) of a table (Cor 1) or coefficients Cor_Y, constant first
// (Cor 2). Filled by the run set-up from the pattern's correction file; read
// by Intensity_Correction. Reset to the polynomial with the single
// coefficient 1.
inline constexpr int Max_Correction_Points = 150;
struct Intensity_Correction_Table_Type {
  int Cor_Mode = 1;
  int Cor_Count = 0;
  // The incident-spectrum function of Cor_Mode 2 (1 polynomial, 2 the
  // exponential form); the standard deviations of its coefficients are in
  // Cor_X.
  int Cor_Function = 0;
  std::array<float, Max_Correction_Points> Cor_X = filled(1.0f);
  std::array<float, Max_Correction_Points> Cor_Y = filled(1.0f);
  static constexpr std::array<float, Max_Correction_Points> filled(float v) {
    std::array<float, Max_Correction_Points> a{};
    a.fill(v);
    return a;
  }
  bool operator==(const Intensity_Correction_Table_Type&) const = default;
};
inline std::array<Intensity_Correction_Table_Type, Max_Patterns> Correction_Tables = Data_Record(Correction_Tables);

// NREFPH(ph, p): the reflections of phase ph in pattern p, the phases'
// blocks one after the other in the pattern's reflection arrays. Filled by
// the reflection-list builders; read by the sort, the profile calculation
// and the output.
inline std::array<std::array<int, Max_Phases>, Max_Patterns> NREFPH = Data_Record(NREFPH);
inline int& Phase_Reflection_Count(int ph, int p) { return at1(at1(NREFPH, p), ph); }

// Where the reflection list of phase ph in pattern p comes from: generated
// from the phase's cell and symmetry (Irf 0 or -1 at the set-up; the set-up
// later gives a profile-matching phase Irf 2 all the same), read from the
// phase's reflection file, or neither (a list no builder made, left as it
// stands). Set by the list builders; read by Rebuild_Reflection_List, which
// makes the lists of the builders again from the parameters of each cycle.
enum class Reflection_List_Source : std::uint8_t { other, generated, read };
inline std::array<std::array<Reflection_List_Source, Max_Phases>, Max_Patterns> Reflection_List_Sources =
    Data_Record(Reflection_List_Sources);
inline Reflection_List_Source& Reflection_List_Origin(int ph, int p) { return at1(at1(Reflection_List_Sources, p), ph); }

// Per profile point of each pattern (MaxPOINT rows, pattern last). Filled by
// the data readers (TXV, Y, VAR, IWW), the background (BK), the profile
// calculation (YC, KR: first + MaxREFLX x last contributing reflection);
// read by the refinement, the agreement and the output. VAR has at least two
// columns; Y has two in a simulated-annealing run.
struct Pattern_Points_Type {
  Engine_Array<float, 2> TXV;  // scattering variable of the point, with one x past the last slot
  Engine_Array<float, 2> Y;    // observed intensity
  Engine_Array<float, 2> VAR;  // variance of the observation
  Engine_Array<float, 2> YC;   // calculated intensity
  Engine_Array<float, 2> BK;   // background
  Engine_Array<std::int64_t, 2> KR;  // reflections reaching the point, packed in 64 bits
  Engine_Array<int, 2> IWW;    // integer read with the point
  bool operator==(const Pattern_Points_Type&) const = default;
};
inline Pattern_Points_Type Pattern_Points = Arrays_Record(Pattern_Points);

// The extents of the dynamic arrays, as the limits give them.
enum class Array_Shape {
  parameters,            // (MaxPARAM)
  parameters_from_zero,  // (0:MaxPARAM)
  normal_matrix,         // (MaxPARAM, MaxPARAM)
  overlap,               // (MaxOVERL)
  overlap_parameters,    // (MaxOVERL, MaxPARAM)
  solutions,             // (MaxPARAM, 10)
  reflections,           // (MaxREFLX, NPATT)
  patterns,              // (NPATT)
  reflection_slots,      // (MaxREFLX, 80): one column for every pattern slot
  reflection_profiles,   // (MaxREFLX, 6, NPATT)
  magnetic_vectors,      // (3, MaxREFLX)
  points,                // (MaxPOINT, NPATT)
  points_with_spare,     // (MaxPOINT + 1, NPATT), counted as (MaxPOINT, NPATT)
  variances,             // (MaxPOINT, max(NPATT, 2))
};

// The shapes whose last extent counts the patterns in use: the 31 arrays
// that the pattern administration gives a column more or less.
inline bool Has_Pattern_Columns(Array_Shape shape) {
  switch (shape) {
    case Array_Shape::reflections:
    case Array_Shape::reflection_profiles:
    case Array_Shape::points:
    case Array_Shape::points_with_spare:
    case Array_Shape::variances: return true;
    default: return false;
  }
}

// The table of the 54 arrays in allocation order: f(name, shape, bytes,
// array) for each, with the name of the allocation messages and the bytes
// that one element counts in Allocated_Memory (the count of a from-zero array
// leaves out its element 0). The allocation, the release and the reset walk
// it.
template <class F>
void For_Each_Engine_Array(F&& f) {
  Parameter_Vector_Type& P = Parameter_Vector;
  f("NAMPAR", Array_Shape::parameters, 20, P.NAMPAR);
  f("ILI", Array_Shape::parameters, 4, P.ILI);
  f("NUMPAR", Array_Shape::parameters, 4, P.NUMPAR);
  f("JPOUT", Array_Shape::parameters, 4, P.JPOUT);
  f("IANA", Array_Shape::parameters, 4, P.IANA);
  f("SHF", Array_Shape::parameters, 4, P.SHF);
  f("VLIM1", Array_Shape::parameters, 4, P.VLIM1);
  f("VLIM2", Array_Shape::parameters, 4, P.VLIM2);
  f("VL_Ch", Array_Shape::parameters, 1, P.VL_Ch);
  f("DERIV", Array_Shape::parameters, 4, P.DERIV);
  f("VX", Array_Shape::parameters, 4, P.VX);
  f("DVX", Array_Shape::parameters, 4, P.DVX);
  f("VALX", Array_Shape::parameters_from_zero, 4, P.VALX);
  f("SVALX", Array_Shape::parameters_from_zero, 4, P.SVALX);
  f("RJAC", Array_Shape::normal_matrix, 4, P.RJAC);
  f("TANN", Array_Shape::overlap, 4, P.TANN);
  f("TANN2", Array_Shape::overlap, 4, P.TANN2);
  f("HSS", Array_Shape::overlap, 4, P.HSS);
  f("DERSTO", Array_Shape::overlap_parameters, 4, P.DERSTO);
  f("SOLUC", Array_Shape::solutions, 4, P.SOLUC);
  Reflection_Arrays_Type& R = Reflection_Arrays;
  f("SPEC_REF", Array_Shape::reflections, 4, R.SPEC_REF);
  f("IREFS", Array_Shape::reflections, 4, R.IREFS);
  f("extraSXinfo", Array_Shape::reflections, 60, R.extraSXinfo);
  f("WGHT", Array_Shape::patterns, 25, R.WGHT);
  f("MLT", Array_Shape::reflections, 4, R.MLT);
  f("ICOD", Array_Shape::reflections, 4, R.ICOD);
  f("IHKL", Array_Shape::reflections, 4, R.IHKL);
  f("Code_ph", Array_Shape::reflection_slots, 1, R.Code_ph);
  f("FF", Array_Shape::reflections, 4, R.FF);
  f("FHASEN", Array_Shape::reflections, 4, R.FHASEN);
  f("Shift_Coefficient", Array_Shape::reflections, 4, R.Shift_Coefficient);
  f("HALFL", Array_Shape::reflections, 4, R.HALFL);
  f("HALFG", Array_Shape::reflections, 4, R.HALFG);
  f("GAM", Array_Shape::reflections, 4, R.GAM);
  f("GGI", Array_Shape::reflections, 4, R.GGI);
  f("CCI", Array_Shape::reflections, 4, R.CCI);
  f("ALFI", Array_Shape::reflections, 4, R.ALFI);
  f("BETI", Array_Shape::reflections, 4, R.BETI);
  f("SL_I", Array_Shape::reflections, 4, R.SL_I);
  f("DL_I", Array_Shape::reflections, 4, R.DL_I);
  f("ASFA", Array_Shape::reflections, 4, R.ASFA);
  f("BSFA", Array_Shape::reflections, 4, R.BSFA);
  f("FOBS", Array_Shape::reflections, 4, R.FOBS);
  f("SIGM", Array_Shape::reflections, 4, R.SIGM);
  f("CORR", Array_Shape::reflections, 4, R.CORR);
  f("Factor_Multiplier", Array_Shape::reflections, 0, R.Factor_Multiplier);
  f("REFS", Array_Shape::reflection_profiles, 4, R.REFS);
  f("Mhv", Array_Shape::magnetic_vectors, 4, R.Mhv);
  f("Magnetic_FF", Array_Shape::reflections, 0, R.Magnetic_FF);
  f("IWW_Reflections", Array_Shape::reflections, 0, R.IWW);
  Pattern_Points_Type& Q = Pattern_Points;
  f("TXV", Array_Shape::points_with_spare, 4, Q.TXV);
  f("Y", Array_Shape::points, 4, Q.Y);
  f("VAR", Array_Shape::variances, 4, Q.VAR);
  f("YC", Array_Shape::points, 4, Q.YC);
  f("BK", Array_Shape::points, 4, Q.BK);
  f("KR", Array_Shape::points, 4, Q.KR);
  f("IWW", Array_Shape::points, 4, Q.IWW);
}

// The engine's count of the bytes its arrays hold, by its own estimate of
// each array (the byte column of the allocation). Raised by the allocation,
// lowered by the release of what it releases and by the annealing shape of Y;
// printed when an allocation fails and in the memory report of a run.
inline std::int64_t Allocated_Memory = Arrays_Record(Allocated_Memory);

// Allocates the 54 arrays from NPATT and the four limits (every array must be
// unallocated), adds each array's bytes to Allocated_Memory and gives every
// WGHT record its defaults. A failed allocation ends the program through
// Allocation_Error_Stop; so does an array larger than the machine's memory.
void Allocate_Engine_Arrays();
// Gives Y the shape (MaxPOINT, 2) of a simulated-annealing run; ends the
// program like Allocation_Error_Stop when it cannot.
void Allocate_Annealing_Arrays();
// Releases every allocated array and lowers Allocated_Memory by what each
// one had added. Never fails.
void Deallocate_Engine_Arrays();
// Writes " => Error allocating <name>", the count line and the stop line,
// releases every array and ends the program with a failure status.
[[noreturn]] void Allocation_Error_Stop(std::string_view array_name, std::int64_t memory);

// Pattern administration. The 30 dynamic arrays whose last extent counts
// patterns (the reflection and point arrays, not WGHT, Code_ph or Mhv) get
// one pattern column more, kept columns unchanged, or lose column k, the
// later columns moving down; Y and VAR never fall below two columns. NPATT is
// not changed: the caller raises or lowers it when the call succeeded. The
// new arrays are obtained before the old ones are let go, so a failure
// writes its line through Write_Screen_Line and leaves every array as it was.
// The point arrays (TXV, Y, VAR, YC, BK, KR, IWW) with `points` rows, every
// column keeping the points it holds, and MaxPOINT raised to `points`: a
// pattern of more points than a standard MaxPOINT is stored whole. The new
// arrays are obtained before the old ones are let go; when they do not fit
// the machine's memory, the line is written and nothing changes (false).
bool Grow_Point_Arrays(int points);
bool Increase_Patterns();
bool Decrease_Patterns(int k);
// Copy_Pattern writes every per-pattern datum of pattern n (1..NPATT) into
// slot NPATT + 1, the dynamic arrays included (the weighting scheme too);
// Delete_Pattern moves the patterns after n down by one slot and drops
// column n of the dynamic arrays, slot NPATT keeping a copy of its old
// content. Both leave NPATT to the caller and say whether they succeeded;
// a pattern number outside 1..NPATT is refused with a line and nothing moves.
bool Copy_Pattern(int n);
bool Delete_Pattern(int n);
// Clear_Pattern puts pattern slot n (1..80) back to what the reset of the
// engine's data gives it: every per-pattern datum blank (flags and range to
// their standard values, wavelengths, background, excluded regions, files,
// the per-phase values of the pattern with their codewords and numbers, the
// dynamic columns held for it), pattern 1 with the copper wavelengths and
// phase 1's profile defaults; W_PAT 0 and the pattern refined. NPATT is not
// changed: a pattern added after the last one starts so, whatever a pattern
// deleted before left in the slot. A slot outside 1..80 is refused with a
// line.
bool Clear_Pattern(int n);
// Gives WGHT `count` records, the kept ones unchanged and the new ones the
// scheme's defaults; false when the memory cannot be had, WGHT then
// unchanged. Used by Copy_Pattern.
bool Resize_Weight_Schemes(int count);

// ---------------------------------------------------------- run flags
// The run-level flags of the control file's general lines. Filled by the
// control-file reader (and the phase readers for Integrated_Mode,
// Restraints_Present and Domains_Present, the codeword decoding for the
// count of refined parameters); read by the run driver to choose between the
// refinement and the global searches, by the set-up, the cycle and the output.
struct Run_Flags_Type {
  int Nph = 1;       // number of phases, 1..16
  int Dum = 0;       // option of the least-squares cycle
  int Ias = 0;       // option of the set-up
  int Nre = 0;       // number of parameter-limit lines
  int Cry = 0;       // job: 0 powder, > 0 integrated pattern 1, |Cry| 2 Monte Carlo, 3 annealing, 4 single crystal
  bool Opt = false;  // the general line gave Opt = 1
  bool Aut = false;  // the general line gave Aut = 1
  int Mat = 0;       // output options
  int Pcr = 1;
  int NLI = 0;  // number of general linear restraints
  int Rpa = 0;
  int Sym = 0;
  int Sho = 0;
  int Refined_Parameter_Count = 0;  // number of refined parameters
  int Plot_Pattern = 1;             // the pattern the plot shows
  bool Plot_Line_Read = false;      // the control file gave the "Pattern to plot" record
  int Plot_Pattern_Read = 1;        // its pattern as read: 0 plots pattern 1 and is written back 0
  bool Integrated_Mode = false;     // some phase takes |Irf| = 4, or Cry = 4
  bool Restraints_Present = false;  // some phase has soft restraints
  bool Domains_Present = false;     // some phase has domains
  bool operator==(const Run_Flags_Type&) const = default;
};
inline Run_Flags_Type Run_Flags = Data_Record(Run_Flags);

// ------------------------------------------------------ refinement cycle
// The controls and counters of the least-squares cycle. NCY, Eps and the
// relaxation factors are filled by the control-file reader (NCY also forced
// by the set-up for calculations and searches), the current global Chi2 by
// the reader from the comment of an earlier run; Current_Cycle is set by the
// refinement loop at the start of each cycle (it counts function evaluations
// during a simulated annealing), and the run-request poll moves it past NCY
// to finish a refinement. Cycle_Switch is the loop's switch, 1 after the
// reader's reset. Pattern_Chi2 is the Chi2 of each pattern as the loop's last
// cycle left it (at1(Pattern_Chi2, n)), written by the fit statistics of the
// powder patterns in every cycle (Pattern_Agreement_Stats) and read by the
// live plot's caption, the sequential summaries (pattern 1) and the IGOR
// profile file.
struct Refinement_Control_Type {
  int Current_Cycle = 0;
  int NCY = 1;                         // number of cycles, at least 1
  float Eps = 0.1f;                    // convergence factor
  float R_at = 1.0f;                   // relaxation of the atom parameters
  float R_an = 1.0f;                   // of the anisotropic parameters
  float R_pr = 1.0f;                   // of the profile parameters
  float R_gl = 1.0f;                   // of the global parameters
  float Current_Global_Chi2 = 1.0e8f;  // Chi2 of the previous run
  // Half a unit of the last digit the control file gives that Chi2 with
  // (0.0005 for "1.096"); 0 when it names none. Set by the reader; read by
  // the first cycle, which tells whether the named Chi2 still describes the
  // file's parameters.
  float Named_Chi2_Half_Unit = 0.0f;
  int Cycle_Switch = 0;
  std::array<float, Max_Patterns> Pattern_Chi2{};
  // ||A||inf x ||A^-1||inf of the last normal matrix solved (the solution of
  // the normal equations writes it; the cycle listing reads it).
  float Condition_Estimate = 0.0f;
  // The cycle stops on divergence only while this is not 0 (and Dum is 2).
  // 1 after the reader's reset; cleared by the set-up when some phase is
  // fitted by profile matching with a fixed scale.
  int Divergence_Stop_Switch = 1;
  // The global Chi2 of the latest cycle and its total weighted residual sum
  // S2 = sum of W_PAT S over the powder patterns (the refinement loop writes
  // both every cycle; the cycle listings and the final output read them; the writer of the updated control file records Chi2 for the next run).
  // Current_Global_Chi2 above is the run's reference: the loop sets it to the
  // Chi2 of cycle 1 unless an earlier run's value was read.
  float Chi2 = 0.0f;
  float S2 = 0.0f;
  // Set by the refinement loop when the run ended on an unrecoverable
  // divergence: the end-of-run output then writes the updated control file
  // to <code>.new (unless Pcr is 0), never over the control file.
  bool Run_Diverged = false;
  // The penalty of the general linear restraints in the latest cycle, the
  // sum over them of (chi2 / sigma^2)(target - value)^2. Set by the linear
  // restraint terms; read by their listing.
  float Linear_Restraint_Penalty = 0.0f;
  // The sums of ((target - value) / sigma)^2 over the distance, angle and
  // moment restraints, and over the general linear restraints, applied in
  // the latest evaluation (set by the restraint terms; read by the
  // refinement loop, which weighs them into what it judges).
  float Restraint_Squares = 0.0f;
  float Linear_Restraint_Squares = 0.0f;
  // The restraint terms of what the run's end judges against the reference
  // Chi2 (Current_Global_Chi2), on the scale of the Chi2: the weighted sum
  // of the squares above divided by the observations less the refined
  // parameters, at the start of the run (its first cycle) and for the model
  // the run ends with, both under the weight of the last cycle solved; 0
  // without restraints. Set by the refinement loop; read by the save rule.
  float Initial_Restraint_Term = 0.0f;
  float Final_Restraint_Term = 0.0f;
  bool operator==(const Refinement_Control_Type&) const = default;
};
inline Refinement_Control_Type Refinement_Control = Data_Record(Refinement_Control);

// ------------------------------------------------------------ patterns
// Everything the control file says about one pattern apart from its
// instrument, background and phase lines: the pattern flags (Job ... Iabscor,
// with the control file's labels), the flags derived from them and the
// pattern values. Filled by the control-file reader (flags, weights, the
// wavelength, range and background lines), the resolution-file reader and the
// run set-up (Radiation_Code); read by every stage that treats a pattern and
// by the writer of the updated control file.
struct Pattern_Flags_Type {
  int Job = 2;  // kind of pattern and radiation; |Job| 1 or 3 neutrons
  int Npr = 7;  // profile function
  int Nba = 0;  // background kind, its magnitude after reading (at most 277)
  int Nex = 0;  // number of excluded regions (at most 30)
  int Nsc = 0;  // number of additional scattering-factor entries, signed
  int Nor = 0;  // preferred-orientation function
  int Iwg = 0;  // weighting scheme; 3: weighting lines follow
  int Ilo = 0;  // geometry
  int Res = 0;  // resolution kind; not 0: a resolution file is read
  int Ste = 0;  // option of the data reader
  int Uni = 0;  // x unit: 0 2theta, 1 time of flight, 2 energy, 10 Laue block
  int Cor = 0;  // intensity-correction option
  int Anm = 0;  // option of the end-of-run output
  int Ipr = 0;  // output options
  int Ppl = 0;
  int Ioc = 1;
  int Ls1 = 0;
  int Ls2 = 0;  // 4 or -4: redraw after each cycle (-4 also polls the run request)
  int Ls3 = 0;
  int Prf = 1;      // profile-file option
  int Ins = 0;      // format of the data file
  int Hkl = 0;      // reflection-list option
  int Fou = 0;      // Fourier-file option
  int Ana = 0;      // analysis option
  int MORE = 0;     // read with the instrument line
  int Iabscor = 2;  // absorption-correction kind

  bool Int = false;                // integrated-intensity pattern
  int Nba_Sign = 0;                // +1 or -1: the sign Nba had in the file
  bool Perp_Displacement = false;  // Job 1 or 3, or Ilo 3 or -2
  bool Bkg_Refined = false;        // some background point is refined
  bool Lambda2_Uvw = false;        // the phases carry U, V, W for the second wavelength
  int Pattern_Refined = 1;         // 1 refined, 0 excluded (NPATT line)
  float W_PAT = 0.0f;              // weight of the pattern in the global Chi2
  int Nsc_Count = 0;               // |Nsc|, the entries the scattering-factor lines give

  std::array<float, 2> Lambda{};         // Lambda1, Lambda2
  std::array<float, 2> Lambda_Weight{};  // weight of Lambda1 (1.0) and Ratio
  float Bkpos = 40.0f;                   // origin of the background polynomial
  float Wdt = 8.0f;                      // calculation range of a reflection
  float Cthm = 0.91f;                    // cosine of the monochromator angle
  std::array<float, 2> MuR{};            // muR and 2nd-muR
  float AsyLim = 0.0f;
  float Rpolarz = 0.0f;
  float Thmin = 1.0f;
  float Step = 0.02f;
  float Thmax = 150.0f;
  float PSD = 0.0f;
  float Sent0 = 0.0f;
  std::array<float, 2> Plot_Range{};    // x range of the plot
  float Excluded_Margin_Factor = 0.0f;  // widening of the excluded regions in the R factors
  float Variance_Factor = 1.0f;         // factor of the variance of every point
  int Radiation_Code = 0;               // set by the run set-up; 1 for X-rays (Job 0 and 2)
  // Background points that lie in an excluded region may be fixed by the
  // set-up (their codeword set to 0).
  bool Fix_Excluded_Background = true;
  // What the run set-up prepares for the pattern's calculations: the
  // calculation mode (0..18, named by Calculation_Mode_Names of the set-up),
  // chosen at its end; the calculation range [Calc_Range_Low,
  // Calc_Range_High] from the data range and the excluded regions; the
  // working copies of the half-width parameters U, V, W of the two
  // wavelengths and of X, Y of profile function 7, taken from each
  // contributing phase in turn (the last one stays). Read by the profile
  // calculation and the refinement cycle.
  int Calculation_Mode = 0;
  float Calc_Range_Low = 0.0f;
  float Calc_Range_High = 0.0f;
  std::array<std::array<float, 3>, 2> Working_UVW{};
  std::array<float, 2> Working_XY{};
  bool operator==(const Pattern_Flags_Type&) const = default;
};
using Pattern_Flags_Table = std::array<Pattern_Flags_Type, Max_Patterns>;
// The 80 slots as a reading starts: the standard values in every slot,
// pattern 1 with the copper wavelengths 1.54056 and 1.54439 (intensities 1.0
// and 0.5).
inline Pattern_Flags_Table Fresh_Pattern_Flags() {
  Pattern_Flags_Table table{};
  table[0].Lambda = {1.54056f, 1.54439f};
  table[0].Lambda_Weight = {1.0f, 0.5f};
  return table;
}
inline Pattern_Flags_Table Pattern_Flags = Data_Record(Pattern_Flags, Fresh_Pattern_Flags);
// Pattern slot n (1..80), checked.
inline Pattern_Flags_Type& Pattern_Slot(int n) { return at1(Pattern_Flags, n); }

// The VARY and FIX lines of each pattern, whole, as the control file gives
// them after the pattern's wavelength line. Filled by the control-file reader;
// read by the readers of the pattern's later records, which look for their
// keywords in the texts.
struct Vary_Fix_Lines_Type {
  std::string Vary_Text;
  bool Vary_Given = false;
  std::string Fix_Text;
  bool Fix_Given = false;
  bool operator==(const Vary_Fix_Lines_Type&) const = default;
};
inline std::array<Vary_Fix_Lines_Type, Max_Patterns> Vary_Fix_Lines = Data_Record(Vary_Fix_Lines);

// ------------------------------------ Laue and single-crystal patterns
// What the block of a pattern with Uni 10 gives beside its global slots (1-12
// detector efficiency, 13-40 absorption, 41-300 incident spectrum) and its
// sin(theta)/lambda range (Thmin, Thmax): the number of reflection files
// (Laue_Sets, SXtal_Sets) with their names, the models of the incident
// spectrum (0 constant, 1 Chebyshev, 2 histogram file, N >= 3 points given in
// the control file), of the absorption (0, 1, 2) and of the detector
// efficiency (1: coefficients), the indexing width, the wavelength range and
// normalisation, the histogram file, the multiphase keyword, and the
// number of histogram points with the wavelengths of a histogram file's
// points (their fluxes in BK of the pattern; the N points of the control
// file keep their wavelengths in the background-point positions and their
// fluxes in global slots 41..40+N). Filled by the control-file reader (the
// histogram of a file, and the wavelength range of every histogram, by the
// run set-up); read by the set-up and the integrated-intensity calculation.
inline constexpr int Max_Laue_Histogram_Points = 260;
// The global slots of a Laue pattern: the absorption coefficients from 13
// (A, B, C, D, then the Chebyshev terms of both variables to 40) and the
// incident spectrum from 41.
inline constexpr int Laue_First_Absorption_Slot = 13;
inline constexpr int Laue_First_Flux_Slot = 41;
struct Laue_Pattern_Type {
  int Laue_Sets = 0;
  std::vector<std::string> File_Names;  // Laue_Sets of them, 80 characters each
  int Inc_Spect = 0;
  int Abs_Model = 0;
  int Det_Eff = 0;
  float Delta = 0.01f;
  float Lambda_min = 0.0f;
  float Lambda_max = 0.0f;
  float Lambda_norm = 0.0f;
  std::string Histogram_File;  // 80 characters
  bool Multiphase = false;
  int Histogram_Points = 0;
  std::vector<float> Histogram_Lambda;  // of a histogram file, Histogram_Points of them
  bool operator==(const Laue_Pattern_Type&) const = default;
};
inline std::array<Laue_Pattern_Type, Max_Patterns> Laue_Patterns = Data_Record(Laue_Patterns);

// ------------------------------------------------- the control file read
// The control file's first line, and its layout: Old_Layout is true for a
// file without an NPATT line (one pattern, general and pattern flags on
// shared lines). Filled by the control-file reader at the start of every
// reading; read by its record readers and by the writer of the updated file.
inline std::string Pcr_Title = Data_Record(Pcr_Title);
inline bool Old_Layout = Data_Record(Old_Layout, [] { return true; });

// -------------------------------------------------------------- phases
// The flags the phase flag lines set, per phase and per phase and pattern.
// Filled by the phase readers of the control file; read by the structure
// factors, the profile calculation, the set-up and the output, which choose
// what to compute for a phase by them.
struct Phase_Flags_Type {
  int Nat = 0;       // atoms of the phase
  int Dis = 0;       // soft distance restraints
  int Ang = 0;       // soft angle restraints
  int Mom = 0;       // soft moment restraints
  int Jbt = 0;       // phase type
  int Isy = 0;       // how the symmetry is given
  int Str = 0;       // microstructure lines
  int Furth = 0;     // further lines
  float ATZ = 0.0f;  // factor of the weight fraction
  // The ATZ of the control file is in force (the set-up kept the given
  // value): the end of the run neither recomputes nor replaces it.
  bool ATZ_Given = false;
  int Nvk = 0;       // propagation vectors
  int More = 0;      // the second flag line follows
  int Jvi = 0;       // options of the second flag line
  int Jdi = 0;
  int Hel = 0;
  int Sol = 0;
  int Mom_Option = 0;  // the Mom option of the second flag line
  int Ter = 0;
  int N_Domains = 0;
  int Special_Form_Factor_Atoms = 0;
  std::string Nvk_Minus{};  // "Y" when Nvk was given negative, else "N"
  // The model codes the phase-parameter lines carry: the strain model (scale
  // line), the size model (half-width line), the peak-shift model (shift
  // line) and the extinction model of the scale-factor layout.
  int Strain_Model = 0;
  int Size_Model = 0;
  int ModS = 0;
  int Ext_Model = 0;
  bool Chirality_Domains = false;  // the phase carries chiral fractions (slot 39)
  // The opposite propagation vectors of an "Y" phase have been added and Nvk
  // doubled (by the symmetry constraints, once per reading).
  bool K_Pairs_Completed = false;
  bool operator==(const Phase_Flags_Type&) const = default;
};
inline std::array<Phase_Flags_Type, Max_Phases> Phase_Flags = Data_Record(Phase_Flags);

// The name line and the commands block of each phase, with what the block's
// keywords set. Filled by the phase readers of the control file; the command
// lines are read again by the symmetry constraints and the reflection-file
// handling of the phase, and written back by the writer of the updated file.
struct Phase_Commands_Type {
  std::string Phase_Name;                  // the name line as read, 164 characters
  std::vector<std::string> Command_Lines;  // the raw lines of the block, 132 characters each
  int Command_Count = 0;                   // lines stored, 0..20
  bool Content_Given = false;              // a CONTENT line was read
  int Layer_Kind = 0;                      // 1, 2, 3 after LAYER_A, LAYER_B, LAYER_C
  int Supercell_Order = 0;                 // the integer after the LAYER keyword
  bool Mag_Merge = false;
  bool Eff_Moment = false;
  bool Save_Mag_Strf = false;
  int Domain_Set = 0;  // magnetic-domain set 1..3 of the phase's MAGDOM lines, 0 none
  // The coordinates along the layer axis are held as fractions of the cell
  // length (the control file gives them in angstroms). Set by the run set-up
  // when it converts them; read by the writer of the updated control file,
  // which converts them back.
  bool Layer_Coordinates_Fractional = false;
  bool operator==(const Phase_Commands_Type&) const = default;
};
inline std::array<Phase_Commands_Type, Max_Phases> Phase_Commands = Data_Record(Phase_Commands);

// The chemical content of the cell as the last CONTENT line of any phase gave
// it. Filled by the commands reader; read by the output of the weight
// fractions.
struct Cell_Content_Type {
  static constexpr int Max_Species = 16;
  int Species_Count = 0;
  std::array<std::string, Max_Species> Species_Symbol;  // 2 characters
  std::array<int, Max_Species> Species_Number{};
  std::array<int, Max_Species> Species_Z{};  // atomic numbers
  bool operator==(const Cell_Content_Type&) const = default;
};
inline Cell_Content_Type Cell_Content = Data_Record(Cell_Content);

struct Phase_Pattern_Flags_Type {
  int Contribution = 0;                      // 1 when the phase contributes to the pattern
  int Irf = 0;                               // source of the reflections; 4 integrated intensities
  int Npr = 0;                               // profile function of the phase in the pattern
  int Jtyp = 0;                              // job type of the phase in the pattern
  int Nsp_Ref = 0;                           // special reflections
  int Ph_Shift = 0;                          // peak-shift option
  float Pr1 = 0.0f, Pr2 = 0.0f, Pr3 = 0.0f;  // preferred-orientation vector
  float Brind = 0.0f, RMua = 0.0f, RMub = 0.0f, RMuc = 0.0f;
  // The header of the phase's integrated-intensity file in the pattern, as
  // its reader stores it: iPow the kind of data (0 single crystal, 1 F^2 of a
  // powder or twinned crystal, 2 integrated intensities of constant-wavelength
  // powder peak clusters, -2 F^2 of time-of-flight clusters; |iPow| <= 1: exact
  // F^2 with |Irf| = 4), Itypdata the kind of observation (0 F^2, 1 F turned
  // into F^2, 2 flipping ratios), the polarisations of the two beams and
  // whether each line of flipping ratios carries the nuclear structure factor
  // (kept for each phase and pattern as read; the run-wide copies of the last
  // file read are in Integrated_Header), and NRefl_Obs the observed
  // reflections of the phase in the pattern, stored from slot MaxREFLX down
  // after those of the phases before it. Read by the integrated-data
  // calculation and the structure factors.
  int iPow = 0;
  int Itypdata = 0;
  float polarp = 0.0f, polarm = 0.0f;
  int Nuclear_Sf_Given = 0;
  int NRefl_Obs = 0;
  std::string Hkl_File_Name{};  // reflection file of a FILE_HKL command (512 characters)
  // Set by the phase-parameter lines: the scale factors of the
  // integrated-intensity layout, the preferred-orientation axes (h, k, l and
  // the squared reciprocal length; axis 1 starts as Pr1, Pr2, Pr3) and the
  // integration steps of the texture models.
  int Num_ScaleFact = 0;
  int N_Pref_Axes = 0;
  int N_Int_steps = 0;
  std::array<std::array<float, 4>, 5> Pref_Axis{};
  // The lower d limit of the phase's reflections in the pattern (DLIM
  // commands); the reflection-list builders apply it when above 0.001.
  float dlim = 0.0f;
  // The R-Bragg of the phase in the pattern as the last cycle left it. Set by
  // the agreement factors of the cycle; read by the output and the writer of
  // the updated control file.
  float R_Bragg = 0.0f;
  // The cell volume of the phase in the pattern (cubic angstrom), computed by
  // the run set-up's profile echo; read by the end-of-run output. The
  // wavelength of the phase's integrated data, stored by the reader of its
  // integrated-intensity file; read by the set-up of its scattering tables.
  float Cell_Volume = 0.0f;
  float Integrated_Lambda = 0.0f;
  bool operator==(const Phase_Pattern_Flags_Type&) const = default;
};
// Phase n in pattern p at [p - 1][n - 1]: the phases of one pattern together.
using Phase_Pattern_Flags_Table = std::array<std::array<Phase_Pattern_Flags_Type, Max_Phases>, Max_Patterns>;
inline Phase_Pattern_Flags_Table Fresh_Phase_Pattern_Flags() {
  Phase_Pattern_Flags_Table table{};
  table[0][0].Jtyp = 2;
  return table;
}
inline Phase_Pattern_Flags_Table Phase_Pattern_Flags = Data_Record(Phase_Pattern_Flags, Fresh_Phase_Pattern_Flags);
inline Phase_Pattern_Flags_Type& Phase_Pattern(int phase, int pattern) {
  return at1(at1(Phase_Pattern_Flags, pattern), phase);
}

// The symmetry of each phase as its space-group line and symmetry lines give
// it: the cleaned symbol, a reduced list of operators (the rotation as a
// signed index into the library's reference rotations, 1..24 cubic, 25..36
// hexagonal, negative for minus that rotation, and the translation) with the
// factor that restores the whole group, and for magnetic phases the magnetic
// matrices of each operator (displacement matrices for |Jbt| = 15) and the
// time reversal. Filled by the space-group and symmetry readers of the
// control file; read by the cell constraints, the reflection generation, the
// structure factors and the writer of the updated control file.
inline constexpr int Max_Symmetry_Operators = 384;
inline constexpr int Max_Operator_Matrices = 8;       // magnetic or displacement matrices per operator
inline constexpr int Max_Centring_Translations = 48;  // user centring (anti)translations
inline constexpr int Max_Symmetry_Lines = 7680;       // kept symmetry lines of a phase
inline constexpr int Max_Basis_Functions = 12;        // per irreducible representation
inline constexpr int Max_Representation_Slots = 9;    // of all phases together
inline constexpr std::size_t space_group_symbol_width = 20;
inline constexpr std::size_t symmetry_line_width = 256;
struct Phase_Symmetry_Type {
  // Laue class 1..14: -1, 2/m, mmm, 4/m, 4/mmm, -3 R, -3m R, -3, -3m1, -31m,
  // 6/m, 6/mmm, m3, m3m; 0 before the symmetry is read.
  int Laue = 0;
  std::string Space_Group_Symbol;  // 20 characters, cleaned
  int Mag_Below = 0;               // 1: magnetic symmetry follows a |Jbt| 10 or 15 symbol
  int Hall_Kind = 0;               // 0 Hermann-Mauguin, 1 Hall symbol, 2 symmetry given otherwise
  int Centring_Count = 0;          // user centring (anti)translations plus the identity
  // t1, t2, t3 and +1 for a translation, -1 for an anti-translation.
  std::vector<std::array<float, 4>> Centring_Translation;
  int Nsym = 0;    // operators of the reduced list
  int Cen = 0;     // 2: the inversion at the origin stands in Sym_Factor, 1: it does not
  int MagMat = 0;  // magnetic matrices per operator; irreducible representations (negative: complex)
  int DepMat = 0;  // displacement matrices per operator
  int N_Bas = 0;   // basis functions per representation
  std::array<int, Max_Basis_Functions> Basis_Kind{};  // 0 real, 1 imaginary coefficient
  float Sym_Factor = 0.0f;                             // restores the whole group from the list
  int Sym_Factor_Sq = 0;
  bool User_Operators = false;  // the group was built from the user's complete list
  int Sym_Text_Count = 0;
  std::vector<std::string> Sym_Text;  // the symmetry lines as read, 256 characters each
  std::vector<int> Rot_Index;         // Nsym signed reference indices
  std::vector<crystal_metrics::Vec3<float>> Op_Translation;
  // Magnetic and displacement matrices k (1..8) of operator i (1..384) as
  // signed reference indices (1..36), with their phases.
  Engine_Array<int, 2> Mag_Index{{Max_Operator_Matrices, Max_Symmetry_Operators}};
  Engine_Array<float, 2> Mag_Phase{{Max_Operator_Matrices, Max_Symmetry_Operators}};
  Engine_Array<int, 2> Dsp_Index{{Max_Operator_Matrices, Max_Symmetry_Operators}};
  Engine_Array<float, 2> Dsp_Phase{{Max_Operator_Matrices, Max_Symmetry_Operators}};
  std::array<int, Max_Symmetry_Operators + 1> Time_Reversal{};  // +1 or -1, one more for the centre
  bool operator==(const Phase_Symmetry_Type&) const = default;
};
inline std::array<Phase_Symmetry_Type, Max_Phases> Phase_Symmetry = Data_Record(Phase_Symmetry);

// The basis functions of the irreducible representations of the phases whose
// magnetic structure is given by them, shared by all phases: component
// vectors (3 reals) of basis function b (1..12) of representation slot r
// (1..9) for operator i (1..384), real and imaginary parts; Irrep_Total the
// slots that phases 1..n use. The representations of a phase take the slots
// after those of the phases before it. Filled by the symmetry reader; read by
// the magnetic structure factors and the writer of the updated control file.
struct Basis_Functions_Type {
  using Table = Engine_Array<std::array<float, 3>, 3>;
  Table Basis_Real{{Max_Basis_Functions, Max_Representation_Slots, Max_Symmetry_Operators}};
  Table Basis_Imag{{Max_Basis_Functions, Max_Representation_Slots, Max_Symmetry_Operators}};
  int Irrep_Total = 0;
  bool operator==(const Basis_Functions_Type&) const = default;
};
inline Basis_Functions_Type Basis_Functions = Data_Record(Basis_Functions);

// The bond-valence lines of each phase (More set, Jdi 3 or 4): distance and
// angle limits, the kind of calculation ("BVS" reads the ions) and the cation
// and anion names. Filled by the flag-line reader; read by the bond-valence
// output of the final stage and the writer of the updated control file.
inline constexpr int Max_Bond_Valence_Ions = 16;
struct Bond_Valence_Type {
  float Max_dst = 2.5f;
  float Max_ang = 0.0f;
  std::string Bvs_Calc;  // 3 characters, upper case
  int N_cations = 0;
  int N_anions = 0;
  float Tolerance = 0.0f;
  std::array<std::string, Max_Bond_Valence_Ions> Cation_Names;  // 4 characters each
  std::array<std::string, Max_Bond_Valence_Ions> Anion_Names;
  bool operator==(const Bond_Valence_Type&) const = default;
};
inline std::array<Bond_Valence_Type, Max_Phases> Bond_Valence = Data_Record(Bond_Valence);

// The magnetic-domain sets that the MAGDOM and MAGDOMT lines of the phases'
// commands blocks give: three sets shared by all phases, taken in phase order
// by the phases that have such lines (Domain_Set of Phase_Commands). Filled
// by the commands reader (populations and their codewords as read) and the
// codeword decoding (Population_Number); read by the magnetic structure
// factors and the writer of the updated control file.
inline constexpr int Max_Domain_Sets = 3;
inline constexpr int Max_Domains = 24;
struct Magnetic_Domain_Set_Type {
  int Domain_Count = 0;
  bool Chirality = false;   // the domains carry two populations
  bool Twin = false;        // some line of the set holds TWIN
  bool Translated = false;  // some line of the set was a MAGDOMT line
  std::array<crystal_metrics::Mat3<int>, Max_Domains> Domain_Rotation{};
  std::array<crystal_metrics::Vec3<float>, Max_Domains> Domain_Translation{};
  std::array<std::array<float, 2>, Max_Domains> Population{};
  std::array<std::array<int, 2>, Max_Domains> Population_Number{};
  std::array<std::array<float, 2>, Max_Domains> Population_Code{};
  bool operator==(const Magnetic_Domain_Set_Type&) const = default;
};
inline std::array<Magnetic_Domain_Set_Type, Max_Domain_Sets> Magnetic_Domain_Sets = Data_Record(Magnetic_Domain_Sets);

// The soft restraints of each phase: distances, angles and magnetic moments
// pulled towards targets with a sigma. Atom numbers are global (atom j of
// phase n is j plus the atoms of phases 1..n-1), 0 when no atom of the phase
// bears the label. Filled by the restraint reader of the control file; read
// by the restraint terms of the least-squares cycle and the output.
inline constexpr int Max_Restraints = 500;  // of each kind per phase
inline constexpr std::size_t restraint_label_width = 4;
struct Distance_Restraint_Type {
  std::array<std::string, 2> Label;  // 4 characters each
  int Code = 0;                      // operator applied to atom 2, negative with the inversion
  std::array<float, 3> Translation{};
  float Distance = 0.0f;
  float Sigma = 0.0f;
  std::array<int, 2> Atom{};
  // The distance at the current parameters. Set by the restraint terms of
  // the cycle; read by the restraint listings.
  float Calculated = 0.0f;
  bool operator==(const Distance_Restraint_Type&) const = default;
};
struct Angle_Restraint_Type {
  std::array<std::string, 3> Label;
  std::array<int, 2> Code{};  // operators of atoms 2 and 3
  std::array<std::array<float, 3>, 2> Translation{};
  float Angle = 0.0f;
  float Sigma = 0.0f;
  std::array<int, 3> Atom{};
  float Calculated = 0.0f;  // degrees, as for the distances
  bool operator==(const Angle_Restraint_Type&) const = default;
};
struct Moment_Restraint_Type {
  std::string Label;  // compared with the first two characters of the atom labels
  float Moment = 0.0f;
  float Sigma = 0.0f;
  bool operator==(const Moment_Restraint_Type&) const = default;
};
// What the restraints of one kind in a phase gave in the latest cycle: the
// number applied, the mean of w x residual^2 (w = chi2 / sigma^2) and the
// root-mean-square residual; all 0 when none was applied.
struct Restraint_Statistics_Type {
  int Count = 0;
  float Mean = 0.0f;
  float Rms = 0.0f;
  bool operator==(const Restraint_Statistics_Type&) const = default;
};
struct Soft_Restraints_Type {
  std::vector<Distance_Restraint_Type> Distances;
  std::vector<Angle_Restraint_Type> Angles;
  std::vector<Moment_Restraint_Type> Moments;
  // Set by the restraint terms of each cycle; read by the restraint and
  // magnetic listings.
  Restraint_Statistics_Type Distance_Statistics;
  Restraint_Statistics_Type Angle_Statistics;
  Restraint_Statistics_Type Moment_Statistics;
  bool operator==(const Soft_Restraints_Type&) const = default;
};
inline std::array<Soft_Restraints_Type, Max_Phases> Soft_Restraints = Data_Record(Soft_Restraints);

// The controls of the global searches (Cry 2 Monte Carlo, 3 simulated
// annealing) and of single-crystal runs (Cry 4) that follow the phase blocks.
// Filled by the control-file reader; read by the run driver, the searches and
// the single-crystal refinement.
inline constexpr int Max_Switch_Coefficients = 12;
// The cycles at each temperature (NCyclM) an annealing run takes at most:
// every cycle moves each searched parameter and adds a line to the run's
// .cfg log, so that a count beyond it would run for days and fill the disk.
inline constexpr int Max_Annealing_Cycles = 100000;
struct Search_Control_Type {
  int Nconfg = 0;  // Monte Carlo configurations, or NCyclM of an annealing run
  int Nsolu = 0;
  int Num_Ref = 0;
  int Nscalef = 0;
  int NAlgor = 0;
  float T_ini = 0.0f;
  float Anneal = 0.0f;
  float Accept = 0.0f;  // stored positive
  bool Accept_Negative = false;
  int NumTemps = 0;
  int NumThCyc = 0;
  int InitConf = 0;
  std::array<int, 8> Seed{};  // the seed of the random numbers in every slot
  int ISwap = 0;
  int Var_Real_Imag = 0;                    // real/imaginary switch coefficients
  std::vector<int> Switch_Coefficients;     // Var_Real_Imag of them
  bool operator==(const Search_Control_Type&) const = default;
};
inline Search_Control_Type Search_Control = Data_Record(Search_Control);

// The profile points of an annealing run on profile intensities, read back
// from the profile-intensity (.spr) file of pattern 1: per point its
// observed, calculated and background values, variance and x, the first and
// last reflection that reach it (NRef1, NRef2 in the pattern's list;
// Mirrored_First and Mirrored_Last count them from the end of the
// reflection arrays: max(1, MaxREFLX - NRef2 + 1) and max(1, MaxREFLX -
// NRef1 + 1)) and the contribution of each (N_Contrib = NRef2 - NRef1 + 1).
// Spr_Sum_Yobs sums yobs over the points kept; Spr_Mean_Sigma2 is the sum
// of sigma2 over the points read divided by the file's count. The reflection
// limit of the feature (Spr_Neff) is Search_Control.Num_Ref, which takes the
// file's Neff when it is 0. Replaced as a whole by Read_Spr_File; read by
// the annealing cost.
struct Spr_Point_Type {
  float yobs = 0.0f;
  float ycal = 0.0f;
  float backg = 0.0f;
  float sigma2 = 0.0f;
  float x = 0.0f;  // 2theta, time of flight or energy of the point
  int NRef1 = 0;
  int NRef2 = 0;
  int N_Contrib = 0;
  int Mirrored_First = 0;
  int Mirrored_Last = 0;
  std::vector<float> Contrib;  // of reflections NRef1 .. NRef2
  bool operator==(const Spr_Point_Type&) const = default;
};
struct Spr_File_Data_Type {
  std::vector<Spr_Point_Type> Spr_Points;  // Spr_Npoi of them
  int Spr_Npoi = 0;
  std::string Spr_Xunit;  // six characters of the count record
  float Spr_Sum_Yobs = 0.0f;
  float Spr_Mean_Sigma2 = 0.0f;
  bool operator==(const Spr_File_Data_Type&) const = default;
};
inline Spr_File_Data_Type Spr_File_Data = Data_Record(Spr_File_Data);
struct Single_Crystal_Control_Type {
  float Lambda = 0.0f;
  int itypd = 0;
  int ipow = 0;
  float Polarp = 0.0f;
  float Polarm = 0.0f;
  int UB_mat = 0;  // not 0: a UB matrix follows
  crystal_metrics::Mat3<float> UB{};
  bool UB_Given = false;
  bool operator==(const Single_Crystal_Control_Type&) const = default;
};
inline Single_Crystal_Control_Type Single_Crystal_Control = Data_Record(Single_Crystal_Control);
// What the integrated-intensity data of each phase in pattern 1 count and
// sum: its reflections, those entering the intensity sums, and the sums of
// F, of F^2 and of (F^2/sigma)^2. Set by the builder of the primary
// reflections (counts V, sums 1.0); read and refilled by the
// integrated-intensity calculation.
struct Integrated_Phase_Sums_Type {
  int Total_Reflections = 0;
  int Summed_Reflections = 0;
  float SumF = 0.0f;
  float SumF2 = 0.0f;
  float SumF2_Sigma = 0.0f;
  bool operator==(const Integrated_Phase_Sums_Type&) const = default;
};
inline std::array<Integrated_Phase_Sums_Type, Max_Phases> Integrated_Phase_Sums = Data_Record(Integrated_Phase_Sums);

// The counts and sums of the observations of each phase in each pattern read
// from an integrated-intensity or Laue file: the observations above the
// threshold RMub sigma (Fund with nvk 0, Sat the satellites), the sums of
// sqrt(G) (F for F data, |R - 1| for flipping ratios), of G, of (G/sigma)^2,
// of the flipping ratios R and (R/sigma)^2, and MeanVariance, the mean
// variance once the reader has closed the sums. Filled by the readers of
// integrated data; read by their agreement factors and weights.
struct Integrated_Stats_Type {
  int Nobserv = 0, Nobserv_Fund = 0, Nobserv_Sat = 0;
  float SumF = 0.0f, SumF_Fund = 0.0f, SumF_Sat = 0.0f;
  float SumF2 = 0.0f, SumF2_Fund = 0.0f, SumF2_Sat = 0.0f;
  float SumF2w = 0.0f, SumF2w_Fund = 0.0f, SumF2w_Sat = 0.0f;
  float SumR = 0.0f, SumRw = 0.0f;
  float MeanVariance = 0.0f;
  bool operator==(const Integrated_Stats_Type&) const = default;
};
// Phase ph in pattern p at [p - 1][ph - 1].
inline std::array<std::array<Integrated_Stats_Type, Max_Phases>, Max_Patterns> Integrated_Stats =
    Data_Record(Integrated_Stats);
inline Integrated_Stats_Type& Phase_Integrated_Stats(int ph, int p) { return at1(at1(Integrated_Stats, p), ph); }

// The polarisations and the nuclear-factor flag of the last
// integrated-intensity file the set-up read, for the writers that print
// them; each phase and pattern keeps its own in Phase_Pattern_Flags.
struct Integrated_Header_Type {
  float polarp = 0.0f, polarm = 0.0f;
  int Nuclear_Sf_Given = 0;
  bool operator==(const Integrated_Header_Type&) const = default;
};
inline Integrated_Header_Type Integrated_Header = Data_Record(Integrated_Header);

// The general linear restraints among refined parameters (NLI of them):
// sum of coefficient x parameter = value, with its sigma. Filled by the
// control-file reader; read by the restraint terms of the cycle.
inline constexpr int Max_Linear_Restraints = 30;
inline constexpr int Max_Linear_Terms = 10;
struct Linear_Restraint_Type {
  std::string Identifier;  // 8 characters
  int N_Terms = 0;
  float Value = 0.0f;
  float Sigma = 0.0f;
  std::array<float, Max_Linear_Terms> Coefficient{};
  std::array<int, Max_Linear_Terms> Parameter{};
  // The restraint's sum at the current parameters. Set by the restraint
  // terms of the cycle; read by the writer of the updated control file.
  float Current_Value = 0.0f;
  bool operator==(const Linear_Restraint_Type&) const = default;
};
// The bounds of the six cell parameters a, b, c, alpha, beta, gamma of each
// phase (lower bounds in Low, upper in High), and whether the run set-up has
// prepared them. Read by the writer of the updated control file, which puts
// them into the limits of refined cell parameters.
struct Phase_Cell_Bounds_Type {
  bool Prepared = false;
  std::array<float, 6> Low{};
  std::array<float, 6> High{};
  bool operator==(const Phase_Cell_Bounds_Type&) const = default;
};
inline std::array<Phase_Cell_Bounds_Type, Max_Phases> Phase_Cell_Bounds = Data_Record(Phase_Cell_Bounds);
inline std::vector<Linear_Restraint_Type> Linear_Restraints = Data_Record(Linear_Restraints);
// The space group of each phase. Filled by the space-group reader of the
// control file; read by the cell constraints (the unique axis of a
// monoclinic group), the set-up and the output.
inline std::array<crystallographic_symmetry::Group_Symmetry_Type, Max_Phases> Phase_Space_Group =
    Data_Record(Phase_Space_Group);

// The cell of the phase in the pattern being read: a, b, c, alpha, beta,
// gamma, and its reciprocal-metric coefficients of
// 1/d^2 = A h^2 + B k^2 + C l^2 + D hk + E hl + F kl, with A, B, C at (1,1),
// (2,2), (3,3) and D, E, F at (1,2), (1,3), (2,3). Set by the phase-parameter
// reader from a cell line, constrained and completed by the cell
// constraints, then copied back by the reader.
inline std::array<float, 6> Current_Cell = Data_Record(Current_Cell);
inline crystal_metrics::Mat3<float> Current_Metric = Data_Record(Current_Metric);

// The reciprocal-metric coefficients of a phase as the reflection routines
// take them, a 3 x 3 array of which only the upper triangle is read:
// M[0][0] = A, M[1][1] = B, M[2][2] = C, M[1][2] = D (kl), M[0][2] = E (hl),
// M[0][1] = F (hk). The data's texture factors and the profile's
// microstructure models share the two products below.
using Metric_Coefficients = crystal_metrics::Mat3<float>;

// The scalar product of two reciprocal vectors u and v in the metric of the
// coefficients: sum_j M(j,j) u_j v_j + 1/2 sum_{j<m} M(j,m) (u_j v_m + u_m v_j);
// S(h, h) = 1/d^2. Reads the upper triangle only.
float Reciprocal_Scalar_Product(const Metric_Coefficients& metric, const std::array<float, 3>& u,
                                const std::array<float, 3>& v);
// The squared cosine of the angle between the reflection h (Q = 1/d^2) and a
// direction s given by its first three components: S(h, s)^2 / (Q S(s, s)),
// both in the metric given, so that it follows a refined cell (the fourth
// component, the squared length the reader took from the cell it read, is
// not used). 0 when Q S(s, s) is not above 0.
float Squared_Direction_Cosine(const Metric_Coefficients& metric, const std::array<float, 3>& h, float q,
                               const std::array<float, 4>& direction);
// The first cell of each phase computed after the reading, and whether it
// has been kept. The flags are cleared by the control-file reader at the
// start of every reading; both are set by the cell constraints, and the cell
// update of each cycle rebuilds the cell from the pattern it updates. The
// calculations and writers do not read it: they take the cell of the
// pattern they work for (Phase_Cell_In_Pattern, Phase_Reference_Cell); it
// stands in only for a pattern that holds no cell of the phase.
inline std::array<crystal_metrics::Cell_Type, Max_Phases> Phase_Cell = Data_Record(Phase_Cell);
inline std::array<bool, Max_Phases> Phase_Cell_Stored = Data_Record(Phase_Cell_Stored);
// The cell of phase ph in pattern p as a Cell_Type, derived where it is
// used from the direct cell the phase holds in that pattern
// (Phase_Pattern_Cell) and its deviations (Phase_Cell_Sigma), in the
// Cartesian frame of the phase's record (x along a, as the reader builds
// it): a phase with a cell of its own in each pattern has each
// pattern's reflections, widths, structure factors and files from that
// pattern's cell, never from the cell of the pattern updated last. Where the
// pattern holds no cell (no positive lengths, or no cell those values make),
// the phase's Cell_Type. Reads the state only: safe on any thread.
crystal_metrics::Cell_Type Phase_Cell_In_Pattern(int ph, int p);
// The pattern whose cell the quantities of phase ph that belong to no one
// pattern take (its atoms placed by rigid bodies, moments, displacement
// ellipsoids, restraints, the structure files of the phase): the first
// pattern, in pattern order, refined (NPATT flag 1) to which the phase
// contributes; else the first it contributes to; 0 when it contributes to
// none.
int Phase_Reference_Pattern(int ph);
// The cell of phase ph in its reference pattern; the phase's Cell_Type
// (Phase_Cell) for a phase that contributes to no pattern.
crystal_metrics::Cell_Type Phase_Reference_Cell(int ph);
// The six values a, b, c, alpha, beta, gamma phase ph holds in its reference
// pattern (in pattern 1 for a phase that contributes to none), as stored; 0
// where the tables hold no such pattern.
std::array<float, 6> Phase_Reference_Cell_Values(int ph);

// ----------------------------------------------------- atom parameters
// The parameters of every atom of every phase: values, codewords and
// refinement numbers side by side, atom slot (1..830) fastest, parameter slot
// (1..64) second. The atoms of phase 1 take slots 1..Nat(1), those of phase 2
// the next Nat(2), and so on. Filled by the atom reader of the control file,
// the codeword routines (numbers, and the codewords they compose again) and
// the least-squares cycle (values); read by the structure factors, the
// output and the writer of the updated control file.
struct Atom_Parameters_Type {
  using Table = Engine_Array<float, 2>;
  Table Atom_Value{{Max_Atoms, Atom_Parameter_Slots}};
  Table Atom_Code{{Max_Atoms, Atom_Parameter_Slots}};
  Engine_Array<int, 2> Atom_Number{{Max_Atoms, Atom_Parameter_Slots}};
  // |Atom_Code| of every atom parameter as the set-up's first decoding left
  // it (Save_Atom_Codewords); read by the later stages that need to know
  // what the control file asked to refine after the codes are modified.
  Table Saved_Atom_Code{{Max_Atoms, Atom_Parameter_Slots}};
  std::array<std::string, Max_Atoms> Atom_Label;   // 6 characters
  std::array<std::string, Max_Atoms> Atom_Type;    // 4 characters
  std::array<std::string, Max_Atoms> Atom_Remark;  // from "#", 80 characters
  std::array<int, Max_Atoms> In{};                 // the two integers after Occ
  std::array<int, Max_Atoms> Fin{};
  std::array<int, Max_Atoms> N_t{};  // kind of the further parameters
  std::array<int, Max_Atoms> Spc{};
  std::array<int, Max_Atoms> Mag{};  // the two integers of a magnetic atom
  std::array<int, Max_Atoms> Vek{};
  // The further moment sets of an atom of a phase of type 15 or -15: their
  // number, and per set its magnetic matrix set and propagation vector (the
  // set's values take Par slots 12+7j .. 18+7j).
  std::array<int, Max_Atoms> Nki{};
  std::array<std::array<int, Max_Further_Moment_Sets>, Max_Atoms> Dep{};
  std::array<std::array<int, Max_Further_Moment_Sets>, Max_Atoms> Dvek{};
  // Set by the atom echo of the run set-up: the multiplicity of the atom's
  // position in its phase's group and its covalent radius; read by the cell
  // content, the structure factors and the distance output.
  std::array<int, Max_Atoms> Mult{};
  std::array<float, Max_Atoms> Covalent_Radius{};
  // The coordinates the control file gives an atom that the reader placed
  // on the special position they lie within the site tolerance of (none for
  // an atom left where it is given); set by the reader, said by the atom
  // echo of the run set-up.
  std::array<std::optional<std::array<float, 3>>, Max_Atoms> Given_Position{};
  // The displacement waves of an atom of a modulated phase: their number and
  // the two integers of each wave. Filled by the reader of such atoms.
  std::array<int, Max_Atoms> Wave_Count{};
  std::array<std::array<std::array<int, 2>, Max_Displacement_Waves>, Max_Atoms> Wave_Integers{};
  bool operator==(const Atom_Parameters_Type&) const = default;
};
inline Atom_Parameters_Type Atom_Parameters = Data_Record(Atom_Parameters);

// What the run set-up derives for each phase from its atoms: the first-site
// factor f of the cell content, and for each propagation vector k (index
// k - 1, as many as the phase has) whether a magnetic atom of the phase
// uses it (1). Filled by the phase echo of the set-up and by List_Atom_Masses;
// read by the end-of-run output and the magnetic structure factors.
struct Phase_Atom_Summary_Type {
  float First_Site_Factor = 1.0f;
  std::vector<int> Kvec_Used;
  // The parameter numbers first met among the phase's atom parameters by
  // the set-up's check of the normal matrix; read by the cycle listing.
  int Refined_Atom_Parameters = 0;
  bool operator==(const Phase_Atom_Summary_Type&) const = default;
};
inline std::array<Phase_Atom_Summary_Type, Max_Phases> Phase_Atom_Summary = Data_Record(Phase_Atom_Summary);
// The occupation numbers of the atoms of the phase echoed last (or given to
// List_Atom_Masses last), atom j of the phase at at1(Relative_Occupancy, j):
// occupancy / (Mult / M), divided by the first-site factor once the cell
// content is computed. Overwritten for each phase.
inline std::vector<float> Relative_Occupancy = Data_Record(Relative_Occupancy);

// ------------------------------------------------- profile parameters
// The non-atomic parameters of every phase in every pattern: phase (1..16)
// fastest, slot (1..1800) second, pattern last, so that one pattern's 16 x
// 1800 values follow each other. The tables hold the patterns of the reading
// (NPATT at the reset, at least 1); Phase_Pattern_Cell holds the cell of each
// phase in each pattern (a, b, c, alpha, beta, gamma). Filled by the
// phase-parameter reader of the control file (with the cell constraints, which
// put the reciprocal-metric coefficients into slots 6 to 11) and the
// resolution-file reader, the codeword routines and the least-squares cycle;
// read by the profile calculation, the output and the writers.
inline constexpr int First_Free_Slot_Default = 97;
struct Profile_Parameters_Type {
  explicit Profile_Parameters_Type(int patterns = 1);
  int Patterns() const { return Profile_Value.extent(2); }
  Engine_Array<float, 3> Profile_Value;
  Engine_Array<float, 3> Profile_Code;
  Engine_Array<int, 3> Profile_Number;
  Engine_Array<std::string, 2> Profile_Parameter_Name{{Max_Phases, Profile_Parameter_Slots}};  // 14 characters
  std::array<int, Max_Phases> First_Free_Slot{};
  Engine_Array<float, 3> Phase_Pattern_Cell;  // (16, 6, patterns)
  // The standard deviations of that cell (0 until a cycle refines it).
  // Written with the cell by the cell update of each cycle; read through
  // Phase_Cell_In_Pattern by the writers of structure and result files.
  Engine_Array<float, 3> Phase_Cell_Sigma;  // (16, 6, patterns)
  // Per phase and pattern the cell volume, its variance from the length
  // deviations alone and the variance of the scale factor (slot 1). Written
  // by the cell update of each cycle; read by the end-of-run output and the
  // writer of the updated control file.
  Engine_Array<float, 3> Phase_Volume_Terms;  // (16, 3, patterns)
  bool operator==(const Profile_Parameters_Type&) const = default;
};
inline Profile_Parameters_Type Profile_Parameters = Data_Record(Profile_Parameters);
// The values other than zero that the reset gives phase `phase` in pattern
// `pattern` of the profile tables: the scale 0.001 and the widths U
// 0.004133, V -0.007618, W 0.006255 and X 0.018961 of phase 1 in pattern 1,
// nothing elsewhere. A phase or pattern slot started afresh takes them as
// the reset gives them.
void Put_Profile_Defaults(Profile_Parameters_Type& tables, int phase, int pattern);

// ---------------------------------------------------- global parameters
// The refinable values of each pattern that belong to no phase, slot (1..300)
// fastest, pattern (1..80) last: 1 the zero shift, 2 and 3 the instrument
// coefficients (SyCos and SySin, or Dtt1 and Dtt2), 4 to 8 the thermal-neutron
// terms, 9 the wavelength or the bank value, 10 to 12 the microabsorption, 13
// the wavelength ratio, 13 + k the intensity of background point k (14 + n
// the background coefficient Bck_n), 291 to 300 the scales of the extra
// background profiles; a Laue pattern uses the slots for its detector,
// absorption and spectrum coefficients. Values and codewords as the control
// file gives them (VARY keywords set a codeword to 1, FIX ones to 0), numbers
// by the codeword decoding. Beside them the values the instrument lines derive
// per pattern. Filled by the control-file reader (wavelength, background and
// instrument lines); read by the profile calculation, the codeword routines,
// the cycle and the writer of the updated control file.
inline constexpr int Global_Parameter_Slots = 300;
inline constexpr int Ratio_Slot = 13;               // Lambda_rat
inline constexpr int Background_Slot_Offset = 13;   // background point k in slot 13 + k
inline constexpr int Max_Background_Profiles = 10;  // extra background profiles, slots 291 to 300
inline constexpr std::size_t background_profile_code_width = 9;
struct Global_Parameters_Type {
  Engine_Array<float, 2> Global_Value{{Global_Parameter_Slots, Max_Patterns}};
  Engine_Array<float, 2> Global_Code{{Global_Parameter_Slots, Max_Patterns}};
  Engine_Array<int, 2> Global_Number{{Global_Parameter_Slots, Max_Patterns}};
  // Slot 2 (3) plus the resolution file's Dtt1 (Dtt2), slot 5 (6) plus its
  // Dtt1t (Dtt2t); the bank angle 2theta in degrees of a time-of-flight or
  // energy-dispersive pattern.
  std::array<float, Max_Patterns> Effective_Dtt1{}, Effective_Dtt2{}, Effective_Dtt1t{}, Effective_Dtt2t{};
  std::array<float, Max_Patterns> Bank_Angle{};
  // The absorption coefficients k0, k1, q0 .. q3, r0 .. r3 of a time-of-flight
  // pattern whose Iabscor is 2 or 4, computed by the run set-up from half of
  // global parameter 9; read by the absorption factor of its reflections.
  std::array<std::array<float, 10>, Max_Patterns> Tof_Absorption_Coefficients{};
  // sin(theta) of the bank of a pattern whose integrated intensities are
  // time-of-flight powder clusters, as their file gives it. Set by the
  // integrated-intensity reader; read by the integrated-data calculation.
  std::array<float, Max_Patterns> Sin_Theta_Bank{};
  // The extra background profiles of each pattern (0..10) and the codes of
  // their files; the window of a Fourier-filtered background.
  std::array<int, Max_Patterns> Background_Profile_Count{};
  std::array<std::array<std::string, Max_Background_Profiles>, Max_Patterns> Background_Profile_Code;
  std::array<float, Max_Patterns> Fourier_Window{};
  bool operator==(const Global_Parameters_Type&) const = default;
};
inline Global_Parameters_Type Global_Parameters = Data_Record(Global_Parameters);

// ------------------------------------- background points, excluded regions
// The x of each background point (1..277) and the x ranges [low, high] of
// the excluded regions (1..30) of each pattern, pattern last; the point's
// intensity and code are global parameter 13 + k. Filled by the control-file
// reader; read by the background, the profile sums and the agreement factors.
struct Background_Points_Type {
  Engine_Array<float, 2> Background_Position{{Max_Background_Points, Max_Patterns}};
  Engine_Array<float, 2> Excluded_Low{{Max_Excluded_Regions, Max_Patterns}};
  Engine_Array<float, 2> Excluded_High{{Max_Excluded_Regions, Max_Patterns}};
  bool operator==(const Background_Points_Type&) const = default;
};
inline Background_Points_Type Background_Points = Data_Record(Background_Points);

// --------------------------------------- scattering species of a pattern
// The scattering species of each pattern (1..16 entries, Entry(j, p)): the
// pattern's own species, as its scattering-factor lines declare them, take the
// first |Nsc| places; the set-up of the scattering tables appends the species
// that the atoms' Typ names find in the library's tables. Per entry: the
// symbol; Value1 = Species_Dfp (X-rays f', neutrons the Fermi length) and
// Value2 = Species_Dfpp (f''); Type = User_Species_Type of a declared species
// (2: coefficients from the internal X-ray table); Table_Y = Species_Coeff
// (nine form-factor coefficients with f(0) and Z in 10 and 11, magnetic
// coefficients, or the values of a table) and Table_X = Species_Table_S (the
// abscissas R* = 1000/d of a table) with Count = Species_Table_N (0: no
// table). The nine-value lines with a zero third value form the pattern's
// point table. N_Species is the count of entries of each pattern, and
// Atom_Species(atom, kind, pattern) the species of every atom (kind 1 nuclear
// or X-ray, 2 magnetic; -j: the atom is an object whose chemical species is
// j; 0: none). Filled by the control-file reader (the declared species) and
// the run set-up (Set_User_Scattering, Set_Scattering_Tables); read by the
// structure factors, the magnetic structure factors and the writers.
inline constexpr int Max_Scattering_Entries = 16;
inline constexpr int Scattering_Table_Size = 60;   // slots of an entry's table
inline constexpr int Scattering_Table_Pairs = 59;  // pairs an entry's table and the point table hold
inline constexpr std::size_t scattering_symbol_width = 4;
struct Scattering_Factor_Entry_Type {
  std::string Symbol;  // species as the atom lines name it, 4 characters
  float Value1 = 0.0f;
  float Value2 = 0.0f;
  int Type = 0;
  std::array<float, Scattering_Table_Size> Table_Y{};
  std::array<float, Scattering_Table_Size> Table_X{};
  int Count = 0;  // pairs of the table
  bool operator==(const Scattering_Factor_Entry_Type&) const = default;
};
struct Additional_Scattering_Type {
  Engine_Array<Scattering_Factor_Entry_Type, 2> Entry{{Max_Scattering_Entries, Max_Patterns}};
  Engine_Array<float, 2> Point_X{{Scattering_Table_Pairs, Max_Patterns}};
  Engine_Array<float, 2> Point_Y{{Scattering_Table_Pairs, Max_Patterns}};
  std::array<int, Max_Patterns> Point_Count{};
  std::array<int, Max_Patterns> N_Species{};
  Engine_Array<int, 3> Atom_Species{{Max_Atoms, 2, Max_Patterns}};
  bool operator==(const Additional_Scattering_Type&) const = default;
};
inline Additional_Scattering_Type Additional_Scattering = Data_Record(Additional_Scattering);
// The fields of species j of pattern p under the names the structure factors
// use (checked indices).
inline std::string& Species_Symbol(int j, int p) { return Additional_Scattering.Entry(j, p).Symbol; }
inline float& Species_Dfp(int j, int p) { return Additional_Scattering.Entry(j, p).Value1; }
inline float& Species_Dfpp(int j, int p) { return Additional_Scattering.Entry(j, p).Value2; }
inline int& User_Species_Type(int j, int p) { return Additional_Scattering.Entry(j, p).Type; }
inline int& Species_Table_N(int j, int p) { return Additional_Scattering.Entry(j, p).Count; }
inline float& Species_Coeff(int i, int j, int p) { return at1(Additional_Scattering.Entry(j, p).Table_Y, i); }
inline float& Species_Table_S(int i, int j, int p) { return at1(Additional_Scattering.Entry(j, p).Table_X, i); }
inline int& N_Species(int p) { return at1(Additional_Scattering.N_Species, p); }
inline int& Atom_Species(int atom, int kind, int p) { return Additional_Scattering.Atom_Species(atom, kind, p); }

// The orientation of every oriented form-factor object (ELLI, CYLI, PARA):
// per atom slot a set-up flag, the rotation Rz(Phi) Ry(Th.) Rz(Chi) and the
// copies of its slots 19..31 taken at set-up, valid for the cycle Cycle; and
// whether the option's banner has been written in this run. Filled and read
// by the object form factors; cleared by the reset.
struct Object_Orientation_Type {
  int Cycle = -1;
  bool Banner_Written = false;
  std::array<bool, Max_Atoms> Set_Up{};
  std::array<crystal_metrics::Mat3<float>, Max_Atoms> Rotation{};
  std::array<std::array<float, 13>, Max_Atoms> Slots{};  // slots 19..31
  bool operator==(const Object_Orientation_Type&) const = default;
};
inline Object_Orientation_Type Object_Orientation = Data_Record(Object_Orientation);

// ------------------------------------------------ instrumental resolution
// What each pattern's instrumental-resolution file gives: the analytic
// constants of each wavelength, the time-of-flight and energy constants, the
// lookup tables (rows 1..400, pattern last) and flags that say which values of
// the control file the file replaces. Filled by the resolution-file reader for
// the patterns with Res not 0; read by the wavelength, range and instrument
// lines of the control file, the resolution of each reflection and the
// resolution echo of the set-up. Every reading starts from a fresh record.
inline constexpr int Max_Resolution_Rows = 400;
inline constexpr std::size_t irf_title_width = 132;
struct Resolution_Table_Type {
  using Per_Pattern = std::array<float, Max_Patterns>;
  using Table = Engine_Array<float, 2>;
  std::string IRF_Title;
  bool IRF_Kept_Open = false;
  // (wavelength 1..2, pattern)
  Table U_inst{{2, Max_Patterns}}, V_inst{{2, Max_Patterns}}, W_inst{{2, Max_Patterns}};
  Table X_inst{{2, Max_Patterns}}, Y_inst{{2, Max_Patterns}}, Z_inst{{2, Max_Patterns}};
  Per_Pattern Zero_i{}, Dtt1_i{}, Dtt2_i{}, TwoThetaBank{};
  Per_Pattern Zerot_i{}, Dtt1t_i{}, Dtt2t_i{}, xcross_i{}, wcross_i{};
  Per_Pattern Sig2_i{}, Sig1_i{}, Sig0_i{}, Gamma2_i{}, Gamma1_i{}, Gamma0_i{};
  Per_Pattern Alpha0_i{}, Beta0_i{}, Alpha1_i{}, Beta1_i{};
  Per_Pattern Alpha0t_i{}, Beta0t_i{}, Alpha1t_i{}, Beta1t_i{};
  Per_Pattern Tof_min{}, Tof_max{};
  std::array<int, Max_Patterns> IRF_NPTS{};
  Table IRF_X{{Max_Resolution_Rows, Max_Patterns}}, IRF_SIG{{Max_Resolution_Rows, Max_Patterns}};
  Table IRF_GAM{{Max_Resolution_Rows, Max_Patterns}}, IRF_SL{{Max_Resolution_Rows, Max_Patterns}};
  Table IRF_DL{{Max_Resolution_Rows, Max_Patterns}}, IRF_ALF{{Max_Resolution_Rows, Max_Patterns}};
  Table IRF_BET{{Max_Resolution_Rows, Max_Patterns}}, IRF_SHF{{Max_Resolution_Rows, Max_Patterns}};
  std::array<bool, Max_Patterns> IRF_SigGam_Table{}, IRF_AlfBet_Table{}, IRF_Shift_Table{};
  std::array<bool, Max_Patterns> IRF_Asym{}, IRF_Range{}, IRF_Wave{}, IRF_Cthm{}, IRF_Rkk{};
  // The pattern's reflections have met a negative square of their width.
  std::array<bool, Max_Patterns> Negative_Width_Warned{};
  bool operator==(const Resolution_Table_Type&) const = default;
};
inline Resolution_Table_Type Resolution_Table = Data_Record(Resolution_Table);

// ------------------------------------------------------ phase blocks
// What the phase-parameter and atom lines of the control file set beside the
// parameter tables, per phase. Filled by those readers; read by the
// reflection generation, the preferred orientation, the profile calculation
// (axes, conditions, special reflections), the structure factors (SASH
// records, cell transformation) and the writer of the updated control file.
inline constexpr int Max_Shift_Conditions = 10;
inline constexpr int Max_Size_Conditions = 9;
inline constexpr int Max_Pref_Axes = 5;
inline constexpr std::size_t cell_info_width = 80;
struct Size_Condition_Type {
  std::array<int, 3> n{};
  std::array<float, 5> v{};
  bool operator==(const Size_Condition_Type&) const = default;
};
struct Phase_Block_Type {
  std::string Cell_Info;  // the "#" text behind the cell line of pattern 1
  std::array<float, 4> Shift_Axis{};   // h, k, l and the squared reciprocal length
  std::array<float, 4> Size_Axis{};
  std::array<float, 4> Strain_Axis{};
  std::array<std::array<int, 5>, Max_Shift_Conditions> Shift_Condition{};  // n1.h + n2.k + n3.l = n4.n + n5
  std::array<Size_Condition_Type, Max_Size_Conditions> Size_Condition{};
  int N_Zero_Size_Conditions = 0;
  // The shift conditions whose n1, n2 and n3 are all 0; counted by the run
  // set-up when it echoes the shift conditions, read by the peak shifts.
  int N_Zero_Shift_Conditions = 0;
  // Propagation vectors and the codewords of their components, Nvk of each.
  std::vector<std::array<float, 3>> K_Vector;
  std::vector<std::array<float, 3>> K_Vector_Code;
  // Their parameter numbers, set by the codeword decoding (sized as K_Vector).
  std::vector<std::array<int, 3>> K_Vector_Number;
  // The multiple-cell transformation: rows of the matrix, origin in the old
  // cell; the identity and no shift unless the phase gives them.
  std::array<std::array<float, 3>, 3> Cell_Transform{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  std::array<float, 3> Cell_Origin{};
  // K_Used[k] is 1 when a magnetic atom of the phase uses propagation vector
  // k (1 stands for the phase without vectors); K_Used_Dep[k] the same for
  // the further moment sets, K_Used_Dep[0] = 1 marking a phase of type 15
  // or -15. Both have max(Nvk, 1) + 1 entries once the atom reader has run.
  // Filled by the atom reader; read by the magnetic structure factors.
  std::vector<int> K_Used;
  std::vector<int> K_Used_Dep;
  // The phase's reflection matrix for its integrated-intensity reflections:
  // the flag set by the control-file reader, the matrix stored by the reader
  // of the integrated-intensity data; read by the run set-up.
  bool Reflection_Matrix_Given = false;
  crystal_metrics::Mat3<float> Reflection_Matrix{};
  bool operator==(const Phase_Block_Type&) const = default;
};
inline std::array<Phase_Block_Type, Max_Phases> Phase_Blocks = Data_Record(Phase_Blocks);

// The cone axis of each phase of type 5 or -5: the angles phi and theta of
// its first atom (P9, P10) in radians, the unit vector in components along
// the cell axes (so that its scalar product with h is that with the
// scattering vector) and its derivatives by phi and theta per degree (zero
// while the angle is fixed). Written by the conical magnetic structure
// factor at the first call of each period (the cell of the pattern of that
// call); read by the phase copy and the listings.
inline std::array<float, Max_Phases> Cone_Phi = Data_Record(Cone_Phi);
inline std::array<float, Max_Phases> Cone_Theta = Data_Record(Cone_Theta);
inline std::array<std::array<float, 3>, Max_Phases> Cone_Axis = Data_Record(Cone_Axis);
inline std::array<std::array<float, 3>, Max_Phases> Cone_Axis_dPhi = Data_Record(Cone_Axis_dPhi);
inline std::array<std::array<float, 3>, Max_Phases> Cone_Axis_dTheta = Data_Record(Cone_Axis_dTheta);

// The special reflections of every phase in every pattern: h, k, l and the
// number of the propagation vector of row j (1..Capacity) of phase ph in
// pattern p at Rows(j, ph, p). Allocated when a phase first declares special
// reflections (at least 200 rows), for the run's phases and patterns, and
// grown when a later phase or pattern declares more; its bytes count in
// Allocated_Memory. Filled by the phase-parameter reader; read by the
// reflection generation.
inline constexpr int Special_Reflection_Rows_Minimum = 200;
struct Special_Reflections_Type {
  Engine_Array<std::array<int, 4>, 3> Rows;
  int Capacity() const { return Rows.allocated() ? Rows.extent(0) : 0; }
  bool operator==(const Special_Reflections_Type&) const = default;
};
inline Special_Reflections_Type Special_Reflections = Data_Record(Special_Reflections);

// The form-factor records of the SASH atoms of the whole control file, in
// the order read (record m is the atom whose Spc is m): the expansion type
// "ylmp" or "klj", its number of terms (at most 12) with their indices, and a
// frame of nine reals in reading order. Filled by the atom readers; read by
// the structure factors and the writer of the updated control file.
inline constexpr int Max_Sash_Terms = 12;
struct Sash_Record_Type {
  std::string Sash_Type;  // 4 characters, lower case
  int N_Terms = 0;
  std::array<std::array<int, 3>, Max_Sash_Terms> Terms{};
  std::array<float, 9> Frame{};
  bool operator==(const Sash_Record_Type&) const = default;
};
inline std::vector<Sash_Record_Type> Sash_Records = Data_Record(Sash_Records);  // N_Sash = its size

// The symmetry-mode description of the phases of type 6 and -6: the
// polarisation vectors of the atoms (Vector_Modes[ph - 1], as many rows as
// phase 1 has vectors, one column per phase) and per phase its mode
// amplitudes with their names, values, codewords and flags. Filled by the
// atom reader of the control file; read by the mode structure factors, the
// codeword decoding and the writer of the updated control file.
inline constexpr int Max_Amplitude_Flags = 830;
inline constexpr int Max_Mode_Amplitudes = 1703;  // 97 + 1703 = 1800 profile slots
struct Mode_Vector_Type {
  int Nm = 0;
  std::string Atm;    // 6 characters
  std::string Irrep;  // 12 characters
  float Coeff = 0.0f;
  float Vx = 0.0f;
  float Vy = 0.0f;
  float Vz = 0.0f;
  bool operator==(const Mode_Vector_Type&) const = default;
};
struct Phase_Modes_Type {
  int N_vector_modes = 0;
  int N_Amplitudes = 0;
  std::array<int, Max_Amplitude_Flags> Amplitude_Flags{};
  float Max_Amplitude = 0.0f;
  bool Max_Amplitude_Given = false;
  std::vector<std::string> Amplitude_Name;  // 14 characters each
  std::vector<float> Amplitude_value;
  std::vector<float> Refinement_code;
  bool operator==(const Phase_Modes_Type&) const = default;
};
struct Symmetry_Modes_Type {
  bool Modes_Present = false;
  std::vector<std::vector<Mode_Vector_Type>> Vector_Modes;
  std::array<Phase_Modes_Type, Max_Phases> Phase{};
  bool operator==(const Symmetry_Modes_Type&) const = default;
};
inline Symmetry_Modes_Type Symmetry_Modes = Data_Record(Symmetry_Modes);

// The atoms of the symmetry-mode phases as their structure factor places
// them: the position of every global atom (index a - 1) built from its
// reference position and the phase's amplitudes, and per atom the refined
// amplitudes that move each coordinate (coordinate 1..3, the amplitude's
// number, its refinement number and the sign of its multiplier, and the
// coefficient n d of the polarisation vectors). Built[ph] is 0 until the
// structure factor of phase ph builds them; the least-squares cycle clears
// every flag at the start of a cycle so that the next call takes the
// current amplitudes. Filled by Structure_Factor_Jbt6; read by it alone.
struct Mode_Position_Route {
  int coordinate = 0;
  int amplitude = 0;
  int number = 0;
  float sign = 1.0f;
  double coefficient = 0.0;
  bool operator==(const Mode_Position_Route&) const = default;
};
struct Symmetry_Mode_Positions_Type {
  std::array<int, Max_Phases> Built{};
  std::vector<std::array<float, 3>> X;                  // Max_Atoms entries once built
  std::vector<std::vector<Mode_Position_Route>> Routes;  // Max_Atoms entries once built
  bool operator==(const Symmetry_Mode_Positions_Type&) const = default;
};
inline Symmetry_Mode_Positions_Type Symmetry_Mode_Positions = Data_Record(Symmetry_Mode_Positions);
// Whether the structure factor of modulated phase ph (type 15 or -15) has
// made its once-per-run change of the atoms' refined slot 12. Set by
// Structure_Factor_Jbt15; cleared by the reset of a control file.
inline std::array<bool, Max_Phases> Modulated_Phase_Set_Up = Data_Record(Modulated_Phase_Set_Up);
// The supercell of each modulated phase with the vectors it was found from
// (a magnetic vector marked by 10 added to its first component), so that it
// is found again only when they change. Kept by Structure_Factor_Jbt15.
struct Modulated_Supercell_Type {
  bool Known = false;
  std::vector<std::array<float, 3>> Vectors;
  std::array<int, 3> Dims{1, 1, 1};
  bool operator==(const Modulated_Supercell_Type&) const = default;
};
inline std::array<Modulated_Supercell_Type, Max_Phases> Modulated_Supercell = Data_Record(Modulated_Supercell);

// The records of the multipolar form-factor atoms (types MULT, DIPO, QUAD,
// HXAP, DISP) of the whole control file, in the order read (record m is the
// atom whose Spc is m): the exponents and radial-model numbers, and the local
// frame, given either by atoms (the frame line kept as text) or by a rotation
// angle about an axis. Filled by the atom reader; read by the structure
// factors and the writer of the updated control file.
struct Multipole_Record_Type {
  bool Frame_By_Atoms = false;
  std::string Frame_Text;  // 80 characters
  std::array<int, 6> Exponents{};
  float Frame_Angle = 0.0f;
  std::array<float, 3> Frame_Axis{0.0f, 0.0f, 1.0f};
  // The rotation to the local Cartesian axes: column j is local axis j in
  // the crystal's Cartesian frame. The unit matrix until the run set-up
  // computes it from the frame; read by the multipolar form factors.
  crystal_metrics::Mat3<float> Local_Axes{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  bool operator==(const Multipole_Record_Type&) const = default;
};
inline std::vector<Multipole_Record_Type> Multipole_Records = Data_Record(Multipole_Records);  // N_Multipole = its size

// ------------------------------------------------------ measured patterns
// The values of the measured data of each pattern beside its point columns
// (Pattern_Points) and its Thmin, Step and Thmax (Pattern_Flags): the number
// of points, whether x follows from Thmin and Step, the mean of
// variance/intensity, the run number, the sample temperature and the largest
// intensity. Filled by the data readers; read by the set-up, the profile
// calculation and the output.
struct Measured_Pattern_Type {
  int NPTS = 0;
  int Constant_Step = 1;
  float Cnorm = 1.0f;
  int Numor = 0;
  float Tsamp = 0.0f;
  float Ymax = 0.0f;
  bool operator==(const Measured_Pattern_Type&) const = default;
};
inline std::array<Measured_Pattern_Type, Max_Patterns> Measured_Patterns = Data_Record(Measured_Patterns);
// The data readers' state between patterns of one program start: the data
// file stays open on unit 4 for the next pattern when both name the same
// file; the bank number of the last BANK line; the lines the reader has
// consumed of the open file. Never reset by a control-file reading.
struct Data_Reader_State_Type {
  bool Keep_Open = false;
  int Bank_Number = 0;
  int Line_Count = 0;
  // A multi-bank ISIS file: the intensity factor, the instrument name and the
  // RALF binning flag set with its first bank and used by its later banks.
  float Isis_Fac_y = 1000.0f;
  std::string Isis_Instrument_Name;
  bool Isis_Ralf = false;
  // The BANK line of the last GSAS bank read; an item a later BANK line
  // leaves out keeps its value.
  int IBANK = 0, NCHAN = 0, NREC = 0;
  std::string BINTYP, DATTYP;
  std::array<float, 4> COEFFS{};
  // The heading of the GSAS file (or a comment line between its banks) says
  // that the intensities were multiplied by the bin widths; its FXYE banks
  // are divided by them.
  bool Gsas_Times_Bin_Width = false;
  bool operator==(const Data_Reader_State_Type&) const = default;
};
inline Data_Reader_State_Type Data_Reader_State = Data_Record(Data_Reader_State);

// ------------------------------------------------- fit statistics
// Per pattern the sums over the points outside the excluded regions ("all")
// and over those with a Bragg contribution ("_B"), the R-factors, the
// deviance, the Durbin-Watson statistic and, in the last cycle, Scor; then
// the expected values. A sum that would divide by zero gives 0.
struct Pattern_Statistics_Type {
  int N = 0;    // points counted by the cycle
  int N_B = 0;  // points with a Bragg contribution
  float Sum_Ydif = 0, Residual = 0, Sum_Ycal = 0, Sum_Yobs = 0, Sum_wYobs2 = 0, Rp_Conv = 0, Rp = 0, Rwp = 0,
        Rwp_Conv = 0, Deviance = 0, Inv_Ycal = 0, DW = 0, Sum_Ynet = 0, Sum_wYnet2 = 0, Scor = 0;
  float Sum_Ydif_B = 0, Residual_B = 0, Sum_Ycal_B = 0, Sum_Yobs_B = 0, Sum_wYobs2_B = 0, Rp_Conv_B = 0, Rp_B = 0,
        Rwp_B = 0, Rwp_Conv_B = 0, Deviance_B = 0, Inv_Ycal_B = 0, DW_B = 0, Sum_Ynet_B = 0, Sum_wYnet2_B = 0;
  float Rexp = 0, Rexp_B = 0, DW_Exp = 0, Deviance_Star = 0, DW_Exp_B = 0, Deviance_Star_B = 0, Gof_Nsigma_B = 0,
        Gof_Nsigma = 0, Dof = 0, Dof_B = 0, Chi2 = 0, Chi2_B = 0, Rexp_Conv = 0, Rexp_Conv_B = 0;
  bool operator==(const Pattern_Statistics_Type&) const = default;
};
// One record per pattern slot (at1(Pattern_Statistics, n)). Filled by the
// refinement cycle (N, N_B) and its statistics routines; read by the cycle
// listings, the live plot and the end-of-run output; moved with its pattern
// by the pattern administration.
inline std::array<Pattern_Statistics_Type, Max_Patterns> Pattern_Statistics = Data_Record(Pattern_Statistics);

// -------------------------------------------------------- the reset
// Every fixed table that holds a datum of each pattern slot, the pattern as
// its last index: f(table) for each std::array of 80 slots and each engine
// table whose last extent is the pattern (the profile tables' extent follows
// NPATT). The pattern administration copies and moves slots through it, so
// a per-pattern table added to the engine's data is added here too.
template <class F>
void For_Each_Pattern_Table(F&& f) {
  f(Data_Codes);
  f(Data_Extensions);
  f(Resolution_File_Names);
  f(Spr_File_Names);
  f(Reflections_In_Data_File);
  f(Refinement_Control.Pattern_Chi2);
  f(Pattern_Statistics);
  f(Pattern_Flags);
  f(Vary_Fix_Lines);
  f(Laue_Patterns);
  f(Phase_Pattern_Flags);
  Global_Parameters_Type& G = Global_Parameters;
  f(G.Global_Value);
  f(G.Global_Code);
  f(G.Global_Number);
  f(G.Effective_Dtt1);
  f(G.Effective_Dtt2);
  f(G.Effective_Dtt1t);
  f(G.Effective_Dtt2t);
  f(G.Bank_Angle);
  f(G.Sin_Theta_Bank);
  f(Integrated_Stats);
  f(G.Background_Profile_Count);
  f(G.Background_Profile_Code);
  f(G.Fourier_Window);
  f(Background_Points.Background_Position);
  f(Background_Points.Excluded_Low);
  f(Background_Points.Excluded_High);
  f(Additional_Scattering.Entry);
  f(Additional_Scattering.Point_X);
  f(Additional_Scattering.Point_Y);
  f(Additional_Scattering.Point_Count);
  f(Additional_Scattering.N_Species);
  f(Additional_Scattering.Atom_Species);
  Resolution_Table_Type& T = Resolution_Table;
  for (auto* table : {&T.U_inst, &T.V_inst, &T.W_inst, &T.X_inst, &T.Y_inst, &T.Z_inst, &T.IRF_X, &T.IRF_SIG,
                      &T.IRF_GAM, &T.IRF_SL, &T.IRF_DL, &T.IRF_ALF, &T.IRF_BET, &T.IRF_SHF})
    f(*table);
  for (auto* values : {&T.Zero_i, &T.Dtt1_i, &T.Dtt2_i, &T.TwoThetaBank, &T.Zerot_i, &T.Dtt1t_i, &T.Dtt2t_i,
                       &T.xcross_i, &T.wcross_i, &T.Sig2_i, &T.Sig1_i, &T.Sig0_i, &T.Gamma2_i, &T.Gamma1_i,
                       &T.Gamma0_i, &T.Alpha0_i, &T.Beta0_i, &T.Alpha1_i, &T.Beta1_i, &T.Alpha0t_i, &T.Beta0t_i,
                       &T.Alpha1t_i, &T.Beta1t_i, &T.Tof_min, &T.Tof_max})
    f(*values);
  f(T.IRF_NPTS);
  for (auto* flags : {&T.IRF_SigGam_Table, &T.IRF_AlfBet_Table, &T.IRF_Shift_Table, &T.IRF_Asym, &T.IRF_Range,
                      &T.IRF_Wave, &T.IRF_Cthm, &T.IRF_Rkk, &T.Negative_Width_Warned})
    f(*flags);
  f(Measured_Patterns);
  f(Profile_Parameters.Profile_Value);
  f(Profile_Parameters.Profile_Code);
  f(Profile_Parameters.Profile_Number);
  f(Profile_Parameters.Phase_Pattern_Cell);
  f(Profile_Parameters.Phase_Cell_Sigma);
  f(Profile_Parameters.Phase_Volume_Terms);
  f(Reflection_Arrays.Code_ph);
}

// Brings the engine's data into the state of an empty control file, so that
// nothing of an earlier reading survives into the next: every data record
// (tlvr_engine_records.h) gets its fresh value, the allocated dynamic arrays
// are cleared (Code_ph 1, texts blank, WGHT left as allocated), the profile
// tables are sized for NPATT patterns with their five defaults in phase 1 of
// pattern 1 (Scale 0.001, U 0.004133, V -0.007618, W 0.006255, X 0.018961),
// and the data-file names of patterns 2 to 80 are cleared. Kept, because the
// reader has read them before the reset: the title and the layout flag,
// Pattern_Refined and W_PAT of every slot, Opt and Aut, the Chi2 an earlier
// run named; the limits and the arrays (arrays records) and the program's
// and the run's records are not the reset's. Called by the control-file
// reader once per reading, after the allocation; the state a whole job
// starts from is Reset_Job_State's.
void Reset_Engine_Data();

// --------------------------------------------------- extinction warning
// Set by the extinction corrections of integrated-intensity data when they fix
// a correction to 1.0, with the last such warning (120 characters); never
// cleared during a run, so every later pass of a calculator repeats the line,
// and the run driver writes it to the screen after the final output.
inline bool Extinction_Warning_Raised = Data_Record(Extinction_Warning_Raised);
inline std::string Extinction_Warning_Line = Data_Record(Extinction_Warning_Line);

// ------------------------------------------------ system and series count
// The operating-system code: "WIN", "LIN", "MAC" (and "SOL", which the
// dimension-file reader accepts). "WIN" at program start; each build's
// start-up sets it from the running system. Read by the banners, the
// sequential log header and the dimension-file reader.
inline std::string OS_Code = Program_Record(OS_Code, [] { return std::string("WIN"); });
// The number of data files the sequential driver has processed, counted on
// from the start value of its command text; 0 for single runs. Set by the
// front ends and the sequential driver; the final output writes it in the
// results of sequential refinements.
inline int Numfile = Program_Record(Numfile);
// Switches of a sequential series, set once from its command text and held
// until the program ends. Save_Calc_Files: the final output writes each
// pattern's calculated-pattern file while Sequential_Mode is on.
// Use_Temperature_File: the set-up reads each pattern's sample temperature
// from the file Temperature_File_Name. Filled by the sequential drivers; read
// by the final output and the set-up.
inline bool Save_Calc_Files = Program_Record(Save_Calc_Files);
inline bool Use_Temperature_File = Program_Record(Use_Temperature_File);
inline std::string Temperature_File_Name = Program_Record(Temperature_File_Name);
// The data file that the command line of a single run named (code and
// extension as given), empty when it named none. Set by the front ends'
// command-line starts; read by the control-file reader, which in the NPATT
// layout takes the data file of each pattern from the control file and says
// on the screen that this one is not used.
inline std::string Command_Line_Data_File = Program_Record(Command_Line_Data_File);
// The line that says a run's set-up could not read a pattern's temperature
// from Temperature_File_Name (the first such line of the run), empty when
// every temperature was read. Cleared by the sequential driver before each
// run, set by the set-up, shown by the front ends after the run's Chi2 line.
inline std::string Temperature_File_Failure = Run_Record(Temperature_File_Failure);

// ------------------------------------------------------- run set-up data
// What the run set-up prepares for the patterns beside their points, filled
// anew by every set-up (which gives them their fresh values at its start).
//
// The anomalous-dispersion column of each pattern (1..5 for the Kalpha1
// wavelengths of Cr, Fe, Cu, Mo and Ag; 0 none). Set by the run set-up after
// the backgrounds; read by the set-up of the scattering tables.
inline std::array<int, Max_Patterns> Anomalous_Column = Data_Record(Anomalous_Column);
// The additional background profiles PROF(point, profile, pattern): the
// largest NPTS of the run, the largest profile count, NPATT. Allocated by the
// set-up on the first pattern that has such profiles (its bytes counted in
// Allocated_Memory), released by the next set-up; read by the background of
// the cycle with the coefficients in global slots 291 to 300.
inline Engine_Array<float, 3> Background_Profile_Values = Arrays_Record(Background_Profile_Values);
// Copies of each phase's cell matrices for the structure factors: fractional
// to Cartesian, Cartesian to fractional and the transpose of the latter; and
// the run's one symmetric working tensor of the Laue intensities (profile
// slots 6, 7, 8 of the last contributing phase on the diagonal, 9 at (2,3),
// 10 at (1,3), 11 at (1,2)). Set by the run set-up for every phase in every
// pattern it contributes to; read by the structure factors and the
// integrated intensities.
struct Phase_Cell_Matrices_Type {
  crystal_metrics::Mat3<float> Cr_Orth{};
  crystal_metrics::Mat3<float> Orth_Cr{};
  crystal_metrics::Mat3<float> Orth_Cr_T{};
  bool operator==(const Phase_Cell_Matrices_Type&) const = default;
};
inline std::array<Phase_Cell_Matrices_Type, Max_Phases> Phase_Cell_Matrices = Data_Record(Phase_Cell_Matrices);
inline crystal_metrics::Mat3<float> Laue_Working_Tensor = Data_Record(Laue_Working_Tensor);

// ------------------------------------------------- shifts of a cycle
// What the shifts of the family in work left, item by item: standard
// deviation and applied shift of each global slot of the pattern or
// parameter of the atom in work (Cycle_*, entry i for item i), of each profile
// slot of the phase and pattern in work (Slot_*; the cell slots 6 to 11 then
// carry the change of the direct cell), of the propagation-vector components
// of that phase (Vector_*, vector j component c at (j, c)). The direct cell
// and its deviations stand with the pattern's cell (Phase_Pattern_Cell,
// Phase_Cell_Sigma). Written by the family updates of each cycle; read by
// their listings and by the magnetic and output stages of the same cycle.
inline constexpr int Max_Vector_Shifts = 24;
struct Shift_Results_Type {
  std::array<float, Profile_Parameter_Slots> Cycle_Sigma{};
  std::array<float, Profile_Parameter_Slots> Cycle_Shift{};
  std::array<float, Profile_Parameter_Slots> Slot_Sigma{};
  std::array<float, Profile_Parameter_Slots> Slot_Shift{};
  std::array<std::array<float, 3>, Max_Vector_Shifts> Vector_Sigma{};
  std::array<std::array<float, 3>, Max_Vector_Shifts> Vector_Shift{};
  bool operator==(const Shift_Results_Type&) const = default;
};
inline Shift_Results_Type Shift_Results = Data_Record(Shift_Results);

// The Bragg R-factor of each phase in each pattern (the magnetic R-factor
// for a magnetic phase), Bragg_R_Factor(phase, pattern), as the latest cycle
// or final calculation left it. Written by the R-factors of each cycle, the
// agreement factors of integrated data and the final calculations; read by
// the end-of-run reports and the writer of the updated control file.
inline Engine_Array<float, 2> Bragg_R_Factor = Data_Record(Bragg_R_Factor, [] {
  return Engine_Array<float, 2>({Max_Phases, Max_Patterns});
});

// ------------------------------------------------- end-of-run results
// What the final output keeps while it runs: the four result tables of each
// phase in each pattern (R-Bragg, Rf, sum of the observed intensities, Bragg
// chi2; at1(at1(table, pattern), phase)), set to zero at its start and
// written by the reflection analysis of each phase; the largest observed or
// calculated-with-background value and the smallest background of each
// pattern (the profile files receive them); the weight fractions of the
// phases in the last pattern processed and their standard deviations (from
// the weight-fraction step; read by the summary and the sequential-results
// file); the time-of-flight patterns whose resolution table is exported and
// the unit of that file (0 while it is not open). Filled and read by the
// final output and the writers it calls; they live for one final output.
struct Final_Output_Results_Type {
  using Phase_Table = std::array<std::array<float, Max_Phases>, Max_Patterns>;
  Phase_Table R_Bragg_Table{};
  Phase_Table Rf_Table{};
  Phase_Table Sum_Iobs_Table{};
  Phase_Table Bragg_Chi2_Table{};
  std::array<float, Max_Patterns> Pattern_Ymax{};
  std::array<float, Max_Patterns> Pattern_Bmin{};
  std::vector<float> Weight_Fraction;     // Max_Phases of the final output's argument
  std::vector<float> Weight_Fraction_Sd;
  std::array<bool, Max_Patterns> Tof_Irf_Export{};
  int Tof_Irf_Unit = 0;
  bool operator==(const Final_Output_Results_Type&) const = default;
};
inline Final_Output_Results_Type Final_Output_Results = Data_Record(Final_Output_Results);

// ------------------------------------------ rigid-body groups and molecules
// A phase of type 4 groups some of its atoms into rigid bodies. The atom
// reader stores each body's two integers in the atom fields Vek (DEG: the
// angle unit, 1 degrees, 0 radians; |DEG| after the reading) and Mag (KIND,
// the kind of the internal coordinates in slots 9..11: 0 spherical, 1
// Cartesian, 2 cylindrical, 3 distance and angles; read as Coord_Kind).
// The nearest integer, halves away from zero, of a value read from a file
// (clamped to +-1e9 so that no value is out of range).
inline int Nint(float x) {
  const double v = x != x ? 0.0 : (x > 1.0e9f ? 1.0e9 : (x < -1.0e9f ? -1.0e9 : static_cast<double>(x)));
  return static_cast<int>(v < 0 ? -static_cast<long long>(-v + 0.5) : static_cast<long long>(v + 0.5));
}
// A computed real turned into an integer, an index or a count: truncated
// toward zero and held within the range of int; 0 for a value that is not a
// number. The caller clamps the result to the range it needs.
inline int Truncated_Int(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0) return 2147483647;
  if (v <= -2147483520.0) return -2147483647;
  return static_cast<int>(v);
}
inline constexpr int Max_Rigid_Groups = 90;       // groups of all phases together
inline constexpr int Tls_First_Slot = 97;         // the TLS block of a phase follows this profile slot
inline constexpr int Rb_Molecule_Name_Width = 80;

// The engine's own molecule of a Z-matrix group: kind letter of I_Coor ("C"
// Cartesian in the molecule frame, "F" fractional, "S" spherical, "Z"
// Z-matrix), thermal model, centre (fractional), orientation (phi, theta, chi
// in degrees), the TLS tensors, the Euler matrix (crystal Cartesian vector =
// Euler times molecule-frame vector) and six per-atom arrays allocated
// together (atom j at index j - 1). Filled and read by the molecule routines
// of the structure factors.
struct Rb_Molecule_Type {
  std::string Name;
  int Natoms = 0;
  bool Euler_Set = false;
  bool Connect_Set = false;
  std::string Coor_Type;
  std::string Therm_Type;
  std::array<float, 3> Xcentre{};
  std::array<float, 3> Orient{};
  std::array<float, 6> T_Tls{};
  std::array<float, 6> L_Tls{};
  crystal_metrics::Mat3<float> S_Tls{};
  crystal_metrics::Mat3<float> Euler{};
  bool Allocated = false;  // the six per-atom arrays exist
  std::vector<std::string> AtName;
  std::vector<std::string> AtSymb;
  std::vector<std::array<float, 3>> I_Coor;
  std::vector<float> Biso;
  std::vector<float> Occ;
  std::vector<std::array<int, 3>> Conn;
  bool operator==(const Rb_Molecule_Type&) const = default;
};

// One rigid-body group (numbered over all phases in phase order): option
// nint(P6) with its sign (negative asks for listings), IPG, the label prefix
// of its atoms, the reference group and atoms of a satellite (option 2),
// the orientation angles (radians) and matrices Rtp = Rz(phi) Ry(theta),
// Rot = Rtp Rz(chi), dRot = dRot/dtheta, dphi, dchi, Rz = Rz(chi), the
// origin and reference positions (fractional), the centre of mass
// (Cartesian, relative to the origin) and total mass, and the TLS tensors
// (T11 T22 T33 T12 T13 T23, L alike, S11 S22 S33 S12 S13 S23 S21 S31 S32).
struct Rigid_Group_Type {
  int Rb_Option = 0;
  int Rb_Ipg = 0;
  std::string Rb_Label;  // 2 characters
  int Rb_Ref_Group = 0;
  int Rb_Ref_Atom1 = 0, Rb_Ref_Atom2 = 0;
  float Rb_Theta = 0, Rb_Phi = 0, Rb_Chi = 0;
  std::array<float, 3> Rb_Origin{}, Rb_Ref1{}, Rb_Ref2{};
  crystal_metrics::Mat3<float> Rb_Rtp{}, Rb_Rot{}, Rb_Rz{};
  std::array<crystal_metrics::Mat3<float>, 3> Rb_dRot{};
  std::array<float, 3> Rb_Cm{};
  float Rb_Mass = 0;
  std::array<float, 6> Rb_T{}, Rb_L{};
  std::array<float, 9> Rb_S{};
  int Rb_Tls = 0;
  int Tls_Slot = 0;  // the profile slot after which its 21 TLS parameters follow (0: none)
  bool operator==(const Rigid_Group_Type&) const = default;
};

// One refined group parameter's reach into one group atom: the derivatives
// of the atom's three coordinates (positions: entries 0..2) or of its six
// betas (entries 0..5) by the parameter, with the parameter's number and the
// sign of its multiplier.
struct Rigid_Route_Block {
  int number = 0;
  float sign = 1.0f;
  std::array<double, 6> coefficient{};
  bool operator==(const Rigid_Route_Block&) const = default;
};

// The rigid-body state of a run. Per atom (global number a at index a - 1):
// the label split into its letters and number (0 free atom, 1 first atom of
// a group, any other a further atom), the Cartesian position relative to
// the group origin (a free atom: its Cartesian position), the internal
// coordinates as r, theta, phi; the betas of a group atom (TLS atoms from
// their group's tensors, others 0) and the routes of its positions and
// betas to the refined group parameters (one block per parameter that moves
// the atom). Per group the records above; per
// phase the set-up flag of the current stamp, the groups before it and
// after it, the Z-matrix groups it holds; per Z-matrix group its first atom,
// its atom count and its molecule. Run-wide the stamp (cycle counter of the
// last reset of the flags), whether the orientation file and the set-up's
// banner have been written. Filled by the group set-up and the molecule
// routines of the structure factors (the stamp also by the searches through
// the cycle counter); read by the rigid-body structure factors and the
// writer of the updated control file.
struct Rigid_Body_State_Type {
  std::array<std::string, Max_Atoms> Label_Prefix;
  std::array<int, Max_Atoms> Label_Number{};
  std::array<std::array<float, 3>, Max_Atoms> Rb_Cart{};
  std::array<std::array<float, 3>, Max_Atoms> Rb_Sph_Coor{};
  std::array<std::array<float, 6>, Max_Atoms> Rb_Beta{};
  std::vector<std::vector<Rigid_Route_Block>> Position_Routes;  // Max_Atoms entries once prepared
  std::vector<std::vector<Rigid_Route_Block>> Beta_Routes;      // Max_Atoms entries once prepared
  std::array<Rigid_Group_Type, Max_Rigid_Groups> Groups{};
  std::array<int, Max_Phases> Rb_Prepared{};
  std::array<int, Max_Phases> Rb_First_Group{};
  std::array<int, Max_Phases> Rb_Last_Group{};
  std::array<int, Max_Phases> Rb_Molecules_In_Phase{};
  std::array<int, Max_Rigid_Groups> Rb_First_Atom{};
  std::array<int, Max_Rigid_Groups> Rb_Atom_Count{};
  std::array<Rb_Molecule_Type, Max_Rigid_Groups> Rb_Molecules{};
  int Rb_Molecule_Base = 0;
  int Rb_Molecule_Index = 0;
  int Rb_Stamp = -1;
  bool Ort_Written = false;
  bool Banner_Written = false;
  // The error state of the molecule routines: the flag and its message (132
  // characters).
  bool Molecule_Error = false;
  std::string Molecule_Error_Message;
  bool operator==(const Rigid_Body_State_Type&) const = default;
};
inline Rigid_Body_State_Type Rigid_Body_State = Data_Record(Rigid_Body_State);

// The bytes of the engine's fixed arrays, the static part of its memory; the
// whole count adds what the dynamic arrays hold (Allocated_Memory).
inline constexpr std::int64_t Fixed_Array_Bytes = 97726916;
inline std::int64_t Allocated_Array_Bytes() { return Fixed_Array_Bytes + Allocated_Memory; }

}  // namespace tlvr::engine

// ------------------------------------------------ microstructure output
namespace tlvr::engine {
// The date and time at which the run started, as Date_Time_Text gave it then.
// Set by the run driver; read by the header of the microstructure file.
inline std::string Run_Start_Date_Time = Run_Record(Run_Start_Date_Time);
}  // namespace tlvr::engine
