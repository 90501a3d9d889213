// The run's pool of threads and the passes over it: blocks handed out in
// ascending order, their results committed in that order.
#include <sched.h>  // sched_getaffinity, CPU_COUNT

#include <algorithm>  // clamp
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>    // getenv
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tlvr_engine_linear_algebra.h"  // Use_One_Blas_Thread
#include "tlvr_engine_messages.h"  // Quiet_Thread, Deferred_Message
#include "tlvr_engine_threads.h"

namespace tlvr::engine {

namespace {

// The pool the passes use, and whether a pass is running on it.
Run_Threads* active_threads = Program_Record(active_threads);

int machine_threads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

// A whole number from 1, digits only; 0 for anything else.
int whole_number(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    value = value * 10 + (*c - '0');
    if (value > max_run_threads) value = max_run_threads;
  }
  return static_cast<int>(value);
}

}  // namespace

int Requested_Thread_Count() {
  const int asked = whole_number(std::getenv(std::string(thread_count_variable).c_str()));
  return std::clamp(asked > 0 ? asked : machine_threads(), 1, max_run_threads);
}

// The runs in which a pass without inputs hands out its blocks: at most
// max_run blocks, and a run_share-th of those left per thread.
constexpr int max_run = 32;
constexpr int run_share = 8;

// How long a worker that left a pass looks out for the next before it
// sleeps: a cycle runs many short passes one after the other (a few for
// each pattern of a joint refinement), and a worker woken from its sleep
// comes to a pass only after much of it is done by the calling thread.
constexpr std::chrono::microseconds watch_time{200};

// The workers and the pass in hand. Everything below the mutex is guarded
// by it.
struct Run_Threads::Pool {
  std::vector<std::thread> workers;
  std::mutex mutex;
  std::condition_variable wake;      // a new pass, or the end
  std::condition_variable progress;  // a block done or committed, a worker left
  bool stop = false;
  bool busy = false;                 // a pass is running
  unsigned generation = 0;           // passes started
  int inside = 0;                    // workers inside the pass
  int sleeping = 0;                  // workers waiting on `wake`
  // `generation` and `stop` as the watching workers read them, outside
  // the mutex (set under it with the guarded ones).
  std::atomic<unsigned> started{0};
  std::atomic<bool> stopping{false};

  // The pass.
  const Block_Work* work = nullptr;
  const Block_Commit* commit = nullptr;
  int first = 0, blocks = 0, slots = 1;
  int next = 0;       // the next block to hand out
  int committed = 0;  // blocks committed (from `first`)
  bool committing = false;
  std::vector<char> done;
  Block_Inputs* inputs = nullptr;
  bool making = false;  // a thread is making inputs
  int failed = std::numeric_limits<int>::max();
  std::exception_ptr failure;
  bool deferred = false;  // the failure is a block that had to speak

  // Takes blocks until none is left or one failed; on every thread of the
  // pass, the caller's too.
  void take_blocks() {
    const bool was_quiet = Quiet_Thread;
    Quiet_Thread = true;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (next >= blocks || failed != std::numeric_limits<int>::max()) break;
      // A pass without inputs hands its blocks out in runs, a share of those
      // left, so that a pass of many small blocks does not take the lock for
      // each one; every block of a run holds a slot of its own, and the runs
      // of all threads fit the slots twice over.
      const int b = next;
      int run = 1;
      if (inputs == nullptr) {
        const int threads = static_cast<int>(workers.size()) + 1;
        run = std::clamp((blocks - next) / (run_share * threads), 1, std::clamp(slots / (2 * threads), 1, max_run));
      }
      next += run;
      const int last = b + run - 1;
      // The slot of block k is free once block k - slots is committed (the
      // last of the run the latest); the inputs of block b are made by the
      // first thread free to make them.
      const auto slot_free = [&] { return committed > last - first - slots; };
      for (;;) {
        progress.wait(lock, [&] { return failed <= b || (slot_free() && inputs_made(b)) || may_make(b); });
        if (failed <= b || !may_make(b)) break;
        make_inputs(b, lock);
      }
      if (failed <= b) break;
      lock.unlock();
      int computed = 0;  // blocks b .. b + computed - 1 are done
      bool thrown = false;
      for (int k = b; k <= last && !thrown; ++k) {
        try {
          (*work)(k, k % slots);
          ++computed;
        } catch (const Deferred_Message&) {
          thrown = true;
          lock.lock();
          if (k < failed) {
            failed = k;
            failure = nullptr;
            deferred = true;
          }
        } catch (...) {
          thrown = true;
          lock.lock();
          if (k < failed) {
            failed = k;
            failure = std::current_exception();
            deferred = false;
          }
        }
      }
      if (!thrown) lock.lock();
      for (int k = b; k < b + computed; ++k) done[static_cast<std::size_t>(k - first)] = 1;
      commit_done(lock);
      progress.notify_all();
    }
    Quiet_Thread = was_quiet;
  }

  bool inputs_made(int b) const { return inputs == nullptr || inputs->made >= inputs->needs(b); }

  // Whether the thread holding block b may make inputs for it now: they are
  // missing, nobody else is making any, and the next may be made.
  bool may_make(int b) const {
    return inputs != nullptr && !making && !inputs_made(b) && inputs->allowed(first + committed) > inputs->made;
  }

  // Makes the inputs block b needs, as far as they may be made, outside the
  // lock. An input that throws fails the first block still waiting for
  // inputs (its messages come with that block).
  void make_inputs(int b, std::unique_lock<std::mutex>& lock) {
    making = true;
    const int to = std::min(inputs->needs(b), inputs->allowed(first + committed));
    int n = inputs->made + 1;
    lock.unlock();
    std::exception_ptr thrown;
    bool speaks = false;
    try {
      if (inputs->start) inputs->start();
      for (; n <= to; ++n) inputs->make(n);
    } catch (const Deferred_Message&) {
      speaks = true;
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    making = false;
    inputs->made = n - 1;
    if (speaks || thrown) {
      int waiting = b;
      for (int w = first + committed; w < next; ++w)
        if (done[static_cast<std::size_t>(w - first)] == 0 && inputs->needs(w) >= n) {
          waiting = w;
          break;
        }
      if (waiting < failed) {
        failed = waiting;
        failure = thrown;
        deferred = speaks;
      }
    }
    progress.notify_all();
  }

  // Commits every block that is done after the last committed, in order;
  // one thread at a time, outside the lock.
  void commit_done(std::unique_lock<std::mutex>& lock) {
    while (!committing && committed < blocks - first && done[static_cast<std::size_t>(committed)] != 0) {
      committing = true;
      const int b = first + committed;
      lock.unlock();
      std::exception_ptr thrown;
      try {
        (*commit)(b, b % slots);
      } catch (...) {
        thrown = std::current_exception();
      }
      lock.lock();
      committing = false;
      if (thrown) {
        if (b < failed) {
          failed = b;
          failure = thrown;
          deferred = false;
        }
        return;
      }
      ++committed;
      progress.notify_all();
    }
  }

  void worker() {
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (!stop && generation == seen) {
        // Watch for the next pass a while, then sleep until woken.
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + watch_time;
        while (started.load(std::memory_order_acquire) == seen && !stopping.load(std::memory_order_acquire) &&
               std::chrono::steady_clock::now() < until)
          std::this_thread::yield();
        lock.lock();
        ++sleeping;
        wake.wait(lock, [&] { return stop || generation != seen; });
        --sleeping;
      }
      if (stop) return;
      seen = generation;
      if (!busy) continue;
      ++inside;
      lock.unlock();
      take_blocks();
      lock.lock();
      --inside;
      progress.notify_all();
    }
  }

  // Blocks first .. total - 1 over the pool; returns the failed block (or
  // total) once every worker has left the pass.
  int run(int from, int total, int slot_count, const Block_Work& w, const Block_Commit& c, Block_Inputs* in) {
    bool sleepers = false;
    {
      std::unique_lock<std::mutex> lock(mutex);
      progress.wait(lock, [&] { return inside == 0; });
      work = &w;
      commit = &c;
      first = from;
      blocks = total;
      slots = std::max(slot_count, 1);
      next = from;
      committed = 0;
      committing = false;
      done.assign(static_cast<std::size_t>(total - from), 0);
      inputs = in;
      making = false;
      failed = std::numeric_limits<int>::max();
      failure = nullptr;
      deferred = false;
      busy = true;
      ++generation;
      started.store(generation, std::memory_order_release);
      // Workers watching for the pass find it without being woken.
      sleepers = sleeping > 0;
    }
    if (sleepers) wake.notify_all();
    take_blocks();
    std::unique_lock<std::mutex> lock(mutex);
    progress.wait(lock, [&] { return inside == 0 && !committing; });
    busy = false;
    inputs = nullptr;
    // Blocks done after the failure are dropped; those before it were all
    // committed by the threads that finished them.
    return failed == std::numeric_limits<int>::max() ? total : failed;
  }
};

Run_Threads::Run_Threads(int threads) : pool_(std::make_unique<Pool>()), outer_(active_threads) {
  Use_One_Blas_Thread();
  const int n = std::clamp(threads, 1, max_run_threads);
  for (int t = 1; t < n; ++t) pool_->workers.emplace_back([p = pool_.get()] { p->worker(); });
  active_threads = this;
}

Run_Threads::~Run_Threads() {
  {
    std::lock_guard<std::mutex> lock(pool_->mutex);
    pool_->stop = true;
    pool_->stopping.store(true, std::memory_order_release);
  }
  pool_->wake.notify_all();
  for (std::thread& t : pool_->workers) t.join();
  if (active_threads == this) active_threads = outer_;
}

int Run_Threads::size() const { return static_cast<int>(pool_->workers.size()) + 1; }

int Active_Thread_Count() { return active_threads != nullptr ? active_threads->size() : 1; }

void Run_Blocks(int blocks, int slots, const Block_Work& work, const Block_Commit& commit, Block_Inputs* inputs) {
  // Without a pool, or inside a block of another pass, the blocks run here,
  // one after the other, the same way.
  static thread_local Run_Threads::Pool local;
  Run_Threads::Pool* pool = &local;
  if (active_threads != nullptr && !Quiet_Thread) pool = active_threads->pool_.get();
  int from = 0;
  while (from < blocks) {
    const int failed = pool->run(from, blocks, slots, work, commit, inputs);
    if (failed >= blocks) return;
    if (!pool->deferred) std::rethrow_exception(pool->failure);
    // The block speaks here, in its place, its inputs made first (every
    // block before it is committed).
    if (inputs != nullptr && inputs->made < inputs->needs(failed) && inputs->start) inputs->start();
    if (inputs != nullptr)
      for (const int needed = inputs->needs(failed); inputs->made < needed; ++inputs->made) inputs->make(inputs->made + 1);
    work(failed, failed % std::max(slots, 1));
    commit(failed, failed % std::max(slots, 1));
    from = failed + 1;
  }
}

void Run_Blocks(int blocks, int slots, const Block_Work& work, const Block_Commit& commit) {
  Run_Blocks(blocks, slots, work, commit, nullptr);
}

void Run_Blocks(int blocks, int slots, const Block_Work& work, const Block_Commit& commit, Block_Inputs& inputs) {
  Run_Blocks(blocks, slots, work, commit, &inputs);
}

}  // namespace tlvr::engine
