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
    const size_t step = (count + parts - 1) / parts;
    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    for (size_t begin = step; begin < count; begin += step)
        workers.emplace_back(work, begin, std::min(count, begin + step));
    work(0, step);
    for (std::thread& t : workers)
        t.join();
}
