// The threads of a run: a small pool, started once when a run begins and
// stopped when it ends, over which the per-point passes of a cycle (the
// profile and normal sums, the R-factors) and of the final output run their
// blocks. A pass splits its work into fixed blocks that do not depend on the
// number of threads; any thread computes a block, and the blocks' results
// are added in block order, so a run gives the same results, bit for bit, on
// one thread and on many.
//
//     Run_Threads threads(Requested_Thread_Count());   // the run driver
//     ...
//     Run_Blocks(blocks, slots,
//                [&](int block, int slot) { ... },    // on any thread, any order
//                [&](int block, int slot) { ... });   // in block order, one at a time
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace tlvr::engine {

// The environment variable that sets the number of threads of a run: a whole
// number from 1 (1 runs every pass on the program's own thread). Unset, or
// anything else: the cores the program may run on.
inline constexpr std::string_view thread_count_variable = "PRADEX_THREADS";
// The largest number of threads a run takes.
inline constexpr int max_run_threads = 256;

// The number of threads a run takes: the variable's, else the machine's.
int Requested_Thread_Count();

// What a block of a pass does, on any thread: block is its number (0 ..
// blocks - 1) and slot (0 .. slots - 1) the storage that is its own until it
// is committed. A commit takes the block's results from its slot, in block
// order, never two at once.
using Block_Work = std::function<void(int block, int slot)>;
using Block_Commit = std::function<void(int block, int slot)>;

// Runs work for blocks 0 .. blocks - 1 over the pool in use, at most `slots`
// blocks holding a slot at a time (slot = block mod slots), and commits each
// block in ascending order once it and every block before it are done. A
// block that throws stops the pass: the blocks before it are committed and
// its exception goes on to the caller. A block that had to speak on a quiet
// thread (Deferred_Message) is computed again on the calling thread, where
// its messages are shown in their place, and the pass goes on after it.
void Run_Blocks(int blocks, int slots, const Block_Work& work, const Block_Commit& commit);

// Inputs that the blocks of a pass share and that are made one after the
// other, in order, into storage of limited room (the reflections of a
// point pass in their ring): input n (from 1) may be made once the blocks
// that read the one it replaces are committed. Any free thread of the pass
// makes the next inputs, one thread at a time, when the next block needs
// them; a block is handed out once its inputs are made, so that the making
// of inputs overlaps the blocks before.
struct Block_Inputs {
  int made = 0;  // inputs 1 .. made are made
  // The inputs block b needs made (1 .. needs(b)).
  std::function<int(int block)> needs;
  // The inputs that may be made (1 .. allowed(c)) once every block before
  // block c is committed.
  std::function<int(int first_uncommitted)> allowed;
  // Makes input n (called for n = made + 1, made + 2, ... in order), after
  // `start` (when given) on the thread, before each run of inputs it makes.
  std::function<void(int n)> make;
  std::function<void()> start;
};

// Run_Blocks over blocks whose inputs are made along the way. An input whose
// making throws fails the first block that waits for it, as a block's own
// work does; an input that had to speak is made again on the calling thread
// before that block is computed there.
void Run_Blocks(int blocks, int slots, const Block_Work& work, const Block_Commit& commit, Block_Inputs& inputs);

// The pool of a run. The calling thread takes part in every pass, so a pool
// of n threads starts n - 1 workers. While a pool exists it is the one the
// passes use (the latest made, when pools are nested); without one the
// passes run on the calling thread.
class Run_Threads {
 public:
  explicit Run_Threads(int threads);
  ~Run_Threads();
  Run_Threads(const Run_Threads&) = delete;
  Run_Threads& operator=(const Run_Threads&) = delete;
  int size() const;

  struct Pool;

 private:
  friend void Run_Blocks(int blocks, int slots, const Block_Work& work, const Block_Commit& commit,
                         Block_Inputs* inputs);
  std::unique_ptr<Pool> pool_;
  Run_Threads* outer_ = nullptr;
};

// The threads of the pool in use (1 without one).
int Active_Thread_Count();

}  // namespace tlvr::engine
