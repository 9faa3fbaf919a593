// A small pool of threads that share out numbered work items with the calling thread.
//
// Run(count, body) calls body(i) once for every i from 0 to count - 1 and returns when all
// the calls have returned. Any thread may run any item, in any order, and the caller runs
// items itself, so nothing waits for a pool thread to wake up: an item must write only what
// is its own, and then what Run leaves behind does not depend on which thread ran what.
// Run may be called from several threads at once (and from inside an item): a call that
// finds the pool busy runs all its items on its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace ratiowise {

class Workers {
  public:
    // The pool shared by the whole program: one thread fewer than the processor has (at most
    // three), none on a single processor. Started on first use. In WebAssembly without
    // threads every pool has none.
    static Workers& Shared();

    explicit Workers(int threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int Threads() const { return static_cast<int>(threads_.size()); }

    template <class Body> void Run(std::int64_t count, Body& body) {
        RunItems(count, &CallBody<Body>, &body, false);
    }

    // Like Run, but item i goes first to the same thread every time where it can: the caller
    // takes item 0 and pool thread t item t + 1, and only an item its own thread has not
    // begun by the time another runs out of work changes hands. Items that write the same
    // memory from call to call then find it in the cache of the processor that wrote it last,
    // where the processors do not share their caches.
    template <class Body> void RunPinned(std::int64_t count, Body& body) {
        RunItems(count, &CallBody<Body>, &body, true);
    }

  private:
    using ItemFunction = void (*)(void* context, std::int64_t item);
    template <class Body> static void CallBody(void* context, std::int64_t item) {
        (*static_cast<Body*>(context))(item);
    }

    struct Task {
        ItemFunction function = nullptr;
        void* context = nullptr;
        std::int64_t count = 0;
        bool pinned = false; // with at most 64 items: claimed has one bit for each
        std::atomic<std::uint64_t> claimed{0};
        std::atomic<std::int64_t> next{0};
        std::atomic<std::int64_t> done{0};
    };

    void RunItems(std::int64_t count, ItemFunction function, void* context, bool pinned);
    // Runs items of the task until none is left; `self` is 0 for the caller and t + 1 for
    // pool thread t.
    static void Work(Task& task, std::int64_t self);
    void Loop(std::int64_t self);

    std::vector<std::thread> threads_;
    std::atomic<Task*> task_{nullptr};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> inside_{0}; // pool threads that may still read task_'s task
    std::atomic<bool> stop_{false};
    std::mutex busy_; // held by the Run that has the pool
    std::mutex mutex_;
    std::condition_variable wake_;
    int sleeping_ = 0; // guarded by mutex_
};

} // namespace ratiowise
