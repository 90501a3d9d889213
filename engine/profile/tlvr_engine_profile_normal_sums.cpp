// The normal-matrix sums of the per-point routine: each point's derivatives,
// scaled by the square root of its weight, buffered in blocks of points and
// added to the upper triangle as one symmetric rank-k update of the BLAS;
// the sums of one block of a point pass kept over the columns it touches;
// and the sums of one block added to those of another.
#include <algorithm>
#include <cmath>  // sqrt, fabs, isfinite
#include <cstdint>  // uintptr_t
#include <stdexcept>
#include <utility>  // as_const

#include "tlvr_engine_linear_algebra.h"
#include "tlvr_engine_profile.h"

namespace tlvr::engine {

const double* Normal_Sums::aligned(const std::vector<double>& v) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(v.data());
  return reinterpret_cast<const double*>((at + 63u) & ~std::uintptr_t{63u});
}

double* Normal_Sums::aligned(std::vector<double>& v) { return const_cast<double*>(aligned(std::as_const(v))); }

double* Normal_Sums::matrix_storage() {
  const std::size_t nn = static_cast<std::size_t>(n_);
  if (upper_.size() != nn * nn + spare) upper_.assign(nn * nn + spare, 0.0);
  return aligned(upper_);
}

void Normal_Sums::reset(int n) {
  n = std::max(n, 0);
  const std::size_t nn = static_cast<std::size_t>(n);
  if (n == n_ && touched_.size() == nn) {
    // Only the touched columns' entries were written.
    if (!upper_.empty()) {
      columns_.clear();
      for (int k = 0; k < n; ++k)
        if (touched_[static_cast<std::size_t>(k)] != 0) columns_.push_back(k);
      double* upper = aligned(upper_);
      for (const int m : columns_)
        for (const int k : columns_) upper[static_cast<std::size_t>(m) * nn + static_cast<std::size_t>(k)] = 0.0;
    }
    clear_rows();
  } else {
    upper_.clear();
    rows_clean_ = false;
    written_.clear();
    in_written_.assign(nn, 0);
  }
  rows_ = negative_rows_ = 0;
  n_ = n;
  vector_.assign(nn, 0.0);
  active_.assign(nn, 0);
  touched_.assign(nn, 0);
  if (rows_buffer_.size() < block * nn + spare) {
    rows_buffer_.resize(block * nn + spare);
    negative_buffer_.resize(block * nn + spare);
  }
}

void Normal_Sums::add(const double* d, double w, double r) {
  if (n_ == 0) return;
  const std::size_t nn = static_cast<std::size_t>(n_);
  // w d d' = (sqrt|w| d)(sqrt|w| d)', added or, for a negative weight,
  // taken away.
  const bool negative = w < 0.0;
  if ((negative ? negative_rows_ : rows_) == block) fold();
  double* a = (negative ? aligned(negative_buffer_) + static_cast<std::size_t>(negative_rows_) * nn
                        : aligned(rows_buffer_) + static_cast<std::size_t>(rows_) * nn);
  const double s = std::sqrt(std::fabs(w));
  const double wr = w * r;
  // A weight (or a residual) that is not finite spreads over every column,
  // as it does in the update over all of them (and in the vector).
  if (!std::isfinite(s) || !std::isfinite(wr)) std::fill(active_.begin(), active_.end(), char{1});
  rows_clean_ = false;
  // Four entries at a time (one vector), then the rest.
  double* __restrict row = a;
  double* __restrict v = vector_.data();
  char* __restrict active = active_.data();
  std::size_t k = 0;
  for (; k + 4 <= nn; k += 4)
    for (std::size_t j = 0; j < 4; ++j) {
      row[k + j] = s * d[k + j];
      v[k + j] += wr * d[k + j];
      active[k + j] |= static_cast<char>(d[k + j] != 0.0);
    }
  for (; k < nn; ++k) {
    row[k] = s * d[k];
    v[k] += wr * d[k];
    active[k] |= static_cast<char>(d[k] != 0.0);
  }
  ++(negative ? negative_rows_ : rows_);
}

void Normal_Sums::add(const double* d, std::span<const int> columns, double w, double r) {
  if (n_ == 0) return;
  const double s = std::sqrt(std::fabs(w));
  const double wr = w * r;
  // Not finite: the terms of every column are not 0.
  if (!std::isfinite(s) || !std::isfinite(wr)) {
    add(d, w, r);
    return;
  }
  const std::size_t nn = static_cast<std::size_t>(n_);
  const bool negative = w < 0.0;
  if ((negative ? negative_rows_ : rows_) == block) fold();
  if (!rows_clean_) {
    // The rows buffered whole stay as they are, every column counting as
    // written; the others are cleared.
    const auto clear_after = [&](std::vector<double>& buffer, int rows) {
      double* a = aligned(buffer);
      std::fill(a + static_cast<std::size_t>(rows) * nn, a + block * nn, 0.0);
    };
    clear_after(rows_buffer_, rows_);
    clear_after(negative_buffer_, negative_rows_);
    written_.clear();
    if (rows_ > 0 || negative_rows_ > 0)
      for (std::size_t k = 0; k < nn; ++k) written_.push_back(static_cast<int>(k));
    std::fill(in_written_.begin(), in_written_.end(), static_cast<char>(rows_ > 0 || negative_rows_ > 0));
    rows_clean_ = true;
  }
  for (const int k : columns)
    if (in_written_[static_cast<std::size_t>(k)] == 0) {
      in_written_[static_cast<std::size_t>(k)] = 1;
      written_.push_back(k);
    }
  // The row's other entries stay 0; the vector's would add 0.
  double* row = (negative ? aligned(negative_buffer_) + static_cast<std::size_t>(negative_rows_) * nn
                          : aligned(rows_buffer_) + static_cast<std::size_t>(rows_) * nn);
  for (const int k : columns) {
    row[k] = s * d[k];
    vector_[static_cast<std::size_t>(k)] += wr * d[k];
    active_[static_cast<std::size_t>(k)] |= static_cast<char>(d[k] != 0.0);
  }
  ++(negative ? negative_rows_ : rows_);
}

void Normal_Sums::clear_rows() {
  if (rows_clean_) {
    const std::size_t nn = static_cast<std::size_t>(n_);
    const auto clear = [&](std::vector<double>& buffer, int rows) {
      double* a = aligned(buffer);
      for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r)
        for (const int k : written_) a[r * nn + static_cast<std::size_t>(k)] = 0.0;
    };
    clear(rows_buffer_, rows_);
    clear(negative_buffer_, negative_rows_);
  }
  for (const int k : written_) in_written_[static_cast<std::size_t>(k)] = 0;
  written_.clear();
}

void Normal_Sums::add_sums(const Normal_Sums& other) {
  const std::size_t nn = static_cast<std::size_t>(n_);
  if (other.n_ != n_) throw std::invalid_argument("normal sums of different sizes");
  // The other's entries outside its touched columns are 0: adding them
  // would change nothing.
  columns_.clear();
  for (std::size_t k = 0; k < nn; ++k)
    if (other.touched_[k] != 0) columns_.push_back(static_cast<int>(k));
  if (!columns_.empty()) {
    double* upper = matrix_storage();
    const double* other_upper = aligned(other.upper_);
    for (const int m : columns_) {
      double* column = upper + static_cast<std::size_t>(m) * nn;
      const double* from = other_upper + static_cast<std::size_t>(m) * nn;
      for (const int k : columns_) {
        if (k > m) break;
        column[k] += from[k];
      }
      touched_[static_cast<std::size_t>(m)] = 1;
    }
  }
  for (std::size_t m = 0; m < nn; ++m) vector_[m] += other.vector_[m];
}

void Normal_Sums::add_sums(const Block_Normal_Sums& b) {
  const std::size_t nn = static_cast<std::size_t>(n_);
  const std::size_t m = b.columns_.size();
  if (m == 0) return;
  if (b.columns_.back() >= n_) throw std::invalid_argument("the sums of a block of other parameters");
  double* upper = matrix_storage();
  for (std::size_t j = 0; j < m; ++j) {
    const std::size_t at = static_cast<std::size_t>(b.columns_[j]);
    double* column = upper + at * nn;
    const double* from = b.upper_.data() + j * m;
    for (std::size_t i = 0; i <= j; ++i) column[b.columns_[i]] += from[i];
    touched_[at] = 1;
    vector_[at] += b.vector_[j];
  }
}

void Normal_Sums::fold() {
  if (rows_ == 0 && negative_rows_ == 0) return;
  int count = 0;
  for (const char a : active_) count += a != 0 ? 1 : 0;
  // Most columns active: the update over all of them; a column without a
  // derivative adds exactly 0 to every entry it is in.
  if (4 * count > 3 * n_) {
    double* upper = matrix_storage();
    if (rows_ > 0) Symmetric_Rank_Update(n_, rows_, 1.0, aligned(rows_buffer_), upper);
    if (negative_rows_ > 0) Symmetric_Rank_Update(n_, negative_rows_, -1.0, aligned(negative_buffer_), upper);
  } else if (count > 0) {
    fold_active();
  }
  for (std::size_t k = 0; k < active_.size(); ++k) {
    touched_[k] |= active_[k];
    active_[k] = 0;
  }
  clear_rows();
  rows_ = negative_rows_ = 0;
}

void Normal_Sums::fold_block(Block_Normal_Sums& b) {
  const std::size_t nn = static_cast<std::size_t>(n_);
  const bool folded = std::find(touched_.begin(), touched_.end(), char{1}) != touched_.end();
  if (folded) fold();
  // The columns of the block: those folded (more points than one block of
  // rows), or those of the buffered rows.
  const std::vector<char>& in = folded ? touched_ : active_;
  columns_.clear();
  for (std::size_t k = 0; k < nn; ++k)
    if (in[k] != 0) columns_.push_back(static_cast<int>(k));
  const std::size_t m = columns_.size();
  b.columns_ = columns_;
  b.upper_.assign(m * m, 0.0);
  b.vector_.resize(m);
  // The entries of the matrix of every column, taken and cleared.
  const auto take = [&](double* upper) {
    for (std::size_t j = 0; j < m; ++j) {
      double* column = upper + static_cast<std::size_t>(columns_[j]) * nn;
      for (std::size_t i = 0; i <= j; ++i) b.upper_[j * m + i] = column[columns_[i]];
      for (std::size_t i = 0; i < m; ++i) column[columns_[i]] = 0.0;
    }
  };
  if (folded) {
    take(aligned(upper_));
  } else if (m > 0) {
    // The one fold of the rows, as fold() makes it on sums of zero.
    if (4 * static_cast<int>(m) > 3 * n_) {
      double* upper = matrix_storage();
      if (rows_ > 0) Symmetric_Rank_Update(n_, rows_, 1.0, aligned(rows_buffer_), upper);
      if (negative_rows_ > 0) Symmetric_Rank_Update(n_, negative_rows_, -1.0, aligned(negative_buffer_), upper);
      take(upper);
      // The update wrote (zeros) into every column: the next block starts
      // from zero in all of them.
      std::fill(upper, upper + nn * nn, 0.0);
    } else {
      gathered_upper_.assign(m * m + spare, 0.0);
      double* c = aligned(gathered_upper_);
      gathered_update(c);
      for (std::size_t j = 0; j < m; ++j)
        for (std::size_t i = 0; i <= j; ++i) b.upper_[j * m + i] = c[j * m + i];
    }
  }
  for (std::size_t j = 0; j < m; ++j) {
    const std::size_t at = static_cast<std::size_t>(columns_[j]);
    b.vector_[j] = vector_[at];
    vector_[at] = 0.0;
    active_[at] = 0;
    touched_[at] = 0;
  }
  clear_rows();
  rows_ = negative_rows_ = 0;
}

void Normal_Sums::fold_active() {
  const std::size_t nn = static_cast<std::size_t>(n_);
  columns_.clear();
  for (std::size_t k = 0; k < nn; ++k)
    if (active_[k] != 0) columns_.push_back(static_cast<int>(k));
  const std::size_t m = columns_.size();
  double* upper = matrix_storage();
  gathered_upper_.resize(m * m + spare);
  double* c = aligned(gathered_upper_);
  for (std::size_t j = 0; j < m; ++j)
    for (std::size_t i = 0; i <= j; ++i)
      c[j * m + i] = upper[static_cast<std::size_t>(columns_[j]) * nn + static_cast<std::size_t>(columns_[i])];
  gathered_update(c);
  for (std::size_t j = 0; j < m; ++j)
    for (std::size_t i = 0; i <= j; ++i)
      upper[static_cast<std::size_t>(columns_[j]) * nn + static_cast<std::size_t>(columns_[i])] = c[j * m + i];
}

void Normal_Sums::gathered_update(double* c) {
  const std::size_t nn = static_cast<std::size_t>(n_);
  const std::size_t m = columns_.size();
  const auto update = [&](const std::vector<double>& buffer, int rows, double sign) {
    if (rows == 0) return;
    gathered_rows_.resize(static_cast<std::size_t>(rows) * m + spare);
    double* a = aligned(gathered_rows_);
    const double* from = aligned(buffer);
    for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r)
      for (std::size_t j = 0; j < m; ++j) a[r * m + j] = from[r * nn + static_cast<std::size_t>(columns_[j])];
    Symmetric_Rank_Update(static_cast<int>(m), rows, sign, a, c);
  };
  update(rows_buffer_, rows_, 1.0);
  update(negative_buffer_, negative_rows_, -1.0);
}

}  // namespace tlvr::engine
