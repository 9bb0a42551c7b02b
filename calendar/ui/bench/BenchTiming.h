// Timing for the calendar's benchmarks: a step run several times, its median and 95th percentile
// in milliseconds, and the median of the processor time the step itself took (which other
// programs on a busy machine do not stretch).
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include <time.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// This thread's processor time in milliseconds.
inline double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Figures {
    double median, p95, cpuMedian;
};

template <class F> Figures Measure(int runs, F f) {
    std::vector<double> t, cpu;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        const double cpu0 = CpuMs();
        f(i);
        cpu.push_back(CpuMs() - cpu0);
        t.push_back(Ms(t0));
    }
    std::sort(t.begin(), t.end());
    std::sort(cpu.begin(), cpu.end());
    return {t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 95 / 100)], cpu[cpu.size() / 2]};
}

} // namespace bench
