// fourier over the bytes as one of the files it reads, chosen by the first
// byte: 0 the Fourier input file, 1 the reflection file, 2 the atoms file
// (each read into the job with the coefficients formed), 3 the densities of
// a maximum-entropy file of a fixed 8 x 8 x 8 half cell, completed by the
// symmetry. The messages go into a listing held in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fourier.h"
#include "tlvr_fortran_io.h"
#include "tlvr_fuzz_input.h"

namespace {

constexpr int input_unit = 701;
constexpr int listing_unit = 702;

// The input file's steps of a run, up to the map of a maximum-entropy file.
void run_input(const std::string& input_text) {
  namespace fio = tlvr::fortran_io;
  fio::Unit_Redirect console(6);
  fio::Unit_Redirect in(input_unit, input_text);
  fio::Unit_Redirect listing(listing_unit);
  fourier::Init_Fourier_Data();
  fourier::Fourier_Job.input_file = "fuzz.inp";
  fourier::input_unit = input_unit;
  fourier::listing_unit = listing_unit;
  fourier::Read_Fourier_Input();
  if (!fourier::Fourier_Error) fourier::Read_Fourier_Reflections();
  if (!fourier::Fourier_Error && !fourier::Fourier_Job.use_mem_density) fourier::Set_Fourier_Coefficients();
  if (!fourier::Fourier_Error && fourier::Fourier_Job.use_mem_density) fourier::Read_Mem_Density();
  fourier::input_unit = 0;
  fourier::listing_unit = 0;
  fourier::Close_Fourier_Files();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  const int choice = tlvr::fuzz::take_choice(text, 4);
  const std::string job = "cell 6 7 8 90 100 90\nspgr P 1 21/c 1\nfour fobs\n";
  if (choice == 0) {
    run_input(std::string(text));
  } else if (choice == 1) {
    const tlvr::fuzz::Scratch_File reflections(text, ".fou");
    run_input(job + "form h k l fo fc ph a b si\nfile fou " + reflections.name() + "\n");
  } else if (choice == 2) {
    const tlvr::fuzz::Scratch_File reflections("1 0 0 10 9 30\n0 1 1 6 7 120\n", ".fou");
    const tlvr::fuzz::Scratch_File atoms(text, ".atm");
    run_input(job + "file fou " + reflections.name() + "\nfile atom " + atoms.name() + "\n");
  } else {
    const std::string header = "fuzz\n   8   8   8\n 0.000 0.500\n 0.000 1.000\n 0.000 1.000\nvalues\n";
    const tlvr::fuzz::Scratch_File densities(header + std::string(text), ".den");
    run_input("cell 10 10 10 90 90 90\nspgr P -1\nfour fobs mem " + densities.name() + "\n");
  }
  return 0;
}
