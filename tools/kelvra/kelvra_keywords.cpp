// The keyword lines of kelvra's QZF file, and the QZF file written for the
// user from a CIF input.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "kelvra.h"
#include "kelvra_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"

namespace kelvra {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

bool begins(std::string_view key, std::string_view word) { return key.substr(0, word.size()) == word; }

// A stored list line: left-adjusted, cut to 80 characters, trailing blanks
// dropped.
std::string list_line(std::string_view text) {
  return tlvr::text::cut_to(tlvr::text::stripped(text), command_width);
}

// The text after the first blank of the key copy, taken from `source` (the
// key copy itself, or the line in the case of the file).
std::string after_first_blank(std::string_view key, std::string_view source) {
  const std::size_t blank = key.find(' ');
  return blank == std::string_view::npos ? std::string() : list_line(text_from(source, blank + 1));
}

// The valence of an upper-case ion: the number after its "+", or the signed
// number from its "-" on; a failed read leaves it as it was.
void read_valence(std::string_view ion, float& valence) {
  fio::Runtime_Error_Kept kept;
  float value = 0.0f;
  if (const std::size_t plus = ion.find('+'); plus != std::string_view::npos) {
    if (fio::read_list(text_from(ion, plus + 1), value) == 0) valence = value;
  } else if (const std::size_t minus = ion.find('-'); minus != std::string_view::npos) {
    if (fio::read_list(text_from(ion, minus), value) == 0) valence = value;
  }
}

}  // namespace

void Read_Map_Line(std::string_view key) {
  const std::string_view values = text_from(key, 4);
  {
    fio::Runtime_Error_Kept kept;
    std::string ion;
    int na = 0, nb = 0, nc = 0;
    float drmax = 0.0f, delta = Run.delta;
    if (fio::read_list(values, na, nb, nc, ion, drmax, delta) == 0 ||
        fio::read_list(values, na, nb, nc, ion, drmax) == 0) {
      Run.na = na;
      Run.nb = nb;
      Run.nc = nc;
      Run.Test_Ion = ion;
      Run.drmax = drmax;
      Run.delta = delta;
    } else {
      Run.na = Run.nb = Run.nc = 32;
      Run.Test_Ion.clear();
      Run.drmax = 4.0f;
    }
  }
  Run.Test_Ion = su::u_case(pad_to(Run.Test_Ion, ion_width));
  std::string symbol(2, ' ');
  tlvr::scattering_chemistry::element_symbol_of(Run.Test_Ion, symbol);
  Run.test_ion_symbol = su::u_case(pad_to(symbol, 2));
  read_valence(Run.Test_Ion, Run.test_ion_valence);
  if (begins(key, "MAP"))
    Run.sum_map = true;
  else
    Run.energy_map = true;
}

void Scan_Kelvra_Keywords(const tlvr::structure_files::File_Lines_Type& lines) {
  const int n = std::min<int>(lines.nlines, static_cast<int>(lines.line.size()));
  for (int i = 0; i < n; ++i) {
    const std::string line = su::left_adjusted(pad_to(lines.line[static_cast<std::size_t>(i)], line_width));
    const std::string key = su::u_case(line);
    if (begins(key, "TITL")) {
      Run.title = std::string(trimmed(text_from(key, 5)));
    } else if (begins(key, "BVPAR")) {
      Run.bvpar.push_back(after_first_blank(key, key));
    } else if (begins(key, "PXT_CMD")) {
      Run.pxt_cmd.push_back(after_first_blank(key, line));
    } else if (begins(key, "BVELPAR")) {
      Run.bvelpar.push_back(after_first_blank(key, key));
    } else if (begins(key, "DMAX")) {
      // The distance limit, then the angle limit; a line with one number
      // gives the distance and no angles. A line whose first number cannot
      // be read stops the run: a silent default would list other distances
      // than the ones asked for.
      fio::Runtime_Error_Kept kept;
      const std::string_view values = text_from(key, 4);
      float dmax = 0.0f, dangle = 0.0f;
      if (fio::read_list(values, dmax, dangle) == 0) {
        Run.dmax = dmax;
        Run.dangle = dangle;
      } else if (dmax = 0.0f; fio::read_list(values, dmax) == 0 &&
                                tlvr::text::stripped(values).find_first_of(" ,") == std::string_view::npos) {
        Run.dmax = dmax;
        Run.dangle = 0.0f;
      } else if (Run.keyword_error.empty()) {
        Run.keyword_error = " => Line " + std::to_string(i + 1) + " of the input file, \"" +
                            std::string(trimmed(lines.line[static_cast<std::size_t>(i)])) +
                            "\": the distance and angle limits of DMAX cannot be read";
      }
      // A distance limit of 0 or below lists nothing: the run would end with
      // an empty table that reads as a perfect structure.
      if (!(Run.dmax > 0.0f) && Run.keyword_error.empty())
        Run.keyword_error = " => Line " + std::to_string(i + 1) + " of the input file, \"" +
                            std::string(trimmed(lines.line[static_cast<std::size_t>(i)])) +
                            "\": the distance limit of DMAX must be above 0 (it lists the distances up to it)";
    } else if (begins(key, "SOFTBVS")) {
      Run.softbvs = true;
    } else if (begins(key, "TOL")) {
      fio::Runtime_Error_Kept kept;
      float tol = 0.0f;
      Run.tol = fio::read_list(text_from(key, 3), tol) == 0 && tol >= 0.001f ? tol : 30.0f;
    } else {
      if (begins(key, "DISTAN")) Run.distances = true;
      if (begins(key, "RESTR")) Run.restraints = true;
      if (begins(key, "OUTMAP")) {
        Run.map_output = true;
        if (key.find("GORV") != std::string::npos) Run.map_gorv = true;
      }
      if (begins(key, "MAP ") || begins(key, "BVEL"))
        Read_Map_Line(key);
      else if (begins(key, "VDIST"))
        Run.distortion = true;
    }
  }
}

std::string generated_qzf_name(std::string_view code) {
  // Beside the CIF: the code's directory, the fixed name.
  return (std::filesystem::path(std::string(code)).parent_path() / "QZF_file.qzf").string();
}

void Write_Qzf_From_Cif(const tlvr::crystal_metrics::Cell_Type& cell,
                        const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group,
                        const tlvr::atom_lists::Structure_Atom_List_Type& atoms) {
  const std::string name = generated_qzf_name(Run.code);
  int unit = 0;
  su::get_logunit(unit);
  if (unit < 1 || fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::write_record(console_unit, " => The file " + name + " cannot be written");
    return;
  }
  fio::write_record(unit, "Title  QZF-file generated from CIF file: " + Run.code + ".cif");
  tlvr::structure_files::Write_QZF(unit, cell, group, atoms);
  fio::close_unit(unit);
  fio::write_record(console_unit, " => A QZF-file has been generated from CIF -> " + name);
  fio::write_record(console_unit, "    This file may be used to add instructions for KELVRA");
}

}  // namespace kelvra
