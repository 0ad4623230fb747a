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

    // The next bytes of the document, once Next asks for more; last says
    // none follow. They are copied: the caller may reuse its buffer.
    void Feed(std::string_view bytes, bool last);
    Event Next();

    // What the accessors below give stays valid until the next call of
    // Next or Feed.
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
    // Where the reader stands: before the first byte (a byte-order mark and
    // the XML declaration may come), between markup, inside a comment, a
    // processing instruction or a CDATA section, at the end, or stopped.
    enum class Mode { begin, declaration, content, comment, instruction, cdata, finished, failed };
    // A namespace URI, at and length in spaces; the xml prefix's where at
    // is npos.
    struct UriRef {
        std::size_t at = 0;
        std::size_t length = 0;
    };
    struct Binding {
        std::size_t prefix = 0;  // in spaces, as the URI is
        std::size_t prefixLength = 0;
        UriRef uri;
    };
    struct Open {
        std::size_t name = 0;  // the qualified name, in names
        std::size_t nameLength = 0;
        std::size_t local = 0;  // where the local name starts in it
        UriRef uri;
        std::size_t bindings = 0;  // how many were in scope before it
        std::size_t spaces = 0;    // what spaces held before it
        std::size_t line = 0;
    };
    // An attribute of the tag at hand: its name in held, its value in
    // values where references or white space were undone, else in held.
    struct Raw {
        std::size_t name = 0;
        std::size_t nameLength = 0;
        std::size_t colon = 0;  // npos for none
        std::size_t value = 0;
        std::size_t valueLength = 0;
        bool copied = false;
        bool declaration = false;  // xmlns or xmlns:prefix
        UriRef uri;
    };
    // Where a run of text or a value stands: at p, its plain bytes from
    // from on not yet copied, and whether any were.
    struct Run {
        std::size_t p = 0;
        std::size_t from = 0;
        bool copied = false;
    };

    // How a step over one byte went: on past it, stopped at markup, more
    // bytes needed, a CDATA section closed, or a fault.
    enum class Stop { on, markup, wait, closed, fault };
    static Stop Character(const char* s, std::size_t n, bool last, std::size_t& length, std::string& why);

    // Each step of Next gives an event, or nothing where it only moved on.
    Event Fail(std::string why);
    Event Short(const char* inside);
    std::optional<Event> Begin();
    std::optional<Event> Declaration();
    std::optional<Event> Content();
    std::optional<Event> AtEnd();
    std::optional<Event> Outside();
    std::optional<Event> Markup();
    std::optional<Event> TextRun(bool cdata);
    void Keep(Run& r);
    Stop TextByte(Run& r, bool cdata, std::string& why);
    Stop Step(std::size_t& p);
    std::optional<Event> Comment();
    std::optional<Event> InstructionStart();
    std::optional<Event> Instruction();
    std::optional<Event> StartTag();
    bool Spaces(std::size_t& p);
    std::optional<Event> ParseStart(std::size_t end);
    [[nodiscard]] std::string_view Value(const Raw& a) const;
    bool ReadAttributes(std::size_t& p, std::size_t end, std::string_view tag, bool& empty);
    bool AttributeName(std::string_view attribute, bool spaced, std::string_view tag, Raw& a);
    bool Bind(std::string_view qualified, std::size_t colon, UriRef& u);
    bool AttributeValue(std::size_t& p, std::size_t end, Raw& a);
    Stop ValueByte(Run& r, std::size_t end, std::string& why);
    bool Declare(const Raw& a, std::string_view tag);
    bool Resolve(std::string_view qualified, std::size_t colon, bool element, UriRef& u);
    bool CheckTwice(std::string_view tag);
    [[nodiscard]] std::string_view View(UriRef u) const;
    std::optional<Event> EndTag();
    void Pop();

    std::string held;  // the bytes fed and not yet passed, from pos on
    std::size_t pos = 0;
    bool last = false;
    Mode mode = Mode::begin;
    std::size_t line = 1;
    // How far the tag at pos has been searched for its end, and the quote
    // open there.
    std::size_t scanned = 0;
    char quote = 0;
    bool rootSeen = false;
    bool emptyPending = false;  // an empty element's end is next
    bool popPending = false;    // the element just ended leaves at the next call

    std::string names;  // the open elements' qualified names
    std::vector<Open> open;
    std::string spaces;  // the prefixes and URIs declared in scope
    std::vector<Binding> bindings;

    std::string_view uri;
    std::string_view name;
    std::vector<XmlAttribute> attributes;
    std::vector<Raw> raws;
    std::string values;  // attribute values with references undone or spaces made
    std::vector<std::size_t> order;  // for finding an attribute given twice
    std::string_view text;
    std::string copy;  // text whose references or line ends were undone
    std::string fault;
};

}  // namespace csv
