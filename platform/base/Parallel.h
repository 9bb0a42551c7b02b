// Work over many items shared among the processor's cores.
#pragma once

#include <cstddef>
#include <functional>

// Calls work(begin, end) over ranges that cover [0, count) once, each range at least minPerPart
// items long, one range per core at most. The calling thread does the first range itself and
// returns when every range is done; a count below twice minPerPart starts no thread. work must be
// safe to run on several threads at once, each on its own range.
void ParallelFor(size_t count, size_t minPerPart, const std::function<void(size_t, size_t)>& work);
