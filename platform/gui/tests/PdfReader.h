// What a printed PDF file holds, read by poppler's tools (poppler-utils), which know nothing of
// the program: the text in reading order, the page count and size, the word boxes.
#pragma once

#include "platform/gui/tests/CommandOutput.h"

#include <regex>
#include <string>
#include <vector>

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

// One word of pdftotext -bbox: its page (from 1), its box in points from the sheet's top left
// corner, and the sheet's size.
struct PdfWord {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double pageWidth = 0, pageHeight = 0;
    std::string text;
};
inline std::vector<PdfWord> PdfWordList(const std::string& path) {
    std::vector<PdfWord> words;
    const std::string boxes = PdfWordBoxes(path);
    const std::regex item(R"re(<page width="([\d.]+)" height="([\d.]+)">|)re"
                          R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" )re"
                          R"re(yMax="([\d.]+)">([^<]*)</word>)re");
    int page = 0;
    double width = 0, height = 0;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            ++page;
            width = std::stod(m[1]);
            height = std::stod(m[2]);
            continue;
        }
        words.push_back(PdfWord{page, std::stod(m[3]), std::stod(m[4]), std::stod(m[5]),
                                std::stod(m[6]), width, height, m[7]});
    }
    return words;
}

} // namespace pdf_reader
