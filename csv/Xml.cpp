// XML 1.0 with namespaces, read a piece at a time. The bytes fed are held
// from the markup or reference they end inside, and no further back: a tag
// waits whole before it is read, text, comments, processing instructions
// and CDATA sections are passed as they come. Tables of bytes find where a
// run of plain text or markup stops, so that most bytes cost one look-up.

#include "Xml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace csv {

namespace {

constexpr std::string_view xmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view xmlnsUri = "http://www.w3.org/2000/xmlns/";
constexpr std::size_t npos = std::string_view::npos;
// Past these a document is a hostile one's, not a spreadsheet's.
constexpr std::size_t deepest = 1000;
constexpr std::size_t mostAttributes = 10000;
constexpr std::size_t mostBindings = 1000;

constexpr unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

// The bytes a run stops at: the marks given, the controls (tab aside) and
// every byte past ASCII, which starts a character to be checked.
constexpr std::array<bool, 256> Stops(std::string_view marks)
{
    std::array<bool, 256> t{};
    for (std::size_t c = 0; c < t.size(); ++c) {
        t.at(c) = (c < 0x20 && c != '\t') || c >= 0x80;
    }
    for (const char m : marks) {
        t.at(Byte(m)) = true;
    }
    return t;
}

constexpr auto textStops = Stops("<&]\r\n");
constexpr auto cdataStops = Stops("]\r\n");
constexpr auto commentStops = Stops("-\r\n");
constexpr auto instructionStops = Stops("?\r\n");
constexpr auto valueStops = Stops("<&\"'\t\r\n");

// The bytes that end or change the scan of a tag for its end.
constexpr std::array<bool, 256> TagStops()
{
    std::array<bool, 256> t{};
    for (const char m : std::string_view("<>\"'")) {
        t.at(Byte(m)) = true;
    }
    return t;
}

constexpr auto tagStops = TagStops();

// Where a tag's scan from i stops: at its > outside quotes, at a <, or at
// end; q is the quote open, 0 for none, as it goes in and as it comes out.
std::size_t TagEnd(const char* s, std::size_t i, std::size_t end, char& q)
{
    for (; i < end; ++i) {
        const char c = s[i];
        if (!tagStops[Byte(c)]) {
            continue;
        }
        if (q != 0) {
            if (c == q) {
                q = 0;
            } else if (c == '<') {
                return i;
            }
        } else if (c == '>' || c == '<') {
            return i;
        } else {
            q = c;
        }
    }
    return i;
}

// The ASCII bytes that may start a name, and that may follow in one.
constexpr std::array<bool, 128> NameBytes(bool start)
{
    std::array<bool, 128> t{};
    for (std::size_t c = 0; c < t.size(); ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        const bool more = (c >= '0' && c <= '9') || c == '-' || c == '.';
        t.at(c) = letter || (!start && more);
    }
    return t;
}

constexpr auto nameStarts = NameBytes(true);
constexpr auto nameBytes = NameBytes(false);

// The characters past ASCII that may start a name, and that may follow in
// one, as the fifth edition of XML 1.0 has them.
bool IsNameStart(std::uint32_t c)
{
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(std::uint32_t c)
{
    return IsNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool IsXmlChar(std::uint32_t c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string CodeName(std::uint32_t c)
{
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string hex;
    for (; c != 0 || hex.size() < 4; c >>= 4U) {
        hex.insert(hex.begin(), digits[c & 0xFU]);
    }
    return "U+" + hex;
}

void AppendUtf8(std::string& out, std::uint32_t c)
{
    const auto put = [&out](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6U));
        put(0x80 | (c & 0x3FU));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12U));
        put(0x80 | ((c >> 6U) & 0x3FU));
        put(0x80 | (c & 0x3FU));
    } else {
        put(0xF0 | (c >> 18U));
        put(0x80 | ((c >> 12U) & 0x3FU));
        put(0x80 | ((c >> 6U) & 0x3FU));
        put(0x80 | (c & 0x3FU));
    }
}

// A character past ASCII: well-formed UTF-8 and one XML allows, bytes
// that are no UTF-8, a character XML forbids (U+FFFE, U+FFFF), or bytes
// that end before the character does.
enum class Utf8 { ok, bad, forbidden, cut };

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a size and what is found, in the order of every caller
Utf8 Decode(const char* s, std::size_t n, std::uint32_t& code, std::size_t& length)
{
    const unsigned b = Byte(s[0]);
    // The second byte's range is narrower after some leads: no overlong
    // forms, no surrogates, nothing past U+10FFFF.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1FU;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0FU;
        low = b == 0xE0 ? 0xA0 : low;
        high = b == 0xED ? 0x9F : high;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07U;
        low = b == 0xF0 ? 0x90 : low;
        high = b == 0xF4 ? 0x8F : high;
    } else {
        return Utf8::bad;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= n) {
            return Utf8::cut;
        }
        const unsigned c = Byte(s[i]);
        if (c < low || c > high) {
            return Utf8::bad;
        }
        low = 0x80;
        high = 0xBF;
        code = (code << 6U) | (c & 0x3FU);
    }
    return code == 0xFFFE || code == 0xFFFF ? Utf8::forbidden : Utf8::ok;
}

// The end of the name that starts at p, p itself where none does; cut
// turns true where the bytes end before the name is known to.
std::size_t NameEnd(const char* s, std::size_t p, std::size_t end, bool& cut, bool within = false)
{
    const std::size_t from = within ? npos : p;
    if (p < end && p == from && Byte(s[p]) < 0x80) {
        if (!nameStarts[Byte(s[p])]) {
            return p;
        }
        ++p;
    }
    while (p < end) {
        const unsigned char c = Byte(s[p]);
        if (c < 0x80) {
            if (!nameBytes[c]) {
                return p;
            }
            ++p;
            continue;
        }
        std::uint32_t code = 0;
        std::size_t length = 0;
        const Utf8 u = Decode(s + p, end - p, code, length);
        if (u == Utf8::cut) {
            cut = true;
            return p;
        }
        if (u != Utf8::ok || !(p == from ? IsNameStart(code) : IsNameChar(code))) {
            return p;
        }
        p += length;
    }
    cut = true;
    return p;
}

// Where the colon of a qualified name stands, npos where it has none;
// false where namespaces forbid the name: two colons, or a part that is
// empty or does not start as a name does.
bool QualifiedColon(std::string_view n, std::size_t& colon)
{
    // Searched inline: names are short, and most have no colon.
    colon = static_cast<std::size_t>(std::find(n.begin(), n.end(), ':') - n.begin());
    if (colon == n.size()) {
        colon = npos;
        return true;
    }
    if (colon == 0 || colon + 1 == n.size() || n.find(':', colon + 1) != npos) {
        return false;
    }
    bool cut = false;
    return NameEnd(n.data(), colon + 1, n.size(), cut) > colon + 1;
}

// A reference, from its &: the character it stands for and its length;
// bytes that end before it does, or a fault, with why.
enum class Ref { ok, cut, bad };

int Digit(char c, bool hex)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as Decode's
Ref CharacterReference(const char* s, std::size_t n, std::uint32_t& code, std::size_t& length, std::string& why)
{
    std::size_t i = 2;
    const bool hex = i < n && s[i] == 'x';
    i += hex ? 1 : 0;
    const std::size_t digits = i;
    std::uint32_t v = 0;
    for (int d = 0; i < n && (d = Digit(s[i], hex)) >= 0; ++i) {
        v = std::min<std::uint32_t>(v * (hex ? 16U : 10U) + static_cast<std::uint32_t>(d), 0x110000);
    }
    if (i == n) {
        return Ref::cut;
    }
    if (i == digits || s[i] != ';') {
        why = "a character reference that is not well-formed";
        return Ref::bad;
    }
    if (!IsXmlChar(v)) {
        why = "the character reference " + std::string(s, i + 1) + ", to no character XML allows";
        return Ref::bad;
    }
    code = v;
    length = i + 1;
    return Ref::ok;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as Decode's
Ref EntityReference(const char* s, std::size_t n, std::uint32_t& code, std::size_t& length, std::string& why)
{
    std::size_t i = 1;
    while (i < n && Byte(s[i]) < 0x80 && nameBytes.at(Byte(s[i]))) {
        ++i;
    }
    if (i == n) {
        return Ref::cut;
    }
    const std::string_view entity(s + 1, i - 1);
    if (s[i] != ';' || entity.empty() || !nameStarts.at(Byte(entity[0]))) {
        why = "an & that starts no reference (the character itself is written &amp;)";
        return Ref::bad;
    }
    static constexpr std::array<std::pair<std::string_view, char>, 5> predefined{
        {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}}};
    for (const auto& [named, c] : predefined) {
        if (entity == named) {
            code = Byte(c);
            length = i + 1;
            return Ref::ok;
        }
    }
    why = "the entity &" + std::string(entity) + ";, which only a DOCTYPE could declare";
    return Ref::bad;
}

Ref Reference(const char* s, std::size_t n, std::uint32_t& code, std::size_t& length, std::string& why)
{
    const Ref r = n > 1 && s[1] == '#' ? CharacterReference(s, n, code, length, why)
                                       : EntityReference(s, n, code, length, why);
    // Past this a reference is none a spreadsheet writes; nor is it read
    // again from its & each time more bytes come, without end.
    constexpr std::size_t longestReference = 1024;
    if (r == Ref::cut && n > longestReference) {
        why = "a reference longer than " + std::to_string(longestReference) + " bytes, or an & that starts none";
        return Ref::bad;
    }
    return r;
}

// A pseudo-attribute of the XML declaration: missing, given, or there but
// not well-formed.
enum class Pseudo { absent, given, bad };

Pseudo PseudoAttribute(std::string_view d, std::size_t& i, std::string_view key, std::string_view& value)
{
    std::size_t j = i;
    while (j < d.size() && IsSpace(d[j])) {
        ++j;
    }
    if (d.substr(j, key.size()) != key) {
        return Pseudo::absent;
    }
    if (j == i) {
        return Pseudo::bad;
    }
    j += key.size();
    while (j < d.size() && IsSpace(d[j])) {
        ++j;
    }
    if (j == d.size() || d[j] != '=') {
        return Pseudo::bad;
    }
    ++j;
    while (j < d.size() && IsSpace(d[j])) {
        ++j;
    }
    if (j == d.size() || (d[j] != '"' && d[j] != '\'')) {
        return Pseudo::bad;
    }
    const std::size_t close = d.find(d[j], j + 1);
    if (close == npos) {
        return Pseudo::bad;
    }
    value = d.substr(j + 1, close - j - 1);
    i = close + 1;
    return Pseudo::given;
}

bool IsVersion(std::string_view v)
{
    return v.size() > 2 && v.starts_with("1.") &&
           std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsEncodingName(std::string_view e)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return !e.empty() && letter(e[0]) && std::all_of(e.begin(), e.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

// An element's name as messages show it: <row>.
std::string Tag(std::string_view name)
{
    std::string t = "<";
    t += name;
    t += '>';
    return t;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
        return lower(x) == lower(y);
    });
}

// What is wrong with an XML declaration's text from after "<?xml" to
// before "?>", or nothing.
std::string DeclarationFault(std::string_view d)
{
    static constexpr std::string_view malformed = "an XML declaration that is not well-formed";
    std::size_t i = 0;
    std::string_view version;
    if (PseudoAttribute(d, i, "version", version) != Pseudo::given || !IsVersion(version)) {
        return "an XML declaration without its version, 1.0";
    }
    std::string_view encoding;
    const Pseudo e = PseudoAttribute(d, i, "encoding", encoding);
    if (e == Pseudo::bad || (e == Pseudo::given && !IsEncodingName(encoding))) {
        return std::string(malformed);
    }
    if (e == Pseudo::given && !EqualsIgnoringCase(encoding, "UTF-8")) {
        return "the encoding " + std::string(encoding) + ", which is not read: only UTF-8 is";
    }
    std::string_view standalone;
    const Pseudo s = PseudoAttribute(d, i, "standalone", standalone);
    if (s == Pseudo::bad || (s == Pseudo::given && standalone != "yes" && standalone != "no")) {
        return std::string(malformed);
    }
    while (i < d.size() && IsSpace(d[i])) {
        ++i;
    }
    return i == d.size() ? std::string() : std::string(malformed);
}

}  // namespace

// A character past ASCII or a control, at s with n bytes there: its length,
// or more bytes needed, or the fault.
Xml::Stop Xml::Character(const char* s, std::size_t n, bool last, std::size_t& length, std::string& why)
{
    if (Byte(s[0]) < 0x80) {
        why = "the control character " + CodeName(Byte(s[0])) + ", which XML does not allow";
        return Stop::fault;
    }
    std::uint32_t code = 0;
    const Utf8 u = Decode(s, n, code, length);
    if (u == Utf8::ok) {
        return Stop::on;
    }
    if (u == Utf8::cut && !last) {
        return Stop::wait;
    }
    why = u == Utf8::forbidden ? "the character " + CodeName(code) + ", which XML does not allow"
                               : "bytes that are not UTF-8";
    return Stop::fault;
}

void Xml::Feed(std::string_view bytes, bool isLast)
{
    if (mode == Mode::finished || mode == Mode::failed) {
        return;
    }
    // Only what was not yet passed moves to the front: a tag cut in two, a
    // reference, a line end whose LF may follow.
    if (pos == held.size()) {
        held.assign(bytes);
    } else {
        held.erase(0, pos);
        held.append(bytes);
    }
    pos = 0;
    last = isLast;
}

Xml::Event Xml::Next()
{
    if (popPending) {
        Pop();
        popPending = false;
    }
    if (emptyPending) {
        emptyPending = false;
        popPending = true;
        return Event::end;
    }
    for (;;) {
        std::optional<Event> e;
        switch (mode) {
        case Mode::begin:
            e = Begin();
            break;
        case Mode::declaration:
            e = Declaration();
            break;
        case Mode::content:
            e = Content();
            break;
        case Mode::comment:
            e = Comment();
            break;
        case Mode::instruction:
            e = Instruction();
            break;
        case Mode::cdata:
            e = TextRun(true);
            break;
        case Mode::finished:
            return Event::done;
        case Mode::failed:
            return Event::failed;
        }
        if (e) {
            return *e;
        }
    }
}

std::string_view Xml::Uri() const
{
    return uri;
}

std::string_view Xml::Name() const
{
    return name;
}

const std::vector<XmlAttribute>& Xml::Attributes() const
{
    return attributes;
}

std::optional<std::string_view> Xml::Attribute(std::string_view u, std::string_view n) const
{
    for (const XmlAttribute& a : attributes) {
        if (a.name == n && a.uri == u) {
            return a.value;
        }
    }
    return std::nullopt;
}

std::string_view Xml::Text() const
{
    return text;
}

const std::string& Xml::Fault() const
{
    return fault;
}

std::size_t Xml::Line() const
{
    return line;
}

Xml::Event Xml::Fail(std::string why)
{
    fault = std::move(why);
    mode = Mode::failed;
    return Event::failed;
}

// The bytes end inside something: more of them, or at the last a fault.
Xml::Event Xml::Short(const char* inside)
{
    if (!last) {
        return Event::more;
    }
    return Fail(std::string("the document ends inside ") + inside);
}

// A byte-order mark, then an XML declaration perhaps.
std::optional<Xml::Event> Xml::Begin()
{
    static constexpr std::string_view mark = "\xEF\xBB\xBF";
    static constexpr std::string_view declaration = "<?xml";
    std::string_view s = std::string_view(held).substr(pos);
    if (!last && s.size() < mark.size() + declaration.size() + 1) {
        return Event::more;
    }
    if (s.starts_with(mark)) {
        pos += mark.size();
        s.remove_prefix(mark.size());
    } else if (s.starts_with("\xFF\xFE") || s.starts_with("\xFE\xFF") || s.starts_with(std::string_view("<\0", 2)) ||
               s.starts_with(std::string_view("\0<", 2))) {
        return Fail("a document in UTF-16, which is not read: only UTF-8 is");
    }
    const bool declared = s.starts_with(declaration) && s.size() > declaration.size() &&
                          (IsSpace(s[declaration.size()]) || s[declaration.size()] == '?');
    mode = declared ? Mode::declaration : Mode::content;
    return std::nullopt;
}

std::optional<Xml::Event> Xml::Declaration()
{
    constexpr std::size_t opening = 5;  // <?xml
    const std::size_t found = held.find("?>", pos + std::max(scanned, opening));
    if (found == npos) {
        if (held.size() - pos > longest) {
            return Fail("an XML declaration longer than 16 MiB");
        }
        scanned = held.size() - pos - 1;
        return Short("the XML declaration");
    }
    scanned = 0;
    const std::string_view d(held.data() + pos + opening, found - pos - opening);
    std::string why = DeclarationFault(d);
    if (!why.empty()) {
        return Fail(std::move(why));
    }
    for (std::size_t k = 0; k < d.size(); ++k) {
        line += d[k] == '\n' || (d[k] == '\r' && (k + 1 == d.size() || d[k + 1] != '\n')) ? 1 : 0;
    }
    pos = found + 2;
    mode = Mode::content;
    return std::nullopt;
}

std::optional<Xml::Event> Xml::Content()
{
    if (pos == held.size()) {
        return AtEnd();
    }
    if (held[pos] == '<') {
        return Markup();
    }
    return open.empty() ? Outside() : TextRun(false);
}

// All bytes fed are passed, between markup.
std::optional<Xml::Event> Xml::AtEnd()
{
    if (!last) {
        return Event::more;
    }
    if (!open.empty()) {
        const Open& o = open.back();
        return Fail("the document ends inside <" + names.substr(o.name, o.nameLength) + ">, opened on line " +
                    std::to_string(o.line));
    }
    if (!rootSeen) {
        return Fail("no element: the document is empty");
    }
    mode = Mode::finished;
    return Event::done;
}

// Between markup outside the root element only white space may stand.
std::optional<Xml::Event> Xml::Outside()
{
    const char* s = held.data();
    const std::size_t end = held.size();
    std::size_t p = pos;
    while (p < end && s[p] != '<') {
        const char c = s[p];
        if (c == '\r') {
            if (p + 1 == end && !last) {
                break;
            }
            p += p + 1 < end && s[p + 1] == '\n' ? 2 : 1;
            ++line;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            line += c == '\n' ? 1 : 0;
            ++p;
        } else {
            pos = p;
            return Fail(rootSeen ? "text after the root element" : "text before the root element");
        }
    }
    pos = p;
    if (p == end) {
        return AtEnd();
    }
    return s[p] == '<' ? std::nullopt : std::optional<Event>(Event::more);
}

std::optional<Xml::Event> Xml::Markup()
{
    const std::string_view s = std::string_view(held).substr(pos);
    if (s.size() < 2) {
        return Short("markup");
    }
    if (s[1] == '/') {
        return EndTag();
    }
    if (s[1] == '?') {
        return InstructionStart();
    }
    if (s[1] != '!') {
        return StartTag();
    }
    static constexpr std::string_view comment = "<!--";
    static constexpr std::string_view cdata = "<![CDATA[";
    static constexpr std::string_view doctype = "<!DOCTYPE";
    if (s.starts_with(comment)) {
        pos += comment.size();
        mode = Mode::comment;
        return std::nullopt;
    }
    if (s.starts_with(cdata)) {
        if (open.empty()) {
            return Fail("a CDATA section outside the root element");
        }
        pos += cdata.size();
        mode = Mode::cdata;
        return std::nullopt;
    }
    if (s.starts_with(doctype)) {
        return Fail("a DOCTYPE, which no spreadsheet holds");
    }
    for (const std::string_view m : {comment, cdata, doctype}) {
        if (s.size() < m.size() && m.starts_with(s)) {
            return Short("markup");
        }
    }
    return Fail("markup starting <!, which is no comment, CDATA section or element");
}

// Text, or a CDATA section's, to the next markup or the bytes' end: a view
// of the bytes held where nothing in it changes, else a copy. The text
// before a fault is handed out first, as it would be had the bytes been
// cut there.
std::optional<Xml::Event> Xml::TextRun(bool cdata)
{
    const char* s = held.data();
    const std::size_t limit = std::min(held.size(), pos + longest);
    const std::array<bool, 256>& stops = cdata ? cdataStops : textStops;
    Run r{pos, pos, false};
    copy.clear();
    Stop stop = Stop::on;
    std::string why;
    while (r.p < limit && stop == Stop::on) {
        if (stops.at(Byte(s[r.p]))) {
            stop = TextByte(r, cdata, why);
        } else {
            ++r.p;
        }
    }
    if (r.copied) {
        Keep(r);
        text = copy;
    } else {
        text = std::string_view(s + pos, r.p - pos);
    }
    pos = r.p;
    if (!text.empty()) {
        return Event::text;
    }
    switch (stop) {
    case Stop::fault:
        return Fail(std::move(why));
    case Stop::wait:
        return Event::more;
    case Stop::closed:
        pos += 3;
        mode = Mode::content;
        return std::nullopt;
    case Stop::markup:
        return std::nullopt;
    case Stop::on:
        break;
    }
    return cdata ? Short("a CDATA section") : AtEnd();
}

void Xml::Keep(Run& r)
{
    copy.append(held.data() + r.from, r.p - r.from);
    r.copied = true;
}

// A byte of text the table stopped at.
Xml::Stop Xml::TextByte(Run& r, bool cdata, std::string& why)
{
    const char* s = held.data();
    const std::size_t end = held.size();
    switch (s[r.p]) {
    case '<':
        return Stop::markup;
    case '\n':
        ++line;
        ++r.p;
        return Stop::on;
    case '\r':
        if (r.p + 1 == end && !last) {
            return Stop::wait;
        }
        Keep(r);
        copy.push_back('\n');
        ++line;
        r.p += r.p + 1 < end && s[r.p + 1] == '\n' ? 2 : 1;
        r.from = r.p;
        return Stop::on;
    case ']': {
        const std::string_view rest(s + r.p, std::min<std::size_t>(end - r.p, 3));
        if (rest == "]]>") {
            why = "]]> in text, where only a CDATA section's end may stand";
            return cdata ? Stop::closed : Stop::fault;
        }
        if (rest.size() < 3 && !last && std::string_view("]]>").starts_with(rest)) {
            return Stop::wait;
        }
        ++r.p;
        return Stop::on;
    }
    case '&': {
        std::uint32_t code = 0;
        std::size_t length = 0;
        const Ref ref = Reference(s + r.p, end - r.p, code, length, why);
        if (ref == Ref::cut) {
            why = "the document ends inside a reference";
            return last ? Stop::fault : Stop::wait;
        }
        if (ref == Ref::bad) {
            return Stop::fault;
        }
        Keep(r);
        AppendUtf8(copy, code);
        r.p += length;
        r.from = r.p;
        return Stop::on;
    }
    default: {
        std::size_t length = 0;
        const Stop stop = Character(s + r.p, end - r.p, last, length, why);
        r.p += stop == Stop::on ? length : 0;
        return stop;
    }
    }
}

// A line end, a control or a character past ASCII in a comment or a
// processing instruction, which are passed over but must hold characters.
Xml::Stop Xml::Step(std::size_t& p)
{
    const char* s = held.data();
    const std::size_t end = held.size();
    if (s[p] == '\n') {
        ++line;
        ++p;
        return Stop::on;
    }
    if (s[p] == '\r') {
        if (p + 1 == end && !last) {
            return Stop::wait;
        }
        ++line;
        p += p + 1 < end && s[p + 1] == '\n' ? 2 : 1;
        return Stop::on;
    }
    std::size_t length = 0;
    std::string why;
    const Stop stop = Character(s + p, end - p, last, length, why);
    if (stop == Stop::fault) {
        Fail(std::move(why));
    }
    p += stop == Stop::on ? length : 0;
    return stop;
}

std::optional<Xml::Event> Xml::Comment()
{
    const char* s = held.data();
    const std::size_t end = held.size();
    std::size_t p = pos;
    while (p < end) {
        if (!commentStops.at(Byte(s[p]))) {
            ++p;
            continue;
        }
        if (s[p] == '-') {
            if (end - p < 3) {
                break;
            }
            if (s[p + 1] != '-') {
                ++p;
                continue;
            }
            if (s[p + 2] != '>') {
                pos = p;
                return Fail("-- inside a comment, which XML does not allow");
            }
            pos = p + 3;
            mode = Mode::content;
            return std::nullopt;
        }
        const Stop step = Step(p);
        if (step == Stop::fault) {
            pos = p;
            return Event::failed;
        }
        if (step == Stop::wait) {
            break;
        }
    }
    pos = p;
    return Short("a comment");
}

// <? and its target, which must be complete before the rest is passed over.
std::optional<Xml::Event> Xml::InstructionStart()
{
    const char* s = held.data();
    const std::size_t end = held.size();
    const std::size_t from = pos + 2;
    bool cut = false;
    // A long name is taken up where the search stopped.
    const std::size_t e = NameEnd(s, from + scanned, end, cut, scanned > 0);
    if ((cut || e + 1 >= end) && !last) {
        if (end - pos > longest) {
            return Fail("a processing instruction's name longer than 16 MiB");
        }
        scanned = e - from;
        return Event::more;
    }
    scanned = 0;
    const std::string_view target(s + from, e - from);
    if (target.empty()) {
        return Fail("<? with no name after it");
    }
    if (target.find(':') != npos) {
        return Fail("the processing instruction " + std::string(target) + ", whose name holds a colon");
    }
    if (EqualsIgnoringCase(target, "xml")) {
        return Fail(target == "xml" ? "an XML declaration that is not at the start of the document"
                                    : "a processing instruction named " + std::string(target) +
                                          ", a name XML keeps for itself");
    }
    if (e + 1 < end && s[e] == '?' && s[e + 1] == '>') {
        pos = e + 2;
        return std::nullopt;
    }
    if (e == end || !IsSpace(s[e])) {
        return Fail("the processing instruction " + std::string(target) + " is not well-formed");
    }
    pos = e;
    mode = Mode::instruction;
    return std::nullopt;
}

std::optional<Xml::Event> Xml::Instruction()
{
    const char* s = held.data();
    const std::size_t end = held.size();
    std::size_t p = pos;
    while (p < end) {
        if (!instructionStops.at(Byte(s[p]))) {
            ++p;
            continue;
        }
        if (s[p] == '?') {
            if (p + 1 == end) {
                break;
            }
            if (s[p + 1] == '>') {
                pos = p + 2;
                mode = Mode::content;
                return std::nullopt;
            }
            ++p;
            continue;
        }
        const Stop step = Step(p);
        if (step == Stop::fault) {
            pos = p;
            return Event::failed;
        }
        if (step == Stop::wait) {
            break;
        }
    }
    pos = p;
    return Short("a processing instruction");
}

// A start tag: its end found first (a > outside the values' quotes), the
// search taken up where it stopped when the tag comes in pieces.
std::optional<Xml::Event> Xml::StartTag()
{
    const char* s = held.data();
    const std::size_t end = held.size();
    char q = quote;
    const std::size_t i = TagEnd(s, pos + std::max<std::size_t>(scanned, 1), end, q);
    if (i - pos > longest) {
        return Fail("a tag longer than 16 MiB");
    }
    if (i == end) {
        scanned = i - pos;
        quote = q;
        return Short("a tag");
    }
    scanned = 0;
    quote = 0;
    if (s[i] == '<') {
        bool cut = false;
        const std::size_t e = NameEnd(s, pos + 1, i, cut);
        if (e == pos + 1) {
            return Fail("a < that starts no element (the character itself is written &lt;)");
        }
        for (std::size_t k = pos; k < i; ++k) {
            line += s[k] == '\n' || (s[k] == '\r' && s[k + 1] != '\n') ? 1 : 0;
        }
        const std::string tag = "<" + std::string(s + pos + 1, e - pos - 1);
        return Fail(q != 0 ? "a < in the value of an attribute of " + tag + "> (the character itself is written &lt;)"
                           : "a < inside the tag " + tag + ", which > does not close");
    }
    return ParseStart(i);
}

// White space within a tag, its line ends counted.
bool Xml::Spaces(std::size_t& p)
{
    const char* s = held.data();
    const std::size_t from = p;
    while (IsSpace(s[p])) {
        // A tag's bytes end with >, so a CR's neighbour is there.
        line += s[p] == '\n' || (s[p] == '\r' && s[p + 1] != '\n') ? 1 : 0;
        ++p;
    }
    return p > from;
}

std::optional<Xml::Event> Xml::ParseStart(std::size_t end)
{
    const char* s = held.data();
    const std::size_t startLine = line;
    std::size_t p = pos + 1;
    bool cut = false;
    const std::size_t nameEnd = NameEnd(s, p, end, cut);
    const std::string_view qualified(s + p, nameEnd - p);
    if (qualified.empty()) {
        return Fail("a < that starts no element (the character itself is written &lt;)");
    }
    std::size_t colon = 0;
    if (!QualifiedColon(qualified, colon)) {
        return Fail("the element name " + std::string(qualified) + ", which namespaces do not allow");
    }
    const std::string_view tag = qualified;
    p = nameEnd;
    bool empty = false;
    if (!ReadAttributes(p, end, tag, empty)) {
        return Event::failed;
    }
    if (open.empty() && rootSeen) {
        line = startLine;
        return Fail("a second root element, " + Tag(tag));
    }
    if (open.size() == deepest) {
        line = startLine;
        return Fail("elements nested more than " + std::to_string(deepest) + " deep");
    }
    Open o{names.size(), qualified.size(), colon == npos ? 0 : colon + 1, {}, bindings.size(), spaces.size(), startLine};
    if (!Bind(qualified, colon, o.uri)) {
        return Event::failed;
    }
    names.append(qualified);
    if (names.size() + spaces.size() > longest) {
        return Fail("the open elements' names and namespaces take more than 16 MiB");
    }
    open.push_back(o);
    rootSeen = true;

    attributes.clear();
    for (const Raw& a : raws) {
        if (!a.declaration) {
            const std::size_t local = a.colon == npos ? 0 : a.colon + 1;
            attributes.push_back({View(a.uri), std::string_view(s + a.name + local, a.nameLength - local), Value(a)});
        }
    }
    uri = View(o.uri);
    name = std::string_view(names).substr(o.name + o.local, o.nameLength - o.local);
    pos = end + 1;
    emptyPending = empty;
    return Event::start;
}

// The attributes of a start tag, from after its name to its end.
bool Xml::ReadAttributes(std::size_t& p, std::size_t end, std::string_view tag, bool& empty)
{
    const char* s = held.data();
    raws.clear();
    values.clear();
    for (;;) {
        const bool spaced = Spaces(p);
        if (p == end) {
            return true;
        }
        if (s[p] == '/' && p + 1 == end) {
            empty = true;
            return true;
        }
        Raw a{};
        a.name = p;
        bool cut = false;
        const std::size_t e = NameEnd(s, p, end, cut);
        a.nameLength = e - p;
        const std::string_view attribute(s + p, a.nameLength);
        if (!AttributeName(attribute, spaced, tag, a)) {
            return false;
        }
        p = e;
        Spaces(p);
        const bool equals = s[p] == '=';
        p += equals ? 1 : 0;
        Spaces(p);
        if (!equals || (s[p] != '"' && s[p] != '\'')) {
            Fail("the attribute " + std::string(attribute) + " of " + Tag(tag) + (equals ? " is not quoted" : " has no value"));
            return false;
        }
        if (!AttributeValue(p, end, a)) {
            return false;
        }
        if (raws.size() == mostAttributes) {
            Fail("more than " + std::to_string(mostAttributes) + " attributes in " + Tag(tag));
            return false;
        }
        raws.push_back(a);
    }
}

bool Xml::AttributeName(std::string_view attribute, bool spaced, std::string_view tag, Raw& a)
{
    if (attribute.empty()) {
        Fail("the tag " + Tag(tag) + " is not well-formed");
        return false;
    }
    if (!spaced) {
        Fail("the attribute " + std::string(attribute) + " of " + Tag(tag) +
             " is not parted from what is before it by a space");
        return false;
    }
    if (!QualifiedColon(attribute, a.colon)) {
        Fail("the attribute name " + std::string(attribute) + ", which namespaces do not allow");
        return false;
    }
    a.declaration = attribute[0] == 'x' && (attribute == "xmlns" || attribute.starts_with("xmlns:"));
    return true;
}

// The tag's namespaces: its own declarations in scope first, as they are
// for its names; then the element's namespace and its attributes'.
bool Xml::Bind(std::string_view qualified, std::size_t colon, UriRef& u)
{
    for (const Raw& a : raws) {
        if (a.declaration && !Declare(a, qualified)) {
            return false;
        }
    }
    if (!Resolve(qualified, colon, true, u)) {
        return false;
    }
    for (Raw& a : raws) {
        if (!a.declaration && !Resolve(std::string_view(held.data() + a.name, a.nameLength), a.colon, false, a.uri)) {
            return false;
        }
    }
    return CheckTwice(qualified);
}

std::string_view Xml::Value(const Raw& a) const
{
    return a.copied ? std::string_view(values).substr(a.value, a.valueLength)
                    : std::string_view(held).substr(a.value, a.valueLength);
}

// An attribute's value from its opening quote: references undone, and tabs
// and line ends (a CR LF as one) made spaces, as XML normalizes values.
bool Xml::AttributeValue(std::size_t& p, std::size_t end, Raw& a)
{
    const char* s = held.data();
    const char q = s[p];
    ++p;
    Run r{p, p, false};
    a.value = values.size();
    std::string why;
    for (;;) {
        while (r.p < end && !valueStops.at(Byte(s[r.p]))) {
            ++r.p;
        }
        if (r.p < end && s[r.p] == q) {
            break;
        }
        if (ValueByte(r, end, why) == Stop::fault) {
            Fail(why + ", in the value of the attribute " + std::string(s + a.name, a.nameLength));
            return false;
        }
    }
    a.copied = r.copied;
    if (r.copied) {
        values.append(s + r.from, r.p - r.from);
        a.valueLength = values.size() - a.value;
    } else {
        a.value = p;
        a.valueLength = r.p - p;
    }
    p = r.p + 1;
    return true;
}

// A byte of a value that the table stopped at, other than its closing quote.
Xml::Stop Xml::ValueByte(Run& r, std::size_t end, std::string& why)
{
    const char* s = held.data();
    if (r.p >= end) {
        why = "no closing quote";
        return Stop::fault;
    }
    const char c = s[r.p];
    const auto keep = [&] { values.append(s + r.from, r.p - r.from); r.copied = true; };
    if (c == '"' || c == '\'') {
        ++r.p;
    } else if (c == '<') {
        why = "a < (the character itself is written &lt;)";
        return Stop::fault;
    } else if (c == '\t' || c == '\n' || c == '\r') {
        keep();
        values.push_back(' ');
        line += c == '\t' ? 0 : 1;
        // A tag's bytes end with >, so a CR's neighbour is there.
        r.p += c == '\r' && s[r.p + 1] == '\n' ? 2 : 1;
        r.from = r.p;
    } else if (c == '&') {
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (Reference(s + r.p, end - r.p, code, length, why) != Ref::ok) {
            why = why.empty() ? "a reference not closed" : why;
            return Stop::fault;
        }
        keep();
        AppendUtf8(values, code);
        r.p += length;
        r.from = r.p;
    } else {
        std::size_t length = 0;
        if (Character(s + r.p, end - r.p, true, length, why) != Stop::on) {
            return Stop::fault;
        }
        r.p += length;
    }
    return Stop::on;
}

// An xmlns or xmlns:prefix attribute, checked as namespaces say and put in
// scope.
bool Xml::Declare(const Raw& a, std::string_view tag)
{
    const std::string_view attribute(held.data() + a.name, a.nameLength);
    const std::string_view prefix = a.colon == npos ? std::string_view() : attribute.substr(a.colon + 1);
    const std::string_view value = Value(a);
    const std::string in = " in " + Tag(tag);
    if (prefix == "xmlns") {
        Fail("the prefix xmlns declared" + in + ", which XML keeps for itself");
        return false;
    }
    if (prefix == "xml" || value == xmlUri) {
        if (prefix != "xml" || value != xmlUri) {
            Fail("the prefix xml and its namespace " + std::string(xmlUri) + " bound to others" + in);
            return false;
        }
        return true;
    }
    if (value == xmlnsUri) {
        Fail("a prefix bound to " + std::string(xmlnsUri) + in + ", which XML keeps for itself");
        return false;
    }
    if (!prefix.empty() && value.empty()) {
        Fail("the prefix " + std::string(prefix) + " bound to no namespace" + in + ", which namespaces 1.0 do not allow");
        return false;
    }
    if (bindings.size() == mostBindings) {
        Fail("more than " + std::to_string(mostBindings) + " namespace declarations in scope" + in);
        return false;
    }
    const Binding b{spaces.size(), prefix.size(), {spaces.size() + prefix.size(), value.size()}};
    spaces.append(prefix);
    spaces.append(value);
    bindings.push_back(b);
    return true;
}

// The namespace of a name by its prefix; an unprefixed element's is the
// default namespace, an unprefixed attribute has none.
bool Xml::Resolve(std::string_view qualified, std::size_t colon, bool element, UriRef& u)
{
    u = {};
    if (colon == npos && !element) {
        return true;
    }
    const std::string_view prefix = colon == npos ? std::string_view() : qualified.substr(0, colon);
    if (prefix == "xml") {
        u.at = npos;
        return true;
    }
    for (std::size_t k = bindings.size(); k-- > 0;) {
        const Binding& b = bindings[k];
        if (b.prefixLength == prefix.size() && (prefix.empty() || spaces[b.prefix] == prefix[0]) &&
            std::string_view(spaces).substr(b.prefix, b.prefixLength) == prefix) {
            u = b.uri;
            return true;
        }
    }
    if (prefix.empty()) {
        return true;
    }
    Fail("the prefix " + std::string(prefix) + " of " + std::string(qualified) + ", which is not declared");
    return false;
}

// No attribute may be given twice, by its name or by its namespace and
// local name: pair by pair for the few a tag has, sorted for many.
bool Xml::CheckTwice(std::string_view tag)
{
    const std::size_t n = raws.size();
    if (n < 2) {
        return true;
    }
    const auto qualified = [&](std::size_t k) { return std::string_view(held.data() + raws[k].name, raws[k].nameLength); };
    const auto expanded = [&](std::size_t k) {
        const Raw& a = raws[k];
        const std::size_t local = a.colon == npos ? 0 : a.colon + 1;
        return std::pair(View(a.uri), std::string_view(held.data() + a.name + local, a.nameLength - local));
    };
    // An unprefixed attribute has no namespace, a prefixed one has one:
    // their expanded names differ where their qualified names do.
    const auto same = [&](std::size_t j, std::size_t k) {
        return qualified(j) == qualified(k) ||
               (!raws[j].declaration && !raws[k].declaration && raws[j].colon != npos && raws[k].colon != npos &&
                expanded(j) == expanded(k));
    };
    const auto twice = [&](std::size_t k) {
        Fail("the attribute " + std::string(qualified(k)) + " given twice in " + Tag(tag));
        return false;
    };
    constexpr std::size_t few = 8;
    if (n <= few) {
        for (std::size_t j = 1; j < n; ++j) {
            for (std::size_t k = 0; k < j; ++k) {
                if (same(j, k)) {
                    return twice(j);
                }
            }
        }
        return true;
    }
    order.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t j, std::size_t k) { return qualified(j) < qualified(k); });
    for (std::size_t i = 1; i < n; ++i) {
        if (qualified(order[i]) == qualified(order[i - 1])) {
            return twice(order[i]);
        }
    }
    const auto plain = std::remove_if(order.begin(), order.end(), [&](std::size_t k) { return raws[k].declaration; });
    order.erase(plain, order.end());
    std::sort(order.begin(), order.end(), [&](std::size_t j, std::size_t k) { return expanded(j) < expanded(k); });
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (expanded(order[i]) == expanded(order[i - 1])) {
            return twice(order[i]);
        }
    }
    return true;
}

std::string_view Xml::View(UriRef u) const
{
    return u.at == npos ? xmlUri : std::string_view(spaces).substr(u.at, u.length);
}

std::optional<Xml::Event> Xml::EndTag()
{
    const char* s = held.data();
    const std::size_t end = held.size();
    std::size_t i = pos + std::max<std::size_t>(scanned, 2);
    while (i < end && s[i] != '>' && s[i] != '<') {
        ++i;
    }
    if (i - pos > longest) {
        return Fail("a tag longer than 16 MiB");
    }
    if (i == end) {
        scanned = i - pos;
        return Short("an end tag");
    }
    scanned = 0;
    bool cut = false;
    const std::size_t from = pos + 2;
    const std::size_t e = NameEnd(s, from, i, cut);
    const std::string_view closing(s + from, e - from);
    if (open.empty()) {
        return Fail("the end tag </" + std::string(closing) + "> with no element open");
    }
    const Open& o = open.back();
    const std::string_view opened = std::string_view(names).substr(o.name, o.nameLength);
    if (closing != opened) {
        return Fail("the end tag </" + std::string(closing) + "> where </" + std::string(opened) + "> (opened on line " +
                    std::to_string(o.line) + ") should be");
    }
    std::size_t p = e;
    if (s[i] == '<' || (Spaces(p), p != i)) {
        return Fail("the end tag </" + std::string(closing) + " is not well-formed");
    }
    pos = i + 1;
    uri = View(o.uri);
    name = opened.substr(o.local);
    popPending = true;
    return Event::end;
}

void Xml::Pop()
{
    const Open& o = open.back();
    names.resize(o.name);
    bindings.resize(o.bindings);
    spaces.resize(o.spaces);
    open.pop_back();
}

}  // namespace csv
