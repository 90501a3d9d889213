// The engine's merge of a pattern's Fourier file into unique reflections:
// the bytes as the Fourier file x1.fou of pattern 1, open on unit 9 as the
// final output leaves it, merged by the equivalences of phase 1 in a scratch
// folder. The first byte chooses the phase and the job of pattern 1: '0' P 1
// with X-rays (Friedel pairs apart), '1' P 1 21/c 1 with neutrons, '2'
// P m -3 m with neutrons.
//
// Besides surviving, the merge must keep its promise: either it writes the
// listing x.mrg and rewrites the Fourier file with one line of 52 columns per
// unique reflection, at most one per line read, or it refuses the file and
// leaves it byte for byte as it was, with no listing. A breach aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"
#include "tlvr_one_based.h"

namespace engine = tlvr::engine;
namespace fio = tlvr::fortran_io;

namespace {

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const int variant = tlvr::fuzz::take_choice(text, 3);
  engine::test_support::Engine_Test_State state;
  engine::test_support::Scratch_Directory folder;
  engine::Dimension_Limits = engine::Dimension_Limits_Type{1, 40, 20, 10, 10};
  engine::Allocate_Engine_Arrays();
  engine::Control_Code = "x";
  engine::Run_Flags.Nph = 1;
  static const char* const groups[] = {"P 1", "P 1 21/c 1", "P m -3 m"};
  tlvr::crystallographic_symmetry::set_spacegroup(groups[variant], tlvr::at1(engine::Phase_Space_Group, 1));
  tlvr::crystal_metrics::set_crystal_cell({5.2f, variant == 2 ? 5.2f : 6.1f, variant == 2 ? 5.2f : 7.3f},
                                         {90.0f, variant == 1 ? 104.0f : 90.0f, 90.0f},
                                         tlvr::at1(engine::Phase_Cell, 1));
  engine::Pattern_Slot(1).Job = variant == 0 ? 0 : 1;

  const std::filesystem::path fourier = folder.path() / "x1.fou";
  {
    std::ofstream out(fourier, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const std::string before = contents(fourier);
  if (fio::open_unit(9, fourier.string(), fio::Open_Mode::append, fio::File_Status::old) != 0) std::abort();
  engine::Run_Until_Stop([] { engine::Write_Mrg_File(9, 1); });
  fio::close_unit(9);

  const std::string after = contents(fourier);
  if (std::filesystem::exists(folder.path() / "x.mrg")) {
    const std::vector<std::string> read = tlvr::fuzz::split_lines(before);
    const std::vector<std::string> merged = tlvr::fuzz::split_lines(after);
    if (merged.size() > read.size()) std::abort();
    for (const std::string& line : merged)
      if (line.size() != 52) std::abort();
  } else if (after != before) {
    std::abort();
  }
  engine::Deallocate_Engine_Arrays();
  return 0;
}
