// The XML reader's speed on a sheet as a spreadsheet saves one: a row of
// ten cells, numbers and shared strings, for each of 200,000 rows (about
// 50 MB), read from memory in pieces of 64 KiB, every event pulled.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "Xml.h"

// Builds the sheet's text once, then parses it five times, each with a new reader. The loop pulls
// events and hands over the next piece only when the reader asks for more. The clock covers
// feeding and pulling but not building the text, and the fastest run gives the speed printed.
int main()
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
    for (int row = 1; row <= 200000; ++row) {
        const std::string n = std::to_string(row);
        doc += "<row r=\"" + n + "\" spans=\"1:10\">";
        for (char column = 'A'; column <= 'J'; ++column) {
            doc += std::string("<c r=\"") + column + n + "\"";
            doc += column % 2 == 0 ? " t=\"s\"><v>" + n + "</v></c>" : " s=\"1\"><v>" + n + ".25</v></c>";
        }
        doc += "</row>";
    }
    doc += "</sheetData></worksheet>";

    constexpr std::size_t piece = std::size_t{64} << 10;
    double best = 1e9;
    std::size_t events = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        csv::Xml xml;
        std::size_t at = 0;
        // Starts again with each run, so the count printed is one parse's, not the sum of five.
        events = 0;
        for (;;) {
            const csv::Xml::Event e = xml.Next();
            if (e == csv::Xml::Event::more) {
                const std::size_t n = std::min(piece, doc.size() - at);
                // The flag turns true with the piece that reaches the end of doc.
                xml.Feed(std::string_view(doc).substr(at, n), at + n == doc.size());
                at += n;
            } else if (e == csv::Xml::Event::done || e == csv::Xml::Event::failed) {
                break;
            } else {
                ++events;
            }
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%.1f MB in %.3f s: %.0f MB/s, %zu events\n", static_cast<double>(doc.size()) / 1e6, best,
                static_cast<double>(doc.size()) / 1e6 / best, events);
}
