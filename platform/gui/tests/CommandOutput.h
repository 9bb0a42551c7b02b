// What a shell command prints, for tests that ask other programs (the X utilities, poppler's PDF
// readers) about what the program made.
#pragma once

#include <cstdio>
#include <string>

// What the command prints on its standard output; empty when it cannot run.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}
