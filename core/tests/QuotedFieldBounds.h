// The bounds of a quoted CSV field that runs over several lines, each at its value and one past:
// for the tests of the reader and of the imports that read through it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace csv_bounds {

struct Case {
    const char* label;
    int lines;    // of the field, from the one its quote opens
    size_t bytes; // of the lines after that one, the closing quote included
    bool whole;   // read whole; otherwise its quote counts as never closed
};

// A quoted field may run over at most 1,000 lines, counted from the line its quote opens, blank
// ones included; and the lines after that one may hold at most 1 MB (1,048,576 bytes), their line
// ends not counted.
inline std::vector<Case> Cases() {
    return {
        {"999 lines", 999, 2 * 998, true},
        {"1,000 lines", 1000, 2 * 999, true},
        {"1,001 lines", 1001, 2 * 1000, false},
        {"1,000 lines, blank but the last", 1000, 1, true},
        {"1,001 lines, blank but the last", 1001, 1, false},
        {"1 MB over four lines", 5, 1u << 20, true},
        {"1 MB and a byte over four lines", 5, (1u << 20) + 1, false},
        {"1 MB on one line", 2, 1u << 20, true},
        {"1 MB and a byte on one line", 2, (1u << 20) + 1, false},
    };
}

// The field's value (GBK, lines joined by "\r\n") for a case, without its quotes: the bytes
// spread evenly over the lines after the first, the odd ones on the last lines, with room left
// for the closing quote that follows it as the last byte.
inline std::string Value(const Case& c) {
    const size_t after = (size_t)c.lines - 1;
    std::string value = "开头";
    for (size_t i = 0; i < after; ++i) {
        const size_t length = c.bytes / after + (i >= after - c.bytes % after ? 1 : 0);
        value += "\r\n" + std::string(length, 'x');
    }
    value.pop_back();
    return value;
}

} // namespace csv_bounds
