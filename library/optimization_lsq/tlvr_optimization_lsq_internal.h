// Machinery the units of the least-squares module share: the walk over the
// free parameters of a record, the inversion that keeps the LU factors of a
// singular matrix, the correlations of the reports and the output of the
// listings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tlvr_optimization_lsq.h"

namespace tlvr::optimization_lsq::detail {

// Number of model parameters a record's arrays can describe: np, within the
// arrays' lengths.
int model_parameter_count(const Fit_Parameters_Type& vs);

// Model parameters (numbered from 1) whose code is not zero, in increasing
// order: element k - 1 is the model parameter of free parameter k.
std::vector<int> flagged_parameters(const Fit_Parameters_Type& vs);

// free_names sized to the n free parameters, from the names of the model
// parameters that stand for them (0: no name).
void set_free_names(const Fit_Parameters_Type& vs, const std::vector<int>& model_of_free);

// a := its inverse in place. When it is singular, or its determinant is at
// most 1e-36 (a is a normalised matrix), a holds the LU factors of the
// decomposition as far as it went (the factors of the whole matrix when only
// the determinant was too small) and the result is true.
bool invert_keeping_factors(math_general::Matrix<float>& a);

// The name cut or blank-padded to the parameter-name width, and that name
// with "-*" appended after its last non-blank (cut to the width again).
std::string padded_name(std::string_view name);
std::string restored_name(std::string_view name);

// The correlation of a pair for the listing: cut at 100, then rounded to the
// nearest integer (halves away from zero).
int listed_correlation(float c);

// Writes a summary line to the next line of `lines` (180 characters), or to
// standard output without trailing blanks when there is none. `written`
// counts the lines written into the array.
void write_summary(std::vector<std::string>* lines, int& written, std::string_view text);

}  // namespace tlvr::optimization_lsq::detail
