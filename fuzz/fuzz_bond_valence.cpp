// User lines of bond-valence and bond-valence-energy parameters, read for a
// configuration of two cations and two anions: with the tables of the
// species first, then on their own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tlvr_bond_valence.h"
#include "tlvr_fuzz_input.h"

namespace bv = tlvr::bond_valence;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = tlvr::fuzz::split_lines(tlvr::fuzz::as_text(data, size));
  bv::Bond_Valence_Config_Type config;
  config.num_cations = 2;
  config.num_anions = 2;
  config.num_species = 4;
  config.species = {"FE+3", "NA+1", "O-2", "F-1"};
  config.radius = {0.64f, 0.95f, 1.4f, 1.36f};
  bv::init_err_bond_valence();
  bv::Set_Species_BV_Params(config, lines);
  bv::init_err_bond_valence();
  bv::Set_User_BV_Params(config, lines);
  bv::init_err_bond_valence();
  bv::Set_Species_BVEL_Params(config, lines);
  bv::init_err_bond_valence();
  bv::Set_User_BVEL_Params(config, lines);
  bv::init_err_bond_valence();
  return 0;
}
