/*
 * Splits the start of a text into rows whose fields outlive the local splitter and its scratch.
 */
#include "Sample.h"

namespace csv {

void Split(std::string_view text, bool final, Delimiter d, std::size_t firstLine, Sample& out)
{
    Splitter splitter(d, false);
    std::size_t pos = 0;
    std::size_t line = firstLine;
    Record r;
    std::string why;
    std::size_t fields = 0;
    // Fields of skipped blank rows count too; rows of 100000 fields end the loop after five.
    while (out.rows.size() < sampleRows && (fields < sampleFields || out.rows.size() < 2)) {
        const Splitter::Result result = splitter.Split(text, pos, final, line, r, why);
        if (result == Splitter::Result::failed) {
            out.failure = {line, why};
        }
        if (result != Splitter::Result::record) {
            break;
        }
        fields += r.fields.size();
        if (Width(r) == 0) {
            continue;
        }
        for (std::string_view& f : r.fields) {
            const bool inside = f.data() >= text.data() && f.data() + f.size() <= text.data() + text.size();
            if (!inside) {
                // A deque leaves its strings in place as it grows, so views of earlier copies,
                // even short ones, stay valid.
                out.copies.emplace_back(f);
                f = out.copies.back();
            }
        }
        out.rows.push_back(r);
    }
}

}  // namespace csv
