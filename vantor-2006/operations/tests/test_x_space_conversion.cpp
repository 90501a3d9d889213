// The x-space of a new profile (accepted, converted, refused), the
// conversion of all loaded profiles between 2theta, time of flight, d, Q and
// s with their reflections and excluded regions, and the tables of
// wavelengths and dtt1/dtt2.
#include <cmath>

#include "x_space.h"
#include "vantor2006_test_support.h"

namespace {

using namespace vantor2006_test;
using namespace vantor2006;

constexpr double pi = 3.14159265358979323846;

// A pattern in slot `slot` (not counted yet) with the abscissae given.
void put_profile(int slot, const std::string& name, const std::string& var, const std::vector<float>& x,
                 float c1 = 1.54f, float c2 = 0.0f) {
  // A test may fill the same slot several times, so both records are reset before the fields below
  // are set.
  auto& p = Profile_Pattern(slot);
  auto& r = Profile_Record(slot);
  Reset_Pattern(p);
  Reset_Profile(r);
  p.scattering_variable = var;
  p.npoints = static_cast<int>(x.size());
  p.x.assign(x.begin(), x.end());
  p.y.clear();
  p.sigma.clear();
  // Each point carries its read index in its ordinates: point i gets y = 100 + i and sigma = 10 +
  // i. After a conversion that reverses the axis, these values tell which original point now
  // stands at a position, so a reversal of x alone would be noticed.
  for (std::size_t i = 0; i < x.size(); ++i) {
    p.y.push_back(100.0f + static_cast<float>(i));
    p.sigma.push_back(10.0f + static_cast<float>(i));
  }
  p.alloc_x = p.alloc_y = p.alloc_sigma = true;
  // The range is taken from the ends, so the abscissae handed in must ascend; an empty list gives
  // 0 for both limits.
  p.x_min = x.empty() ? 0.0f : x.front();
  p.x_max = x.empty() ? 0.0f : x.back();
  // The pair has two meanings: for 2theta the first value is the wavelength, for TOF the two are
  // dtt1 and dtt2.
  p.conversion[0] = c1;
  p.conversion[1] = c2;
  r.file_name = name;
  r.kind = "DATA";
}

// Adds the profile as a loader does: checked, counted when taken.
int load(const std::string& name, const std::string& var, const std::vector<float>& x, float c1 = 1.54f,
         float c2 = 0.0f, std::string* message = nullptr) {
  // The candidate is written to the slot after the last counted one. When it is refused, nperfiles
  // stays as it is and the next call fills the same slot again, so a test can try several loads in
  // a row. The text starts as "unset" so that a test can see whether the check wrote a message at
  // all.
  put_profile(nperfiles + 1, name, var, x, c1, c2);
  int flag = 1;
  std::string text = "unset";
  Check_Xspace_NewProfile(Profile_Pattern(nperfiles + 1), Profile_Record(nperfiles + 1), flag, text);
  if (flag == 0) ++nperfiles;
  if (message) *message = text;
  return flag;
}

// The expected d is worked out here in double precision, apart from the float maps under test. For
// 20 degrees and 1.54 it is 1.54 / (2 sin 10) = 4.434.
double bragg_d(double two_theta, double lambda) { return lambda / (2.0 * std::sin(two_theta / 2.0 * pi / 180.0)); }

class XspaceNew : public Vantor2006_Test {};

// Pairs that would be converted, such as 2theta into d-space, are left to the later tests; here a
// pair is either accepted unchanged or refused. The messages are compared letter by letter, so
// their differing capitals, spaces and trailing blanks are part of what is fixed. Two general
// kinds merge just when their names are equal: Temperature takes Temperature but refuses Time.
TEST_F(XspaceNew, OneTableOverThePresentSpaceAndTheNewKind) {
  struct Case {
    std::string present, var;
    int flag;
    std::string message;
  };
  const std::string merge_vars = "It is not possible to merge different scattering variables";
  const std::string merge_spaces = "It is not possible to merge different x-spaces";
  const std::vector<Case> cases{
      {"2theta", "2theta", 0, "noerror"},
      {"2theta", "TOF", -1, "Present space: 2theta, file in TOF,\n" + merge_vars + " "},
      {"2theta", "mono", -1,
       "Present Space: 2theta, file type Integrated Intensity,\nconversion of xspace is not permitted"},
      {"2theta", "Energy", -1, "Present Space: 2theta, file type: General Abcisa,\n" + merge_spaces},
      {"TOF", "2theta", -1, "Present space: TOF, file in 2theta,\n" + merge_vars},
      {"TOF", "TOF", 0, "noerror"},
      {"mono", "mono", -1,
       "Present space: Integrated Intensity, file type Integrated Intensity,\nonly one profile of type "
       "Integrated Intensity can be plotted at same time"},
      {"q-space", "mono", -1,
       "Present Space: q-space, file type Integrated Intensity ,\nonly one profile of type Integrated Intensity is "
       "allowed at same time"},
      {"s-space", "Time", -1, "Present Space: s-space, file type: General Abcisa,\n" + merge_spaces},
      {"Temperature", "Temperature", 0, "noerror"},
      {"Temperature", "Time", -1, "Present Space: Temperature, file type General Abcisa \n" + merge_spaces},
      {"Temperature", "2theta", -1, "Present space: Temperature, file in 2Theta,\n" + merge_spaces},
      {"Temperature", "mono", -1, "Present Space: Temperature, file type Integrated Intensity \n" + merge_spaces},
      // A profile read in d, Q or s (the program's own exports) has no angle
      // or time of flight to go back to.
      {"2theta", "d-space", -1, "Present space: 2theta, file in d-space,\n" + merge_vars},
      {"TOF", "q-space", -1, "Present space: TOF, file in q-space,\n" + merge_vars},
      {"mono", "s-space", -1,
       "Present space: Integrated Intensity, file in s-space,\nconversion of xspace is not permitted"},
      {"Energy", "d-space", -1, "Present space: Energy, file in d-space,\n" + merge_spaces},
      {"d-space", "d-space", 0, "noerror"},
      {"q-space", "q-space", 0, "noerror"},
      {"2theta", "d-spacing", -1, "Unknown scattering variable: d-spacing"},
      {"----", "Q", -1, "Unknown scattering variable: Q"},
      {"Strange", "2theta", -1, "Vantor in unknown X-space "},
  };
  // One profile is already counted before each load, so an accepted file brings nperfiles to 2 and
  // a refused one leaves it at 1. PresentXspace is set by hand after the slot is filled and must
  // be the same afterwards, whatever the outcome.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present + " <- " + c.var);
    nperfiles = 1;
    put_profile(1, "old.dat", "2theta", {10.0f, 20.0f});
    Plot_State.PresentXspace = c.present;
    std::string message;
    EXPECT_EQ(load("new.dat", c.var, {10.0f, 20.0f}, 1.54f, 0.0f, &message), c.flag);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(Plot_State.PresentXspace, c.present);
    EXPECT_EQ(nperfiles, c.flag == 0 ? 2 : 1);
  }
}

// With "----" as the present space the new profile's own variable becomes the present one, also
// for mono and for the three reciprocal kinds, and nothing is converted. The message must then be
// "noerror", unlike after a conversion, where it is left alone.
TEST_F(XspaceNew, TheFirstProfileSetsThePresentSpaceWithItsMenuMarks) {
  for (const std::string var : {"2theta", "TOF", "mono", "Distance", "d-space", "q-space", "s-space"}) {
    SCOPED_TRACE(var);
    nperfiles = 0;
    Plot_State.PresentXspace = "----";
    std::string message;
    EXPECT_EQ(load("a.dat", var, {1.0f, 2.0f}, 1.54f, 0.0f, &message), 0);
    EXPECT_EQ(message, "noerror");
    EXPECT_EQ(Plot_State.PresentXspace, var);
  }
  nperfiles = 0;
  Plot_State.PresentXspace = "----";
  load("a.dat", "2theta", {1.0f, 2.0f});
  EXPECT_EQ(drv::menu_state(40042, gk::ItemChecked), 1);
  EXPECT_EQ(Plot_State.XLegend, "2theta (deg)");
  // The loaders' form by slot.
  put_profile(2, "b.dat", "TOF", {1.0f, 2.0f});
  // The flag starts as false, so the overload by slot has to write it. Slot 2 holds a TOF profile
  // while the present space is 2theta from the load above, which is a refusal.
  bool refused = false;
  std::string message;
  Check_Xspace_NewProfile(2, refused, message);
  EXPECT_TRUE(refused);
}

// The wavelength given is 0, so the first check fails and the dialog opens. The three ways out are
// run in turn: a usable value, Cancel, and OK with the value still 0. Each load fills its slot
// anew with wavelength 0, so an earlier answer does not carry over to the next load.
TEST_F(XspaceNew, AnAngleProfileIntoDSpaceAsksForAMissingWavelength) {
  nperfiles = 0;
  Plot_State.PresentXspace = "d-space";
  // Answered with 1.54: converted with it.
  drv::answer("Set lambda to...", [](const drv::Prompt_Info&) {
    std::string name;
    gk::WDialogGetString(field_xs_file_name, name);
    EXPECT_EQ(name, "zero.dat");
    gk::WDialogPutReal(field_xs_lambda, 1.54f);
    return drv::Prompt_Reply(gk::IdOk);
  });
  std::string message = "unset";
  ASSERT_EQ(load("zero.dat", "2theta", {20.0f, 40.0f}, 0.0f, 0.0f, &message), 0);
  EXPECT_EQ(message, "unset");  // converted: the message is not written
  const auto& p = Profile_Pattern(1);
  EXPECT_FLOAT_EQ(p.conversion[0], 1.54f);
  // Read as 20 and 40 degrees, the points become d = 4.434 and 2.251. The smaller d has to come
  // first, so the point read last is now at index 0.
  EXPECT_NEAR(p.x[0], bragg_d(40.0, 1.54), 1e-5);  // reversed: d ascends
  EXPECT_NEAR(p.x[1], bragg_d(20.0, 1.54), 1e-5);
  EXPECT_EQ(Plot_State.PresentXspace, "d-space");
  // Cancel.
  drv::answer_button("Set lambda to...", gk::IdCancel);
  EXPECT_EQ(load("zero.dat", "2theta", {20.0f, 40.0f}, 0.0f, 0.0f, &message), -1);
  EXPECT_EQ(message, "Load profile cancelled");
  // OK with a value still unusable.
  drv::answer_button("Set lambda to...", gk::IdOk);
  EXPECT_EQ(load("zero.dat", "2theta", {20.0f, 40.0f}, 0.0f, 0.0f, &message), -1);
  EXPECT_EQ(message, "lambda<=0 - Value incorrect for zero.dat\nOperation cancelled.");
  // The refused loads were both tried in slot 2 and neither was counted, so the one profile is
  // still the converted one in slot 1.
  EXPECT_EQ(nperfiles, 1);
  // Into Q-space: 2theta to d to Q.
  Plot_State.PresentXspace = "q-space";
  // The wavelength is usable here and no dialog is needed. At 30 degrees d is 2.975, and 2 pi /
  // 2.975 gives Q = 2.112.
  ASSERT_EQ(load("q.dat", "2theta", {30.0f}, 1.54f), 0);
  EXPECT_NEAR(Profile_Pattern(2).x[0], 2.0 * pi / bragg_d(30.0, 1.54), 1e-5);
}

// A profile read in one reciprocal space joins another converted, without
// asking for any constant: its points in the present space, ascending.
TEST_F(XspaceNew, AReciprocalProfileIntoAnotherReciprocalSpace) {
  // Field x holds the abscissae as a file would give them, ascending in the file's own variable;
  // expected holds them ascending in the present space.
  struct Case {
    std::string present, var;
    std::vector<float> x;  // as read
    std::vector<double> expected;
  };
  // Since Q and s fall as d grows, the larger d comes first in a Q or s list: Q is 2.513 for d =
  // 2.5 and 5.027 for d = 1.25. Every row describes the same two points, so the expected values
  // follow from d1 and d2 alone.
  const double d1 = 1.25, d2 = 2.5;  // the d values of every case
  const auto q = [](double d) { return static_cast<float>(2.0 * pi / d); };
  const auto s = [](double d) { return static_cast<float>(1.0 / d); };
  const std::vector<Case> cases{
      {"d-space", "q-space", {q(d2), q(d1)}, {d1, d2}},
      {"d-space", "s-space", {s(d2), s(d1)}, {d1, d2}},
      {"q-space", "d-space", {1.25f, 2.5f}, {2.0 * pi / d2, 2.0 * pi / d1}},
      {"q-space", "s-space", {s(d2), s(d1)}, {2.0 * pi / d2, 2.0 * pi / d1}},
      {"s-space", "q-space", {q(d2), q(d1)}, {1.0 / d2, 1.0 / d1}},
      {"s-space", "d-space", {1.25f, 2.5f}, {1.0 / d2, 1.0 / d1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present + " <- " + c.var);
    nperfiles = 0;
    Plot_State.PresentXspace = c.present;
    std::string message = "unset";
    // Both constants are 0, which neither the wavelength check nor the dtt check would pass. The
    // load succeeds without a prompt because these conversions do not use them.
    ASSERT_EQ(load("r.xys", c.var, c.x, 0.0f, 0.0f, &message), 0) << message;
    EXPECT_TRUE(drv::prompts().empty()) << "no constant is asked for";
    const auto& p = Profile_Pattern(1);
    ASSERT_EQ(p.npoints, 2);
    // The tolerance is relative, 2e-6 of the value, which leaves room for a few float roundings.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(p.x[i], c.expected[i], 2e-6 * c.expected[i]) << i;
    EXPECT_FLOAT_EQ(p.x_min, p.x[0]);
    EXPECT_FLOAT_EQ(p.x_max, p.x[1]);
    EXPECT_EQ(Plot_State.PresentXspace, c.present);
  }
}

// The TOF profile goes to d and then to s. With dtt1 = 0 and dtt2 = 0.01, t = 400 gives d =
// sqrt(40000) = 200 and s = 0.005, so a dtt1 of 0 is no reason to ask as long as dtt2 can carry
// the conversion.
TEST_F(XspaceNew, ATimeOfFlightProfileIntoDSpace) {
  nperfiles = 0;
  Plot_State.PresentXspace = "s-space";
  // dtt1 = 0 with a clear dtt2: no dialog, t = dtt2 d^2 exactly.
  ASSERT_EQ(load("t.dat", "TOF", {400.0f}, 0.0f, 0.01f), 0);
  EXPECT_NEAR(Profile_Pattern(1).x[0], 1.0 / std::sqrt(400.0 / 0.01), 1e-7);
  // dtt1 = 0 and dtt2 = 0: no conversion exists; the dialog opens.
  drv::answer("Set dtt1/dtt2 to...", [](const drv::Prompt_Info&) {
    gk::WDialogPutReal(field_xs_dtt1, 1000.0f);
    gk::WDialogPutReal(field_xs_dtt2, 0.0f);
    return drv::Prompt_Reply(gk::IdOk);
  });
  ASSERT_EQ(load("u.dat", "TOF", {5000.0f}, 0.0f, 0.0f), 0);
  // The typed dtt1 = 1000 makes the map linear: d = 5000 / 1000 = 5, hence s = 0.2.
  EXPECT_NEAR(Profile_Pattern(2).x[0], 1.0 / 5.0, 1e-6);
  drv::answer_button("Set dtt1/dtt2 to...", gk::IdOk);
  std::string message;
  // A negative dtt1 is refused whatever dtt2 is. OK is pressed without typing, so -1 is read back
  // and the second check produces the message.
  EXPECT_EQ(load("v.dat", "TOF", {5000.0f}, -1.0f, 0.0f, &message), -1);
  EXPECT_EQ(message, "vtt1 < 0 - Value incorrect for v.dat\nOperation cancelled.");
}

// ---------------------------------------------------------------------------

class XspaceChange : public Vantor2006_Test {};

// The round trip covers everything that shares the axis: points, ordinates, reflections and
// excluded regions. The 50 angles run from 10 to 132.5 degrees, all above 0, so no point takes the
// value of its neighbour.
TEST_F(XspaceChange, TwoThetaToDAndBackWithReflectionsAndRegions) {
  nperfiles = 0;
  Plot_State.PresentXspace = "----";
  std::vector<float> x;
  for (int i = 0; i < 50; ++i) x.push_back(10.0f + 2.5f * static_cast<float>(i));
  ASSERT_EQ(load("a.dat", "2theta", x, 1.5406f), 0);
  auto& r = Profile_Record(1);
  // The reflections are set after the load, as positions in 2theta, and the regions likewise; the
  // conversion of the list has to carry both along.
  r.refl_pos = std::vector<float>{30.0f, 60.0f};
  r.nexcl = 2;
  r.excl_min[0] = 10.0f;
  r.excl_max[0] = 15.0f;
  r.excl_min[1] = 100.0f;
  r.excl_max[1] = 110.0f;
  int flag = 1;
  std::string message;
  Change_Xspace("d-space", flag, message);
  ASSERT_EQ(flag, 0) << message;
  EXPECT_EQ(Plot_State.PresentXspace, "d-space");
  EXPECT_EQ(drv::menu_state(40017, gk::ItemChecked), 1);
  const auto& p = Profile_Pattern(1);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The point now at i was read at 49 - i. At i = 0 that is 132.5 degrees, with y = 149 and
    // sigma = 59.
    EXPECT_NEAR(p.x[i], bragg_d(x[x.size() - 1 - i], 1.5406), 1e-5 * p.x[i]);
    // Each intensity and variance stays with its point.
    EXPECT_EQ(p.y[i], 100.0f + static_cast<float>(x.size() - 1 - i));
    EXPECT_EQ(p.sigma[i], 10.0f + static_cast<float>(x.size() - 1 - i));
    if (i > 0) {
      EXPECT_LT(p.x[i - 1], p.x[i]);
    }
  }
  EXPECT_FLOAT_EQ(p.x_min, p.x.front());
  EXPECT_FLOAT_EQ(p.x_max, p.x.back());
  EXPECT_FLOAT_EQ(p.y_min, 100.0f);
  // Reflections keep their places in the list although the points are reversed: the first is still
  // the one read at 30 degrees.
  EXPECT_NEAR((*r.refl_pos)[0], bragg_d(30.0, 1.5406), 1e-5);
  // The region from 10 to 15 degrees becomes d = 5.90 to 8.84: the old upper limit gives the new
  // lower one. Without that exchange the lower limit would exceed the upper.
  for (int k = 0; k < 2; ++k) EXPECT_LE(r.excl_min[k], r.excl_max[k]);
  EXPECT_NEAR(r.excl_min[0], bragg_d(15.0, 1.5406), 1e-4);
  Change_Xspace("2theta", flag, message);
  ASSERT_EQ(flag, 0) << message;
  // The reference p still names slot 1, whose points have been converted back in place and
  // reversed a second time, so index i is the point read at i again.
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(p.x[i], x[i], 2e-6 * x[i] + 1e-5);
  EXPECT_NEAR((*r.refl_pos)[1], 60.0f, 1e-4);
  EXPECT_NEAR(r.excl_min[1], 100.0f, 1e-3);
  EXPECT_NEAR(r.excl_max[1], 110.0f, 1e-3);
}

// The profile is put into the list directly and counted by hand, with its abscissae taken as d, so
// just the maps among d, Q and s are at work. Into Q the points are reversed, from Q to s they
// keep their order, and back into d they are reversed again; d = 4 goes to Q = 1.571, s = 0.25 and
// returns to 4.
TEST_F(XspaceChange, DToQToSToD) {
  nperfiles = 0;
  Plot_State.PresentXspace = "d-space";
  const std::vector<float> d{1.0f, 1.5f, 2.5f, 4.0f};
  put_profile(1, "d.dat", "2theta", d);
  nperfiles = 1;
  int flag = 1;
  std::string message;
  const auto& p = Profile_Pattern(1);
  Change_Xspace("q-space", flag, message);
  ASSERT_EQ(flag, 0);
  for (std::size_t i = 0; i < d.size(); ++i) {
    EXPECT_FLOAT_EQ(p.x[i], static_cast<float>(6.283185307179586 / d[d.size() - 1 - i]));  // reversed
    EXPECT_EQ(p.y[i], 100.0f + static_cast<float>(d.size() - 1 - i));
  }
  Change_Xspace("s-space", flag, message);
  ASSERT_EQ(flag, 0);
  for (std::size_t i = 0; i < d.size(); ++i)
    EXPECT_NEAR(p.x[i], 1.0 / d[d.size() - 1 - i], 1e-6);  // not reversed
  Change_Xspace("d-space", flag, message);
  ASSERT_EQ(flag, 0);
  for (std::size_t i = 0; i < d.size(); ++i) {
    EXPECT_NEAR(p.x[i], d[i], 1e-5);
    EXPECT_EQ(p.y[i], 100.0f + static_cast<float>(i));
  }
}

// The times are put back into dtt1 d + dtt2 d^2 and compared with t, so the check does not repeat
// the formula of the solution. Both signs of dtt2 are covered, and the pair 100 and 1, where the
// quadratic term is large.
TEST_F(XspaceChange, TimeOfFlightLinearAndQuadratic) {
  // Linear for a negligible dtt2; the positive root otherwise (put back),
  // also for the dtt2 of a real instrument, tiny beside dtt1 squared.
  EXPECT_FLOAT_EQ(tof_to_d(10000.0f, 5000.0f, 1.0e-7f), 2.0f);
  for (float t : {1000.0f, 10000.0f, 40000.0f}) {
    const float d = tof_to_d(t, 6000.0f, -3.0f);
    EXPECT_GT(d, 0.0f);
    EXPECT_NEAR(6000.0 * d - 3.0 * d * d, t, 1e-5 * t);
    const float d2 = tof_to_d(t, 6000.0f, 4.0f);
    EXPECT_NEAR(6000.0 * d2 + 4.0 * d2 * d2, t, 1e-5 * t);
    const float d3 = tof_to_d(t, 100.0f, 1.0f);
    EXPECT_NEAR(100.0 * d3 + 1.0 * d3 * d3, t, 1e-5 * t);
  }
  // The dtt1 = 0 mend: t = dtt2 d^2 exactly; nothing to solve with both 0.
  EXPECT_FLOAT_EQ(tof_to_d(4.0f, 0.0f, 0.01f), 20.0f);
  EXPECT_EQ(tof_to_d(4.0f, 0.0f, 0.0f), 0.0f);
  // TOF -> d -> TOF over the loaded list.
  nperfiles = 0;
  Plot_State.PresentXspace = "----";
  ASSERT_EQ(load("t.dat", "TOF", {2000.0f, 6000.0f, 12000.0f}, 6000.0f, 2.5f), 0);
  int flag = 1;
  std::string message;
  Change_Xspace("d-space", flag, message);
  ASSERT_EQ(flag, 0) << message;
  const auto& p = Profile_Pattern(1);
  // d grows with t for these constants, so the points keep their order, unlike on the way from
  // 2theta.
  EXPECT_LT(p.x[0], p.x[1]);  // not reversed
  Change_Xspace("TOF", flag, message);
  ASSERT_EQ(flag, 0) << message;
  EXPECT_NEAR(p.x[2], 12000.0f, 0.05f);
}

TEST_F(XspaceChange, EdgesOfTheAngleMaps) {
  nperfiles = 1;
  Plot_State.PresentXspace = "d-space";
  // d below lambda/2 gives 180.
  put_profile(1, "small.dat", "2theta", {0.5f, 2.0f}, 1.54f);
  int flag = 1;
  std::string message;
  Change_Xspace("2theta", flag, message);
  ASSERT_EQ(flag, 0);
  EXPECT_FLOAT_EQ(Profile_Pattern(1).x[1], 180.0f);  // reversed: d = 0.5 is now last
  // A point at or below 0 degrees takes the d of the point after it; the
  // region from 0 is removed with its box, the other converted.
  Plot_State.PresentXspace = "2theta";
  // The points -1 and 0 both take the 4.434 of the point at 20 degrees. After the reversal the
  // list reads 2.975, 4.434, 4.434, 4.434, so the axis still does not descend.
  put_profile(1, "zero.dat", "2theta", {-1.0f, 0.0f, 20.0f, 30.0f}, 1.54f);
  auto& r = Profile_Record(1);
  r.nexcl = 2;
  r.excl_min[0] = 0.0f;
  r.excl_max[0] = 5.0f;
  r.excl_min[1] = 25.0f;
  r.excl_max[1] = 26.0f;
  Change_Xspace("d-space", flag, message);
  ASSERT_EQ(flag, 0);
  const auto& p = Profile_Pattern(1);
  const float d20 = static_cast<float>(bragg_d(20.0, 1.54));
  EXPECT_NEAR(p.x[3], d20, 1e-5);
  EXPECT_NEAR(p.x[2], d20, 1e-5);
  EXPECT_NEAR(p.x[1], d20, 1e-5);
  for (float v : p.x) EXPECT_TRUE(std::isfinite(v));
  // The number is written three places wide, which is where the blanks before the 1 come from.
  EXPECT_EQ(box_messages("Error Message"),
            std::vector<std::string>{"The excluded region No.   1 of\nzero.dat contains an invalid value.\n"
                                     "This excluded region will be deleted"});
  ASSERT_EQ(r.nexcl, 1);
  // The second region has moved down to index 0. Its limits 25 and 26 degrees become 3.558 and
  // 3.423, so the lower limit is the d of 26 degrees.
  EXPECT_NEAR(r.excl_min[0], bragg_d(26.0, 1.54), 1e-5);
  // 1/x and 2pi/x of 0 give 0.
  Plot_State.PresentXspace = "d-space";
  put_profile(1, "z.dat", "2theta", {0.0f, 1.0f});
  Change_Xspace("q-space", flag, message);
  // The 0 read first stays 0 under 2 pi / x and is moved to the end by the reversal.
  EXPECT_EQ(Profile_Pattern(1).x[1], 0.0f);
}

// Each refusal must leave the points and the present space as they were. The flag starts at 0 so
// that the -1 has to come from the call, and the texts are compared exactly, including the
// spelling that differs between the targets.
TEST_F(XspaceChange, RefusalsConvertNothing) {
  struct Case {
    std::string present, target, message;
  };
  const std::vector<Case> cases{
      {"2theta", "2theta", "Same xspace..."},
      {"----", "d-space", "Vantor in unknown xspace : ----"},
      {"----", "q-space", "Vantor in unknown xspace  : ----"},
      {"TOF", "2theta", "Fault in Vantor: Impossible to convert TOF -> 2theta"},
      {"2theta", "TOF", "Fault in Vantor: Impossible to convert 2theta -> TOF"},
      {"mono", "d-space", "Conversion not possible"},
      {"mono", "s-space", "Conversion not posible"},
      {"d-space", "Energy", "Unknown Xspace target"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present + " -> " + c.target);
    nperfiles = 1;
    put_profile(1, "a.dat", "2theta", {10.0f, 20.0f});
    Plot_State.PresentXspace = c.present;
    int flag = 0;
    std::string message;
    Change_Xspace(c.target, flag, message);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(Profile_Pattern(1).x[0], 10.0f);
    EXPECT_EQ(Plot_State.PresentXspace, c.present);
  }
  Plot_State.PresentXspace = "d-space";
  // From d-space the way to 2theta is normally open; with the mixed mark set it is closed.
  Plot_State.MixedXspace = true;
  int flag = 0;
  std::string message;
  Change_Xspace("2theta", flag, message);
  EXPECT_EQ(message,
            "Profiles with diferent scat_var were loaded.\nUnable to converter xspace to scar_var of origin.");
}

// ---------------------------------------------------------------------------

class XspaceTables : public Vantor2006_Test {};

// One unusable wavelength, that of b.dat, opens the table for the whole list. The user's steps are
// queued before Change_Xspace is called, because the call does not return until the table has been
// answered.
TEST_F(XspaceTables, AMissingWavelengthOpensTheTable) {
  Plot_State.PresentXspace = "2theta";
  nperfiles = 3;
  put_profile(1, "a.dat", "2theta", {20.0f}, 1.54f);
  put_profile(2, "b.dat", "2theta", {20.0f}, 0.0f, 1.6f);
  put_profile(3, "c.dat", "2theta", {20.0f}, 1.7f);
  // "Set all" with 1.5406 changes the first column only; OK converts all.
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(dialog_wavelength_table));
    gk::WDialogSelect(dialog_wavelength_table);
    std::string name;
    // Column 1 holds the file names and row k belongs to slot k.
    gk::WGridGetCellString(grid_wavelengths, 1, 3, name);
    EXPECT_EQ(name, "c.dat");
    drv::type_into(dialog_wavelength_table, field_table_lambda, "1.5406");
    drv::push_button(dialog_wavelength_table, button_set_all);
  });
  drv::user_step([] { drv::push_button(dialog_wavelength_table, gk::IdOk); });
  int flag = 1;
  std::string message;
  Change_Xspace("d-space", flag, message);
  ASSERT_EQ(flag, 0) << message;
  // "Set all" also replaces the valid 1.54 and 1.7 of the other two profiles, while the second
  // constant of b.dat keeps its 1.6.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(Profile_Pattern(k).conversion[0], 1.5406f);
    EXPECT_NEAR(Profile_Pattern(k).x[0], bragg_d(20.0, 1.5406), 1e-5);
  }
  EXPECT_FLOAT_EQ(Profile_Pattern(2).conversion[1], 1.6f);
  EXPECT_FALSE(drv::dialog_shown(dialog_wavelength_table));
  // All positive: no table.
  Plot_State.PresentXspace = "2theta";
  // No user step is queued here: with usable wavelengths the check returns before a table is
  // built.
  Validate_Wavelengths(flag, message);
  EXPECT_EQ(flag, 0);
  // Profiles 1 and 3 still invalid after OK.
  Profile_Pattern(1).conversion[0] = 0.0f;
  Profile_Pattern(3).conversion[0] = -1.0f;
  // The abscissa of profile 2, which has a valid wavelength, is kept as a marker: the refusal
  // caused by profiles 1 and 3 must leave it unconverted as well.
  const float converted = Profile_Pattern(2).x[0];
  drv::user_step([] { drv::push_button(dialog_wavelength_table, gk::IdOk); });
  Change_Xspace("d-space", flag, message);
  EXPECT_EQ(flag, -1);
  // The files are listed in slot order, each with a line break after it, the last one included.
  EXPECT_EQ(message, "Invalid value of wavelength found in:\na.dat\nc.dat\n");
  EXPECT_EQ(Plot_State.PresentXspace, "2theta");
  EXPECT_EQ(Profile_Pattern(2).x[0], converted);
  // Cancel.
  drv::user_step([] { drv::push_button(dialog_wavelength_table, gk::IdCancel); });
  Change_Xspace("d-space", flag, message);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(message, "Conversion of xspace cancelled");
  EXPECT_TRUE(drv::failures().empty());
}

TEST_F(XspaceTables, TheDttTableSetsBothColumns) {
  Plot_State.PresentXspace = "TOF";
  nperfiles = 2;
  // Profile 1 is what opens the table. "Set all" then overwrites both profiles, so b.dat loses its
  // own dtt2 of 2 although it was usable.
  put_profile(1, "a.dat", "TOF", {5000.0f}, 0.0f, 0.0f);  // dtt1 = dtt2 = 0: unusable
  put_profile(2, "b.dat", "TOF", {5000.0f}, 0.0f, 2.0f);  // dtt1 = 0 with a dtt2: usable
  drv::user_step([] {
    drv::type_into(dialog_dtt_table, field_table_dtt1, "5000");
    drv::type_into(dialog_dtt_table, field_table_dtt2, "-1.5");
    drv::push_button(dialog_dtt_table, button_set_all);
  });
  drv::user_step([] { drv::push_button(dialog_dtt_table, gk::IdOk); });
  int flag = 1;
  std::string message;
  Change_Xspace("d-space", flag, message);
  ASSERT_EQ(flag, 0) << message;
  for (int k = 1; k <= 2; ++k) {
    EXPECT_FLOAT_EQ(Profile_Pattern(k).conversion[0], 5000.0f);
    EXPECT_FLOAT_EQ(Profile_Pattern(k).conversion[1], -1.5f);
  }
  // The menu's table: Cancel gives -1 and changes nothing.
  drv::user_step([] { drv::push_button(dialog_dtt_table, gk::IdCancel); });
  Change_Dtt(flag);
  EXPECT_EQ(flag, -1);
  // OK without typing writes the grid's rows back as they were filled. The wavelength table shows
  // the same pair of constants, so the second one must still be -1.5 after it.
  drv::user_step([] { drv::push_button(dialog_wavelength_table, gk::IdOk); });
  Change_Wavelength(flag);
  EXPECT_EQ(flag, 0);
  EXPECT_FLOAT_EQ(Profile_Pattern(2).conversion[1], -1.5f);
}

// Each dialog is listed with the controls the routines read or write and the kind of field
// expected there. The file name field belongs to both single-profile dialogs and the "Set all"
// button to both tables, so each of them is listed twice.
TEST(XspaceResources, TheDialogsAndControlsOfTheXspaceRoutines) {
  const std::vector<gk::Control_Use> uses{
      {dialog_set_lambda, field_xs_file_name, gk::FieldString},
      {dialog_set_lambda, field_xs_lambda, gk::FieldReal},
      {dialog_set_dtt, field_xs_file_name, gk::FieldString},
      {dialog_set_dtt, field_xs_dtt1, gk::FieldReal},
      {dialog_set_dtt, field_xs_dtt2, gk::FieldReal},
      {dialog_wavelength_table, grid_wavelengths, gk::FieldGrid},
      {dialog_wavelength_table, field_table_lambda, gk::FieldReal},
      {dialog_wavelength_table, button_set_all, gk::FieldButton},
      {dialog_dtt_table, grid_dtt, gk::FieldGrid},
      {dialog_dtt_table, field_table_dtt1, gk::FieldReal},
      {dialog_dtt_table, field_table_dtt2, gk::FieldReal},
      {dialog_dtt_table, button_set_all, gk::FieldButton},
  };
  const auto problems = gk::check_control_uses(gk::program_resources(), uses);
  // The streamed text is evaluated just when the expectation fails, that is when the list has an
  // entry, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
