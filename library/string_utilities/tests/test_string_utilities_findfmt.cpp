// The free-format data-line reader: formats built for good lines, the
// message record for bad ones, and the measure of numeric formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

using namespace tlvr::string_utilities;
namespace fio = tlvr::fortran_io;

namespace {

std::vector<std::string> record_lines() {
  return std::vector<std::string>(findfmt_messages.lines.begin(),
                                  findfmt_messages.lines.begin() + findfmt_messages.count);
}

}  // namespace

TEST(Findfmt, GivenLinesGiveTheirFormats) {
  struct Case {
    const char* fields;
    const char* line;
    const char* format;
    int found;  // fields the line holds
  };
  // How a format follows from a line: "IF3" on "  12  3.5 abc" gives 4 + 5 columns with the
  // leading blanks inside the numeric widths, then tr1 over the blank before the text and a3, 13
  // in all. A sign starts a new number unless it follows the exponent letter, so 1.5E+2-3 splits
  // after six characters. Text that runs on is cut, as "longer_word_x" to 10.
  const Case cases[] = {
      {"IF3", "  12  3.5 abc", "(i4,f5.0,tr1,a3)", 3},
      {"if3", "  12  3.5 abc", "(i4,f5.0,tr1,a3)", 3},  // codes in any case
      {"FF", "1.5-2.3", "(f3.0,f4.0)", 2},
      {"FI", "1.5E-2 3", "(f6.0,i2)", 2},
      {"III", "1 2", "(i1,i2,i1)", 2},            // a missing number reads as 0
      {"FF", "1.5E+2-3", "(f6.0,f2.0)", 2},
      {"FF", "-.5 +2d3", "(f3.0,f5.0)", 2},
      {"I3", "1 abc", "(i1,tr1,a3)", 2},
      {"3", "abcdef", "(a3)", 1},                 // characters after the last field are ignored
      {"IA", "5  longer_word_x", "(i1,tr2,a10)", 2},
      {"IFI3", "7", "(i1,f1.0,i1,tr1,a3)", 1},
      {"2I", "", "(a2,i1)", 0},                   // a blank given line: width of the code
      {"IF", "1\t2.5", "(i1,f4.0)", 2},          // a tab is a blank
      // Tabs anywhere: after a one-letter text, in runs, in column 1, last.
      {"22FF", "S\tS\t0.5\t\t1.5", "(a1,tr1,a1,f4.0,f5.0)", 4},
      {"2F", "\tO\t-0.25", "(tr1,a1,f6.0)", 2},
      {"I", "\t5", "(i2)", 1},
      {"I3", "1 \t", "(i1,tr1,a3)", 1},
      {"FFFFFFFFII", "     1.540     0.000     0.000", "(f10.0,f10.0,f10.0,f1.0,f1.0,f1.0,f1.0,f1.0,i1,i1)", 3},
  };
  for (const Case& c : cases) {
    init_findfmt();
    // A copy, since findfmt writes to its line argument. Unit 0 makes it parse that line instead
    // of reading one.
    std::string line = c.line;
    std::string format;
    findfmt(0, line, c.fields, format);
    EXPECT_EQ(findfmt_status, 0) << c.fields << " | " << c.line;
    EXPECT_EQ(format, c.format) << c.fields << " | " << c.line;
    EXPECT_EQ(findfmt_fields_found, c.found) << c.fields << " | " << c.line;
    EXPECT_EQ(findfmt_messages.count, 0);
  }
}

TEST(Findfmt, EveryTabBecomesABlankInTheLine) {
  init_findfmt();
  std::string line = "\tS\tS\t\t2.5\t";
  std::string format;
  // Each tab is replaced by one blank, so columns do not move and the format just built fits the
  // changed line: the two must be used together in the read below.
  findfmt(0, line, "22F", format);
  EXPECT_EQ(line, " S S  2.5 ");
  std::string label, type;
  float x = 0.0f;
  ASSERT_EQ(fio::read_formatted(line, format, label, type, x), 0);
  EXPECT_EQ(label, "S");
  EXPECT_EQ(type, "S");
  EXPECT_FLOAT_EQ(x, 2.5f);
}

TEST(Findfmt, BadFieldsGiveTheirStatus) {
  struct Case {
    const char* fields;
    const char* line;
    int status;
  };
  // "abc34" fails because the text runs past its three columns while another field follows; after
  // the last field such characters are ignored. An exponent letter without digits passes (1.5E),
  // but with a sign and no digits the number is incomplete (1.5E-, status 12). The empty line
  // gives 8 for a numeric first field, yet is accepted above for "2I", which starts with text.
  const Case cases[] = {
      {"I", "12.5", 3},    {"F", "1..2", 4},   {"I", "12a", 7},   {"3I", "abc34", 10},
      {"I", "1e5", 5},     {"I", "e5", 5},     {"F", "e5", 11},   {"F", "- 5", 12},
      {"F", "1E--5", 4},   {"F", "1EE5", 4},   {"F", "1E-E5", 11}, {"I", "--5", 4},
      {"F", "1.5E", 0},    {"F", "1.5E-", 12}, {"I", "x", 7},     {"IX", "1 2", 6},
      {"I0", "1 2", 6},    {"", "1 2", 1},     {"I", "", 8},      {"F", "1.5E2.5", 4},
  };
  for (const Case& c : cases) {
    init_findfmt();
    std::string line = c.line;
    std::string format;
    findfmt(0, line, c.fields, format);
    EXPECT_EQ(findfmt_status, c.status) << c.fields << " | " << c.line;
  }
}

TEST(Findfmt, MessageRecordOfABadField) {
  // The argument is the number of lines already counted: the given line adds one, hence 42 in the
  // message.
  init_findfmt(41);
  std::string line = "  7 12a 3";
  std::string format;
  findfmt(0, line, "III", format);
  ASSERT_EQ(findfmt_status, 7);
  // The bad "a" is in column 7. The marker has seven dashes after its blank, the first of them
  // under the opening quote, which puts ^ right below the letter.
  const std::vector<std::string> expected = {
      " FindFMT: invalid character in a numeric field !",
      " '  7 12a 3'",
      " -------^",
      " => Please check your input file at line:     42 !",
  };
  EXPECT_EQ(record_lines(), expected);

  // A blank given line in a numeric field leaves no line.
  init_findfmt();
  line = "";
  findfmt(0, line, "I", format);
  EXPECT_EQ(findfmt_status, 8);
  EXPECT_EQ(findfmt_messages.count, 0);
}

TEST(Findfmt, DataFileWithCommentsTabAndBadField) {
  const std::string file = std::string(TLVR_TEST_DATA_DIR) + "/findfmt_data.txt";
  const int lun = 31;
  ASSERT_EQ(fio::open_unit(lun, file), 0);
  // One reset serves the whole file: the line number runs on over the calls below, from 3 to 5 to
  // 6.
  init_findfmt();
  std::string line;
  std::string format;

  findfmt(lun, line, "IF3", format);
  EXPECT_EQ(findfmt_status, 0);
  EXPECT_EQ(format, "(i4,f5.0,tr1,a3)");
  EXPECT_EQ(findfmt_line_number, 3);  // two comment lines skipped and counted

  findfmt(lun, line, "FI", format);
  EXPECT_EQ(findfmt_status, 0);
  EXPECT_EQ(format, "(f7.0,i2)");
  EXPECT_EQ(line, " 1.5E-2 3");
  EXPECT_EQ(findfmt_line_number, 5);  // the blank line counts too

  findfmt(lun, line, "III", format);
  EXPECT_EQ(findfmt_status, 7);
  const std::vector<std::string> expected = {
      " FindFMT: invalid character in a numeric field !",
      " '  7 12a 3'",
      " -------^",
      " => Please check your input file at line:      6 !",
  };
  EXPECT_EQ(record_lines(), expected);

  findfmt(lun, line, "I", format);
  EXPECT_EQ(findfmt_status, -1);
  // The end of file adds its line to the four left by the bad field, so this call does not clear
  // the record first.
  ASSERT_EQ(findfmt_messages.count, 5);
  EXPECT_EQ(findfmt_messages.lines[4], " => Non FATAL End of file !,  logical unit:   31");
  fio::close_unit(lun);
}

TEST(Findfmt, CommentsOnlyInColumnOneAndDebugEcho) {
  const int lun = 32;
  const int debug = 33;
  fio::connect_unit_to_string(lun, "!c\n#c\n   \n ! 5\n");
  fio::connect_unit_to_string(debug);
  init_findfmt();
  std::string line;
  std::string format;
  findfmt(lun, line, "I", format, debug);
  EXPECT_EQ(findfmt_status, 7);  // " ! 5": a "!" after a blank is data, and no digit
  EXPECT_EQ(findfmt_line_number, 4);
  // The echo holds the comment lines too, with trailing blanks removed: the line of three blanks
  // comes out empty, while the leading blank of " ! 5" stays.
  EXPECT_EQ(fio::unit_output(debug), "!c\n#c\n\n ! 5\n");
  fio::close_unit(lun);
  fio::close_unit(debug);
}

TEST(Findfmt, RepeatedEndOfFileKeepsTheRecordBounded) {
  const int lun = 34;
  fio::connect_unit_to_string(lun, "");
  init_findfmt();
  std::string line;
  std::string format;
  for (int k = 0; k < 8; ++k) {
    findfmt(lun, line, "I", format);
    EXPECT_EQ(findfmt_status, -1);
  }
  // Repeated reads at the end of file add to the record and to the line number, but the record
  // stops at its capacity while the number goes on to 8.
  EXPECT_EQ(findfmt_messages.count, message_lines_capacity);
  EXPECT_EQ(findfmt_line_number, 8);
  fio::close_unit(lun);
}

TEST(Findfmt, WideFieldsKeepTheirWholeWidth) {
  init_findfmt();
  std::string line = std::string(1200, ' ') + "5" + std::string(150, ' ') + "abc";
  std::string format;
  findfmt(0, line, "I3", format);
  EXPECT_EQ(findfmt_status, 0);
  // A numeric width includes the blanks before the number: 1200 + 1 = 1201.
  EXPECT_EQ(format, "(i1201,tr150,a3)");

  // Too many fields for the format text.
  std::string many;
  // Each " 1" needs "i2" and a separator, so 200 fields take about 600 characters, more than the
  // format text can hold.
  std::string codes;
  for (int k = 0; k < 200; ++k) {
    many += " 1";
    codes += "I";
  }
  findfmt(0, many, codes, format);
  EXPECT_EQ(findfmt_status, 9);
}

TEST(FindfmtErr, HeadLinesQuotedAndUnquotedForms) {
  init_findfmt();
  findfmt_status = 15;
  findfmt_err("abc", 1);
  EXPECT_EQ(findfmt_messages.lines[0], " FMT decode error number:15");
  EXPECT_EQ(findfmt_messages.lines[1], " 'abc'");
  EXPECT_EQ(findfmt_messages.lines[2], "   ^----");
  EXPECT_EQ(findfmt_messages.count, 3);

  // -105 is shown as read error 5: the number is what is left beyond -100. A line of 140
  // characters is shown without quotes and cut to 131, and with no opening quote to pass, the
  // marker for column 3 has two dashes instead of three.
  findfmt_status = -105;
  const std::string long_line = std::string(140, 'x');
  findfmt_err(long_line, 3);
  EXPECT_EQ(findfmt_messages.lines[0], " FindFMT: data line FORTRAN read error nber:   5");
  EXPECT_EQ(findfmt_messages.lines[1], " " + std::string(131, 'x'));
  EXPECT_EQ(findfmt_messages.lines[2], " --^");

  findfmt_status = 3;
  findfmt_err("", 0);
  EXPECT_EQ(findfmt_messages.count, 2);
  EXPECT_EQ(findfmt_messages.lines[1], " ' '");

  findfmt_status = -1;
  findfmt_err("x", 1);  // nothing for an end of file
  EXPECT_EQ(findfmt_messages.count, 2);
}

TEST(FindfmtMessages, TableRunsFromReadErrorsToTwelve) {
  EXPECT_EQ(findfmt_message_text(-2), "FindFMT: data line FORTRAN read error nber:");
  EXPECT_EQ(findfmt_message_text(0), "FindFMT: no error");
  EXPECT_EQ(findfmt_message_text(4), "FindFMT: begged dot, sign or 'e' character !");
  EXPECT_EQ(findfmt_message_text(12), "FindFMT: incomplete number !");
  EXPECT_EQ(findfmt_message_text(13), "");
  EXPECT_EQ(findfmt_message_text(-3), "");
}

TEST(NumcolFromNumfmt, ColumnsOfSimpleFormats) {
  struct Case {
    const char* format;
    int columns;
    bool error;
  };
  // Widths are multiplied by their repeat counts and added: 3*10 + 2 + 5 = 37. The limit is
  // inclusive: 999999 + 1 passes and 999999 + 2 does not. Three widths of 999999999 sum to
  // 2999999997, above the largest 32-bit integer, so a check made only on the finished sum would
  // come too late.
  const Case cases[] = {
      {"(3F10.4,2X,I5)", 37, false}, {"(f8.3, 1x, 2i4)", 17, false}, {"(I5)", 5, false},
      {"(2G12.5,E15.7)", 39, false}, {"(A10)", 0, true},             {"()", 0, true},
      {"(X)", 0, true},
      // Widths and counts no record has (above a million columns) are
      // refused, also where their product or sum would leave the integers.
      {"(I999999999,I999999999,I999999999)", 0, true},
      {"(1000000X)", 1000000, false},
      {"(999999X,I1)", 1000000, false},
      {"(1000001X)", 0, true},
      {"(999999X,I2)", 0, true},
      {"(99999F99999)", 0, true},
      {"(I5,99999999999999999999X)", 0, true},
  };
  for (const Case& c : cases) {
    init_err_string();
    int n = -1;
    numcol_from_numfmt(c.format, n);
    EXPECT_EQ(n, c.columns) << c.format;
    EXPECT_EQ(string_error, c.error) << c.format;
    if (c.error) {
      EXPECT_EQ(string_error_message,
                "Illegal format string passed to subroutine:  NumCol_from_NumFmt");
    }
  }
}

TEST(Findfmt, BuiltFormatReadsTheFieldsBack) {
  init_findfmt();
  std::string format;
  std::string line = "  12  3.5 abc";
  findfmt(0, line, "IF3", format);
  int i = -1;
  float x = -1.0f;
  std::string word;
  ASSERT_EQ(fio::read_formatted(line, format, i, x, word), 0);
  EXPECT_EQ(i, 12);
  EXPECT_FLOAT_EQ(x, 3.5f);
  EXPECT_EQ(word, "abc");

  line = "1.5-2.3";
  findfmt(0, line, "FF", format);
  float a = 0.0f, b = 0.0f;
  ASSERT_EQ(fio::read_formatted(line, format, a, b), 0);
  EXPECT_FLOAT_EQ(a, 1.5f);
  EXPECT_FLOAT_EQ(b, -2.3f);

  line = " 1.5E-2\t3";
  findfmt(0, line, "FI", format);
  ASSERT_EQ(fio::read_formatted(line, format, a, i), 0);
  EXPECT_FLOAT_EQ(a, 0.015f);
  EXPECT_EQ(i, 3);

  line = "1 2";
  findfmt(0, line, "III", format);
  int j = -1, k = -1;
  // The format is (i1,i2,i1), four columns for a line of three: the last field lies beyond the end
  // and reads as blank. k starts at -1, so the 0 comes from the read.
  ASSERT_EQ(fio::read_formatted(line, format, i, j, k), 0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(k, 0);  // the missing number reads as 0
}
