// The Grace project file .agr of a pattern: the page, fonts, colours, axes,
// legend and four sets (observed, calculated, difference and reflection
// ticks) of one graph, then the data of each set.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_pattern_files_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;
namespace pf = pattern_files;

namespace {

// Turns one pattern's points and reflections into a Grace project file, mostly by copying fixed
// tables of settings in the order Grace reads them. Write_Agr_File first works out what depends on
// the data: the shifted difference curve, the lower y limit, the number formats and the tick
// spacings. Only then does it open the unit, since these values appear in the settings ahead of
// the data. The tables hold bare keys, and small lambdas add the leading "@", the axis name or the
// set name. Points, reflections, title and time stamp come from the engine's global state, and all
// output goes through the single unit below.
constexpr int agr_unit = 98;
// Doublings of a tick spacing before the search gives up (a range that is
// not a number never falls below ten spacings).
constexpr int max_doublings = 64;

// These lines are written as they stand, so each carries its own "#" or "@"; the tables further
// down leave the "@" to the writer.
constexpr std::array<std::string_view, 7> header = {
    "# Grace project file", "#", "@version 50110", "@page size 792, 612", "@page scroll 5%", "@page inout 5%",
    "@link page off"};
// The position in the array is the font number in "map font", and other tables refer to it: "font
// 0" is Times-Roman. Inserting a name in the middle would change the font of every key that uses a
// later number.
constexpr std::array<std::string_view, 14> fonts = {
    "Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic", "Helvetica", "Helvetica-Oblique",
    "Helvetica-Bold", "Helvetica-BoldOblique", "Courier", "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique",
    "Symbol", "ZapfDingbats"};
struct Colour {
  std::string_view rgb, name;
};
// The position is again the number used elsewhere. The set table relies on 1 black, 2 red, 4 blue
// and 15 green4, and the background on 0 white, so new colours belong at the end.
constexpr std::array<Colour, 16> colours = {{{"255, 255, 255", "white"},
                                             {"0, 0, 0", "black"},
                                             {"255, 0, 0", "red"},
                                             {"0, 255, 0", "green"},
                                             {"0, 0, 255", "blue"},
                                             {"255, 255, 0", "yellow"},
                                             {"188, 143, 143", "brown"},
                                             {"220, 220, 220", "grey"},
                                             {"148, 0, 211", "violet"},
                                             {"0, 255, 255", "cyan"},
                                             {"255, 0, 255", "magenta"},
                                             {"255, 165, 0", "orange"},
                                             {"114, 33, 188", "indigo"},
                                             {"103, 7, 72", "maroon"},
                                             {"64, 224, 208", "turquoise"},
                                             {"0, 139, 0", "green4"}}};
constexpr std::array<std::string_view, 19> defaults = {
    "reference date 0",      "date wrap off",         "date wrap year 1950",    "default linewidth 1.0",
    "default linestyle 1",   "default color 1",       "default pattern 1",      "default font 0",
    "default char size 1.00", "default symbol size 1.00", "default sformat \"%.8g\"", "background color 0",
    "page background fill on", "timestamp off",       "timestamp 0.03, 0.03",   "timestamp color 1",
    "timestamp rot 0",       "timestamp font 0",      "timestamp char size 1.0"};
// Suffixes for a region name, which is why most begin with a space: "r0" and " off" give "r0 off".
// "link " is the exception, recognised by exact comparison including its trailing blank and
// written as "link r0 to g0".
constexpr std::array<std::string_view, 7> region = {" off", "link ", " type above", " linestyle 1",
                                                   " linewidth 1.0", " color 1", " line 0, 0, 0, 0"};
// "with g0" has to stay last: it makes g0 the current graph, to which the world, view, title,
// axis, legend and set lines that follow apply.
constexpr std::array<std::string_view, 11> graph = {"g0 on",
                                                    "g0 hidden false",
                                                    "g0 type XY",
                                                    "g0 stacked false",
                                                    "g0 bar hgap 0.000000",
                                                    "g0 fixedpoint off",
                                                    "g0 fixedpoint type 0",
                                                    "g0 fixedpoint xy 0.000000, 0.000000",
                                                    "g0 fixedpoint format general general",
                                                    "g0 fixedpoint prec 6, 6",
                                                    "with g0"};
constexpr std::array<std::string_view, 6> view = {"stack world 0, 0, 0, 0", "znorm 1",          "view xmin 0.1500",
                                                  "view xmax 1.1500",       "view ymin 0.1500", "view ymax 0.8500"};
constexpr std::array<std::string_view, 7> title_tail = {"title font 0",    "title size 1.50000", "title color 1",
                                                        "subtitle \"\"",   "subtitle font 0",    "subtitle size 1.00",
                                                        "subtitle color 1"};
constexpr std::array<std::string_view, 4> scales = {"xaxes scale Normal", "yaxes scale Normal", "xaxes invert off",
                                                    "yaxes invert off"};
// The keys of an axis; "@L" stands for the label line, "@T" for the tick
// spacing line and "@k" for the values in which the y axis differs.
struct Axis_Key {
  // Both columns are written in the same row order, x for the first axis and y for the second, so
  // a row must be filled in both even when the texts agree.
  std::string_view x, y;
};
// The size must match the number of rows. Too many rows do not compile, but too few leave empty
// keys at the end, which would be written as lines holding just the axis name. "@L" stands in the
// x column alone, because the y label is fixed text while the x label depends on the kind of
// pattern.
constexpr std::array<Axis_Key, 51> axis = {{{"on", "on"},
                                            {"type zero false", "type zero false"},
                                            {"offset 0.000000 , 0.000000", "offset 0.0 , 0.0"},
                                            {"bar on", "bar on"},
                                            {"bar color 1", "bar color 1"},
                                            {"bar linestyle 1", "bar linestyle 1"},
                                            {"bar linewidth 1.0", "bar linewidth 1.0"},
                                            {"@L", "label \"Intensity (a. u.)\""},
                                            {"label layout para", "label layout para"},
                                            {"label place auto", "label place auto"},
                                            {"label char size 1.0", "label char size 1.000000"},
                                            {"label font 0", "label font 0"},
                                            {"label color 1", "label color 1"},
                                            {"label place normal", "label place normal"},
                                            {"tick on", "tick on"},
                                            {"@T", "@T"},
                                            {"tick minor ticks 1", "tick minor ticks 1"},
                                            {"tick default 6", "tick default 6"},
                                            {"tick place rounded true", "tick place rounded true"},
                                            {"tick in", "tick in"},
                                            {"tick major size 1.000000", "tick major size 1.00"},
                                            {"tick major color 1", "tick major color 1"},
                                            {"tick major linewidth 1.0", "tick major linewidth 1.0"},
                                            {"tick major linestyle 1", "tick major linestyle 1"},
                                            {"tick major grid off", "tick major grid off"},
                                            {"tick minor color 1", "tick minor color 1"},
                                            {"tick minor linewidth 1.0", "tick minor linewidth 1.0"},
                                            {"tick minor linestyle 1", "tick minor linestyle 1"},
                                            {"tick minor grid off", "tick minor grid off"},
                                            {"tick minor size 0.500", "tick minor size 0.500000"},
                                            {"ticklabel on", "ticklabel on"},
                                            {"ticklabel format general", "ticklabel format general"},
                                            {"ticklabel prec 5", "ticklabel prec 5"},
                                            {"ticklabel formula \"\"", "ticklabel formula \"\""},
                                            {"ticklabel append \"\"", "ticklabel append \"\""},
                                            {"ticklabel prepend \"\"", "ticklabel prepend \"\""},
                                            {"ticklabel angle 0", "ticklabel angle 0"},
                                            {"ticklabel skip 0", "ticklabel skip 0"},
                                            {"ticklabel stagger 0", "ticklabel stagger 0"},
                                            {"ticklabel place normal", "ticklabel place normal"},
                                            {"ticklabel offset auto", "ticklabel offset auto"},
                                            {"ticklabel offset 0.000000 , 0.010000", "ticklabel offset 0.000000 , 0.010"},
                                            {"ticklabel start type auto", "ticklabel start type auto"},
                                            {"ticklabel start 0.000000", "ticklabel start 0.000000"},
                                            {"ticklabel stop type auto", "ticklabel stop type auto"},
                                            {"ticklabel stop 0.000000", "ticklabel stop 0.000000"},
                                            {"ticklabel char size 1.000000", "ticklabel char size 1.000"},
                                            {"ticklabel font 0", "ticklabel font 0"},
                                            {"ticklabel color 1", "ticklabel color 1"},
                                            {"tick place both", "tick place both"},
                                            {"tick spec type none", "tick spec type none"}}};
constexpr std::array<std::string_view, 25> legend_frame = {
    "altxaxis  off",          "altyaxis  off",          "legend on",                 "legend loctype view",
    "legend 0.85, 0.8",       "legend box color 1",     "legend box pattern 1",      "legend box linewidth 1.0",
    "legend box linestyle 1", "legend box fill color 0", "legend box fill pattern 1", "legend font 0",
    "legend char size 1.000000", "legend color 1",      "legend length 4",           "legend vgap 1",
    "legend hgap 1",          "legend invert false",    "frame type 0",              "frame linestyle 1",
    "frame linewidth 1.0",    "frame color 1",          "frame pattern 1",           "frame background color 0",
    "frame background pattern 0"};
// The keys of a set; the values of the four sets where they differ.
struct Set_Key {
  // Written after the set name; when the key has values, a blank and the value of that set follow.
  std::string_view key;
  // Indexed by set number. The writer tests only the first entry to decide whether the key has
  // values, so a key that differs between sets needs a first value that is not empty.
  std::array<std::string_view, 4> value;  // one value for all when the others are empty
};
// Columns are observed, calculated, difference and ticks. Observed points are symbols without a
// line, while the calculated and difference curves are lines without symbols. Ticks use symbol 11,
// a character, with character 124, the vertical bar, so each reflection shows as a short upright
// stroke. The column order must agree with the order in which the data blocks are written.
constexpr std::array<Set_Key, 49> set_keys = {{
    {"hidden false", {}},
    {"type xy", {}},
    {"symbol", {"1", "0", "0", "11"}},
    {"symbol size", {"0.250000", "1.0000", "1.0", "1.000000"}},
    {"symbol color", {"1", "2", "4", "15"}},
    {"symbol pattern 1", {}},
    {"symbol fill color", {"1", "2", "4", "15"}},
    {"symbol fill pattern 0", {}},
    {"symbol linewidth 1.0", {}},
    {"symbol linestyle 1", {}},
    {"symbol char", {"65", "65", "65", "124"}},
    {"symbol char font 0", {}},
    {"symbol skip 0", {}},
    {"line type", {"0", "1", "1", "0"}},
    {"line linestyle 1", {}},
    {"line linewidth 1.0", {}},
    {"line color", {"1", "2", "4", "4"}},
    {"line pattern 1", {}},
    {"baseline type 0", {}},
    {"baseline off", {}},
    {"dropline off", {}},
    {"fill type 0", {}},
    {"fill rule 0", {}},
    {"fill color 1", {}},
    {"fill pattern 1", {}},
    {"avalue off", {}},
    {"avalue type 2", {}},
    {"avalue char size 1.00", {}},
    {"avalue font 0", {}},
    {"avalue color 1", {}},
    {"avalue rot 0", {}},
    {"avalue format general", {}},
    {"avalue prec 3", {}},
    {"avalue prepend \"\"", {}},
    {"avalue append \"\"", {}},
    {"avalue offset 0.00 , 0.00", {}},
    {"errorbar on", {}},
    {"errorbar place both", {}},
    {"errorbar color", {"1", "2", "4", "15"}},
    {"errorbar pattern 1", {}},
    {"errorbar size", {"1.000", "1.000", "1.0000", "1.000"}},
    {"errorbar linewidth 1.0", {}},
    {"errorbar linestyle 1", {}},
    {"errorbar riser linewidth 1.0", {}},
    {"errorbar riser linestyle 1", {}},
    {"errorbar riser clip off", {}},
    {"errorbar riser clip length 0.10", {}},
    {"comment", {"\"Cols 1:2\"", "\"Cols 1:3\"", "\"Cols 1:4\"", "\"Cols 1:2\""}},
    {"legend ", {"\"Yobs\"", "\"Ycalc\"", "\"Yobs-Ycalc\"", "\"Bragg Pos.\""}},
}};

// Rounds to the nearest integer with halves away from zero: 6.5 gives 7 and -6.5 gives -7. The
// half is subtracted for negative values because truncation goes towards zero.
int nint(float v) { return pf::Truncated(v >= 0.0f ? v + 0.5f : v - 0.5f); }

// The first of start, 2 start, 4 start ... that divides range into fewer
// than ten spacings.
int tick_spacing(float range, int start) {
  // Wider than int so that the last doubling cannot overflow: from 500 the spacing reaches
  // 2097152000 and then 4194304000, which ends the loop.
  long long spacing = start;
  // The quotient is rounded before the comparison, so up to just under 9.5 spacings are accepted.
  // A range of 18000 from 500 gives 36, 18 and then 9, hence 2000. A zero or negative range
  // returns start at once.
  for (int k = 0; k < max_doublings && spacing < 2147483647LL; ++k, spacing *= 2)
    if (nint(range / static_cast<float>(spacing)) < 10) break;
  // Brings a spacing that passed the int range back to its largest value.
  return static_cast<int>(std::min(spacing, 2147483647LL));
}

// The tick position of reflection j: REFS column 2 with the pattern's
// corrections.
float tick_position(int n, int j) {
  // The correction depends on Uni. For 1 it is quadratic in REFS column 4 plus two constant terms,
  // except that Npr 10 takes column 2 unchanged. For 2 it is an inverse square: a coefficient of
  // 0.5 and a column 4 of 2 shift the tick by 0.125. Other values add the displacement shift and
  // the first global value.
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  const Global_Parameters_Type& G = Global_Parameters;
  const float r2 = Reflection_Arrays.REFS(j, 2, n), r4 = Reflection_Arrays.REFS(j, 4, n);
  switch (pat.Uni) {
    case 1:
      if (pat.Npr == 10) return r2;
      return r2 + at1(G.Effective_Dtt2, n) * r4 * r4 + (G.Global_Value(1, n) + at1(Resolution_Table.Zero_i, n));
    case 2:
      return r2 + at1(G.Effective_Dtt2, n) / (r4 * r4);
    default:
      return r2 + pf::Displacement_Shift(n, r2, G.Global_Value(2, n), G.Global_Value(3, n)) + G.Global_Value(1, n);
  }
}

}  // namespace

// The name depends only on the run and the pattern, so writing the same pattern again in a run
// replaces its earlier file.
std::string Agr_File_Name(int n) { return pf::Run_Code() + pf::Pattern_Name_Suffix(n) + ".agr"; }

// ymax is the top of the y axis and also sets the scale of everything else: the offset of the
// difference curve, the decimals, the tick spacing and the height of the reflection rows. The
// points are expected in ascending x, since the first and last serve as the x limits.
void Write_Agr_File(int n, int nref, float ymax, int npts) {
  const Pattern_Flags_Type& pat = Pattern_Slot(n);
  const Pattern_Points_Type& P = Pattern_Points;
  // The counts come from the caller and are limited to what the arrays hold; an array not
  // allocated counts as zero.
  npts = std::clamp(npts, 0, P.TXV.allocated() ? P.TXV.extent(0) : 0);
  // Zero reflections are acceptable: the tick set is still declared but gets no data.
  nref = std::clamp(nref, 0, Reflection_Arrays.IREFS.allocated() ? Reflection_Arrays.IREFS.extent(0) : 0);
  const std::string name = Agr_File_Name(n);
  // Leaves before the unit is opened, so an existing file of that name is not replaced. Everything
  // below may rely on point 1 existing.
  if (npts < 1) {
    Write_Screen_Line(" => No points for the Grace file: " + name);
    return;
  }
  // Indexed from 0, while the pattern arrays are indexed from 1, hence the i - 1 throughout.
  std::vector<float> diff(static_cast<std::size_t>(npts));
  float ymin = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    // Excluded points count as a perfect fit, so a large misfit there cannot stretch the y axis
    // downwards.
    const float d = pf::In_Excluded_Region(n, P.TXV(i, n)) ? 0.0f : P.Y(i, n) - P.YC(i, n);
    // Lowers the curve by a quarter of ymax to keep it clear of the pattern. With ymax 4000, an
    // observed 3000 and a calculated 3100 give -100 - 1000 = -1100.
    diff[static_cast<std::size_t>(i - 1)] = d - 0.25f * ymax;
    // Starts from the first value rather than from 0, so ymin is the true minimum of the shifted
    // curve.
    ymin = i == 1 ? diff[0] : std::min(ymin, diff[static_cast<std::size_t>(i - 1)]);
  }
  const bool tof = pat.Uni == 1;
  // Fewer decimals as the intensities grow, so that they fit the twelve-character field: ymax
  // 25000 gives f12.2.
  const char* decimals = ymax < 1000.0f      ? "4"
                         : ymax < 10000.0f   ? "3"
                         : ymax < 100000.0f  ? "2"
                         : ymax < 1000000.0f ? "1"
                                             : "0";
  // The first y spacing to try, using the same limits as the decimals. For ymax 999 and ymin -301
  // the range 1300 holds 13 spacings of 100, so the search settles on 200.
  const int g0 = ymax < 1000.0f ? 100 : ymax < 10000.0f ? 1000 : ymax < 100000.0f ? 10000 : ymax < 1000000.0f ? 100000 : 1000000;
  const std::string pfmt = std::string(tof ? "(f12.3,f12." : "(f12.5,f12.") + decimals + ")";
  const std::string tfmt = tof ? "(f12.3,i10)" : "(f12.5,i10)";
  const int ytick = tick_spacing(ymax - ymin, g0);
  // Only time-of-flight ranges vary enough to need a search; other patterns have a tick every 10
  // units.
  const int xtick = tof ? tick_spacing(P.TXV(npts, n) - P.TXV(1, n), 500) : 10;
  // A sixteenth of ymax in whole units, for example 250 for ymax 4000; Tick_Height combines it
  // with the phase number.
  const int trow = pf::Truncated(0.0625f * ymax);

  {
    // The inner braces end the life of this object before the first record is written, so it
    // covers just the opening and the report of its failure.
    const fio::Runtime_Error_Kept kept;
    if (fio::open_unit(agr_unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      Report_Output_Not_Opened(name);
      return;
    }
  }
  // put writes a line unchanged, at adds the "@" of a Grace command, and at4 also indents it, as
  // for the settings of the current graph.
  const auto put = [](std::string_view line) { fio::write_record(agr_unit, line); };
  const auto at = [&](std::string_view text) { put("@" + std::string(text)); };
  const auto at4 = [&](std::string_view text) { put("@    " + std::string(text)); };
  std::string date, time;
  Current_Date_Time(date, time);

  for (const std::string_view line : header) put(line);
  for (std::size_t k = 0; k < fonts.size(); ++k)
    at("map font " + std::to_string(k) + " to \"" + std::string(fonts[k]) + "\", \"" + std::string(fonts[k]) + "\"");
  for (std::size_t k = 0; k < colours.size(); ++k)
    at("map color " + std::to_string(k) + " to (" + std::string(colours[k].rgb) + "), \"" +
       std::string(colours[k].name) + "\"");
  for (const std::string_view line : defaults) at(line);
  at("timestamp def  \"" + std::string(text::trimmed(Date_Time_Text)) + "\" ");
  for (int r = 0; r <= 4; ++r) {
    const std::string rn = "r" + std::to_string(r);
    for (const std::string_view key : region) at(key == "link " ? "link " + rn + " to g0" : rn + std::string(key));
  }
  for (const std::string_view line : graph) at(line);
  // The x limits include excluded points at either end, although their data are left out below.
  // ymin already contains the lowered difference curve, so that curve lies inside the frame.
  fio::write_formatted(agr_unit, "(A,F14.5)", "@    world xmin ", P.TXV(1, n));
  fio::write_formatted(agr_unit, "(A,F14.5)", "@    world xmax ", P.TXV(npts, n));
  fio::write_formatted(agr_unit, "(A,F14.2)", "@    world ymin ", ymin);
  fio::write_formatted(agr_unit, "(A,F14.2)", "@    world ymax ", ymax);
  for (const std::string_view line : view) at4(line);
  // A view of the global title, so dropping the "COMM" keyword leaves the title itself untouched.
  // "COMMTest" becomes "Test"; a title shorter than four characters simply fails the comparison.
  std::string_view title = Pcr_Title;
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  at4("title \" " + std::string(text::trimmed(title)) + " \" ");
  for (const std::string_view line : title_tail) at4(line);
  for (const std::string_view line : scales) at4(line);
  for (int which = 0; which < 2; ++which) {
    const std::string lead = which == 0 ? "xaxis  " : "yaxis  ";
    for (const Axis_Key& key : axis) {
      const std::string_view k = which == 0 ? key.x : key.y;
      // The placeholders are resolved here; any other key goes out after the axis name. The tick
      // spacing is the one line that needs a number format.
      if (k == "@L")
        at4(lead + (pat.Uni == 0   ? "label \"2Theta (degrees)\""
                    : pat.Uni == 1 ? "label \"T.O.F.(micro-seconds)\""
                                   : "label \"Energy(KeV)\""));
      else if (k == "@T")
        put(fio::fmt("(A,I8)", "@    " + lead + "tick major", which == 0 ? xtick : ytick));
      else
        at4(lead + std::string(k));
    }
  }
  for (const std::string_view line : legend_frame) at4(line);
  // The settings of s0 to s3 must precede the data blocks, which refer to the same numbers as
  // G0.S0 to G0.S3.
  for (std::size_t s = 0; s < 4; ++s) {
    const std::string set = "s" + std::to_string(s) + " ";
    for (const Set_Key& key : set_keys)
      at4(set + std::string(key.key) + (key.value[0].empty() ? "" : " " + std::string(key.value[s])));
  }

  // The three curves share their x values and differ only in the column chosen for y.
  for (int s = 0; s < 3; ++s) {
    put("@target G0.S" + std::to_string(s));
    put("@type xy");
    for (int i = 1; i <= npts; ++i) {
      const float x = P.TXV(i, n);
      // Excluded points are dropped rather than written as zero, so the curves drawn as lines run
      // straight across the gap.
      if (pf::In_Excluded_Region(n, x)) continue;
      const float y = s == 0 ? P.Y(i, n) : s == 1 ? P.YC(i, n) : diff[static_cast<std::size_t>(i - 1)];
      fio::write_formatted(agr_unit, pfmt, x, y);
    }
  }
  put("@target G0.S3");
  put("@type xy");
  for (int j = 1; j <= nref; ++j) {
    // The exclusion test uses the corrected position, the one at which the tick is drawn, not the
    // raw value of REFS.
    const float x = tick_position(n, j);
    if (pf::In_Excluded_Region(n, x)) continue;
    // The phase is packed in the reflection code; it selects the height, so that the ticks of a
    // phase line up in a row.
    const int phase = Unpack_Reflection_Code(Reflection_Arrays.IREFS(j, n)).phase;
    fio::write_formatted(agr_unit, tfmt, x, pf::Tick_Height(trow, phase));
  }
  fio::close_unit(agr_unit);
}

}  // namespace tlvr::engine
