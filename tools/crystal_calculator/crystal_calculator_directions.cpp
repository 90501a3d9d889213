// Directions of the current cell: a direction of one space as a unit
// vector of the other, and the angle of two directions of direct space,
// of reciprocal space or one of each.
#include <array>

#include "crystal_calculator_internal.h"
#include "tlvr_math_3d.h"

namespace crystal_calculator {

namespace cm = tlvr::crystal_metrics;
namespace m3 = tlvr::math_3d;

namespace {

// A Cartesian length below this is no direction.
constexpr float shortest_direction = 1.0e-5f;

enum class Space { direct, reciprocal };

// A direction of either space with its Cartesian vector and its components
// in the other space.
struct Direction {
  cs::Vec3<float> x{};
  cs::Vec3<float> cart{};
  cs::Vec3<float> other{};
};

Direction direction_of(const cs::Vec3<float>& x, Space space) {
  Direction d;
  d.x = x;
  if (space == Space::reciprocal) {
    d.cart = cm::cart_vector("R", x, Geometry_Cell);
    d.other = m3::times(Geometry_Cell.GR, x);
  } else {
    d.cart = cm::cart_vector("D", x, Geometry_Cell);
    d.other = m3::times(Geometry_Cell.GD, x);
  }
  return d;
}

void write_head(std::string_view heading, int rule_length) {
  const std::string rule = rule_line(1, rule_length);
  const std::array<std::string_view, 2> head = {heading, rule};
  write_screen_head(head);
}

// What a direction prompt gives: the direction, a blank line (leave), or an
// unreadable one (after the message and pause: a new pass).
Answer ask_direction(std::string_view prompt, cs::Vec3<float>& x) {
  return ask_numbers(prompt, " -> Error in the indices ... retry!", x);
}

// The texts of a conversion to the other space.
struct Conversion {
  std::string_view heading;
  std::string_view prompt;
  Space space;
  std::string_view given_label;
  std::string_view cart_label;
  std::string_view other_label;
  std::string_view other_close;
};

void run_conversion(const Conversion& c) {
  while (true) {
    write_head(c.heading, 75);
    if (!require_cell()) return;
    cs::Vec3<float> x{};
    const Answer a = ask_direction(c.prompt, x);
    if (a == Answer::leave) return;
    if (a == Answer::again) continue;
    const Direction d = direction_of(x, c.space);
    const float length = m3::euclidean_length(d.cart);
    if (length < shortest_direction) {
      write_line(" -> The directions is [0 0 0] ... retry!");
      pause();
      continue;
    }
    // The other space's length is taken from its own components.
    const std::string_view other_code = c.space == Space::reciprocal ? "D" : "R";
    const float other_length = m3::euclidean_length(cm::cart_vector(other_code, d.other, Geometry_Cell));
    write_line(fio::fmt("(A,3F9.4,A,3F9.4,A)", c.given_label, d.x, "]  -> Unit vector: [",
                        m3::scaled(d.x, 1.0f / length), "]"));
    write_line(fio::fmt("(A,3F9.4,A)", c.cart_label, m3::scaled(d.cart, 1.0f / length), "]"));
    write_line(fio::fmt("(A,3F9.4,A)", c.other_label, m3::scaled(d.other, 1.0f / other_length), c.other_close));
    end_of_result();
  }
}

// The texts of an angle between two directions.
struct Angle_Pair {
  std::string_view heading;
  int rule_length;
  std::array<std::string_view, 2> prompts;
  std::array<Space, 2> spaces;
  std::string_view column_head;
  std::array<std::string_view, 2> labels;
  std::string_view line_format;
  std::string_view separator;
};

void run_angle(const Angle_Pair& p) {
  while (true) {
    write_head(p.heading, p.rule_length);
    if (!require_cell()) return;
    std::array<Direction, 2> d;
    Answer a = Answer::given;
    for (std::size_t k = 0; k < 2 && a == Answer::given; ++k) {
      cs::Vec3<float> x{};
      a = ask_direction(p.prompts[k], x);
      if (a == Answer::given) d[k] = direction_of(x, p.spaces[k]);
    }
    if (a == Answer::leave) return;
    if (a == Answer::again) continue;
    const float l1 = m3::euclidean_length(d[0].cart);
    const float l2 = m3::euclidean_length(d[1].cart);
    if (l1 < shortest_direction || l2 < shortest_direction) {
      write_line(" -> One of the directions is [0 0 0] ... retry!");
      pause();
      continue;
    }
    // A reciprocal and a direct direction meet through their plain sum of
    // products; two of one space through their Cartesian vectors.
    const bool mixed = p.spaces[0] != p.spaces[1];
    const float product = mixed ? m3::dot(d[0].x, d[1].x) : m3::dot(d[0].cart, d[1].cart);
    const float angle = angle_of_cosine(product / l1 / l2);
    write_line(p.column_head);
    write_line(fio::fmt(p.line_format, p.labels[0], d[0].x, d[0].cart, d[0].other));
    // The direct direction of the mixed pair is shown from its reciprocal
    // components to its direct ones.
    if (mixed)
      write_line(fio::fmt(p.line_format, p.labels[1], d[1].other, d[1].cart, d[1].x));
    else
      write_line(fio::fmt(p.line_format, p.labels[1], d[1].x, d[1].cart, d[1].other));
    write_line(fio::fmt("(A,F10.5,A,F10.5)", "     Angle:", angle, p.separator, 180.0f - angle));
    end_of_result();
  }
}

constexpr std::string_view reciprocal_column_head =
    "             Reciprocal space[A*]      Cartesian components[e]     Direct Components[A]";

}  // namespace

void Reciprocal_To_Direct_Direction() {
  run_conversion({"     Direction in reciprocal space => unitary direction in direct space",
                  " => Enter the [hkl]* indices of direction (<cr> for exit): ", Space::reciprocal,
                  "                        [hkl]*: [", "   Cartesian Unit vector[hkl]c: [",
                  "      Direct Unit vector[uvw] : [", "]"});
}

void Direct_To_Reciprocal_Direction() {
  run_conversion({"     Direction in direct space => unitary direction in reciprocal space",
                  " => Enter the [uvw] indices of direction (<cr> for exit): ", Space::direct,
                  "                        [uvw] : [", "   Cartesian Unit vector[uvw]c: [",
                  "  Reciprocal Unit vector[hkl]*: [", "]*"});
}

void Angle_Reciprocal_Direct() {
  run_angle({"     Angle between two directions one in reciprocal space and the other in direct space",
             91,
             {" => Enter the [hkl]* indices of the reciprocal direction (<cr> for exit): ",
              " => Enter the [uvw]  indices of the   direct   direction (<cr> for exit): "},
             {Space::reciprocal, Space::direct},
             reciprocal_column_head,
             {"  h- First:", "  u-Second:"},
             "(A,3(3F8.4,2X))",
             " degrees  or 180-Angle:"});
}

void Angle_Two_Reciprocal() {
  run_angle({"     Angle between two directions in reciprocal space",
             55,
             {" => Enter the [hkl]* indices of the  first direction (<cr> for exit): ",
              " => Enter the [hkl]* indices of the second direction (<cr> for exit): "},
             {Space::reciprocal, Space::reciprocal},
             reciprocal_column_head,
             {"     First:", "    Second:"},
             "(A,3(3F8.4,2X))",
             " degrees  or  180-Angle: "});
}

void Angle_Two_Direct() {
  run_angle({"     Angle between two directions in direct space",
             52,
             {" => Enter the [uvw] indices of the  first direction (<cr> for exit): ",
              " => Enter the [uvw] indices of the second direction (<cr> for exit): "},
             {Space::direct, Space::direct},
             "               Direct space[A]         Cartesian components[e]    Reciprocal Components[A*]",
             {"     First:", "    Second:"},
             "(A,2(3F8.4,2X),3F9.3)",
             " degrees  or  180-Angle:"});
}

}  // namespace crystal_calculator
