// Feeds arbitrary bytes to the XML reader whole and in two pieces, split
// where the input's first two bytes say, and stops where the two readings
// differ: the events, text joined between markup, and how they end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Xml.h"

namespace {

// Runs a fresh reader over doc cut at split and returns a transcript of what it gave. Text events
// in a row are joined, because a cut inside a run of text may part it into more events, which is
// no difference in meaning.
std::string Events(std::string_view doc, std::size_t split)
{
    csv::Xml xml;
    std::string out;
    std::string text;
    int fed = 0;
    for (;;) {
        const csv::Xml::Event e = xml.Next();
        if (e == csv::Xml::Event::more) {
            // The second piece is fed with the last flag set, so a further request for input is a
            // fault of the reader and stops the run.
            if (fed == 2) {
                std::fprintf(stderr, "more asked for after the last piece\n");
                std::abort();
            }
            // With split at doc.size() the first piece is the whole document and the second is
            // empty, so both readings feed twice and differ just in where the cut lies.
            xml.Feed(fed == 0 ? doc.substr(0, split) : doc.substr(split), fed == 1);
            ++fed;
            continue;
        }
        if (e == csv::Xml::Event::text) {
            text += xml.Text();
            continue;
        }
        if (!text.empty()) {
            out += "text " + text + "\n";
            text.clear();
        }
        if (e == csv::Xml::Event::start) {
            out += "start {" + std::string(xml.Uri()) + "}" + std::string(xml.Name());
            for (const csv::XmlAttribute& a : xml.Attributes()) {
                out += " {" + std::string(a.uri) + "}" + std::string(a.name) + "=" + std::string(a.value);
            }
            out += "\n";
        } else if (e == csv::Xml::Event::end) {
            out += "end {" + std::string(xml.Uri()) + "}" + std::string(xml.Name()) + "\n";
        } else {
            return out + (e == csv::Xml::Event::done ? "done" : "failed: " + xml.Fault()) + " on line " +
                   std::to_string(xml.Line()) + "\n";
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const std::string_view doc(reinterpret_cast<const char*>(data) + 2, size - 2);
    // The two bytes make a little-endian number, and the remainder by size + 1 lets the cut fall
    // at either end too: bytes 13 and 0 with ten bytes of document give 13 % 11 = 2. An empty
    // document gives 0.
    const std::size_t split = (data[0] | (std::size_t{data[1]} << 8U)) % (doc.size() + 1);
    const std::string whole = Events(doc, doc.size());
    const std::string cut = Events(doc, split);
    if (whole != cut) {
        std::fprintf(stderr, "split at %zu:\n--- whole\n%s--- in two\n%s", split, whole.c_str(), cut.c_str());
        std::abort();
    }
    return 0;
}
