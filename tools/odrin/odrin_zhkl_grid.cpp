// The reciprocal-space grid of single-crystal numors: a console dialogue for
// the box and its divisions, the pixels of every frame accumulated by their
// (h, k, l), isolated empty cells filled from their neighbours, and the grid
// file "Z_hkl_<first>_<last>.bin".
#include <algorithm>
#include <cmath>  // lround
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "odrin.h"
#include "odrin_internal.h"
#include "tlvr_binary_records.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace odrin {

namespace nd = tlvr::numor_data;
namespace dg = tlvr::diffractometer_geometry;
namespace fio = tlvr::fortran_io;
using detail::nint;
using detail::six_digits;

namespace {

using Vec3 = std::array<float, 3>;

// Upper bound for one float array of the grid, at 4 bytes a cell. The accumulation holds a second
// array of the same size, and the filling a temporary third, so the memory in use reaches about
// three times this figure.
constexpr double largest_grid_bytes = 5.0e8;

// Plain product of the inverse UB matrix with a vector. The matrix is shared state of the numor
// module, so it must belong to the crystal in hand before any pixel is converted.
Vec3 hkl_of(const Vec3& z1) {
  Vec3 h{};
  for (std::size_t i = 0; i < 3; ++i)
    h[i] = nd::Current_UB_Inv[i][0] * z1[0] + nd::Current_UB_Inv[i][1] * z1[1] + nd::Current_UB_Inv[i][2] * z1[2];
  return h;
}

// The pixel is given as vertical index first, then horizontal, both counted from 1 like the frame.
// Swapping the two compiles without complaint, since all are ints.
Vec3 pixel_hkl(int iv, int ih, int frame, const nd::Crystal_Scan_Type& numor) {
  Vec3 z1{};
  dg::Detector_Pixel_Vector(iv, ih, frame, numor, z1);
  return hkl_of(z1);
}

// The callers ask again after `unreadable` but give up after `ended`. Without the distinction a
// closed input would make their loops repeat the question forever.
enum class Answer { read, unreadable, ended };

// One answer of the dialogue: `count` numbers in free format (blanks or
// commas between them).
template <class T>
Answer ask(std::string_view prompt, std::array<T, 3>& values) {
  fio::write_text_no_advance(console_unit, prompt);
  fio::flush_unit(console_unit);
  std::string line;
  if (fio::read_record(keyboard_unit, line) != 0) return Answer::ended;
  std::replace(line.begin(), line.end(), ',', ' ');
  std::istringstream words(line);
  std::array<T, 3> v{};
  // The numbers go into a local array first, so `values` keeps its old content unless all three
  // were read. Anything after the third number is not looked at.
  if (!(words >> v[0] >> v[1] >> v[2])) return Answer::unreadable;
  values = v;
  return Answer::read;
}

void say(std::string_view line) { fio::write_record(console_unit, line); }

void end_of_dialogue() { say(" => The input ended before the grid was defined: no grid file is written"); }

}  // namespace

// Gives each interior cell below 0.001 the mean of its six face neighbours. Empty neighbours count
// as zeros: three at 6 and three at 0 give 3. Cells on the outer faces stay as they are, and a
// grid whose size does not match the divisions is left untouched.
void Fill_Empty_Interior_Cells(std::vector<float>& grid, const std::array<int, 3>& divisions) {
  const std::size_t n1 = static_cast<std::size_t>(std::max(divisions[0], 0));
  const std::size_t n2 = static_cast<std::size_t>(std::max(divisions[1], 0));
  const std::size_t n3 = static_cast<std::size_t>(std::max(divisions[2], 0));
  if (grid.size() != n1 * n2 * n3) return;
  // Indices count from 1 and h runs fastest. With n1 = n2 = 10, cell(2, 3, 1) is 1 + 10 * 2 = 21.
  const auto cell = [&](std::size_t h, std::size_t k, std::size_t l) { return (h - 1) + n1 * ((k - 1) + n2 * (l - 1)); };
  // Only the averaged values are read: a filled cell never feeds its neighbours.
  const std::vector<float> averaged = grid;
  // From 2 to n - 1 in each direction, so that all six neighbours exist. With fewer than three
  // divisions along an axis nothing is filled.
  for (std::size_t l = 2; l < n3; ++l)
    for (std::size_t k = 2; k < n2; ++k)
      for (std::size_t h = 2; h < n1; ++h)
        if (averaged[cell(h, k, l)] < 0.001f)
          grid[cell(h, k, l)] = (averaged[cell(h - 1, k, l)] + averaged[cell(h + 1, k, l)] + averaged[cell(h, k - 1, l)] +
                                 averaged[cell(h, k + 1, l)] + averaged[cell(h, k, l - 1)] + averaged[cell(h, k, l + 1)]) /
                                6.0f;
}

bool Write_Zhkl_Grid(const std::vector<nd::Crystal_Scan_Type>& numors, int n_numors) {
  const int n = std::min(n_numors, static_cast<int>(numors.size()));
  if (n < 1) {
    say(" => No numors for the grid: no grid file is written");
    return false;
  }
  std::array<float, 6> direct{}, reciprocal{};
  dg::Write_UB_Info(nd::Current_UB, std::nullopt, &direct, &reciprocal);
  say(fio::fmt("(A,3F10.4,3F8.2)", " => Cell parameters: ", std::span<const float>(direct).first(3),
               std::span<const float>(direct).subspan(3)));

  const int nh = dg::Area_Detector_Parameters.nh;
  const int nv = dg::Area_Detector_Parameters.nv;
  // The range offered to the user starts from the limits stored in the first numor and is widened
  // by the detector corners in the first and last frame of every numor used.
  Vec3 rmin = numors.front().hkl_min;
  Vec3 rmax = numors.front().hkl_max;
  for (int k = 0; k < n; ++k) {
    const nd::Crystal_Scan_Type& s = numors[static_cast<std::size_t>(k)];
    const int nf = s.n_frames;
    const int corners[8][3] = {{1, 1, 1}, {1, nh, 1}, {nv, 1, 1}, {nv, nh, 1},
                               {1, 1, nf}, {1, nh, nf}, {nv, 1, nf}, {nv, nh, nf}};
    for (const auto& c : corners) {
      const Vec3 h = pixel_hkl(c[0], c[1], c[2], s);
      for (std::size_t i = 0; i < 3; ++i) {
        rmin[i] = std::min(rmin[i], h[i]);
        rmax[i] = std::max(rmax[i], h[i]);
      }
    }
  }

  Vec3 bmin{}, bmax{};
  // Any refusal starts again from the lower corner, so the two corners accepted at the end always
  // come from the same round.
  for (;;) {
    say("");
    say(fio::fmt("(A,3F8.3,A,3F8.3,A)", " => HKL range, hmin=(", rmin, ")   hmax=(", rmax, ")"));
    Answer a = ask(" => Enter (h,k,l)min: ", bmin);
    if (a == Answer::read) a = ask(" => Enter (h,k,l)max: ", bmax);
    if (a == Answer::ended) return end_of_dialogue(), false;
    if (a == Answer::unreadable) {
      say(" => Warning! Three numbers are needed for the box, please enter it again");
      continue;
    }
    bool inside = true;
    for (std::size_t i = 0; i < 3; ++i)
      if (bmin[i] < rmin[i] || bmin[i] > rmax[i] || bmax[i] < rmin[i] || bmax[i] > rmax[i]) inside = false;
    if (!inside) {
      say(" => Warning! given hmin,hmax out of range!");
      continue;
    }
    // Equal bounds are refused too: they would make a step of zero, by which the binning divides.
    bool ordered = true;
    for (std::size_t i = 0; i < 3; ++i)
      if (!(bmin[i] < bmax[i])) ordered = false;
    if (!ordered) {
      say(" => Warning! All hmin components have to be lower than hmax components!");
      continue;
    }
    break;
  }

  std::array<int, 3> nd3{};
  for (;;) {
    const Answer a = ask(" => Enter the number of divisions for h,k and l: ", nd3);
    if (a == Answer::ended) return end_of_dialogue(), false;
    if (a == Answer::unreadable || nd3[0] <= 0 || nd3[1] <= 0 || nd3[2] <= 0) {
      say(" => Warning! Three numbers of divisions above 0 are needed, please enter them again");
      continue;
    }
    // The leading 4.0 makes the whole product a double, so large divisions cannot overflow an int
    // here. 500 x 500 x 500 gives exactly 5.0e8 and passes, 501 x 500 x 500 does not.
    if (4.0 * nd3[0] * static_cast<double>(nd3[1]) * nd3[2] > largest_grid_bytes) {
      say(" => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...");
      continue;
    }
    break;
  }
  Vec3 steps{};
  for (std::size_t i = 0; i < 3; ++i) steps[i] = (bmax[i] - bmin[i]) / static_cast<float>(nd3[i]);
  say("    Number of divisions : " + fio::list_record(nd3[0], nd3[1], nd3[2]));
  say("        h-steps(r.l.u.) : " + fio::list_record(steps[0], steps[1], steps[2]));
  say("      h-steps(1/angstr) : " +
      fio::list_record(steps[0] * reciprocal[0], steps[1] * reciprocal[1], steps[2] * reciprocal[2]));

  const std::size_t n1 = static_cast<std::size_t>(nd3[0]), n2 = static_cast<std::size_t>(nd3[1]),
                    n3 = static_cast<std::size_t>(nd3[2]);
  // Must keep the same layout as the index in Fill_Empty_Interior_Cells, which receives this grid.
  const auto cell = [&](std::size_t j1, std::size_t j2, std::size_t j3) { return (j1 - 1) + n1 * ((j2 - 1) + n2 * (j3 - 1)); };
  std::vector<float> grid(n1 * n2 * n3, 0.0f), hits(n1 * n2 * n3, 0.0f);
  for (int k = 0; k < n; ++k) {
    const nd::Crystal_Scan_Type& s = numors[static_cast<std::size_t>(k)];
    for (int f = 1; f <= s.n_frames; ++f) {
      int p = 0;
      for (int ih = 1; ih <= nh; ++ih)
        for (int iv = 1; iv <= nv; ++iv) {
          // Counts are stored by a running pixel number with the vertical index fastest. It
          // advances before any `continue`, otherwise a skipped pixel would shift all those after
          // it.
          ++p;
          if (!s.counts.holds(p, f)) continue;
          const float w = std::trunc(s.counts(p, f));
          const Vec3 h = pixel_hkl(iv, ih, f, s);
          std::array<int, 3> j{};
          bool inside = true;
          for (std::size_t i = 0; i < 3; ++i) {
            // Rounding centres cell j on bmin + j * step. With bmin 0 and step 0.02, h = 0.047
            // gives 2.35 and so cell 2, while h = 0.005 gives 0 and is dropped.
            j[i] = nint((h[i] - bmin[i]) / steps[i]);
            if (j[i] < 1 || j[i] > nd3[i]) inside = false;
          }
          if (!inside) continue;
          const std::size_t c = cell(static_cast<std::size_t>(j[0]), static_cast<std::size_t>(j[1]), static_cast<std::size_t>(j[2]));
          hits[c] += 1.0f;
          grid[c] += w;
        }
    }
  }
  // Turns sums into means per contributing pixel, whatever number of frames or numors reached the
  // cell. Cells without a hit stay 0, which avoids 0/0 and lets the filling recognise them.
  for (std::size_t c = 0; c < grid.size(); ++c)
    if (hits[c] != 0.0f) grid[c] /= hits[c];
  Fill_Empty_Interior_Cells(grid, nd3);

  const std::string name = "Z_hkl_" + six_digits(numors.front().numor) + "_" +
                           six_digits(numors[static_cast<std::size_t>(n - 1)].numor) + ".bin";
  // An existing file for the same first and last numor is replaced.
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  const std::string title = tlvr::text::pad_to("Z_HKL Binary File", 80);
  out.write(title.data(), static_cast<std::streamsize>(title.size()));
  tlvr::binary_records::Record_Writer writer(out);
  writer.fields(100.0f * reciprocal[0], 100.0f * reciprocal[1], 100.0f * reciprocal[2], reciprocal[3], reciprocal[4],
                nd3[0], nd3[1], nd3[2]);
  // Values follow in storage order, h fastest, so a reader needs the three divisions written just
  // before to find a cell.
  for (const float v : grid) writer.fields(v);
  return true;
}

}  // namespace odrin
