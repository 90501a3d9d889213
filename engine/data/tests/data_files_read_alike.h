// The engine's reading of a data file against the library's reader of the
// same format, for the tests of the formats both read.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"
#include "tlvr_powder_patterns.h"

namespace tlvr::engine::test_support {

// Pattern 1 as the engine left it (`engine_read` false: the engine refused
// the file) against the library's reading of `file` by `mode`: the library
// refuses what the engine refused, and reads the same points where the
// engine read them.
inline void expect_the_library_reads_alike(bool engine_read, const std::string& file, const std::string& mode) {
  powder_patterns::Powder_Pattern_Type p;
  powder_patterns::Load_Powder_Pattern(file, p, mode);
  ASSERT_EQ(engine_read, !powder_patterns::Err_Patterns) << powder_patterns::Err_Patterns_Message;
  if (!engine_read) return;
  ASSERT_EQ(p.npoints, at1(Measured_Patterns, 1).NPTS);
  for (int i = 1; i <= p.npoints; ++i) {
    ASSERT_FLOAT_EQ(at1(p.x, i), Pattern_Points.TXV(i, 1)) << i;
    ASSERT_EQ(at1(p.y, i), Pattern_Points.Y(i, 1)) << i;
  }
}

}  // namespace tlvr::engine::test_support
