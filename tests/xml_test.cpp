// The XML pull reader: documents and the events they give, fed in pieces
// of every size; faults and what their messages say; the limits; and,
// where expat is found, random documents and their mutations read by both,
// which must agree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Xml.h"

#ifdef EROSODES_EXPAT
#include <expat.h>
#endif

namespace {

using csv::Xml;

// A name with its namespace, as both readers are compared: {uri}local.
std::string Expanded(std::string_view uri, std::string_view local)
{
    // An empty URI means no namespace, so the bare name stands alone: uri "u" and local "a" give
    // {u}a, while an empty uri gives a. Prefixes do not enter into it, so p:a and q:a compare
    // equal when both prefixes are bound to u.
    return uri.empty() ? std::string(local) : "{" + std::string(uri) + "}" + std::string(local);
}

// What a reader gave: one line an event, text joined between markup.
struct Reading {
    // Events are kept as plain strings, such as "start {u}a x=1", "text 0" and "end {u}a", so the
    // readings of two readers, or of two ways of cutting a document, can be compared with ==.
    std::vector<std::string> events;
    bool ok = false;
    std::string fault;
    // Read sets this from the reader on success as well as on failure, while Expat sets it only
    // when parsing fails and leaves 0 otherwise.
    std::size_t line = 0;
    bool splitCharacter = false;  // a piece of text began or ended inside a character
    bool namesPastAscii = false;   // an element's or attribute's name holds one but é
};

// A character past ASCII other than the é that every edition of XML takes
// in names.
bool PastAscii(std::string_view s)
{
    for (std::size_t k = 0; k < s.size(); ++k) {
        // The two bytes of é are stepped over together, one by the ++k here and one by the loop,
        // or its second byte would count as past ASCII. At the last byte substr gives a single
        // byte, which cannot match. For "\xC3\xA9t" the loop goes from 0 to 2 and the answer is
        // false; "\xE2\x82\xAC" gives true at its first byte.
        if (s.substr(k, 2) == "\xC3\xA9") {
            ++k;
        } else if (static_cast<unsigned char>(s[k]) >= 0x80) {
            return true;
        }
    }
    return false;
}

// A UTF-8 continuation byte has 10 as its top two bits, so text whose first byte is one begins in
// the middle of a character: 0xA9 & 0xC0 is 0x80, but the lead 0xC3 & 0xC0 is 0xC0. Empty text
// begins inside nothing.
bool StartsInside(std::string_view t)
{
    return !t.empty() && (static_cast<unsigned char>(t.front()) & 0xC0U) == 0x80;
}

// Steps back over the continuation bytes at the end to the byte before them, reads from it how
// long the character should be, and compares. "\xE2\x82" has one continuation after a lead that
// calls for three bytes, 2 != 3, so it ends inside; "\xC3\xA9" has both of its bytes and does not.
bool EndsInside(std::string_view t)
{
    // The last character's lead, and whether its bytes are all there.
    std::size_t k = t.size();
    std::size_t continuations = 0;
    // A character has at most three continuation bytes, so a count of four already settles the
    // answer: 4 + 1 matches no length given below, and there is no need to walk back over a longer
    // run.
    while (k > 0 && (static_cast<unsigned char>(t[k - 1]) & 0xC0U) == 0x80 && continuations < 4) {
        --k;
        ++continuations;
    }
    // No byte is left to serve as a lead: either the text was empty, which is no split, or it
    // consists of continuation bytes alone, which is one.
    if (k == 0) {
        return continuations > 0;
    }
    const auto lead = static_cast<unsigned char>(t[k - 1]);
    // The tests run from the highest lead down, since each checks a lower bound alone; with 0xE0
    // first, a four-byte lead such as 0xF0 would be taken for three. A lone lead "\xC3" gives
    // length 2 with no continuations, and 1 != 2 reports the split.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return continuations + 1 != length;
}

// The document fed in pieces of the given sizes, in turn, the last of them
// again until it ends.
Reading Read(std::string_view doc, const std::vector<std::size_t>& pieces)
{
    // The reader is driven by its own requests: Next is called until it answers more, and then one
    // piece is fed. Text is gathered in a local string and written out as one event when a start,
    // an end or the finish comes, so the result does not depend on how many parts the text came
    // in.
    Reading r;
    Xml xml;
    std::string text;
    // Nothing is recorded when no text is waiting, so an empty CDATA section or two tags side by
    // side leave no "text" line.
    const auto flush = [&] {
        if (!text.empty()) {
            r.events.push_back("text " + text);
            text.clear();
        }
    };
    std::size_t at = 0;
    std::size_t k = 0;
    for (;;) {
        const Xml::Event e = xml.Next();
        if (e == Xml::Event::more) {
            // The list must hold at least one size, as size() - 1 would wrap on an empty one, and
            // the last size must be at least 1, or a document not yet used up would be fed empty
            // pieces without end. With sizes {2, 3} and ten bytes the pieces are 2, 3, 3 and 2.
            const std::size_t n = std::min(pieces[std::min(k, pieces.size() - 1)], doc.size() - at);
            ++k;
            // The second argument tells the reader that no more input follows, and is true for the
            // piece that reaches the document's end. "<a/>" in pieces of three goes in as "<a/"
            // with false and ">" with true. An empty document goes in as one empty last piece.
            xml.Feed(doc.substr(at, n), at + n == doc.size());
            at += n;
            continue;
        }
        if (e == Xml::Event::text) {
            // Each part is checked as it comes, because once joined to its neighbours a character
            // cut in two would look whole again. The flag stays set after the first such part.
            r.splitCharacter = r.splitCharacter || StartsInside(xml.Text()) || EndsInside(xml.Text());
            text += xml.Text();
            continue;
        }
        flush();
        if (e == Xml::Event::start) {
            std::string s = "start " + Expanded(xml.Uri(), xml.Name());
            r.namesPastAscii = r.namesPastAscii || PastAscii(xml.Name());
            for (const csv::XmlAttribute& a : xml.Attributes()) {
                s += " " + Expanded(a.uri, a.name) + "=" + std::string(a.value);
                // The local names alone are looked at, since the comparison with expat asks about
                // the characters of names; values and URIs past ASCII do not set the flag.
                r.namesPastAscii = r.namesPastAscii || PastAscii(a.name);
            }
            r.events.push_back(s);
        } else if (e == Xml::Event::end) {
            r.events.push_back("end " + Expanded(xml.Uri(), xml.Name()));
        } else {
            // The loop ends here, on done or on failed. The flush above has already recorded text
            // given before a fault, so a failed reading keeps its events up to that point.
            r.ok = e == Xml::Event::done;
            r.fault = xml.Fault();
            r.line = xml.Line();
            return r;
        }
    }
}

Reading Read(std::string_view doc, std::size_t piece)
{
    // The braces make a list holding the one number, which the other overload then repeats to the
    // end of the document. Parentheses would make a list of that many zeros, and the feeding would
    // not move forward.
    return Read(doc, std::vector<std::size_t>{piece});
}

// --- Documents and their events -------------------------------------------

struct ReadCase {
    const char* what;
    std::string doc;
    std::vector<std::string> events;
};

// GoogleTest prints a parameter with the operator<< it finds for the type, so a failing case is
// shown by its description. The operator stands in the same namespace as the type, which is where
// that lookup searches.
std::ostream& operator<<(std::ostream& os, const ReadCase& c)
{
    return os << c.what;
}

class XmlReads : public testing::TestWithParam<ReadCase> {};

// Size 1 puts a cut between every two bytes, inside tags, references, CR LF pairs and characters,
// and the last size feeds the document whole. The expected events are the same for all sizes, so
// state lost at a cut shows up as a difference here.
TEST_P(XmlReads, TheSameEventsInPiecesOfEverySize)
{
    const ReadCase& c = GetParam();
    for (std::size_t piece = 1; piece <= c.doc.size(); ++piece) {
        const Reading r = Read(c.doc, piece);
        ASSERT_TRUE(r.ok) << "piece " << piece << ": line " << r.line << ": " << r.fault;
        EXPECT_EQ(r.events, c.events) << "piece " << piece;
        // The joined text would come out right even if the reader gave half a character at a time,
        // so this is asked separately: bytes of a character cut by a feed must be held back until
        // the rest arrives.
        EXPECT_FALSE(r.splitCharacter) << "piece " << piece;
    }
}

// These are std::string objects so that + can join them to the literals around them in the table
// below, in the documents and in the expected events alike.
const std::string s = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string xmlNs = "http://www.w3.org/XML/1998/namespace";

// The events follow the format Read builds, and <a/> gives a start and an end just as <a></a>
// does. Comments and instructions give no event, so the t and u on either side of one come out
// joined as "text tu". In the character references, &#000068; is D, and &#1114111; is U+10FFFF,
// the last code point, whose UTF-8 bytes are F4 8F BF BF.
INSTANTIATE_TEST_SUITE_P(Documents, XmlReads, testing::Values(
    ReadCase{"an empty root", "<a/>", {"start a", "end a"}},
    ReadCase{"a root with text", "<a>x y</a>", {"start a", "text x y", "end a"}},
    ReadCase{"a declaration, a mark and white space around the root",
             "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a/>\n \t",
             {"start a", "end a"}},
    ReadCase{"a declaration in lower case and single quotes", "<?xml version='1.0' encoding='utf-8'?><a/>",
             {"start a", "end a"}},
    ReadCase{"a sheet's default namespace and a prefixed one",
             "<worksheet xmlns=\"" + s + "\" xmlns:r=\"" + rel + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\">"
             "<v>0</v></c></row></sheetData><drawing r:id=\"rId1\"/></worksheet>",
             {"start {" + s + "}worksheet", "start {" + s + "}sheetData", "start {" + s + "}row r=1",
              "start {" + s + "}c r=A1 t=s", "start {" + s + "}v", "text 0", "end {" + s + "}v", "end {" + s + "}c",
              "end {" + s + "}row", "end {" + s + "}sheetData", "start {" + s + "}drawing {" + rel + "}id=rId1",
              "end {" + s + "}drawing", "end {" + s + "}worksheet"}},
    ReadCase{"the same URI under two prefixes", "<p:a xmlns:p=\"u\" xmlns:q=\"u\"><q:b p:x=\"1\"/></p:a>",
             {"start {u}a", "start {u}b {u}x=1", "end {u}b", "end {u}a"}},
    ReadCase{"a prefix bound anew inside, and back outside",
             "<p:a xmlns:p=\"u\"><p:b xmlns:p=\"v\"/><p:c/></p:a>",
             {"start {u}a", "start {v}b", "end {v}b", "start {u}c", "end {u}c", "end {u}a"}},
    ReadCase{"the default namespace undeclared", "<a xmlns=\"u\"><b xmlns=\"\"><c/></b></a>",
             {"start {u}a", "start b", "start c", "end c", "end b", "end {u}a"}},
    ReadCase{"no default namespace for attributes", "<a xmlns=\"u\" x=\"1\"/>", {"start {u}a x=1", "end {u}a"}},
    ReadCase{"the xml prefix, bound without a declaration", "<a xml:space=\"preserve\" xml:lang=\"hu\"/>",
             {"start a {" + xmlNs + "}space=preserve {" + xmlNs + "}lang=hu", "end a"}},
    ReadCase{"the xml prefix declared as it is bound",
             "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" xml:space=\"default\"/>",
             {"start a {" + xmlNs + "}space=default", "end a"}},
    ReadCase{"the predefined entities", "<a>&lt;&gt;&amp;&quot;&apos;</a>", {"start a", "text <>&\"'", "end a"}},
    ReadCase{"character references, decimal and hex, past the BMP too",
             "<a>&#65;&#x42;&#x0043;&#000068;&#233;&#x20ac;&#x1F600;&#1114111;</a>",
             {"start a", "text ABCD\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "end a"}},
    ReadCase{"CDATA as it stands", "<a>x<![CDATA[<b>&amp;]]]]>y</a>", {"start a", "text x<b>&amp;]]y", "end a"}},
    ReadCase{"an empty CDATA section", "<a><![CDATA[]]></a>", {"start a", "end a"}},
    ReadCase{"CR LF and a lone CR become LF", "<a>1\r\n2\r3\n\r\n</a>", {"start a", "text 1\n2\n3\n\n", "end a"}},
    ReadCase{"CR LF in CDATA too", "<a><![CDATA[1\r\n2\r]]></a>", {"start a", "text 1\n2\n", "end a"}},
    ReadCase{"a referenced CR stays", "<a>&#13;&#10;&#xD;</a>", {"start a", "text \r\n\r", "end a"}},
    ReadCase{"attribute values: tab, CR LF, CR and LF each a space",
             "<a x=\"1\t2\r\n3\r4\n5\"/>", {"start a x=1 2 3 4 5", "end a"}},
    ReadCase{"attribute values: referenced white space stays", "<a x=\"&#9;&#10;&#13;&#x20;\"/>",
             {"start a x=\t\n\r ", "end a"}},
    ReadCase{"attribute values: entities, the other quote and >", "<a x='&lt;&amp;\"&apos;>' y=\"'\"/>",
             {"start a x=<&\"'> y='", "end a"}},
    ReadCase{"white space around the = and before the tag's end", "<a \r\n x \t= \"1\"\n></a\n>",
             {"start a x=1", "end a"}},
    ReadCase{"comments and processing instructions left out",
             "<!-- a - b --><?pi x?><a><!---->t<?pi ?>u<!-- <b> --></a><?pi?><!-- -->",
             {"start a", "text tu", "end a"}},
    ReadCase{"a processing instruction whose name starts with xml", "<?xml-stylesheet href=\"x\"?><a/>",
             {"start a", "end a"}},
    ReadCase{"text that is all white space", "<a> <b/>\n</a>", {"start a", "text  ", "start b", "end b", "text \n", "end a"}},
    ReadCase{"] and ]] and > in text", "<a>] ]] > ]]</a>", {"start a", "text ] ]] > ]]", "end a"}},
    ReadCase{"UTF-8 of every length, in text, values and names",
             "<\xC3\xA9l\xE2\x82\xAC x\xC3\xA9=\"\xF0\x9F\x98\x80\">\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
             "</\xC3\xA9l\xE2\x82\xAC>",
             {"start \xC3\xA9l\xE2\x82\xAC x\xC3\xA9=\xF0\x9F\x98\x80", "text \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
              "end \xC3\xA9l\xE2\x82\xAC"}},
    ReadCase{"names with digits, dots, hyphens and underscores", "<_a.b-1 c-2.d_=\"\"/>",
             {"start _a.b-1 c-2.d_=", "end _a.b-1"}},
    ReadCase{"an empty element among others", "<a><b/><c></c><b/></a>",
             {"start a", "start b", "end b", "start c", "end c", "start b", "end b", "end a"}}));

// --- Faults -----------------------------------------------------------------

struct FaultCase {
    const char* what;
    std::string doc;
    // Looked for with find, so a case names the words that matter and the rest of the message may
    // change without breaking it.
    std::string says;  // part of the message
    std::size_t line;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c)
{
    return os << c.what;
}

class XmlRefuses : public testing::TestWithParam<FaultCase> {};

// The line must come out the same for every piece size, so the reader has to count lines by what
// it has read and not by what it has been fed. The first assertion ends the test early, since an
// accepted document has no fault to look into.
TEST_P(XmlRefuses, SayingWhyAndWhereInPiecesOfEverySize)
{
    const FaultCase& c = GetParam();
    for (std::size_t piece = 1; piece <= c.doc.size(); ++piece) {
        const Reading r = Read(c.doc, piece);
        ASSERT_FALSE(r.ok) << "piece " << piece;
        EXPECT_NE(r.fault.find(c.says), std::string::npos) << "piece " << piece << ": " << r.fault;
        EXPECT_EQ(r.line, c.line) << "piece " << piece << ": " << r.fault;
    }
}

// The NUL case gives its length, 8, so that the string goes on past the zero byte. Among the UTF-8
// cases, ED A0 80 would decode to the surrogate U+D800 and F4 90 80 80 to U+110000, one past the
// last code point, so both sit right at the edge of what is allowed.
INSTANTIATE_TEST_SUITE_P(Documents, XmlRefuses, testing::Values(
    FaultCase{"a DOCTYPE", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
              "a DOCTYPE, which no spreadsheet holds", 2},
    FaultCase{"an entity of its own", "<a>\n&e;</a>", "the entity &e;", 2},
    FaultCase{"an entity in a value", "<a x=\"&nbsp;\"/>", "the entity &nbsp;", 1},
    FaultCase{"an encoding other than UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
              "the encoding ISO-8859-1", 1},
    FaultCase{"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", "the encoding UTF-16", 1},
    FaultCase{"UTF-16 by its mark", "\xFF\xFE<\0a\0/\0>\0", "UTF-16", 1},
    FaultCase{"a declaration without a version", "<?xml encoding=\"UTF-8\"?><a/>", "version", 1},
    FaultCase{"a declaration not at the start", "\n<?xml version=\"1.0\"?><a/>", "not at the start", 2},
    FaultCase{"a declaration with a stray word", "<?xml version=\"1.0\" x=\"1\"?><a/>", "not well-formed", 1},
    FaultCase{"a processing instruction named XML", "<a><?XmL x?></a>", "a name XML keeps", 1},
    FaultCase{"bytes that are no UTF-8", "<a>\n\xC3(</a>", "not UTF-8", 2},
    FaultCase{"an overlong form", "<a>\xC0\xAF</a>", "not UTF-8", 1},
    FaultCase{"a surrogate", "<a>\xED\xA0\x80</a>", "not UTF-8", 1},
    FaultCase{"past U+10FFFF", "<a>\xF4\x90\x80\x80</a>", "not UTF-8", 1},
    FaultCase{"a character cut short at the end", "<a>\xE2\x82", "not UTF-8", 1},
    FaultCase{"U+FFFE", "<a>\xEF\xBF\xBE</a>", "U+FFFE, which XML does not allow", 1},
    FaultCase{"a control character in text", "<a>\n\x01</a>", "U+0001, which XML does not allow", 2},
    FaultCase{"a control character in a value", "<a x=\"\x1F\"/>", "U+001F", 1},
    FaultCase{"a control character in a comment", "<!--\x0B--><a/>", "U+000B", 1},
    FaultCase{"a NUL byte", std::string("<a>\0</a>", 8), "U+0000", 1},
    FaultCase{"bytes that are no UTF-8 in a processing instruction", "<?pi \xFF?><a/>", "not UTF-8", 1},
    FaultCase{"a reference to a control character", "<a>&#1;</a>", "&#1;, to no character XML allows", 1},
    FaultCase{"a reference to a surrogate", "<a>&#xD800;</a>", "&#xD800;", 1},
    FaultCase{"a reference past U+10FFFF", "<a>&#x110000;</a>", "&#x110000;", 1},
    FaultCase{"a reference to NUL", "<a>&#0;</a>", "&#0;", 1},
    FaultCase{"a hex reference with a capital X", "<a>&#X41;</a>", "not well-formed", 1},
    FaultCase{"a reference without its semicolon", "<a>&#65 </a>", "not well-formed", 1},
    FaultCase{"a lone ampersand", "<a>fish & chips</a>", "an & that starts no reference", 1},
    FaultCase{"]]> in text", "<a>]]></a>", "]]> in text", 1},
    FaultCase{"an element not closed", "<a>\n<b>\n</b>\n", "ends inside <a>, opened on line 1", 4},
    FaultCase{"an end tag that does not match", "<a>\n<b></a></b>", "</a> where </b> (opened on line 2)", 2},
    FaultCase{"an end tag with no element open", "<a/></b>", "no element open", 1},
    FaultCase{"a second root", "<a/>\n<b/>", "a second root element, <b>", 2},
    FaultCase{"text before the root", "x<a/>", "text before the root element", 1},
    FaultCase{"text after the root", "<a/>\n\nx", "text after the root element", 3},
    FaultCase{"a reference after the root", "<a/>&amp;", "text after the root element", 1},
    FaultCase{"CDATA outside the root", "<![CDATA[x]]><a/>", "CDATA section outside the root element", 1},
    FaultCase{"no element at all", " \n<!-- -->", "no element", 2},
    FaultCase{"nothing at all", "", "no element", 1},
    FaultCase{"an undeclared prefix on an element", "<p:a/>", "the prefix p of p:a, which is not declared", 1},
    FaultCase{"an undeclared prefix on an attribute", "<a p:x=\"1\"/>", "the prefix p of p:x", 1},
    FaultCase{"a prefix out of scope", "<a><b xmlns:p=\"u\"/><p:c/></a>", "the prefix p of p:c", 1},
    FaultCase{"a prefix undeclared", "<a xmlns:p=\"\"/>", "bound to no namespace", 1},
    FaultCase{"the xml prefix bound elsewhere", "<a xmlns:xml=\"u\"/>", "the prefix xml", 1},
    FaultCase{"another prefix bound to xml's namespace",
              "<a xmlns:x=\"http://www.w3.org/XML/1998/namespace\"/>", "the prefix xml", 1},
    FaultCase{"the xmlns prefix declared", "<a xmlns:xmlns=\"u\"/>", "the prefix xmlns declared", 1},
    FaultCase{"a prefix bound to xmlns's namespace", "<a xmlns:p=\"http://www.w3.org/2000/xmlns/\"/>",
              "http://www.w3.org/2000/xmlns/", 1},
    FaultCase{"two colons in a name", "<a:b:c/>", "which namespaces do not allow", 1},
    FaultCase{"a name ending in a colon", "<a x:=\"1\"/>", "which namespaces do not allow", 1},
    FaultCase{"an attribute given twice", "<a x=\"1\" y=\"2\" x=\"3\"/>", "the attribute x given twice in <a>", 1},
    FaultCase{"an attribute given twice by two prefixes of one URI",
              "<a xmlns:p=\"u\" xmlns:q=\"u\" p:x=\"1\" q:x=\"2\"/>", "the attribute q:x given twice", 1},
    FaultCase{"a declaration given twice", "<a xmlns:p=\"u\" xmlns:p=\"u\"/>", "given twice", 1},
    FaultCase{"an attribute given twice among many",
              "<a a0=\"\" a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" a8=\"\" a3=\"\"/>",
              "the attribute a3 given twice", 1},
    FaultCase{"attributes with no space between", "<a x=\"1\"y=\"2\"/>", "not parted", 1},
    FaultCase{"an attribute with no value", "<a x/>", "has no value", 1},
    FaultCase{"a value with no quotes", "<a x=1/>", "is not quoted", 1},
    FaultCase{"a < in a value", "<a x=\"<\"/>", "a < in the value of an attribute of <a>", 1},
    FaultCase{"a < inside a tag", "<a\n<b/>", "a < inside the tag <a", 2},
    FaultCase{"a < that starts no element", "<a>< b</a>", "starts no element", 1},
    FaultCase{"markup that is none", "<a><!ELEMENT a></a>", "no comment, CDATA section or element", 1},
    FaultCase{"-- inside a comment", "<!-- a -- b --><a/>", "-- inside a comment", 1},
    FaultCase{"a comment ending in three hyphens", "<!-- a ---><a/>", "-- inside a comment", 1},
    FaultCase{"the document ending in a comment", "<a/><!-- ", "ends inside a comment", 1},
    FaultCase{"the document ending in a tag", "<a><b x=\">", "ends inside a tag", 1},
    FaultCase{"the document ending in CDATA", "<a><![CDATA[x", "ends inside a CDATA section", 1},
    FaultCase{"the document ending in a reference", "<a>&am", "ends inside a reference", 1},
    FaultCase{"the document ending in a processing instruction", "<a/><?pi x", "ends inside a processing", 1},
    FaultCase{"a / inside a tag", "<a / >", "not well-formed", 1},
    FaultCase{"an end tag with an attribute", "<a></a x=\"1\">", "not well-formed", 1},
    FaultCase{"a processing instruction with no name", "<a><? x?></a>", "<? with no name", 1}));

// --- Limits -------------------------------------------------------------------

// The document fed in pieces of 64 KiB as a generator makes it, the
// largest piece of text noted.
struct Streamed {
    // Stream sets this just before it returns, to done or to failed; other events do not end the
    // run.
    Xml::Event last;
    std::size_t largestText = 0;
    std::size_t textBytes = 0;
    std::string fault;
};

// Calls make with the index of the piece, from 0, and an emptied string to fill, each time the
// reader asks for more. The same string is used again for each piece, so the document as a whole
// is not held here however long it is. At least one piece is needed, because the last is found by
// counting up to pieces.
template <typename Make>
Streamed Stream(std::size_t pieces, Make make)
{
    Streamed r{};
    Xml xml;
    std::string piece;
    std::size_t fed = 0;
    for (;;) {
        const Xml::Event e = xml.Next();
        if (e == Xml::Event::more) {
            piece.clear();
            make(fed, piece);
            ++fed;
            // The count has already gone up, so it equals pieces on the last piece: with two
            // pieces, make sees index 1, fed becomes 2, and the reader is told that the input
            // ends.
            xml.Feed(piece, fed == pieces);
            continue;
        }
        if (e == Xml::Event::text) {
            r.largestText = std::max(r.largestText, xml.Text().size());
            r.textBytes += xml.Text().size();
            continue;
        }
        // Start and end events match none of the branches and the loop simply goes on; these tests
        // ask about sizes and the final outcome alone.
        if (e == Xml::Event::done || e == Xml::Event::failed) {
            r.last = e;
            r.fault = xml.Fault();
            return r;
        }
    }
}

constexpr std::size_t kib64 = std::size_t{64} << 10;

TEST(XmlLimits, TextIsHandedOutAsItIsFedNotHeld)
{
    // 64 MiB of text, references among it, in pieces of 64 KiB.
    const std::size_t pieces = 1024;
    const Streamed r = Stream(pieces, [&](std::size_t k, std::string& out) {
        if (k == 0) {
            out = "<a>";
        }
        while (out.size() < kib64) {
            // Nineteen bytes go in and fourteen come out, since &amp; becomes one character and CR
            // LF one line feed. The references and line ends keep the text from being a plain run
            // of bytes that could be passed on untouched.
            out += "0123456789 &amp; \r\n";
        }
        if (k + 1 == pieces) {
            out += "</a>";
        }
    });
    EXPECT_EQ(r.last, Xml::Event::done) << r.fault;
    // The filling loop stops once the piece reaches 64 KiB, so it overshoots by 18 bytes at most,
    // and the last piece adds four for the end tag. The 64 bytes allowed here cover that, while
    // text gathered over two pieces would go far beyond it.
    EXPECT_LE(r.largestText, kib64 + 64);
    // 64 MiB times 14/19 is about 47 MiB of text, so 40 MiB leaves room while still showing that
    // the bulk of it was handed out.
    EXPECT_GT(r.textBytes, std::size_t{40} << 20);
}

TEST(XmlLimits, ANameLongerThanTheLongestIsAFault)
{
    // The division rounds down, so two more pieces take the input at least one whole piece past
    // the longest. The name is not closed even then.
    const std::size_t pieces = Xml::longest / kib64 + 2;
    const Streamed r = Stream(pieces, [&](std::size_t k, std::string& out) {
        out.assign(kib64, 'n');
        if (k == 0) {
            out[0] = '<';
        }
    });
    EXPECT_EQ(r.last, Xml::Event::failed);
    // The message is checked as well as the failure, because a document that stops inside a tag
    // would fail in any case, with another message.
    EXPECT_NE(r.fault.find("a tag longer than 16 MiB"), std::string::npos) << r.fault;
}

TEST(XmlLimits, AValueLongerThanTheLongestIsAFault)
{
    const std::size_t pieces = Xml::longest / kib64 + 2;
    const Streamed r = Stream(pieces, [&](std::size_t k, std::string& out) {
        out.assign(kib64, 'v');
        if (k == 0) {
            // The seven characters replaced are as many as those put in, so the first piece stays
            // exactly 64 KiB and the value simply runs on into the pieces that follow.
            out.replace(0, 7, "<a x=\"v");
        }
    });
    EXPECT_EQ(r.last, Xml::Event::failed);
    EXPECT_NE(r.fault.find("a tag longer than 16 MiB"), std::string::npos) << r.fault;
}

TEST(XmlLimits, AReferenceThatNeverEndsIsAFault)
{
    const std::size_t pieces = Xml::longest / kib64 + 2;
    const Streamed r = Stream(pieces, [&](std::size_t k, std::string& out) {
        // Leading zeros add nothing to the number, so it stays in range however many come, and
        // only the length can end the reference. The first piece alone holds 65531 of them, far
        // beyond the 1024 bytes the message names.
        out.assign(kib64, '0');
        if (k == 0) {
            out.replace(0, 5, "<a>&#");
        }
    });
    EXPECT_EQ(r.last, Xml::Event::failed);
    EXPECT_NE(r.fault.find("a reference longer than 1024 bytes"), std::string::npos) << r.fault;
}

TEST(XmlLimits, AProcessingInstructionsNameLongerThanTheLongestIsAFault)
{
    const std::size_t pieces = Xml::longest / kib64 + 2;
    const Streamed r = Stream(pieces, [&](std::size_t k, std::string& out) {
        out.assign(kib64, 'n');
        if (k == 0) {
            // The name of an instruction is held to its limit apart from tags, which is why the
            // words looked for below speak of a name and not of a tag.
            out.replace(0, 2, "<?");
        }
    });
    EXPECT_EQ(r.last, Xml::Event::failed);
    EXPECT_NE(r.fault.find("name longer than 16 MiB"), std::string::npos) << r.fault;
}

TEST(XmlLimits, AValueJustWithinTheLongestIsRead)
{
    // The markup around the value takes nine bytes, six before it and three after, so the whole
    // tag is seven bytes shorter than Xml::longest. Together with the test of the overlong value
    // this holds the limit from both sides.
    const std::size_t length = Xml::longest - 16;
    const std::string doc = "<a x=\"" + std::string(length, 'v') + "\"/>";
    const Reading r = Read(doc, kib64);
    ASSERT_TRUE(r.ok) << r.fault;
    // The sizes are compared and not the strings, so a failure prints two numbers and not the
    // whole value.
    EXPECT_EQ(r.events.front().size(), std::string("start a x=").size() + length);
}

TEST(XmlLimits, NestingDeeperThanAThousandIsAFault)
{
    std::string within;
    for (int k = 0; k < 1000; ++k) {
        within += "<a>";
    }
    for (int k = 0; k < 1000; ++k) {
        within += "</a>";
    }
    EXPECT_TRUE(Read(within, kib64).ok);
    // One more element around the thousand makes 1001, the first depth that must fail; exactly
    // 1000 has just been accepted.
    const Reading r = Read("<a>" + within + "</a>", kib64);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.fault.find("nested more than 1000 deep"), std::string::npos) << r.fault;
}

TEST(XmlLimits, ManyAttributesAreCheckedForTwinsQuickly)
{
    std::string doc = "<a";
    for (int k = 0; k < 10000; ++k) {
        doc += " a" + std::to_string(k) + "=\"\"";
    }
    EXPECT_TRUE(Read(doc + "/>", kib64).ok);
    // This is attribute number 10001 and also a twin of an earlier one. The message expected is
    // the one about the count, so the limit on the number must be applied before twins are looked
    // for.
    const Reading r = Read(doc + " a5000=\"\"/>", kib64);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.fault.find("more than 10000 attributes"), std::string::npos) << r.fault;
    // The last attribute, a9999, takes nine bytes with the space before it, so dropping eight
    // leaves 9999 attributes and that space. Adding a17 brings the number back to 10000, which is
    // within the limit, and the twin is what gets reported.
    const Reading twice = Read(doc.substr(0, doc.size() - 8) + " a17=\"\"/>", kib64);
    EXPECT_NE(twice.fault.find("the attribute a17 given twice"), std::string::npos) << twice.fault;
}

// Once a document has ended or failed, further calls to Next give the same answer again, so a
// caller may ask once too often without getting a new event. It also shows input fed before the
// reader has asked for any.
TEST(XmlLimits, TheEventsAfterTheEndStayTheSame)
{
    Xml xml;
    xml.Feed("<a/>", true);
    EXPECT_EQ(xml.Next(), Xml::Event::start);
    EXPECT_EQ(xml.Next(), Xml::Event::end);
    EXPECT_EQ(xml.Next(), Xml::Event::done);
    EXPECT_EQ(xml.Next(), Xml::Event::done);
    Xml bad;
    bad.Feed("<a>", true);
    EXPECT_EQ(bad.Next(), Xml::Event::start);
    EXPECT_EQ(bad.Next(), Xml::Event::failed);
    EXPECT_EQ(bad.Next(), Xml::Event::failed);
}

TEST(XmlAttributes, AreFoundByNamespaceAndLocalName)
{
    Xml xml;
    xml.Feed("<a xmlns:r=\"u\" r:id=\"1\" id=\"2\"/>", true);
    ASSERT_EQ(xml.Next(), Xml::Event::start);
    EXPECT_EQ(xml.Attribute("u", "id"), "1");
    EXPECT_EQ(xml.Attribute("", "id"), "2");
    // The declaration xmlns:r binds a prefix and is not listed as an attribute, so looking for its
    // local name finds nothing. The lines around this one show that the URI must match as well as
    // the name.
    EXPECT_EQ(xml.Attribute("", "r"), std::nullopt);
    EXPECT_EQ(xml.Attribute("v", "id"), std::nullopt);
}

// --- Random documents -----------------------------------------------------

// Documents as a spreadsheet's might look, and unlike: elements nested
// with prefixes bound here and there, attributes, text with references of
// every kind, CDATA, comments and processing instructions, line ends of
// every kind. Not all are well-formed: an attribute may come twice, a
// prefix may be used out of scope.
class Generator {
public:
    // The seed fixes the sequence of draws, so a failing run can be repeated. Each choice takes
    // its number from the same engine, so a new entry in a list or an added draw changes the
    // documents after it.
    explicit Generator(std::uint32_t seed) : random(seed) {}

    // The order matters: the byte order mark must be the first thing, and the declaration must
    // come before the white space and comments of Misc, or it would no longer stand at the start
    // and the document would be refused for that alone.
    std::string Document()
    {
        std::string d;
        if (Chance(4)) {
            d += "\xEF\xBB\xBF";
        }
        if (Chance(2)) {
            d += Pick({"<?xml version=\"1.0\"?>", "<?xml version='1.0' encoding='UTF-8'?>",
                       "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"});
        }
        Misc(d);
        depth = 0;
        Element(d);
        Misc(d);
        return d;
    }

    // Makes one to three changes to single bytes: one removed, one doubled or one overwritten.
    // Each place is drawn from the current length, and the loop stops on an empty string because
    // Below needs at least 1. The result may still be well-formed, for example when a digit in
    // text is doubled.
    std::string Mutated(std::string d)
    {
        const std::size_t n = 1 + Below(3);
        for (std::size_t k = 0; k < n && !d.empty(); ++k) {
            const std::size_t at = Below(d.size());
            switch (Below(3)) {
            case 0:
                d.erase(at, 1);
                break;
            case 1:
                d.insert(at, 1, d[at]);
                break;
            default:
                // Half of the overwritten bytes become characters with a meaning in markup, or
                // broken bits of UTF-8, which are likely to upset the structure; the other half
                // become any byte from 0 to 255. The [0] takes the single byte out of the string
                // Pick returns.
                d[at] = Chance(2) ? Pick({"<", ">", "&", ";", "\"", "'", ":", "/", "\r", "\n", "=", "!", "?", "-", "]",
                                          "#", "x", " ", "\xC3", "\xA9", "\x80", "\xF0", "\x01"})[0]
                                  : static_cast<char>(Below(256));
            }
        }
        return d;
    }

private:
    // Both bounds are inclusive, so the result runs from 0 to n - 1, and n must be at least 1, as
    // 0 - 1 would wrap to the largest value. The standard leaves the distribution's method to the
    // library, so the same seed may give other documents with another standard library.
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); }
    // True once in n draws on average: Chance(4) for a quarter of them, Chance(2) for half.
    bool Chance(std::size_t n) { return Below(n) == 0; }
    std::string Pick(std::initializer_list<const char*> among)
    {
        return *(among.begin() + static_cast<std::ptrdiff_t>(Below(among.size())));
    }

    void Misc(std::string& d)
    {
        for (std::size_t k = Below(3); k > 0; --k) {
            d += Pick({" ", "\n", "\r\n", "\t", "<!-- note -->", "<?pi data?>", "<?target?>", "<!---->"});
        }
    }

    std::string Name()
    {
        // One name in three has a prefix. The prefix xml needs no declaration, while p, q and r
        // are declared on most roots but not on all, so some documents fail for an undeclared
        // prefix.
        std::string n = Chance(3) ? Pick({"p:", "q:", "r:", "xml:"}) : "";
        if (Chance(40)) {
            n += Pick({"\xC2\xB7", "\xF0\x90\x80\x80", "\xE2\x80\xBF", "\xCD\xBF"});  // letters newer editions add
        }
        return n + Pick({"a", "b", "row", "c", "v", "is", "t", "x_1", "s.e-f", "\xC3\xA9t"});
    }

    std::string Text()
    {
        std::string t;
        // Up to five bits are put side by side, and neighbours can join into something new: "]]"
        // followed by ">" makes the ]]> that text may not hold, and "\r" followed by "\n" a single
        // line end. So even a document that is not mutated may be refused.
        for (std::size_t k = Below(6); k > 0; --k) {
            t += Pick({"12.5", " ", "x", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#65;", "&#x1F600;", "&#10;",
                       "&#13;", "&#9;", "&#x10FFFF;", "\r\n", "\r", "\n", "\t", "\xC3\xA9", "\xE2\x82\xAC",
                       "\xF0\x9F\x98\x80", "]", "]]", ">", "'", "\"", "<![CDATA[<&]]]]>", "<!-- c -->",
                       "<?pi x?>"});
        }
        return t;
    }

    std::string Value()
    {
        std::string v;
        for (std::size_t k = Below(4); k > 0; --k) {
            v += Pick({"1", "A1", " ", "\t", "\r\n", "\r", "\n", "&amp;", "&lt;", "&#9;", "&#10;", "&#13;", "&#x1F600;",
                       "\xC3\xA9", ">", "'"});
        }
        return v;
    }

    // Writes one element with all that it holds, calling itself for the children. depth counts the
    // elements open, this one included, so each of the two ways out has to lower it again.
    void Element(std::string& d)
    {
        ++depth;
        const std::string name = Name();
        d += "<" + name;
        std::vector<std::string> given;
        // The root declares the prefixes, mostly; a loose document's may
        // not, and its attributes may come twice.
        if (depth == 1 && !Chance(8)) {
            // q and r may be bound to the same URI as p, so p:a and q:a on one element can be the
            // same attribute under two prefixes, a twin that shows only after the names are
            // expanded.
            d += " xmlns:p=\"u\" xmlns:q=\"" + Pick({"u", "v"}) + "\" xmlns:r=\"" + Pick({"u", "w", "r"}) + "\"";
            given = {"xmlns:p", "xmlns:q", "xmlns:r"};
        }
        for (std::size_t k = Below(4); k > 0; --k) {
            std::string attribute = Chance(4) ? Pick({"xmlns", "xmlns:p", "xmlns:q", "xmlns:r"}) : Name();
            // Names are compared as written, and a repeated one is left out nineteen times in
            // twenty. The one kept gives the readers a true duplicate now and then without
            // spoiling most documents.
            if (std::find(given.begin(), given.end(), attribute) != given.end() && !Chance(20)) {
                continue;
            }
            given.push_back(attribute);
            d += Pick({" ", "\n", "\r\n ", "\t"}) + attribute + Pick({"=", " = "});
            if (attribute.starts_with("xmlns")) {
                // The condition covers both sides of the ||: an empty URI is offered for xmlns,
                // where it takes the default namespace away, but for a prefix only once in twenty,
                // as a prefix bound to nothing is a fault.
                d += "\"" + Pick({"u", "v", "http://schemas.openxmlformats.org/spreadsheetml/2006/main", attribute == "xmlns" || Chance(20) ? "" : "u"}) + "\"";
            } else {
                const std::string quote = Chance(4) ? "'" : "\"";
                std::string v = Value();
                // A quote of the kind that encloses the value would end it early, so it is turned
                // into the other kind: the value 1' between single quotes is written '1"'.
                std::replace(v.begin(), v.end(), quote[0], quote[0] == '"' ? '\'' : '"');
                d += quote + v + quote;
            }
        }
        // The root has depth 1 and an element at depth 6 is closed at once, so nesting stops at
        // six and the recursion ends whatever the draws are.
        if (Chance(3) || depth > 5) {
            d += Pick({"/>", " />"});
            --depth;
            return;
        }
        d += ">";
        for (std::size_t k = Below(5); k > 0; --k) {
            if (Chance(2)) {
                Element(d);
            } else {
                d += Text();
            }
        }
        d += "</" + name + Pick({">", " >", "\n>"});
        --depth;
    }

    std::mt19937 random;
    int depth = 0;
};

TEST(XmlPieces, AnySplitGivesTheSameEvents)
{
    Generator g(20240601);
    std::mt19937 random(7);
    for (int k = 0; k < 3000; ++k) {
        const std::string doc = k % 2 == 0 ? g.Document() : g.Mutated(g.Document());
        // One piece larger than the document feeds it all at once, and the 1 added keeps the size
        // above zero even if the document were empty. This reading is the measure for the cut one.
        const Reading whole = Read(doc, doc.size() + 1);
        std::vector<std::size_t> pieces;
        for (int j = 0; j < 8; ++j) {
            // Sizes run from 1 to 13. Eight are drawn for each document and the last of them is
            // repeated to its end, so the cuts fall at uneven places that the tests with one fixed
            // size do not reach.
            pieces.push_back(1 + random() % 13);
        }
        const Reading cut = Read(doc, pieces);
        ASSERT_EQ(cut.ok, whole.ok) << doc;
        // Events are compared for refused documents too, so what the reader gives before a fault
        // must not depend on the cuts, any more than the message and the line may.
        ASSERT_EQ(cut.events, whole.events) << doc;
        ASSERT_EQ(cut.fault, whole.fault) << doc;
        ASSERT_EQ(cut.line, whole.line) << doc;
    }
}

#ifdef EROSODES_EXPAT

// A name as expat gives it, its URI and local name parted by a separator.
std::string ExpatName(const XML_Char* n)
{
    const std::string_view s(n);
    const std::size_t sep = s.find('\x01');
    // The separator is a control character that XML 1.0 does not allow, so it cannot be part of a
    // URI or a name, and the first one found is the true border. A name in no namespace comes
    // without it.
    return sep == std::string_view::npos ? std::string(s) : Expanded(s.substr(0, sep), s.substr(sep + 1));
}

// expat's reading of the document, with namespaces: names come as URI,
// separator, local name.
Reading Expat(const std::string& doc)
{
    struct State {
        Reading r;
        std::string text;
        // Does the work of flush in Read: expat also gives text in parts, and both sides must join
        // it in the same way for the events to compare equal.
        void Flush()
        {
            if (!text.empty()) {
                r.events.push_back("text " + text);
                text.clear();
            }
        }
    };
    State state;
    XML_Parser p = XML_ParserCreateNS(nullptr, '\x01');
    // The handlers are lambdas that capture nothing, as a C function pointer requires, so they
    // reach the state through this pointer. The state is a local that outlives the parsing below.
    XML_SetUserData(p, &state);
    XML_SetElementHandler(
        p,
        [](void* data, const XML_Char* n, const XML_Char** atts) {
            auto* st = static_cast<State*>(data);
            st->Flush();
            std::string e = "start " + ExpatName(n);
            // The attributes come as one array of names and values in turn, ended by a null
            // pointer, hence the step of two.
            for (const XML_Char** a = atts; *a != nullptr; a += 2) {
                e += " " + ExpatName(a[0]) + "=" + a[1];
            }
            st->r.events.push_back(e);
        },
        [](void* data, const XML_Char* n) {
            auto* st = static_cast<State*>(data);
            st->Flush();
            st->r.events.push_back("end " + ExpatName(n));
        });
    XML_SetCharacterDataHandler(p, [](void* data, const XML_Char* t, int len) {
        // The text is not ended by a NUL, so the length given has to be used.
        static_cast<State*>(data)->text.append(t, static_cast<std::size_t>(len));
    });
    // The whole document goes in at once, and the 1 marks it as the last. The length is passed as
    // an int, which the documents made here come nowhere near filling.
    state.r.ok = XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_OK;
    if (!state.r.ok) {
        state.r.fault = XML_ErrorString(XML_GetErrorCode(p));
        state.r.line = XML_GetCurrentLineNumber(p);
    }
    state.Flush();
    XML_ParserFree(p);
    return state.r;
}

// Where this reader refuses what expat takes, it must be one of its own
// refusals: a DOCTYPE, an encoding other than UTF-8, a limit; or a version
// other than 1.x, which expat does not check.
bool OwnRefusal(const std::string& fault)
{
    // These are pieces of the reader's own messages, so changing the wording there means changing
    // this list. "more than" covers both the nesting and the number of attributes.
    for (const char* own : {"DOCTYPE", "encoding", "UTF-16", "16 MiB", "more than", "version"}) {
        if (fault.find(own) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(XmlAgainstExpat, RandomDocumentsAndTheirMutationsReadAlike)
{
    Generator g(1234567);
    // A document that expat takes and this reader refuses on its own grounds is counted in none of
    // the three, so they need not add up to 6000.
    int wellFormed = 0;
    int broken = 0;
    int newerNames = 0;
    for (int k = 0; k < 6000; ++k) {
        const std::string doc = k % 2 == 0 ? g.Document() : g.Mutated(g.Document());
        // Piece sizes go round from 1 to 17. As 17 is odd, the plain documents at even k and the
        // mutated ones at odd k both meet every size.
        const Reading mine = Read(doc, 1 + static_cast<std::size_t>(k) % 17);
        const Reading theirs = Expat(doc);
        if (mine.ok && theirs.ok) {
            ++wellFormed;
            ASSERT_EQ(mine.events, theirs.events) << doc;
        } else if (mine.ok) {
            // expat judges names past ASCII by the older editions' tables of
            // letters, this reader by the fifth edition's ranges.
            ASSERT_TRUE(mine.namesPastAscii) << "expat: line " << theirs.line << ": " << theirs.fault << "\n" << doc;
            ++newerNames;
        } else if (theirs.ok) {
            ASSERT_TRUE(OwnRefusal(mine.fault)) << "line " << mine.line << ": " << mine.fault << "\n" << doc;
        } else {
            // Both refuse, and that is all that is asked: the two readers word their faults
            // differently, so neither the message nor the line is compared.
            ++broken;
        }
    }
    // Both sides of the line are tried.
    EXPECT_GT(wellFormed, 1000);
    // Without these floors a change to the generator could make nearly all documents good or
    // nearly all bad, and the test would pass while trying only one side.
    EXPECT_GT(broken, 1000);
    RecordProperty("names past ASCII only this reader takes", newerNames);
    std::printf("%d well-formed, %d refused by both, %d names past ASCII\n", wellFormed, broken, newerNames);
}

#endif

}  // namespace
