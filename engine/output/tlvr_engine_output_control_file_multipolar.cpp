// The lines of a nuclear-and-magnetic atom with a scattering model of its own
// in the updated control file: the multipolar development (MULT), the p, d
// and f orbitals (DIPO, QUAD, HXAP), the sp-hybrid orbital (DISP) or plain
// form-factor parameters, with the radial exponents and the local frame of
// the model, the SASH lines and the betas of N_type 5.
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

namespace {

// One step of a model block: a comment line (none when empty), then the
// values of `count` slots from `first` with the literal after them, and on
// the next line their codewords.
struct Model_Step {
  std::string_view comment;
  int first;
  int count;
  std::string_view literal;
};

// A model word, its steps, the comment over its exponent line and the
// number of integers that line carries.
struct Model_Block {
  std::string_view word;
  std::vector<Model_Step> steps;
  std::string_view exponent_comment;
  int exponents;
};

const std::vector<Model_Block>& model_blocks() {
  static const std::vector<Model_Block> blocks = {
      {"MULT",
       {{"!   A(00+)   Zed(s1)    B(00+)   Zed(s2)    A(11-)    A(10+)    A(11+)   ", 19, 7, " <-Multipole"},
        {"!   Zed(1)    A(22-)    A(21-)    A(20+)    A(21+)    A(22+)    Zed(2)  ", 26, 7, ""},
        {"!   A(33-)    A(32-)    A(31-)    A(30+)    A(31+)    A(32+)    A(33+) ", 33, 7, ""},
        {"!   Zed(3)    A(44-)    A(43-)    A(42-)    A(41-)    A(40+)    A(41+) ", 40, 7, ""},
        {"!   A(42+)    A(43+)    A(44+)    Zed(4)", 47, 4, ""}},
       "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):",
       6},
      {"DIPO",
       {{"!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)      Zeff", 19, 7, " <- p-orbital"},
        {"", 26, 7, ""}},
       "! Exponent(n) & Radial Model :",
       2},
      {"QUAD",
       {{"!      Occ    A(22+)    A(22-)  Phi(22-)    A(21+)  Phi(21+)    A(21-)", 19, 7, " <- d-orbital"},
        {"! Phi(21-)    A(20+)  Phi(20+)      Zeff", 26, 4, ""}},
       "! Exponent(n) & Radial Model :",
       2},
      {"HXAP",
       {{"!      Occ    A(33+)    A(33-)  Phi(33-)    A(32+)  Phi(32+)    A(32-)", 19, 7, " <- f-orbital"},
        {"! Phi(32-)    A(31+)  Phi(31+)    A(31-)  Phi(31-)    A(30+)  Phi(30+)", 26, 7, ""},
        {"!     Zeff", 33, 1, ""}},
       "! Exponent(n) & Radial Model :",
       2},
      {"DISP",
       {{"!     Occ     A(11+)    A(11-)  Phi(11-)    A(10+)  Phi(10+)    A(00+) ", 19, 7, " <- sp-hybrid orbital"},
        {"! Phi(00+)   Zeff(p)   Zeff(s)", 26, 3, ""}},
       "! Exponents(np, ns) & Radial Model :",
       3},
  };
  return blocks;
}

void slot_pair(Pcr_Text& out, int n, int first, int count, std::string_view literal) {
  const std::string c = std::to_string(count);
  out.put("(" + c + "F10.5,A,/," + c + "F10.2)", Atom_Slots(Atom_Parameters.Atom_Value, n, first, count), literal,
          Atom_Slots(Atom_Parameters.Atom_Code, n, first, count));
}

void local_frame(Pcr_Text& out, const Multipole_Record_Type& r) {
  if (r.Frame_By_Atoms) {
    out.line("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame");
    out.trimmed(r.Frame_Text);
    return;
  }
  out.line("! Angle and axis of rotation matrix to local orthogonal frame");
  out.put("(F8.4,2X,3F8.4)", r.Frame_Angle, r.Frame_Axis);
}

}  // namespace

void Write_Model_Atom_Lines(Pcr_Text& out, int n, Atom_Record_Counters& records) {
  const std::size_t i = zero_based(n);
  const std::string type = text::pad_to(Atom_Parameters.Atom_Type[i], atom_type_width);
  const Model_Block* model = nullptr;
  for (const Model_Block& b : model_blocks())
    if (type == b.word) model = &b;
  if (model) {
    ++records.model;
    // The records were built in reading order; one missing (data not from a
    // reading) is written as the reader's empty record.
    const Multipole_Record_Type record = records.model <= static_cast<int>(Multipole_Records.size())
                                             ? at1(Multipole_Records, records.model)
                                             : Multipole_Record_Type{};
    for (const Model_Step& step : model->steps) {
      if (!step.comment.empty()) out.line(step.comment);
      slot_pair(out, n, step.first, step.count, step.literal);
    }
    out.line(model->exponent_comment);
    out.put("(" + std::to_string(model->exponents) + "I3)",
            std::vector<int>(record.Exponents.begin(), record.Exponents.begin() + model->exponents));
    local_frame(out, record);
  } else {
    slot_pair(out, n, 19, 7, " <-FormFactor");
    slot_pair(out, n, 26, 7, "");
  }
  if (type == "SASH") Write_Sash_Lines(out, records.sash);
  if (Atom_Parameters.N_t[i] == 5) {
    out.line("! Anisotropic displacement parameters (bet11, bet22, bet33, bet12, bet13, bet23)");
    slot_pair(out, n, 13, 6, " <-Betas");
  }
}

}  // namespace tlvr::engine::detail
