// The magnetic domains of a phase in the listing and the summary, and the
// header of the domain-contributions file <code>_mdom.hkl into which the
// magnetic structure factors write the share of every domain.
#include <algorithm>  // clamp
#include <string>
#include <string_view>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::to_both;
using detail::to_listing;

namespace {

constexpr int contributions_unit = 30;

// Gives the codeword as the user would know it. Before the codes are decoded the stored cell still
// is that codeword and goes out unchanged; afterwards the parameter number is kept separately in
// Population_Number, and the two are put together again by Encode_Codeword.
float population_codeword(const Magnetic_Domain_Set_Type& s, int d, int which) {
  const float cell = s.Population_Code[static_cast<std::size_t>(d)][static_cast<std::size_t>(which)];
  if (!Codeword_State.Codes_Decoded) return cell;
  return Encode_Codeword(s.Population_Number[static_cast<std::size_t>(d)][static_cast<std::size_t>(which)], cell);
}

// Shared by the listing and the contributions file, so both show a domain in the same layout. The
// index d counts from 0 while the printed number counts from 1: d = 0 appears as domain 1. A
// chiral set has two populations and two codes per domain, otherwise only element 0 is used.
std::string population_line(const Magnetic_Domain_Set_Type& s, int d) {
  const auto& pop = s.Population[static_cast<std::size_t>(d)];
  if (s.Chirality)
    return fio::fmt_apart("(A,I2,A,2F12.4,A,2F12.4)", "      Matrix of Magnetic Domain #:", d + 1,
                          " -> Populations: ", pop[0], pop[1], "  Codes:", population_codeword(s, d, 0),
                          population_codeword(s, d, 1));
  return fio::fmt_apart("(A,I2,A,F12.4,A,F12.4)", "      Matrix of Magnetic Domain #:", d + 1,
                        " -> Population: ", pop[0], "  Code:", population_codeword(s, d, 0));
}

// Row r of the matrix of domain d, indented by 20 blanks. The caller chooses the translation
// column: the listing always passes false, the contributions file passes s.Translated.
std::string matrix_row(const Magnetic_Domain_Set_Type& s, int d, int r, bool with_translation) {
  const auto& m = s.Domain_Rotation[static_cast<std::size_t>(d)][static_cast<std::size_t>(r)];
  if (!with_translation) return std::string(20, ' ') + fio::fmt_apart("(3I4)", m[0], m[1], m[2]);
  return std::string(20, ' ') +
         fio::fmt_apart("(3I4,F8.4)", m[0], m[1], m[2],
                        s.Domain_Translation[static_cast<std::size_t>(d)][static_cast<std::size_t>(r)]);
}

void write_contributions_header(int ph, const Magnetic_Domain_Set_Type& s, int domains) {
  const int u = contributions_unit;
  // The flag tells whether this run has begun the file, the unit whether it is still open. Both
  // are needed: a unit closed in between is opened again in append mode, so the blocks already
  // written stay.
  if (!Domain_Contributions_Started || !fio::is_unit_open(u)) {
    const std::string name = std::string(text::trimmed(Control_Code)) + "_mdom.hkl";
    // The first block of a run starts the file; later blocks (other phases,
    // other patterns) follow it.
    const fio::Open_Mode mode = Domain_Contributions_Started ? fio::Open_Mode::append : fio::Open_Mode::write;
    // With status replace the first opening discards a file left by an earlier run; a reopening
    // takes the file as it stands.
    if (fio::open_unit(u, name, mode, Domain_Contributions_Started ? fio::File_Status::unknown : fio::File_Status::replace) != 0) {
      Stop_Warning_Box(" => Error opening the file of domain contributions: " + name, 1);
      // The flag stays false here, so the next call tries to start the file afresh rather than
      // append to it.
      return;
    }
    Domain_Contributions_Started = true;
  }
  fio::write_record(u, fio::fmt("(A,I2)",
                                " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:",
                                ph));
  fio::write_record(u, " => Calculations displayed only for the first cycle");
  std::string_view heading =
      "  = h      k      l      F2mag                  F2-for each domain                    =";
  // Only the heading text is exchanged; it is written further down, after the matrices. Pointing
  // the view at either literal is sound because string literals live as long as the program.
  if (s.Chirality) {
    fio::write_record(u, "  => Chirality domains are included for this phase");
    heading = "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =";
  }
  for (int d = 0; d < domains; ++d) {
    fio::write_record(u, population_line(s, d));
    for (int r = 0; r < 3; ++r) fio::write_record(u, matrix_row(s, d, r, s.Translated));
  }
  const std::string signs = "  " + std::string(85, '=');
  fio::write_record(u, "   ");
  fio::write_record(u, signs);
  fio::write_record(u, text::trimmed(heading));
  fio::write_record(u, signs);
  // The column heading is as long as the domains need: 24 chiral domains
  // pass the 132 characters of a line buffer.
  std::string columns(31, ' ');
  // Each label is 10 characters wide, 8 of text and 2 of number, after a margin of 31. Three
  // chiral domains thus give 31 + 30 + 30 = 91 characters, with all the D columns before the Ch
  // columns.
  for (int d = 1; d <= domains; ++d) columns += "      D:" + fio::fmt("(I2)", d);
  if (s.Chirality)
    for (int d = 1; d <= domains; ++d) columns += "     Ch:" + fio::fmt("(I2)", d);
  fio::write_record(u, text::trimmed(columns));
}

}  // namespace

void Echo_Magnetic_Domains(int ph, int n) {
  const int set = at1(Phase_Commands, ph).Domain_Set;
  // A phase whose set number lies outside 1..Max_Domain_Sets has no domains to show; leaving here
  // also keeps the index of the next line inside the table.
  if (set < 1 || set > Max_Domain_Sets) return;
  const Magnetic_Domain_Set_Type& s = at1(Magnetic_Domain_Sets, set);
  // The count is held to the table size, and the same clamped number is handed to the file header,
  // so both outputs cover the same domains.
  const int domains = std::clamp(s.Domain_Count, 0, Max_Domains);
  to_both(fio::fmt_apart("(A,I2)", " => Magnetic Domains read for phase:", ph));
  if (s.Chirality) to_listing("    Chirality domains are included for this phase");
  for (int d = 0; d < domains; ++d) {
    to_listing(population_line(s, d));
    for (int r = 0; r < 3; ++r) to_listing(matrix_row(s, d, r, false));
  }
  // The file header is written only for patterns with Hkl equal to 10, and after the listing
  // block, though neither depends on text written by the other.
  if (Pattern_Slot(n).Hkl == 10) write_contributions_header(ph, s, domains);
}

}  // namespace tlvr::engine
