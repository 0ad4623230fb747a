#pragma once

// A pull reader of the XML that spreadsheets are saved in, fed its bytes a
// piece at a time: elements and their attributes with their namespaces by
// URI, not prefix; text with the predefined entities, character references
// and CDATA undone. A DOCTYPE, an encoding other than UTF-8, text that is
// not well-formed and a name or value past its limit stop it with a reason.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

struct XmlAttribute {
    std::string_view uri;   // empty where the attribute has no prefix
    std::string_view name;  // the local name
    std::string_view value; // references undone
};

class Xml {
public:
    // What Next found: an element's start (an empty element gives start
    // then end), its end, a piece of text (one text may come in several
    // pieces), a need for more bytes, the end of the document, or a fault.
    enum class Event { start, end, text, more, done, failed };

    // The next bytes of the document; last says none follow.
    void Feed(std::string_view bytes, bool last);
    Event Next();

    // The element of the last start or end.
    [[nodiscard]] std::string_view Uri() const;
    [[nodiscard]] std::string_view Name() const;
    // The last start's attributes, and the value of one by its namespace
    // URI (empty for none) and local name.
    [[nodiscard]] const std::vector<XmlAttribute>& Attributes() const;
    [[nodiscard]] std::optional<std::string_view> Attribute(std::string_view uri, std::string_view name) const;
    // The last piece of text.
    [[nodiscard]] std::string_view Text() const;
    // Why it failed, and the line of the document it stands on, from 1.
    [[nodiscard]] const std::string& Fault() const;
    [[nodiscard]] std::size_t Line() const;

    // No name, attribute value or piece of text is longer: past it a
    // document is no spreadsheet's.
    static constexpr std::size_t longest = std::size_t{16} << 20;

private:
    // The implementer's state: the bytes held, the namespace bindings in
    // scope, the element stack.
};

}  // namespace csv
