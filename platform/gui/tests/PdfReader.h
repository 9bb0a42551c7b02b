// What a printed PDF file holds, read by poppler's tools (poppler-utils), which know nothing of
// the program: the text in reading order, the page count and size, the word boxes.
#pragma once

#include "platform/gui/tests/CommandOutput.h"

#include <regex>
#include <string>

namespace pdf_reader {

// A UTF-8 literal as the bytes the tools print.
inline std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

inline bool HavePoppler() {
    return !CommandOutput("command -v pdftotext").empty() &&
           !CommandOutput("command -v pdfinfo").empty() &&
           !CommandOutput("command -v pdftoppm").empty();
}

// pdfinfo's page count and page size (points, rounded).
struct PdfFacts {
    int pages = 0;
    int width = 0, height = 0;
};
inline PdfFacts ReadPdf(const std::string& path) {
    PdfFacts f;
    const std::string info = CommandOutput("pdfinfo '" + path + "'");
    std::smatch m;
    if (std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")))
        f.pages = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
        f.width = (int)(std::stod(m[1]) + 0.5);
        f.height = (int)(std::stod(m[2]) + 0.5);
    }
    return f;
}

// The text, pages ended by form feeds.
inline std::string PdfText(const std::string& path) {
    return CommandOutput("pdftotext -enc UTF-8 '" + path + "' -");
}

// The word boxes (pdftotext -bbox): <word xMin=".." yMin=".." xMax=".." yMax="..">word</word>.
inline std::string PdfWordBoxes(const std::string& path) {
    return CommandOutput("pdftotext -bbox '" + path + "' -");
}

} // namespace pdf_reader
