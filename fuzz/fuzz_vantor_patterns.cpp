// vantor's raw-data readers over the bytes: the first byte chooses the
// format number and the file's extension, the rest is the file, loaded into
// a started store holding one pattern. A load that succeeds holds only
// finite points; a refused load leaves the pattern shown and the counters
// as they were.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "pattern_loader.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_fuzz_vantor_store.h"

namespace {

struct Format {
  int number;
  std::string_view extension;
};
constexpr std::array<Format, 32> formats{{{1, ".xy"},    {16, ".spc"},  {2, ".dat"},    {3, ".kx7"},
                                          {4, ".kw3"},   {5, ".bnl"},   {6, ".d1a"},    {7, ".kv5"},
                                          {8, ".hrpt"},  {9, ".uxd"},   {9, ".dql"},    {10, ".tv"},
                                          {11, ".gsa"},  {12, ".cpi"},  {13, ".udf"},   {13, ".csv"},
                                          {13, ".jcp"},  {13, ".xrdml"}, {13, ""},      {14, ".isis"},
                                          {15, ".txt"},  {15, ".asc"},  {51, ".dat"},   {52, ".he3"},
                                          {53, ".mpd"},  {54, ".hb4"},  {55, ".hg7"},   {56, ".uxd"},
                                          {57, ".hf5"},  {58, ".xrdml"}, {1, ".csv"},   {15, ".txt"}}};

// The points of pattern 1 and the counters.
struct Shown {
  int npat = 0, to_plot = 0;
  std::vector<float> x, y;
  bool operator==(const Shown&) const = default;
};
Shown shown() {
  using vantor::vp;
  Shown s{vp.Npat, vp.nb_pattern_to_plot, {}, {}};
  for (int i = 1; i <= vp.nombre_de_points(1); ++i) {
    s.x.push_back(vp.X(i, 1));
    s.y.push_back(vp.Y(i, 1));
  }
  return s;
}

[[noreturn]] void fault(const char* what) {
  std::cerr << what << "\n";
  std::abort();
}

// The store as the program starts it with one pattern shown, made once.
const vantor::Vantor_Params& started() {
  static const vantor::Vantor_Params store = [] {
    using vantor::vp;
    tlvr::fuzz::start_vantor_kit();
    tlvr::fuzz::start_vantor_store();
    vp.run_Vantor_by_command_line = true;
    const tlvr::fuzz::Scratch_File first("10 1\n11 2\n12 3\n", ".xy");
    vp.current_file_name = first.name();
    vp.Num_file_format = 1;
    vantor::lecture_fichier();
    if (!vp.Lecture_ok) fault("the first pattern does not read");
    return vp;
  }();
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vantor::vp;
  vp = started();
  const Shown before = shown();
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const Format& f = formats[static_cast<std::size_t>(tlvr::fuzz::take_choice(text, static_cast<int>(formats.size())))];
  const tlvr::fuzz::Scratch_File input(text, f.extension);
  vp.current_file_name = input.name();
  vp.Num_file_format = f.number;
  vantor::lecture_fichier();
  if (!vp.Lecture_ok) {
    if (shown() != before) fault("a refused file changed the pattern shown or the counters");
    return 0;
  }
  for (int p = 1; p <= vp.Npat && p <= vp.MaxCourbes; ++p)
    for (int i = 1; i <= vp.nombre_de_points(p) && i <= vp.MaxPoints; ++i)
      if (!std::isfinite(vp.X(i, p)) || !std::isfinite(vp.Y(i, p))) fault("a file read gives a point that is no number");
  return 0;
}
