// The five-point and Fourier smoothing: the filters against independent
// readings (least-squares quadratics, direct transforms), and the two
// commands through dialog 140 driven headless, with the ratio file.
#include <cmath>
#include <complex>
#include <numbers>

#include "efficiency.h"
#include "profile_operations.h"
#include "smoothing.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

// The value at the centre of the least-squares quadratic through five
// equally spaced points, from the normal equations solved by Cramer's rule.
double quadratic_centre(const double* v) {
  // With x running over -2 to 2 the sums s come to 5, 0, 10, 0, 34. For the values 0, 0, 35, 0, 0
  // the sums t are 35, 0, 0, so the result is 35 * 340 / 700 = 17, the number the spike test below
  // expects.
  double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};  // sums of x^k and of v x^k
  for (int j = 0; j < 5; ++j) {
    // Measuring x from the middle point makes the constant term of the fitted quadratic its value
    // at the centre, so only that one coefficient has to be solved for.
    const double x = j - 2;
    // At x = 0 the power with k = 0 must count as 1, which std::pow returns; otherwise s[0] would
    // miss the middle point.
    for (int k = 0; k < 5; ++k) s[k] += std::pow(x, k);
    for (int k = 0; k < 3; ++k) t[k] += v[j] * std::pow(x, k);
  }
  auto det3 = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double a[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
  // Cramer's rule for the constant term: the first column of the matrix gives way to the
  // right-hand side t.
  const double a0[3][3] = {{t[0], s[1], s[2]}, {t[1], s[2], s[3]}, {t[2], s[3], s[4]}};
  return det3(a0) / det3(a);
}

TEST(FivePointSmoothing, EveryInteriorValueIsTheCentreOfItsLeastSquaresQuadratic) {
  // Four values have no point with two neighbours on each side, so the filter must leave them
  // alone.
  std::vector<float> four{1, 9, 2, 7};
  LowPass_Filter1D(four);
  EXPECT_EQ(four, (std::vector<float>{1, 9, 2, 7}));
  // Only index 2 is interior here. The two values at each end have no full window and are expected
  // back unchanged.
  std::vector<float> five{0, 0, 35, 0, 0};
  LowPass_Filter1D(five);
  EXPECT_EQ(five, (std::vector<float>{0, 0, 17, 0, 0}));
  std::vector<float> flat(9, 4.5f);
  LowPass_Filter1D(flat);
  for (float v : flat) EXPECT_FLOAT_EQ(v, 4.5f);
  // A spike, a quadratic (kept exactly) and rough data.
  std::vector<std::vector<double>> cases{{0, 0, 0, 0, 35, 0, 0, 0, 0}, {}, {}};
  for (int i = 0; i < 12; ++i) cases[1].push_back(3.0 + 0.5 * i - 0.25 * i * i);
  for (int i = 0; i < 12; ++i) cases[2].push_back(std::sin(1.7 * i) * 10 + i);
  for (const auto& c : cases) {
    std::vector<float> y(c.begin(), c.end());
    LowPass_Filter1D(y);
    for (std::size_t i = 0; i < c.size(); ++i) {
      // The test i + 2 < size avoids subtracting from an unsigned size. The window starts at i -
      // 2, so quadratic_centre reads exactly the five values around i.
      const double want = i >= 2 && i + 2 < c.size() ? quadratic_centre(&c[i - 2]) : c[i];
      // The tolerance grows with the expected value because the filter works on floats while the
      // reference is in double.
      EXPECT_NEAR(y[i], want, 1e-4 * (1 + std::fabs(want))) << i;
    }
    // The loop variable is a reference, so its address tells which case is running. The quadratic
    // is compared with its own input, a check that doesn't depend on quadratic_centre.
    if (&c == &cases[1]) {
      for (std::size_t i = 0; i < c.size(); ++i) EXPECT_NEAR(y[i], c[i], 1e-4) << i;
    }
  }
}

// The filter read independently: a direct transform of the padded values
// over half the padded length, each frequency k weighted by
// max(0, 1 - (k pts / m)^2), and transformed back.
std::vector<double> filtered_directly(const std::vector<float>& y, float pts) {
  const int n = static_cast<int>(y.size());
  // m is the first power of two that reaches 2n + 2 pts. For 60 values and a window of 8 that is
  // 136, so m = 256 and the transform has 128 points.
  int m = 2;
  while (m < static_cast<int>(2 * n + 2 * pts)) m *= 2;
  const int half = m / 2;
  std::vector<std::complex<double>> f(half);
  // The inner sum stops at n because the padded values are zero and add nothing.
  for (int k = 0; k < half; ++k)
    for (int j = 0; j < n; ++j) f[k] += static_cast<double>(y[j]) * std::polar(1.0, 2 * std::numbers::pi * j * k / half);
  for (int k = 0; k < half; ++k) {
    // Frequencies above the middle mirror the low ones, and giving both the same weight keeps the
    // result real. With half = 128, k = 120 folds to q = 8; for pts = 8 and m = 256 its weight is
    // 1 - 0.25^2 = 0.9375, and from q = 32 on it is 0.
    const int q = std::min(k, half - k);
    f[k] *= std::max(0.0, 1.0 - std::pow(q * pts / m, 2));
  }
  std::vector<double> out(n);
  for (int j = 0; j < n; ++j) {
    std::complex<double> s = 0;
    // The opposite sign of the exponent, with the division by half below, undoes the forward sum,
    // so a weight of 1 everywhere would return y.
    for (int k = 0; k < half; ++k) s += f[k] * std::polar(1.0, -2 * std::numbers::pi * j * k / half);
    out[j] = s.real() / half;
  }
  return out;
}

TEST(FourierSmoothing, AgreesWithTheDirectTransformAndKeepsItsEnds) {
  std::vector<float> y;
  // The slow wave falls near q = 6 and is nearly all kept; the fast one falls near q = 51, past
  // the cut at 32, and is removed. Both branches of the weight are thus exercised.
  for (int i = 0; i < 60; ++i) y.push_back(100.0f + 30.0f * std::sin(0.3f * i) + 10.0f * std::sin(2.5f * i));
  const auto want = filtered_directly(y, 8.0f);
  Fourier_Smooth(y, static_cast<int>(y.size()), 8.0f);
  // The first and last values are left out because the filter overwrites them with their
  // neighbours, as the next two checks require.
  for (std::size_t i = 1; i + 1 < y.size(); ++i) EXPECT_NEAR(y[i], want[i], 2e-3) << i;
  EXPECT_EQ(y.front(), y[1]);
  EXPECT_EQ(y.back(), y[y.size() - 2]);
}

TEST(FourierSmoothing, UnitGainAtZeroAndTheDampingOfShortPeriods) {
  // Unit gain at frequency 0: away from the ends, where the zero padding
  // rings, a constant stays constant.
  std::vector<float> flat(2000, 1234.5f);
  Fourier_Smooth(flat, 2000, 5.0f);
  for (int i = 200; i < 1800; ++i) EXPECT_NEAR(flat[i], 1234.5f, 1234.5f * 1e-5) << i;
  // A window of 50 over 400 points (m = 1024): a period of 10 points lies far
  // beyond the cut, one of 400 points well inside.
  auto sine = [](double period) {
    // With m = 1024 the transform has 512 points and the cut lies at 1024 / 50, about q = 20.5. A
    // period of 10 gives q = 51.2, weight 0; a period of 400 gives q = 1.28, weight about 0.996,
    // hence the 0.02 allowed below.
    std::vector<float> v(400);
    for (int i = 0; i < 400; ++i) v[i] = static_cast<float>(std::sin(2 * std::numbers::pi * i / period));
    return v;
  };
  auto short_wave = sine(10), long_wave = sine(400);
  const auto long_before = long_wave;
  Fourier_Smooth(short_wave, 400, 50.0f);
  Fourier_Smooth(long_wave, 400, 50.0f);
  // Only the middle half is checked, since the jump to the zero padding disturbs the values near
  // both ends.
  for (int i = 100; i < 300; ++i) {
    EXPECT_LT(std::fabs(short_wave[i]), 0.1f) << i;
    EXPECT_NEAR(long_wave[i], long_before[i], 0.02) << i;
  }
}

TEST(FourierSmoothing, TheTransformsAgainstDirectSums) {
  constexpr int n = 16;
  // Each complex number takes two neighbouring floats, real part first, so n of them need 2n
  // places.
  std::vector<float> data(2 * n);
  std::vector<std::complex<double>> x(n);
  for (int j = 0; j < n; ++j) {
    x[j] = {std::cos(0.9 * j) + j, std::sin(0.4 * j)};
    data[2 * j] = static_cast<float>(x[j].real());
    data[2 * j + 1] = static_cast<float>(x[j].imag());
  }
  // Direction 1 stands for the positive exponent without scaling, as the direct sum below spells
  // out.
  Complex_FFT(data, n, 1);
  for (int k = 0; k < n; ++k) {
    std::complex<double> s = 0;
    for (int j = 0; j < n; ++j) s += x[j] * std::polar(1.0, 2 * std::numbers::pi * j * k / n);
    EXPECT_NEAR(data[2 * k], s.real(), 1e-4) << k;
    EXPECT_NEAR(data[2 * k + 1], s.imag(), 1e-4) << k;
  }
  std::vector<float> real(64);
  for (int j = 0; j < 64; ++j) real[j] = static_cast<float>(std::exp(-0.05 * j) + 0.1 * (j % 5));
  const auto before = real;
  Real_FFT(real, 64, 1);
  Real_FFT(real, 64, -1);
  // Forward and back multiplies the data by half the length, 64 / 2 = 32, so a caller has to
  // divide by that itself.
  for (int j = 0; j < 64; ++j) EXPECT_NEAR(real[j], before[j] * 32, 1e-4) << j;
}

// ---------------------------------------------------------------------------

// Profiles of 40 points with a bump and a dip below 0 (kinds as given).
void profiles(const std::vector<std::string>& kinds) {
  nperfiles = static_cast<int>(kinds.size());
  for (int k = 1; k <= nperfiles; ++k) {
    auto& p = Profile_Pattern(k);
    // Tests call this repeatedly on the same global profiles, so old points must go before new
    // ones are appended.
    p.x.clear();
    p.y.clear();
    for (int i = 0; i < 40; ++i) {
      p.x.push_back(10.0f + 0.1f * i);
      // The bump peaks at i = 20 and the last five points drop by 200. Because the base grows with
      // k, the dip is about -150, -100 and -50 for profiles 1 to 3; a fourth would no longer fall
      // below 0.
      p.y.push_back(static_cast<float>(k * (50.0 + 40.0 * std::exp(-0.1 * (i - 20) * (i - 20))) - (i > 34 ? 200 : 0)));
    }
    p.npoints = 40;
    p.title = "t" + std::to_string(k);
    Profile_Record(k).file_name = "p" + std::to_string(k) + ".dat";
    // Profiles count from 1 but the kinds vector from 0.
    Profile_Record(k).kind = kinds[static_cast<std::size_t>(k - 1)];
  }
}

struct Answer {
  std::string points = "5";
  bool all = false, make_new = false, efficiency = false;
  int button = gk::IdOk;
};

// The user fills dialog 140 and closes it; the state of the new-profile box
// after the radio choice is kept.
void answer_dialog(const Answer& a, int* new_box_state = nullptr) {
  // The steps are set up before the command that opens the dialog, so the answer is captured by
  // copy and outlives the caller's temporary.
  drv::user_step([=] {
    if (a.all) drv::click_check(dialog_smoothing, radio_smooth_all);
    if (a.make_new) drv::click_check(dialog_smoothing, check_smooth_new);
    if (a.efficiency) drv::click_check(dialog_smoothing, check_smooth_efficiency);
    // The polynomial command disables this field, so the same helper serves both commands by
    // typing only where typing is possible.
    if (drv::field_state(dialog_smoothing, field_smoothing_points) == gk::FieldEnabled)
      drv::type_into(dialog_smoothing, field_smoothing_points, a.points);
  });
  drv::user_step([=] {
    // The state is read before the button is pushed, while the dialog is still open. The pointer's
    // target must live until the command returns.
    if (new_box_state) *new_box_state = drv::field_state(dialog_smoothing, check_smooth_new);
    drv::push_button(dialog_smoothing, a.button);
  });
}

// The error box shows its message without trailing blanks.
class SmoothingCommands : public Vantor2006_Test {};

TEST_F(SmoothingCommands, PolynomialInPlaceIntoANewProfileAndOverAll) {
  Plot_State.PlotMode = "multi";
  profiles({"DATA", "PRF", "SUMM"});
  // The filters work in single precision; the profile holds their values.
  std::vector<float> want(Profile_Pattern(1).y.begin(), Profile_Pattern(1).y.end());
  LowPass_Filter1D(want);
  const auto raw = Profile_Pattern(1).y;
  answer_dialog({.make_new = true});
  Smoothing_Polynomial();
  ASSERT_EQ(nperfiles, 4);
  EXPECT_EQ(Profile_Pattern(1).y, raw);
  // The new profile goes after the existing three, and the source keeps its raw values, which the
  // second half of this test relies on.
  EXPECT_EQ(Profile_Pattern(4).y, std::vector<double>(want.begin(), want.end()));
  EXPECT_EQ(Profile_Record(4).kind, "SMOO");
  EXPECT_EQ(Profile_Record(4).file_name, "<smoothing>");
  EXPECT_EQ(Profile_Pattern(4).title, "Smoothing Fourier of p1.dat");
  EXPECT_FALSE(drv::dialog_shown(dialog_smoothing));
  // All profiles: the new-profile box is disabled, nothing is added, the
  // profile file is passed over with its box.
  int box = -1;
  const auto prf = Profile_Pattern(2).y;
  answer_dialog({.all = true, .make_new = true}, &box);
  Smoothing_Polynomial();
  EXPECT_EQ(box, gk::FieldDisabled);
  EXPECT_EQ(nperfiles, 4);
  // The first run left profile 1 raw, so smoothing it in place now must give the same values as
  // one pass of the filter.
  EXPECT_EQ(Profile_Pattern(1).y, std::vector<double>(want.begin(), want.end()));
  EXPECT_EQ(Profile_Pattern(2).y, prf);
  // One box in total: the SUMM profile and the added SMOO one raise none under the polynomial
  // command.
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Profile p2.dat\ris of PRF type. It will be ignored"}));
}

TEST_F(SmoothingCommands, RefusalsAndCancelChangeNothing) {
  // Each row gives the kind of profile 1, the command to run, the user's answer and the expected
  // error boxes. Profile 2 is a PRF in each row.
  struct Case {
    std::string kind;
    bool fourier;
    Answer answer;
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases{
      {"DATA", true, {.points = "251"}, {"Incorrect value of parameter"}},
      {"DATA", true, {.points = "0"}, {"Incorrect value of parameter"}},
      {"DATA", true, {.button = gk::IdCancel}, {}},
      {"DATA", false, {.button = gk::IdCancel}, {}},
      {"PRF", false, {}, {"Operation not permitted over this profile type"}},
      {"MONO", true, {}, {"Operation not permitted over this profile type"}},
      {"SUMM", true, {.make_new = true}, {"Operation not permitted over this profile type"}},
      {"DATA", true, {.all = true}, {}},  // the second, a profile file, is refused
  };
  for (const Case& c : cases) {
    drv::clear_failures();
    // Prompts pile up over the loop, so the count taken here separates this case's boxes from
    // those of earlier ones.
    const auto before = drv::prompts().size();
    Plot_State.PlotMode = "multi";
    profiles({c.kind, "PRF"});
    const auto y1 = Profile_Pattern(1).y, y2 = Profile_Pattern(2).y;
    answer_dialog(c.answer);
    if (c.fourier) Smoothing_Fourier();
    else Smoothing_Polynomial();
    std::vector<std::string> boxes;
    for (auto i = before; i < drv::prompts().size(); ++i)
      if (drv::prompts()[i].title == "Error Message") boxes.push_back(drv::prompts()[i].message);
    const bool all = c.answer.all;
    EXPECT_EQ(boxes, all ? std::vector<std::string>{"Profile p2.dat\ris not of DATA type. It will be ignored"} : c.boxes)
        << c.kind << " " << c.answer.points;
    EXPECT_EQ(nperfiles, 2);
    // With all profiles chosen, the DATA profile 1 is accepted, so it is exempt from the unchanged
    // check; only profile 2 must stay as it was.
    if (!all) {
      EXPECT_EQ(Profile_Pattern(1).y, y1) << c.kind << " " << c.answer.points;
    }
    EXPECT_EQ(Profile_Pattern(2).y, y2);
    EXPECT_FALSE(fs::exists(efficiency_file_name));
    EXPECT_TRUE(drv::failures().empty()) << drv::failures().front();
  }
}

TEST_F(SmoothingCommands, TheLimitsOfTheWindowAndOfTheOrder) {
  Plot_State.PlotMode = "multi";
  profiles({"DATA"});
  std::vector<float> want(Profile_Pattern(1).y.begin(), Profile_Pattern(1).y.end());
  Fourier_Smooth(want, 40, 250.0f);
  answer_dialog({.points = "250"});
  Smoothing_Fourier();
  EXPECT_EQ(Profile_Pattern(1).y, std::vector<double>(want.begin(), want.end()));
  // The order is not typed (the field is disabled) but a value of 20 is
  // taken and 21 refused.
  for (const auto& [order, taken] : std::vector<std::pair<int, bool>>{{20, true}, {21, false}}) {
    // The profile is rebuilt for each order, since the accepted order 20 overwrites it.
    profiles({"DATA"});
    std::vector<float> filtered(Profile_Pattern(1).y.begin(), Profile_Pattern(1).y.end());
    LowPass_Filter1D(filtered);
    const std::vector<double> smoothed(filtered.begin(), filtered.end());
    const auto raw = Profile_Pattern(1).y;
    // answer_dialog would skip the disabled field, so this step puts the number into it directly.
    drv::user_step([order] {
      gk::WDialogSelect(dialog_smoothing);
      gk::WDialogPutInteger(field_smoothing_points, order);
      drv::push_button(dialog_smoothing, gk::IdOk);
    });
    Smoothing_Polynomial();
    EXPECT_EQ(Profile_Pattern(1).y, taken ? smoothed : raw) << order;
  }
  // A single box for the whole test shows that the window of 250 and the order 20 passed and only
  // 21 was refused.
  EXPECT_EQ(box_messages("Error Message"), (std::vector<std::string>{"Incorrect value of parameter"}));
}

TEST_F(SmoothingCommands, FourierIntoANewProfileWritesTheRatioFile) {
  Plot_State.PlotMode = "single";
  profiles({"DATA"});
  int radio_state = -1;
  // Capturing by reference works here because the step runs inside Smoothing_Fourier, while
  // radio_state is still in scope.
  drv::user_step([&] {
    radio_state = drv::field_state(dialog_smoothing, radio_smooth_all);
    drv::click_check(dialog_smoothing, check_smooth_new);
    drv::click_check(dialog_smoothing, check_smooth_efficiency);
    drv::type_into(dialog_smoothing, field_smoothing_points, "6");
  });
  drv::user_step([] { drv::push_button(dialog_smoothing, gk::IdOk); });
  Smoothing_Fourier();
  EXPECT_EQ(radio_state, gk::FieldDisabled);
  ASSERT_EQ(nperfiles, 2);
  // Profile 1 can serve as the filter's input after the command only because the result went into
  // a new profile.
  std::vector<float> want(Profile_Pattern(1).y.begin(), Profile_Pattern(1).y.end());
  Fourier_Smooth(want, 40, 6.0f);
  const auto& raw = Profile_Pattern(1).y;
  const auto& smoothed = Profile_Pattern(2).y;
  EXPECT_EQ(smoothed, std::vector<double>(want.begin(), want.end()));
  std::string text;
  int at_one = 0;
  for (int i = 0; i < 40; ++i) {
    // The quotient is rounded to float before printing, so its five decimals match a
    // single-precision ratio. Smoothed values of 0 or less take 1.0 and are never divided by.
    const float ratio = smoothed[i] > 0 ? raw[i] / smoothed[i] : 1.0f;
    if (smoothed[i] <= 0) ++at_one;
    char line[64];
    // Each line holds the point number from 1, a zero column and the ratio, 34 characters with the
    // newline, well within the buffer.
    std::snprintf(line, sizeof line, "%5d%14.5f%14.5f\n", i + 1, 0.0, static_cast<double>(ratio));
    text += line;
  }
  EXPECT_GT(at_one, 0);  // the dip below 0 gives ratios of 1.0
  EXPECT_EQ(file_text(efficiency_file_name), text);
}

TEST_F(SmoothingCommands, TheMenuCommandShowsTwoProfilesTogether) {
  Plot_State.PlotMode = "single";
  profiles({"DATA"});
  // The answer has to be in place before Root_Command, which opens the dialog and returns only
  // once it is closed.
  answer_dialog({.make_new = true});
  Root_Command(40090);
  EXPECT_EQ(nperfiles, 2);
  EXPECT_EQ(Plot_State.PlotMode, "multi");
  EXPECT_TRUE(drv::failures().empty());
}

}  // namespace
