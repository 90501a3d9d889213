// Loading a numor by instrument: the loaders refuse compressed numors, raise
// the header-only flag for one load and call the instrument's reader.
#include <filesystem>  // path::preferred_separator
#include <string>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_numor_data.h"
#include "tlvr_string_utilities.h"

namespace tlvr::numor_data {

namespace {

constexpr std::string_view compressed_message =
    " Numor file is compressed. Please uncompress the numor before to use this routine";

// The instrument code: the first four characters of the instrument, leading
// blanks removed and upper-cased, without trailing blanks.
std::string instrument_code(std::string_view instrument) {
  const std::size_t first = instrument.find_first_not_of(' ');
  const std::string_view adjusted = first == std::string_view::npos ? std::string_view() : instrument.substr(first);
  return text::cut_to(string_utilities::u_case(adjusted), 4);
}

bool is_blank(std::string_view s) { return text::trimmed_length(s) == 0; }

// Raises header_only for the life of one load when the caller asks for the
// header alone, and lowers it again on every way out of the load.
class Header_Only_Load {
 public:
  explicit Header_Only_Load(bool asked) : raised_(asked) {
    if (raised_) header_only = true;
  }
  ~Header_Only_Load() {
    if (raised_) header_only = false;
  }
  Header_Only_Load(const Header_Only_Load&) = delete;
  Header_Only_Load& operator=(const Header_Only_Load&) = delete;

 private:
  bool raised_;
};

// The readers of each loader, by instrument code, tested in this order.
struct Powder_Reader {
  std::string_view code;
  void (*read)(std::string_view, Powder_Scan_Type&);
};
constexpr Powder_Reader powder_readers[] = {
    {"KX7", Load_Scan_KX7}, {"KW3", Load_Scan_KW3}, {"KV5", Load_Scan_KV5},
    {"KT2", Load_Scan_KT2}, {"KU9", Load_Scan_KU9},
};
// KP1, the frame-file reader, takes the frames and is called apart.
struct Crystal_Reader {
  std::string_view code;
  void (*read)(std::string_view, Crystal_Scan_Type&);
};
constexpr Crystal_Reader crystal_readers[] = {{"KS8", Load_Scan_KS8}, {"KR4", Load_Scan_KR4}, {"KQ6", Load_Scan_KQ6}};

}  // namespace

void Load_Powder_Scan(std::string_view file_name, std::string_view instrument, Powder_Scan_Type& scan,
                      bool only_header) {
  Init_Powder_Scan(scan);
  Init_Err_Numor();
  if (is_blank(file_name) || is_blank(instrument)) return;
  const std::string code = instrument_code(instrument);

  // Only the name part, after the system's last directory separator, tells
  // a compressed numor.
  const std::string_view name = text::trimmed(file_name);
  const std::size_t separator = name.rfind(static_cast<char>(std::filesystem::path::preferred_separator));
  const std::string_view directory_part = separator == std::string_view::npos ? std::string_view() : name.substr(0, separator + 1);
  const std::string_view name_part = separator == std::string_view::npos ? name : name.substr(separator + 1);
  if (name_part.find(".Z") != std::string_view::npos) {
    raise_error(err_numor, err_numor_message, compressed_message);
    return;
  }
  const std::string full_name = std::string(text::trimmed(directory_part)) + std::string(text::trimmed(name_part));

  const Header_Only_Load load(only_header);
  for (const Powder_Reader& reader : powder_readers)
    if (code == reader.code) return reader.read(full_name, scan);
  raise_error(err_numor, err_numor_message,
              " Not Implemented for the Powder Instrument name: " + std::string(text::trimmed(instrument)));
}

void Load_Crystal_Scan(std::string_view file_name, std::string_view instrument, Crystal_Scan_Type& scan,
                       bool only_header, std::optional<std::span<const int>> frames) {
  Init_Err_Numor();
  if (is_blank(file_name) || is_blank(instrument)) return;
  const std::string code = instrument_code(instrument);
  if (file_name.find(".Z") != std::string_view::npos) {
    raise_error(err_numor, err_numor_message, compressed_message);
    return;
  }
  const std::string name(text::trimmed(file_name));
  const Header_Only_Load load(only_header);
  if (code == "KP1") return Load_Scan_KP1(name, scan, frames);
  for (const Crystal_Reader& reader : crystal_readers)
    if (code == reader.code) return reader.read(name, scan);
  raise_error(err_numor, err_numor_message,
              " Not Implemented for the SXTAL Instrument name: " + std::string(text::trimmed(instrument)));
}

}  // namespace tlvr::numor_data
