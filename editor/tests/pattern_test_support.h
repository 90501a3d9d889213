// What the tests of the pattern dialogs share: the writer's text of the
// model, and the save of the model as x.pcr read back by the engine's
// reader (with empty files for the data files it names, which the reader
// of a multi-pattern file asks for).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "morvet_shell.h"
#include "tlvr_engine_state.h"

namespace editor_test {

inline std::string model_text() {
  std::string why_not;
  return tlvr::editor::Render_Pcr_Model(why_not);
}

inline void save_and_reread() {
  namespace en = tlvr::engine;
  for (int p = 1; p <= en::Dimension_Limits.NPATT; ++p) {
    const std::string name = tlvr::at1(en::Data_Codes, p).empty() ? std::string("x") : tlvr::at1(en::Data_Codes, p);
    for (const std::string& extension : {tlvr::at1(en::Data_Extensions, p), std::string(".dat"), std::string(".int")})
      if (!std::filesystem::exists(name + extension)) std::ofstream(name + extension) << "";
  }
  std::string why_not;
  tlvr::editor::Render_Pcr_Model(why_not);
  ASSERT_TRUE(tlvr::editor::Write_Pcr_Model("x.pcr")) << why_not;
  ASSERT_EQ(tlvr::editor::Read_Pcr_Model("x"), "");
}

}  // namespace editor_test
