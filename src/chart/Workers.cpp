#include "chart/Workers.h"

#include <algorithm>
#include <chrono>

namespace ratiowise {

namespace {

// Tells the processor that this thread spins, so that it saves power and gives way to the
// other hardware thread of its core.
void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

// Waits until `done` holds: spinning at first, as the wait is normally a few microseconds,
// then giving the processor up between looks, in case the thread waited for was preempted.
template <class Done> void WaitUntil(Done done) {
    for (unsigned spin = 0; !done(); ++spin) {
        if (spin < 4096) {
            Pause();
        } else {
            std::this_thread::yield();
        }
    }
}

// How long a pool thread keeps looking for new work before it sleeps. A chart is drawn in
// a few steps, one Run each, and a resize draws one chart after another: a thread that slept
// between them would take longer to wake than a step lasts.
constexpr auto Linger = std::chrono::microseconds(300);

} // namespace

Workers& Workers::Shared() {
    static Workers shared([] {
        const unsigned processors = std::thread::hardware_concurrency();
        return processors <= 1 ? 0 : static_cast<int>(std::min(processors - 1, 3u));
    }());
    return shared;
}

Workers::Workers(int threads) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // WebAssembly built without threads cannot start one: the caller runs every item.
    threads = 0;
#endif
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back([this, i] { Loop(i + 1); });
    }
}

Workers::~Workers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void Workers::Work(Task& task, std::int64_t self) {
    const auto run = [&task](std::int64_t item) {
        task.function(task.context, item);
        task.done.fetch_add(1, std::memory_order_release);
    };
    if (task.pinned) {
        const auto claim = [&task](std::int64_t item) {
            const std::uint64_t bit = std::uint64_t{1} << item;
            return (task.claimed.fetch_or(bit, std::memory_order_relaxed) & bit) == 0;
        };
        if (self < task.count && claim(self)) {
            run(self);
        }
        for (std::int64_t item = 0; item < task.count; ++item) {
            if (claim(item)) {
                run(item);
            }
        }
        return;
    }
    for (;;) {
        const std::int64_t item = task.next.fetch_add(1, std::memory_order_relaxed);
        if (item >= task.count) {
            return;
        }
        run(item);
    }
}

void Workers::RunItems(std::int64_t count, ItemFunction function, void* context, bool pinned) {
    if (count <= 0) {
        return;
    }
    std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
    if (threads_.empty() || count == 1 || !busy.owns_lock()) {
        for (std::int64_t item = 0; item < count; ++item) {
            function(context, item);
        }
        return;
    }
    Task task;
    task.function = function;
    task.context = context;
    task.count = count;
    task.pinned = pinned && count <= 64;
    task_.store(&task);
    generation_.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (sleeping_ > 0) {
            wake_.notify_all();
        }
    }
    Work(task, 0);
    WaitUntil([&task, count] { return task.done.load(std::memory_order_acquire) >= count; });
    // The task lives on this stack: no pool thread may look at it once this returns. A thread
    // that counts itself inside after this store reads no task (all of these are sequentially
    // consistent), and one that counted itself inside before is waited for. The fences (here
    // and in Loop) spell out the store-to-load order that this handshake rests on as a full
    // barrier: an emulator may carry the processor's acquire and release instructions over to
    // a host with weaker rules (qemu-aarch64 on x86 lets the load of inside_ pass the store of
    // task_), and a pool thread would then run a task whose stack frame is gone.
    task_.store(nullptr);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    WaitUntil([this] { return inside_.load() == 0; });
}

void Workers::Loop(std::int64_t self) {
    std::uint64_t seen = generation_.load();
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned spin = 1; generation_.load() == seen && !stop_.load(); ++spin) {
            if (spin % 256 == 0 && std::chrono::steady_clock::now() - start > Linger) {
                std::unique_lock<std::mutex> lock(mutex_);
                ++sleeping_;
                wake_.wait(lock, [&] { return generation_.load() != seen || stop_.load(); });
                --sleeping_;
                break;
            }
            Pause();
        }
        if (stop_.load()) {
            return;
        }
        seen = generation_.load();
        inside_.fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (Task* task = task_.load()) {
            Work(*task, self);
        }
        inside_.fetch_sub(1);
    }
}

} // namespace ratiowise
