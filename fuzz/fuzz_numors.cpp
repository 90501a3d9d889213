// The numor readers: the block parsers over the lines of a numor, and the
// powder and single-crystal instrument loaders over a numor file. The first
// byte chooses the instrument.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_fuzz_input.h"
#include "tlvr_numor_data.h"

namespace nd = tlvr::numor_data;

namespace {

// Locate_Blocks has to run before the loop: block_place is given no lines, only a kind and an
// occurrence, so it can answer only from places already stored.
void parse_blocks(const std::vector<std::string>& lines) {
  const int n = static_cast<int>(lines.size());
  nd::Count_Blocks(lines, n);
  nd::Locate_Blocks(lines, n);
  for (const auto kind : {nd::Block_Kind::R, nd::Block_Kind::A, nd::Block_Kind::S, nd::Block_Kind::F,
                          nd::Block_Kind::I, nd::Block_Kind::J, nd::Block_Kind::V}) {
    // Three occurrences are asked for whatever the text holds, so the parsers also get the place
    // reported for a block that is absent. Seven kinds make 21 parses per input.
    for (int occurrence = 1; occurrence <= 3; ++occurrence) {
      const auto place = nd::block_place(kind, occurrence);
      const int start = place.marker;
      const int end = place.last;
      // Declared inside the loop, so no parse sees the numbers or text of the one before.
      int a = 0, b = 0, c = 0, d = 0, e = 0;
      std::string text;
      switch (kind) {
        case nd::Block_Kind::R: nd::Parse_Block_R(lines, start, end, a, b); break;
        case nd::Block_Kind::A: nd::Parse_Block_A(lines, start, end, a, text, 400); break;
        case nd::Block_Kind::S: nd::Parse_Block_S(lines, start, end, a, b, c, d, e); break;
        case nd::Block_Kind::F: nd::Parse_Block_F(lines, start, end); break;
        case nd::Block_Kind::I: nd::Parse_Block_I(lines, start, end); break;
        case nd::Block_Kind::J: nd::Parse_Block_J(lines, start, end); break;
        // Stands for V alone, the one kind of the list without its own case.
        default: nd::Parse_Block_V(lines, start, end); break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  static constexpr std::array<std::string_view, 11> instruments{
      "", "KX7", "KW3", "KV5", "KT2", "KU9", "KS8", "KR4", "KQ6", "KP1", "INFO"};
  // Choice 0 leads to parse_blocks, 1 to 9 to an instrument loader and 10 to Load_Numor_Info_KU9.
  const std::string_view instrument = instruments[tlvr::fuzz::take_choice(text, 11)];
  nd::Init_Err_Numor();
  if (instrument.empty()) {
    parse_blocks(tlvr::fuzz::split_lines(text));
  } else {
    const tlvr::fuzz::Scratch_File file(text, ".dat");
    // Must come before the test of the second letter: the N of "INFO" is not among the powder
    // letters, so it would end in the single-crystal branch, where S, R, Q and P belong.
    if (instrument == "INFO") {
      nd::Numor_Info_Type info;
      nd::Load_Numor_Info_KU9(file.name(), info);
    } else if (instrument[1] == 'X' || instrument[1] == 'W' || instrument[1] == 'V' || instrument[1] == 'T' ||
               instrument[1] == 'U') {
      nd::Powder_Scan_Type scan;
      nd::Load_Powder_Scan(file.name(), instrument, scan);
    } else {
      nd::Crystal_Scan_Type scan;
      nd::Load_Crystal_Scan(file.name(), instrument, scan);
      // Reads the same file a second time, whether or not the loader succeeded.
      if (instrument == "KP1") {
        int header_lines = 0, frame_lines = 0;
        nd::Count_Frame_Lines(file.name(), header_lines, frame_lines);
      }
    }
  }
  nd::Init_Err_Numor();
  return 0;
}
