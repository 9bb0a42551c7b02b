#include "platform/base/Parallel.h"

#include <algorithm>
#include <thread>
#include <vector>

void ParallelFor(size_t count, size_t minPerPart, const std::function<void(size_t, size_t)>& work) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts = std::min(cores, count / std::max<size_t>(1, minPerPart));
    if (parts <= 1) {
        if (count > 0)
            work(0, count);
        return;
    }
    // Part p is [count * p / parts, count * (p + 1) / parts): the parts differ by one item at
    // most, so none is shorter than count / parts, which is at least minPerPart.
    auto bound = [&](size_t p) { return count * p / parts; };
    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    for (size_t p = 1; p < parts; ++p)
        workers.emplace_back(work, bound(p), bound(p + 1));
    work(0, bound(1));
    for (std::thread& t : workers)
        t.join();
}
