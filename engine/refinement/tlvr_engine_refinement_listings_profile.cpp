// The profile parameters of a phase in a pattern as a cycle leaves them: the
// full listing (value, shift, deviation) on the output, the short one (value,
// deviation) on the summary and the keyed records of the run-parameter file.
#include <algorithm>  // min
#include <array>
#include <cmath>
#include <cstdlib>  // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_data.h"  // Vector_Equivalent_To_Opposite
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// Unit numbers of the full output, the summary and the run-parameter file; the last is written
// only through the keyed branches.
constexpr int listing_unit = 7;
constexpr int summary_unit = 8;
constexpr int keyed_unit = 2;

using Triple = std::array<float, 3>;
using Pair = std::array<float, 2>;

// Carries the phase and pattern and answers the questions the listing branches on. Shifts and
// deviations are looked up by slot alone, so Shift_Results must still belong to this phase and
// pattern when the listing runs.
struct Listing_Call {
  int pattern;
  int phase;
  float value(int s) const { return Profile_Parameters.Profile_Value(phase, s, pattern); }
  Triple triple(int s) const { return {value(s), at1(Shift_Results.Slot_Shift, s), at1(Shift_Results.Slot_Sigma, s)}; }
  Pair pair(int s) const { return {value(s), at1(Shift_Results.Slot_Sigma, s)}; }
  // Uni 1 selects the time-of-flight titles and blocks.
  bool tof() const { return Pattern_Slot(pattern).Uni == 1; }
  // True when Str is 0, that is, when the plain strain parameters of slots 18 to 20 apply. Any
  // other Str leaves them out here, and List_Microstructure_Parameters shows the strain and size
  // forms it stands for.
  bool strain() const { return at1(Phase_Flags, phase).Str == 0; }
  int npr() const { return Phase_Pattern(phase, pattern).Npr; }
  // The direct cell of the phase in the pattern and its deviations, as the
  // cell update left them (k = 0 .. 5: a, b, c, alpha, beta, gamma).
  std::array<float, 6> cell() const { return cell_table(Profile_Parameters.Phase_Pattern_Cell); }
  std::array<float, 6> cell_sigmas() const { return cell_table(Profile_Parameters.Phase_Cell_Sigma); }
  // Entries the table does not hold stay 0, so a phase or pattern beyond its bounds prints zeros
  // instead of reading outside it.
  std::array<float, 6> cell_table(const Engine_Array<float, 3>& table) const {
    std::array<float, 6> v{};
    for (int k = 1; k <= 6; ++k)
      if (table.contains({phase, k, pattern})) at1(v, k) = table(phase, k, pattern);
    return v;
  }
};

// The values of the slots in order, as triples or pairs, one after another.
std::vector<float> triples(const Listing_Call& c, std::initializer_list<int> slots) {
  // The order of the slots in the call is the order of the numbers in the format, so a list and
  // its layout must be changed together.
  std::vector<float> v;
  for (int s : slots)
    for (float x : c.triple(s)) v.push_back(x);
  return v;
}
std::vector<float> pairs(const Listing_Call& c, std::initializer_list<int> slots) {
  std::vector<float> v;
  for (int s : slots)
    for (float x : c.pair(s)) v.push_back(x);
  return v;
}
void append(std::vector<float>& to, const std::vector<float>& more) { to.insert(to.end(), more.begin(), more.end()); }

// A group of lines in the layout (/,A,/,n(A,kF16.6,/)): an empty line, the
// title, then per slot "     " (five blanks) and its numbers, and the empty
// line the closing "/" leaves.
template <std::size_t K>
void slot_group(int unit, std::string_view title, const std::vector<std::array<float, K>>& rows) {
  // The row format follows from the array size: K of 3 gives (A,3F16.6) for the output and K of 2
  // gives (A,2F16.6) for the summary.
  const std::string row_layout = "(A," + std::to_string(K) + "F16.6)";
  fio::write_formatted(unit, "(/,A)", title);
  for (const std::array<float, K>& row : rows) fio::write_formatted(unit, row_layout, "     ", row);
  fio::write_record(unit, "");
}

// ---- Full listing -------------------------------------------------------

struct Pieces {
  // The two texts of a piece must take the same count of numbers, because main_block hands over
  // the same items for either kind of pattern.
  const char* cw;
  const char* tof;
  // A piece so marked drops out of the format when Str is not 0; main_block has to leave out its
  // numbers under the same condition.
  bool strain_piece = false;
};

// Main block of the output: the run-time format from its pieces.
constexpr std::array<Pieces, 9> full_pieces = {{
    {"(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/",
     "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F10.6/"},
    {"' => Overall tem. factor: ',3f10.6/", "' => Overall tem. factor: ',3f10.6/"},
    {"' => Halfwidth parameters: ',/,3(5X,3F10.6,/),", "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F10.6,/),"},
    {"' => Cell parameters: ',/,6(4x,3F11.6,/),", "' => Cell parameters: ',/,6(4x,3F11.6,/),"},
    {"' => Preferred orientation: ',/,2(5X,3F10.6,/),", "' => Preferred orientation: ',/,2(5X,3F10.6,/),"},
    {"' => Asymmetry parameters: ',/,4(5X,3F10.6,/),", "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F10.6,/),"},
    {"' => X and Y parameters: ',/,2(5X,3F10.6,/),", "' => Xtof and Ytof parameters: ',/,2(5X,3F10.6,/),"},
    {"' => Strain parameters: ',/,3(5x,3F10.6,/),", "' => Strain parameters s2,s1,s0: ',/,3(5X,3F10.6,/),", true},
    {"' => Size   parameters (G,L): ',2(/5x,3F10.6) )", "' => Size   parameters z1,z0: ',2(/5X,3F10.6) )"},
}};

// Summary block: the same parameters as pairs (value, deviation), one per
// line; a line without its own label continues the group above it.
struct Summary_Row {
  // Label for patterns that are not time-of-flight. Where it is empty, the line gets blanks
  // instead and reads as a continuation.
  const char* cw;
  const char* tof;
  // The table is in reading order, not slot order: the asymmetry group goes from 14 to 35, 36 and
  // 37. The cell is missing because short_listing writes it beforehand.
  int slot;
  bool strain_piece = false;
  bool scale = false;  // the scale's fields hold 16 columns and 9 decimals
};
// As wide as the labels, so that the numbers of continued lines stay in the same columns.
constexpr std::string_view summary_continuation = "                           ";  // 27 blanks
constexpr std::array<Summary_Row, 19> summary_rows = {{
    {" => overall scale factor : ", " => Overall scale factor : ", 1, false, true},
    {" => Eta(p-v) or m(p-vii) : ", " => T.O.F. extinction    : ", 17},
    {" => Overall tem. factor  : ", " => Overall tem. factor  : ", 2},
    {" => Halfwidth parameters : ", " => T.O.F. FWHM sig-2,1,0: ", 3},
    {"", "", 4},
    {"", "", 5},
    {" => Preferred orientation: ", " => Preferred orientation: ", 12},
    {"", "", 13},
    {" => Asymmetry parameters : ", " => T.O.F.   a0,b0,a1,b1 : ", 14},
    {"", "", 35},
    {"", "", 36},
    {"", "", 37},
    {" => X and y parameters   : ", " => Xtof and ytof params : ", 15},
    {"", "", 16},
    {" => Strain parameters    : ", " => Strain par. s2,s1,s0 : ", 18, true},
    {"", "", 19, true},
    {"", "", 20, true},
    {" => Size parameters (G,L): ", " => Size parameters z1,z0: ", 34},
    {"", "", 51},
}};

}  // namespace

namespace {

// The decimals a value and its deviation are written with: `decimals`, or,
// where the deviation would show less than one unit of the last of them
// (as 0, or rounded up to 1), those that show its two first digits.
int deviation_decimals(float sigma, int decimals) {
  // Works in double, so that scaling a small float by a power of ten does not blur the
  // comparisons.
  const double s = std::fabs(static_cast<double>(sigma));
  int d = decimals;
  // A zero, infinite or undefined deviation keeps the usual decimals, for no number of extra
  // digits would help it.
  if (std::isfinite(s) && s > 0.0 && s * std::pow(10.0, decimals) < 1.0)
    while (d < decimals + 9 && s * std::pow(10.0, d) < 9.5) ++d;
  return d;
}

// x in F.d, whole: in `width` columns when it fits with a blank before it
// (or exactly, when `leading_blank` is not asked), else after one blank.
std::string fixed_whole(float x, int width, int d, bool leading_blank) {
  // Written first into a field of 64 columns and then stripped, so the length of the number is
  // known before its final field is chosen.
  const std::string text(text::stripped(fio::fmt("(F64." + std::to_string(d) + ")", x)));
  const std::size_t room = static_cast<std::size_t>(std::max(width, 0));
  // For width 10, the 8 characters of 12.50000 are padded to 10, while the 12 of 123456.50000
  // become 13 with the blank in front. Without leading_blank a number may fill its field exactly.
  const std::size_t field = std::max(room, text.size() + (leading_blank ? 1 : 0));
  return std::string(field - text.size(), ' ') + text;
}

}  // namespace

// Value and deviation get the same number of decimals, chosen from the deviation, so their digits
// can be compared place by place.
std::string Value_Sigma_Fields(float value, float sigma, int width, int decimals) {
  // Each number stands in its field of the given width when it fits, and
  // otherwise whole in a wider one after a blank, so that the two always
  // read back as two numbers (never stars).
  const int d = deviation_decimals(sigma, decimals);
  // The width is not raised along with the decimals; fixed_whole widens the field when needed. At
  // width 10 with 7 decimals, 90.0000000 takes 11 columns, its blank included.
  return fixed_whole(value, width, d, true) + fixed_whole(sigma, width, d, true);
}

// Here the fields grow by as many columns as decimals are added, so the part before the point
// keeps its room. No blank is forced, since the parenthesis already separates the numbers.
std::string Value_Sigma_Parenthesised(float value, float sigma, int width, int sigma_width, int decimals) {
  const int d = deviation_decimals(sigma, decimals);
  const int more = d - decimals;
  return fixed_whole(value, width + more, d, false) + "(" + fixed_whole(sigma, sigma_width + more, d, false) + ")";
}

// Writes the deviation as a whole number in units of the value's last decimal: 1.2345 with
// deviation 0.0012 and 4 decimals gives 1.2345(12).
std::string Value_Esd_Text(float value, float sigma, int width, int decimals, int esd_width) {
  const int d = deviation_decimals(sigma, decimals);
  // The deviation rounded at the value's last decimal, as the value is.
  const double units = std::round(static_cast<double>(sigma) * std::pow(10.0, d));
  // Converting an infinite, undefined or too large double to long long has no defined result, so
  // such a deviation is written in G14.6 instead.
  const std::string esd = std::isfinite(units) && std::fabs(units) < 1.0e15
                              ? std::to_string(static_cast<long long>(units))
                              : std::string(text::stripped(fio::fmt("(G14.6)", sigma)));
  // The deviation is set to the right within esd_width, and a longer one widens the field rather
  // than being cut.
  const std::size_t esd_field = std::max(static_cast<std::size_t>(std::max(esd_width, 0)), esd.size());
  return fixed_whole(value, width + d - decimals, d, false) + "(" + std::string(esd_field - esd.size(), ' ') + esd + ")";
}

// Reads just enough of a format to apply the field rule of Value_Sigma_Fields. A format of another
// shape goes unchanged to the ordinary formatter, so callers may pass one without harm to the
// output, but then lose the extra decimals.
std::string Value_Sigma_Text(std::string_view format, float value, float sigma) {
  // "(2Fw.d)" or "(nX,2Fw.d)": the pair through the summary's field rule.
  std::string_view inner = format;
  if (inner.size() < 2 || inner.front() != '(' || inner.back() != ')') return fio::fmt(format, value, sigma);
  inner = inner.substr(1, inner.size() - 2);
  int skip = 0;
  // In (5X,2F12.6) the count before X is 5; it becomes that many leading blanks, and the rest is
  // read as 2F12.6.
  if (const std::size_t x = inner.find("X,"); x != std::string_view::npos) {
    const std::string_view count = inner.substr(0, x);
    // Something other than a plain count before the X means a format this reader does not know.
    if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos)
      return fio::fmt(format, value, sigma);
    skip = std::atoi(std::string(count).c_str());
    inner = inner.substr(x + 2);
  }
  const std::size_t point = inner.find('.');
  // The test is for a capital F and a repeat of exactly 2, the two numbers handed over.
  if (!inner.starts_with("2F") || point == std::string_view::npos) return fio::fmt(format, value, sigma);
  const std::string_view w = inner.substr(2, point - 2), d = inner.substr(point + 1);
  // Demanding digits alone also rejects trailing items: in (2F14.6,A) the part after the point is
  // 6,A, which sends the format to the ordinary formatter.
  if (w.empty() || d.empty() || w.find_first_not_of("0123456789") != std::string_view::npos ||
      d.find_first_not_of("0123456789") != std::string_view::npos)
    return fio::fmt(format, value, sigma);
  return std::string(static_cast<std::size_t>(skip), ' ') +
         Value_Sigma_Fields(value, sigma, std::atoi(std::string(w).c_str()), std::atoi(std::string(d).c_str()));
}

namespace {

template <std::size_t N>
std::string assembled(const std::array<Pieces, N>& pieces, bool tof, bool strain) {
  // Joins the pieces for the pattern kind into one format. The first piece opens the parenthesis
  // and the last closes it, so neither may be marked as a strain piece.
  std::string format;
  for (const Pieces& p : pieces)
    if (strain || !p.strain_piece) format += tof ? p.tof : p.cw;
  return format;
}

// Collects the numbers in exactly the order of full_pieces and writes them with one format. There
// are 25 triples, or 22 when Str is not 0; one slot too many or too few would shift the numbers
// that follow under wrong titles.
void main_block(const Listing_Call& c) {
  std::vector<float> items = triples(c, {1, 17, 2, 3, 4, 5});
  const Shift_Results_Type& R = Shift_Results;
  const std::array<float, 6> cell = c.cell(), sigma = c.cell_sigmas();
  // The cell triples are put together from two sources: value and deviation from the cell tables,
  // the shift from slots 6 to 11, so that a pairs with 6 and gamma with 11.
  for (int k = 0; k < 6; ++k) {
    items.push_back(cell[static_cast<std::size_t>(k)]);
    items.push_back(at1(R.Slot_Shift, 6 + k));
    items.push_back(sigma[static_cast<std::size_t>(k)]);
  }
  append(items, triples(c, {12, 13, 14, 35, 36, 37, 15, 16}));
  // Must test the same condition that assembled uses for the strain piece, or numbers and format
  // fall out of step.
  if (c.strain()) append(items, triples(c, {18, 19, 20}));
  append(items, triples(c, {34, 51}));
  fio::write_formatted(listing_unit, assembled(full_pieces, c.tof(), c.strain()), items);
}

// Writes the blocks that depend on the profile function or pattern, after the main one.
// short_listing repeats the same conditions for the summary, so a change to one belongs in the
// other.
void companion_blocks(const Listing_Call& c) {
  const int npr = c.npr();
  // Slots 46 to 49 are also read by the time-of-flight block below, where they have another
  // meaning.
  if (c.strain() && npr == 11)
    fio::write_formatted(listing_unit, "(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F10.6))",
                         triples(c, {46, 47, 48, 49, 50}));
  if (c.strain() && c.tof())
    fio::write_formatted(listing_unit,
                         "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F10.6,/),' => STRAIN PARAMETER  LSTR : ',/,"
                         "(5X,3F10.6,/) )",
                         triples(c, {46, 47, 48, 49}));
  if (Pattern_Slot(c.pattern).Lambda2_Uvw)
    fio::write_formatted(listing_unit, "(A,3(/,5X,3F8.5))", " => U,V,W for Lambda(2): ", triples(c, {43, 44, 45}));
  // One pair of slots serves several meanings, so the title is chosen by pattern kind first and by
  // Npr after that.
  if (npr == 4 || npr >= 7) {
    const char* title = c.tof()      ? " => Absorption parameters: "
                        : npr == 7   ? " => Further shape parameters (S_L and D_L): "
                                     : " => Further shape parameters : ";
    fio::write_formatted(listing_unit, "(A,2(/,5X,3F10.6))", title, triples(c, {41, 42}));
  }
}

// ---- Integrated-intensity phases -----------------------------------------

// The slots of the scale factors or domain fractions, six lines per group
// (the first group of domain fractions has five: slot 1 is the scale).
constexpr std::array<int, 24> scale_slots = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                             26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// The domain fractions of the last integrated-intensity phase listed, and
// their deviations: fraction k at k - 1; the last one derived.
std::array<float, 24> domain_fraction = Data_Record(domain_fraction);
// Shared by derive_domain_fractions, which fills it, and the two integrated listings, which read
// it. The derivation therefore has to run first for the phase being listed.
std::array<float, 24> domain_sigma = Data_Record(domain_sigma);

// Takes a half-open range of slot numbers, last being one past the end, and fetches triples or
// pairs according to K.
template <std::size_t K>
std::vector<std::array<float, K>> rows(const Listing_Call& c, const int* first, const int* last) {
  std::vector<std::array<float, K>> r;
  for (const int* s = first; s != last; ++s) {
    // Has to be decided at compile time: a triple and a pair are different array types, and just
    // one of them fits the vector.
    if constexpr (K == 3)
      r.push_back(c.triple(*s));
    else
      r.push_back(c.pair(*s));
  }
  return r;
}

// The groups of scale factors (no domains) or domain fractions: titles and
// the slots of each, as many groups as the count asks for.
struct Scale_Group {
  const char* title;
  // Half-open and counted from 0: first 1 and last 6 cover the second to sixth entries of
  // scale_slots.
  std::size_t first, last;  // into scale_slots
};
// A group is listed whole as soon as the count reaches into it, so unused slots of that group
// appear as well.
std::vector<Scale_Group> scale_groups(int domains, int scale_factors) {
  if (domains != 0) {
    // Starts at entry 1, because entry 0 is the scale itself. Six domains still need just this
    // group: five fractions are parameters and the sixth is derived. From seven on, the next group
    // is added.
    std::vector<Scale_Group> g = {{" => Domain Fractions ( 1: 5): ", 1, 6}};
    if (domains > 6) g.push_back({" => Domain Fractions ( 6:11): ", 6, 12});
    if (domains > 12) g.push_back({" => Domain Fractions (12:17): ", 12, 18});
    if (domains > 18) g.push_back({" => Domain Fractions (18:23): ", 18, 24});
    return g;
  }
  std::vector<Scale_Group> g = {{" => Scale factors ( 1: 6): ", 0, 6}};
  if (scale_factors > 6) g.push_back({" => Scale factors ( 7:12): ", 6, 12});
  if (scale_factors > 12) g.push_back({" => Scale factors (13:18): ", 12, 18});
  if (scale_factors > 18) g.push_back({" => Scale factors (19:24): ", 18, 24});
  return g;
}

// Seven consecutive slots, which is why scale_slots jumps from 12 to 20.
constexpr std::array<int, 7> extinction = {13, 14, 15, 16, 17, 18, 19};

// The fractions add up to 1, so n - 1 of them are parameters and the last follows from them. For
// three domains with 0.5 (deviation 0.03) and 0.3 (deviation 0.04) the last is 0.2 with deviation
// 0.05. The squares are simply added, which takes the fractions as uncorrelated.
void derive_domain_fractions(const Listing_Call& c, int n) {
  // Clears what an earlier phase left; without domains the arrays then stay at zero.
  domain_fraction.fill(0.0f);
  domain_sigma.fill(0.0f);
  if (n < 1) return;
  // The arrays hold 24 entries, and the derived fraction needs one of them.
  n = std::min(n, 24);
  float sum = 0.0f, variance = 0.0f;
  for (int k = 1; k < n; ++k) {
    // Shifted by one because the first entry of scale_slots is the scale: fraction 1 is read from
    // slot 2, fraction 6 from slot 20.
    const Pair p = c.pair(at1(scale_slots, k + 1));
    at1(domain_fraction, k) = p[0];
    at1(domain_sigma, k) = p[1];
    sum += p[0];
    variance += p[1] * p[1];
  }
  at1(domain_fraction, n) = 1.0f - sum;
  at1(domain_sigma, n) = std::sqrt(variance);
}

// The listing of a phase refined on integrated intensities. With domains the scale stands on its
// own line and the groups hold fractions; without them the groups hold the scale factors.
void integrated_block(const Listing_Call& c) {
  const int domains = at1(Phase_Flags, c.phase).N_Domains;
  const int scales = Phase_Pattern(c.phase, c.pattern).Num_ScaleFact;
  if (domains != 0) fio::write_formatted(listing_unit, "(/,A,3F16.6,/)", " => Scale factor : ", c.triple(1));
  // The end is reached by adding to a pointer, since last may be 24 and indexing the array there
  // would be out of range.
  for (const Scale_Group& g : scale_groups(domains, scales))
    slot_group<3>(listing_unit, g.title, rows<3>(c, &scale_slots[g.first], &scale_slots[g.first] + (g.last - g.first)));
  // The derived fraction is not a parameter and has no shift, so two numbers are printed instead
  // of three.
  if (domains != 0)
    fio::write_formatted(listing_unit, "(A,I2,A,2F16.6,/)", " => Domain Fraction  ( ", domains, "): ",
                         at1(domain_fraction, std::min(domains, 24)), at1(domain_sigma, std::min(domains, 24)));
  slot_group<3>(listing_unit, " => Extinction Parameters: ", rows<3>(c, extinction.data(), extinction.data() + 7));
  // The Lambda/2 parameter in slot 35 is left out of scale_slots and listed separately, except for
  // patterns with Uni 10.
  if (Pattern_Slot(c.pattern).Uni != 10) {
    fio::write_formatted(listing_unit, "(/,A)", " => Lambda/2 param: ");
    fio::write_formatted(listing_unit, "(A,3F16.6)", "      ", c.triple(35));
  }
}

void integrated_summary(const Listing_Call& c) {
  const int domains = at1(Phase_Flags, c.phase).N_Domains;
  const int scales = Phase_Pattern(c.phase, c.pattern).Num_ScaleFact;
  fio::write_formatted(summary_unit, "(/,A,/,/)", " ==> OVERALL PARAMETERS:");
  if (domains != 0) {
    fio::write_record(summary_unit, "");
    fio::write_record(summary_unit, " => Scale factor           : " + Value_Sigma_Text("(2F16.6)", c.pair(1)[0], c.pair(1)[1]));
    fio::write_record(summary_unit, "");
    // Runs up to and including the derived fraction, so the summary shows the full set in one
    // list, read from the arrays rather than from the slots.
    for (int k = 1; k <= std::min(domains, 24); ++k)
      fio::write_record(summary_unit, " => Domain fraction ( " + fio::fmt("(I2)", k) + "):  " +
                                          Value_Sigma_Text("(2F16.6)", at1(domain_fraction, k), at1(domain_sigma, k)));
  } else {
    for (const Scale_Group& g : scale_groups(0, scales))
      slot_group<2>(summary_unit, g.title, rows<2>(c, &scale_slots[g.first], &scale_slots[g.first] + (g.last - g.first)));
  }
  slot_group<2>(summary_unit, " => Extinction parameters: ", rows<2>(c, extinction.data(), extinction.data() + 7));
}

// ---- Propagation vectors ------------------------------------------------------

struct Vector_Item {
  int j;
  Triple k, shift, sigma;
  bool equivalent;
};
// Gathers what both vector listings need. The sign of Nvk is dropped for counting, and the count
// is limited to the vectors the block can hold.
std::vector<Vector_Item> vectors_of(int phase) {
  const Phase_Block_Type& block = at1(Phase_Blocks, phase);
  const Shift_Results_Type& R = Shift_Results;
  const int nvk = std::min(std::abs(at1(Phase_Flags, phase).Nvk), static_cast<int>(block.K_Vector.size()));
  std::vector<Vector_Item> v;
  for (int j = 1; j <= nvk; ++j) {
    Vector_Item item{j, at1(block.K_Vector, j), {}, {}, false};
    // Shifts and deviations exist for a limited number of vectors; those beyond it keep the zeros
    // set above.
    if (j <= Max_Vector_Shifts) {
      item.shift = at1(R.Vector_Shift, j);
      item.sigma = at1(R.Vector_Sigma, j);
    }
    item.equivalent = Vector_Equivalent_To_Opposite(phase, j);
    v.push_back(item);
  }
  return v;
}

void vector_listing(const Listing_Call& c) {
  const int nvk = std::abs(at1(Phase_Flags, c.phase).Nvk);
  const bool plain = std::abs(at1(Phase_Flags, c.phase).Jbt) == 5;
  bool first = true;
  for (const Vector_Item& v : vectors_of(c.phase)) {
    // Of vectors equivalent to their opposites, those in the second half of the list are not
    // printed: with four vectors, numbers 3 and 4 are passed over. The summary prints them all.
    if (v.equivalent && v.j > nvk / 2) continue;
    // The heading waits for the first vector actually printed, so none appears when there is
    // nothing below it.
    if (first)
      fio::write_formatted(listing_unit, "(/,35X,A)",
                           "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz");
    first = false;
    std::vector<float> t;
    // Reorders by component, so that x, y and z each show value, shift and deviation side by side
    // under the heading.
    for (std::size_t q = 0; q < 3; ++q) append(t, {v.k[q], v.shift[q], v.sigma[q]});
    const char* remark = plain          ? " "
                         : v.equivalent ? " -> K equivalent to -K "
                                        : " -> K non-equivalent to -K (1/2 * Fourier_C)";
    fio::write_formatted(listing_unit, "(A,I3,A,3(3F8.4,1X),A)", " => Propagation Vector", v.j, " [K]=", t, remark);
  }
}

// Two lines per vector, components above deviations. The keyed file gets a VECK record with the
// vector's number, followed by its SIGM record.
void vector_summary(const Listing_Call& c, bool keyed) {
  const bool plain = std::abs(at1(Phase_Flags, c.phase).Jbt) == 5;
  const std::vector<Vector_Item> vectors = vectors_of(c.phase);
  if (vectors.empty()) return;
  fio::write_formatted(summary_unit, "(/,A,/)", " => Propagation vectors [K]:");
  for (const Vector_Item& v : vectors) {
    const char* remark = plain          ? " "
                         : v.equivalent ? " K equivalent to -K "
                                        : "K non-equivalent to -K (1/2 * Fourier_C)";
    fio::write_formatted(summary_unit, "(I5,3F10.5,' ->',A,/,5X,3F10.5)", v.j, v.k, remark, v.sigma);
    if (keyed) fio::write_formatted(keyed_unit, "(A,I2,3F10.5,/,A,3F10.5)", "VECK", v.j, v.k, "SIGM ", v.sigma);
  }
  fio::write_record(summary_unit, " ");
}

// Writes summary and keyed file side by side. The cell comes first, then the vectors, then the
// rows of summary_rows, and last the blocks that depend on the profile function.
void short_listing(const Listing_Call& c, bool keyed) {
  const std::array<float, 6> cell = c.cell(), sigma = c.cell_sigmas();
  fio::write_formatted(summary_unit, "(/,A)", " => Cell parameters      :");
  for (std::size_t k = 0; k < 6; ++k)
    fio::write_record(summary_unit, std::string(summary_continuation) + Value_Sigma_Fields(cell[k], sigma[k], 10, 5));
  fio::write_record(summary_unit, " ");
  if (keyed) {
    fio::write_formatted(keyed_unit, "(A,6F10.5)", "CELL ", cell);
    fio::write_formatted(keyed_unit, "(A,6F10.5)", "SIGM ", sigma);
    // Nvk goes out with its sign, and before vector_summary adds the VECK records it announces.
    fio::write_formatted(keyed_unit, "(A,I5)", "NNVK ", at1(Phase_Flags, c.phase).Nvk);
  }
  vector_summary(c, keyed);

  for (const Summary_Row& row : summary_rows) {
    if (row.strain_piece && !c.strain()) continue;
    const std::string_view label = c.tof() ? row.tof : row.cw;
    const Pair p = c.pair(row.slot);
    // The scale gets wider fields and nine decimals, so that a small one does not lose its digits.
    fio::write_record(summary_unit, std::string(label.empty() ? summary_continuation : label) +
                                        Value_Sigma_Fields(p[0], p[1], row.scale ? 16 : 10, row.scale ? 9 : 5));
  }
  if (keyed) {
    // With Str not 0 the group ends with the XYPA record.
    const char* layout = c.strain() ? "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
                                      "'ASYM ',8F9.4/,'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)"
                                    : "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
                                      "'ASYM ',8F9.4/,'XYPA ',4F9.4)";
    // The order must match the records above: fourteen pairs fill the 28 fields from SCAL to XYPA,
    // and the five more for Str 0 fill the ten of STRA and SIZE.
    std::vector<float> keyed_items = pairs(c, {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16});
    if (c.strain()) append(keyed_items, pairs(c, {18, 19, 20, 34, 51}));
    fio::write_formatted(keyed_unit, layout, keyed_items);
  }
  const int npr = c.npr();
  // An empty label yields the blank margin, so the following lines read as a continuation, as in
  // the main table.
  const auto pair_line = [&](std::string_view label, int slot) {
    const Pair p = c.pair(slot);
    fio::write_record(summary_unit, std::string(label.empty() ? summary_continuation : label) +
                                        Value_Sigma_Fields(p[0], p[1], 10, 5));
  };
  if (c.strain() && npr == 11) {
    fio::write_record(summary_unit, " => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ");
    for (int slot = 46; slot <= 50; ++slot) pair_line("", slot);
  }
  if (c.strain() && c.tof()) {
    fio::write_record(summary_unit, "");
    pair_line(" => T.O.F. FWHM gam-2,1,0: ", 46);
    pair_line("", 47);
    pair_line("", 48);
    pair_line(" => Strain parameter LSTR: ", 49);
  }
  if (Pattern_Slot(c.pattern).Lambda2_Uvw) {
    fio::write_record(summary_unit, " => U,V,W for Lambda(2)  : ");
    for (int slot = 43; slot <= 45; ++slot) pair_line("", slot);
    fio::write_record(summary_unit, "");
  }
  if (npr == 4 || npr >= 7) {
    fio::write_record(summary_unit, "");
    fio::write_record(summary_unit, c.tof() ? " => Absorption parameters: " : " => Add. shape parameters: ");
    pair_line("", 41);
    pair_line("", 42);
    fio::write_record(summary_unit, "");
  }
}

// Called for integrated and profile phases alike. The three parameters are in slots 95 to 97, in
// the order of the texts; a zero Ph_Shift suppresses the block.
void phase_shifts(const Listing_Call& c, bool list_output, bool list_summary) {
  if (Phase_Pattern(c.phase, c.pattern).Ph_Shift == 0) return;
  static constexpr std::array<const char*, 3> texts = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
  if (list_output) {
    fio::write_formatted(listing_unit, "(/,/,A)", " =>  Phase-dependent shift parameters ");
    for (int k = 0; k < 3; ++k)
      fio::write_formatted(listing_unit, "(A,3F14.6)", texts[static_cast<std::size_t>(k)], c.triple(95 + k));
  }
  if (list_summary) {
    fio::write_formatted(summary_unit, "(/,/,A)", " =>  Phase-dependent shift parameters ");
    for (int k = 0; k < 3; ++k)
      fio::write_record(summary_unit, std::string(texts[static_cast<std::size_t>(k)]) +
                                          Value_Sigma_Text("(2F14.6)", c.pair(95 + k)[0], c.pair(95 + k)[1]));
  }
}

}  // namespace

// Kept apart from the parameters so that the caller decides when the title appears; the test on
// Irf is the one that picks the listing below.
void List_Profile_Header(int pattern, int phase, bool list_output, bool list_summary) {
  const char* text = std::abs(Phase_Pattern(phase, pattern).Irf) == 4
                         ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                         : " ==> PROFILE PARAMETERS FOR PATTERN#";
  if (list_output) fio::write_formatted(listing_unit, "(/,A,I3)", text, pattern);
  if (list_summary) fio::write_formatted(summary_unit, "(/,A,I3)", text, pattern);
}

// Picks the listing by Irf: 4 or -4 means integrated intensities, anything else a profile.
// Propagation vectors follow both kinds on the output, while on the summary they are part of
// short_listing.
void List_Profile_Parameters(int pattern, int phase, bool list_output, bool list_summary) {
  const Listing_Call c{pattern, phase};
  const bool integrated = std::abs(Phase_Pattern(phase, pattern).Irf) == 4;
  const bool keyed = list_summary && Run_Flags.Rpa > 0;
  // Has to come before both listings, which read the derived fractions from the shared arrays.
  if (integrated) derive_domain_fractions(c, at1(Phase_Flags, phase).N_Domains);
  if (list_output) {
    if (integrated) {
      integrated_block(c);
    } else {
      main_block(c);
      companion_blocks(c);
    }
    vector_listing(c);
  }
  if (list_summary) {
    if (integrated)
      integrated_summary(c);
    else
      short_listing(c, keyed);
  }
  // Comes last in both files, whichever kind of listing went before.
  phase_shifts(c, list_output, list_summary);
}

}  // namespace tlvr::engine
