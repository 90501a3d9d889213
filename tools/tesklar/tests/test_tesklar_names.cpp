// File names of tesklar: completion of the input and output names, the
// command line and the prompts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tesklar.h"
#include "tlvr_fortran_io.h"

namespace {

// The two names follow different rules. The input keeps any name whose file part has a dot and
// otherwise gains .qzf, while the output is cut at the first dot of its file part before .tpcr is
// added. An empty output starts from the input name, so a.b.qzf stays as it is and gives a.tpcr.
TEST(TesklarNames, InputAndOutputNamesAreCompleted) {
  struct Case {
    const char* input;
    const char* output;
    const char* full_input;
    const char* full_output;
  };
  for (const Case& c : std::vector<Case>{{"benz", "", "benz.qzf", "benz.tpcr"},
                                         {"benz.dat", "", "benz.dat", "benz.tpcr"},
                                         {"benz", "out.txt", "benz.qzf", "out.tpcr"},
                                         {"benz", "out", "benz.qzf", "out.tpcr"},
                                         {"a.b.qzf", "", "a.b.qzf", "a.tpcr"},
                                         {"x.y.z", "", "x.y.z", "x.tpcr"},
                                         {"Benz", "OUT.Lis", "Benz.qzf", "OUT.tpcr"},
                                         {"x.tpcr", "", "x.tpcr", "x.tpcr"},
                                         // Only a dot of the file part counts.
                                         {"../run.1/benz", "", "../run.1/benz.qzf", "../run.1/benz.tpcr"},
                                         {"run.1/a.b", "", "run.1/a.b", "run.1/a.tpcr"},
                                         {"benz", "../out.d/res", "benz.qzf", "../out.d/res.tpcr"}}) {
    // The call rewrites both strings in place, so each case is copied first.
    std::string input = c.input, output = c.output;
    tesklar::complete_file_names(input, output);
    EXPECT_EQ(input, c.full_input) << c.input << " " << c.output;
    EXPECT_EQ(output, c.full_output) << c.input << " " << c.output;
  }
}

TEST(TesklarNames, CommandLineAndPrompts) {
  tesklar::Get_File_Names({"benz", "out.txt"});
  EXPECT_FALSE(tesklar::Arg_Error);
  EXPECT_EQ(tesklar::Input_File, "benz.qzf");
  EXPECT_EQ(tesklar::Output_File, "out.tpcr");

  // The results are globals that outlive a call: too many arguments must also clear the benz.qzf
  // left by the call before.
  tesklar::Get_File_Names({"a", "b", "c"});
  EXPECT_TRUE(tesklar::Arg_Error);
  EXPECT_EQ(tesklar::Input_File, "");

  {
    tlvr::fortran_io::Unit_Redirect console(6);
    // The first line answers the input prompt; the empty second one leaves the output to be
    // derived from benz.
    tlvr::fortran_io::Unit_Redirect keyboard(5, "benz\n\n");
    tesklar::Get_File_Names({});
    EXPECT_EQ(console.output(), " =>  Input Data File (.qzf ):  => Output Data File (.tpcr): ");
  }
  // The three-argument call left this flag true, so a good call has to reset it.
  EXPECT_FALSE(tesklar::Arg_Error);
  EXPECT_EQ(tesklar::Input_File, "benz.qzf");
  EXPECT_EQ(tesklar::Output_File, "benz.tpcr");

  // A blank answer, or the end of the input, gives no input name.
  for (const char* answers : {"   \nout\n", ""}) {
    tlvr::fortran_io::Unit_Redirect console(6);
    // In the first script an output name is given, yet the blank input alone makes the error.
    tlvr::fortran_io::Unit_Redirect keyboard(5, answers);
    tesklar::Get_File_Names({});
    EXPECT_TRUE(tesklar::Arg_Error) << answers;
  }
}

}  // namespace
