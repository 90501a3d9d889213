// The run's threads: the number a run takes from its variable, blocks
// committed in order whatever the number of threads, a failing block that
// stops the pass after the blocks before it, and a block that has to speak
// computed again, in its place, on the calling thread; inputs shared by the
// blocks made along the pass in a ring of their own, never overwritten
// before the blocks that read them are done.
#include <gtest/gtest.h>

#include <algorithm>  // max, min
#include <atomic>
#include <cmath>  // isnan, nan
#include <cstdlib>  // setenv, unsetenv
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_threads.h"

namespace {

using namespace tlvr::engine;

// The variable set for the length of a test, and unset after it.
struct Thread_Variable {
  explicit Thread_Variable(const char* value) {
    if (value == nullptr)
      unsetenv("PRADEX_THREADS");
    else
      setenv("PRADEX_THREADS", value, 1);
  }
  ~Thread_Variable() { unsetenv("PRADEX_THREADS"); }
};

TEST(RunThreads, TheVariableSetsTheNumberElseTheMachinesCores) {
  const int machine = [] {
    Thread_Variable unset(nullptr);
    return Requested_Thread_Count();
  }();
  EXPECT_GE(machine, 1);
  struct Case {
    const char* value;
    int threads;  // 0: the machine's
  };
  const Case cases[] = {{"1", 1},  {"3", 3},     {"8", 8},       {"0008", 8}, {"256", 256}, {"100000", 256},
                        {"0", 0},  {"", 0},      {"eight", 0},   {"-2", 0},   {"2x", 0},    {" 4", 0},
                        {"4.0", 0}};
  for (const Case& c : cases) {
    Thread_Variable variable(c.value);
    EXPECT_EQ(Requested_Thread_Count(), c.threads == 0 ? machine : c.threads) << "\"" << c.value << "\"";
  }
}

// Block b's result: a value that depends on the block alone.
double block_value(int b) {
  double v = 0.0;
  for (int k = 1; k <= 200; ++k) v += 1.0 / (k + b);
  return v;
}

TEST(RunThreads, BlocksAreCommittedInOrderAtEveryThreadCount) {
  for (const int threads : {1, 2, 3, 8}) {
    const Run_Threads pool(threads);
    EXPECT_EQ(Active_Thread_Count(), threads);
    constexpr int blocks = 300, slots = 5;
    std::vector<double> slot_values(slots, 0.0);
    std::vector<int> committed;
    double total = 0.0;
    Run_Blocks(
        blocks, slots, [&](int b, int slot) { slot_values[static_cast<std::size_t>(slot)] = block_value(b); },
        [&](int b, int slot) {
          EXPECT_EQ(slot, b % slots);
          committed.push_back(b);
          total += slot_values[static_cast<std::size_t>(slot)];
        });
    ASSERT_EQ(committed.size(), static_cast<std::size_t>(blocks)) << threads;
    for (int b = 0; b < blocks; ++b) EXPECT_EQ(committed[static_cast<std::size_t>(b)], b);
    double serial = 0.0;
    for (int b = 0; b < blocks; ++b) serial += block_value(b);
    EXPECT_EQ(total, serial) << threads;  // the same sum, bit for bit
  }
  EXPECT_EQ(Active_Thread_Count(), 1);
}

TEST(RunThreads, AFailingBlockStopsThePassAfterTheBlocksBeforeIt) {
  for (const int threads : {1, 3, 8}) {
    const Run_Threads pool(threads);
    std::vector<int> committed;
    EXPECT_THROW(Run_Blocks(
                     100, 4,
                     [](int b, int) {
                       if (b == 37 || b == 60) throw std::runtime_error("block " + std::to_string(b));
                     },
                     [&](int b, int) { committed.push_back(b); }),
                 std::runtime_error);
    ASSERT_EQ(committed.size(), 37u) << threads;
    for (int b = 0; b < 37; ++b) EXPECT_EQ(committed[static_cast<std::size_t>(b)], b);
    // The pool runs the next pass as if nothing had happened.
    std::atomic<int> done{0};
    Run_Blocks(50, 50, [&](int, int) { ++done; }, [](int, int) {});
    EXPECT_EQ(done, 50) << threads;
  }
}

TEST(RunThreads, ABlockThatSpeaksIsComputedAgainInItsPlaceOnTheCallingThread) {
  for (const int threads : {1, 2, 8}) {
    const Run_Threads pool(threads);
    const std::thread::id caller = std::this_thread::get_id();
    // What the blocks said, in the order the commits see it.
    std::vector<std::string> slot_speech(3);
    std::vector<std::string> speech;
    int committed = 0;
    Run_Blocks(
        40, 3,
        [&](int b, int slot) {
          slot_speech[static_cast<std::size_t>(slot)].clear();
          if (b % 13 == 5) {
            Hold_Message();  // a quiet thread stops here
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_FALSE(Quiet_Thread);
            slot_speech[static_cast<std::size_t>(slot)] = "block " + std::to_string(b);
          } else {
            EXPECT_TRUE(Quiet_Thread);
          }
        },
        [&](int b, int slot) {
          EXPECT_EQ(b, committed++);
          if (!slot_speech[static_cast<std::size_t>(slot)].empty()) speech.push_back(slot_speech[static_cast<std::size_t>(slot)]);
        });
    EXPECT_EQ(committed, 40) << threads;
    EXPECT_EQ(speech, (std::vector<std::string>{"block 5", "block 18", "block 31"})) << threads;
    EXPECT_FALSE(Quiet_Thread);
  }
}

// Blocks over inputs kept in a ring of `room` entries, input n in entry
// n mod room: block b reads inputs lo(b) .. hi(b), rising with b, each
// spanning fewer than `room` inputs.
struct Ring_Case {
  static constexpr int blocks = 120, room = 40, inputs = 3 * blocks + 30;
  static int lo(int b) { return 1 + 3 * b; }
  static int hi(int b) { return std::min(inputs, 3 * b + 30 + b % 7); }
  static double input_value(int n) { return block_value(n) * 3.0 + n; }
  std::vector<double> ring = std::vector<double>(room, -1.0);
  std::vector<int> ring_input = std::vector<int>(room, 0);
  Block_Inputs feed;
  std::vector<int> made_order;
  Ring_Case() {
    feed.needs = [](int b) { return hi(b); };
    feed.allowed = [](int c) { return c >= blocks ? inputs : lo(c) + room - 1; };
    feed.make = [this](int n) { make_one(n); };
  }
  virtual ~Ring_Case() = default;
  virtual void make_one(int n) {
    ring[static_cast<std::size_t>(n % room)] = input_value(n);
    ring_input[static_cast<std::size_t>(n % room)] = n;
    made_order.push_back(n);
  }
  // The sum of block b over its inputs, or NaN when one is not in the ring.
  double block_sum(int b) const {
    double v = 0.0;
    for (int n = lo(b); n <= hi(b); ++n) {
      if (ring_input[static_cast<std::size_t>(n % room)] != n) return std::nan("");
      v += ring[static_cast<std::size_t>(n % room)] / (b + 1);
    }
    return v;
  }
};

TEST(RunThreads, InputsAreMadeInOrderBeforeTheBlocksThatReadThemAndKeptTillTheyAreDone) {
  double reference = 0.0;
  for (const int threads : {1, 2, 3, 8}) {
    const Run_Threads pool(threads);
    Ring_Case c;
    std::vector<double> slot_values(6, 0.0);
    std::vector<int> committed;
    double total = 0.0;
    Run_Blocks(
        Ring_Case::blocks, 6, [&](int b, int slot) { slot_values[static_cast<std::size_t>(slot)] = c.block_sum(b); },
        [&](int b, int slot) {
          committed.push_back(b);
          total += slot_values[static_cast<std::size_t>(slot)];
        },
        c.feed);
    ASSERT_EQ(committed.size(), static_cast<std::size_t>(Ring_Case::blocks)) << threads;
    for (int b = 0; b < Ring_Case::blocks; ++b) EXPECT_EQ(committed[static_cast<std::size_t>(b)], b);
    int last_read = 0;
    for (int b = 0; b < Ring_Case::blocks; ++b) last_read = std::max(last_read, Ring_Case::hi(b));
    EXPECT_EQ(c.feed.made, last_read) << threads;  // none made that no block reads
    ASSERT_EQ(c.made_order.size(), static_cast<std::size_t>(c.feed.made)) << threads;
    for (int n = 1; n <= c.feed.made; ++n) EXPECT_EQ(c.made_order[static_cast<std::size_t>(n - 1)], n);
    EXPECT_FALSE(std::isnan(total)) << threads << ": a block found an input overwritten or not made";
    if (threads == 1) reference = total;
    EXPECT_EQ(total, reference) << threads;  // bit for bit
  }
}

TEST(RunThreads, AnInputThatSpeaksIsMadeAgainInItsPlaceOnTheCallingThread) {
  struct Speaking : Ring_Case {
    std::thread::id caller = std::this_thread::get_id();
    std::vector<std::string> speech;
    void make_one(int n) override {
      if (n == 57 || n == 200) {
        Hold_Message();  // a quiet thread stops here
        EXPECT_EQ(std::this_thread::get_id(), caller);
        speech.push_back("input " + std::to_string(n));
      }
      Ring_Case::make_one(n);
    }
  };
  for (const int threads : {1, 2, 8}) {
    const Run_Threads pool(threads);
    Speaking c;
    std::vector<double> slot_values(4, 0.0);
    int committed = 0;
    double total = 0.0;
    Run_Blocks(
        Ring_Case::blocks, 4, [&](int b, int slot) { slot_values[static_cast<std::size_t>(slot)] = c.block_sum(b); },
        [&](int b, int slot) {
          EXPECT_EQ(b, committed++);
          total += slot_values[static_cast<std::size_t>(slot)];
        },
        c.feed);
    EXPECT_EQ(committed, Ring_Case::blocks) << threads;
    EXPECT_EQ(c.speech, (std::vector<std::string>{"input 57", "input 200"})) << threads;
    ASSERT_EQ(c.made_order.size(), static_cast<std::size_t>(c.feed.made)) << threads;
    for (int n = 1; n <= c.feed.made; ++n) EXPECT_EQ(c.made_order[static_cast<std::size_t>(n - 1)], n);
    EXPECT_FALSE(std::isnan(total)) << threads;
  }
}

TEST(RunThreads, AnInputThatFailsStopsThePassBeforeTheFirstBlockThatNeedsIt) {
  struct Failing : Ring_Case {
    void make_one(int n) override {
      if (n == 100) throw std::runtime_error("input 100");
      Ring_Case::make_one(n);
    }
  };
  int first_needing = 0;  // the first block that reads input 100
  while (Ring_Case::hi(first_needing) < 100) ++first_needing;
  for (const int threads : {1, 3, 8}) {
    const Run_Threads pool(threads);
    Failing c;
    std::vector<int> committed;
    EXPECT_THROW(Run_Blocks(
                     Ring_Case::blocks, 5, [&](int b, int) { EXPECT_FALSE(std::isnan(c.block_sum(b))) << b; },
                     [&](int b, int) { committed.push_back(b); }, c.feed),
                 std::runtime_error);
    ASSERT_EQ(committed.size(), static_cast<std::size_t>(first_needing)) << threads;
    for (int b = 0; b < first_needing; ++b) EXPECT_EQ(committed[static_cast<std::size_t>(b)], b);
    EXPECT_EQ(c.feed.made, 99) << threads;
  }
}

TEST(RunThreads, WithoutAPoolThePassRunsOnTheCallingThread) {
  EXPECT_EQ(Active_Thread_Count(), 1);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> committed;
  Run_Blocks(
      10, 2, [&](int, int) { EXPECT_EQ(std::this_thread::get_id(), caller); },
      [&](int b, int) { committed.push_back(b); });
  EXPECT_EQ(committed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
