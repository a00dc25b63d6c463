/*
 * Checks the streaming parser nano::json_parser by the events it raises, and nano::json_document,
 * which stores values under paths such as rows[1].x and reads them back with get and size.
 * EventLog turns the callbacks into one string, so a whole parse is compared with one expected
 * text. The document tests cover lookup, empty objects, repeated keys, nested arrays, refused
 * texts and random input. They pass "?" as the fallback of get, which tells an absent path from a
 * stored empty value.
 */
#include <gtest/gtest.h>

#include <random>

#include "portable/nano/json_document.h"
#include "portable/pico/pico_json.h"

using namespace std::string_literals;

namespace {

/// Writes events as text: (document), <name data /name>, [array].
class EventLog : public nano::json_parser {
public:
    EventLog() { json_parser::init(); }
    void start_document() override { fEvents += '('; }
    void end_document() override { fEvents += ')'; }
    // An element of an array has an empty name, so the 1 of [1] is written as "< 1/>".
    void start_handler(const char* name) override { fEvents += std::string("<") + name + ' '; }
    // Appends by length, since a value may hold a zero byte. Text that comes in several pieces
    // joins up as if it had come in one.
    void data_handler(size_t length, const char* text) override { fEvents.append(text, length); }
    void end_handler(const char* name) override { fEvents += std::string("/") + name + '>'; }
    void start_array_handler(const char*) override { fEvents += '['; }
    void end_array_handler(const char*) override { fEvents += ']'; }

    std::string fEvents;
};

TEST(JsonParser, GivesTheSameEventsWhereverTheTextIsSplit) {
    // An empty object as a value gives the data NULL. A literal that is cut short is accepted: tru
    // keeps its text, nul gives an empty value. In the case of ten bytes that begins with C0, no
    // byte starts a valid sequence, so ten replacements come out, while E2 82 before a z is one
    // broken character and gives one.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"a": -1.5e3, "b": "x"})", "(<a -1.5e3/a><b x/b>)"},
        {R"({"k":[1,"two",false]})", "(<k [< 1/>< two/>< false/>]/k>)"},
        {R"({"e":{}})", "(<e NULL/>)"},
        {"{} {}", "()()"},
        {R"([{"a":tru},[nul]])", "[< <a tru/a>/>[< />]]"},
        {R"({"a\tb":"\"\\\/\n\u00e9\u00E9"})", "(<a\tb \"\\/\néé/a\tb>)"},
        {R"(["\ud83d\ude00"])", "[< \U0001F600/>]"},
        {R"(["\ud83dx\ude00\ud83d\n\ud83d"])", "[< \uFFFDx\uFFFD\uFFFD\n\uFFFD/>]"},
        // U+0000 is a zero byte of a value; a key, which the handlers get as a C string, cannot hold one.
        {R"({"a\u0000b":"c\u0000d"})", "(<a\uFFFDb c\0d/a\uFFFDb>)"s},
        // Bytes that are not UTF-8 become U+FFFD, one for each run that began a character; whole characters stay.
        {"[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]", "[< \u00E9\u20AC\U0001F600/>]"},
        {"[\"a\xFF"
         "b\xC3\", \"\xE2\x82z\xE2\x82\\n\xF0\x9F\x98\"]",
         "[< a\uFFFDb\uFFFD/>< \uFFFDz\uFFFD\n\uFFFD/>]"},
        {"[\"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\x80\"]",
         "[< \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD/>]"},
        {"{\"k\xFF\":\"\xE9t\xE9\"}", "(<k\uFFFD \uFFFDt\uFFFD/k\uFFFD>)"},
    };
    for (const auto& [text, events] : cases) {
        // Both ends are included, so the first or the second part may be empty. The splits in
        // between also fall inside escapes, surrogate pairs and UTF-8 characters.
        for (size_t split = 0; split <= text.size(); ++split) {
            EventLog log;
            // parse_multiple takes a part that more text may follow; parse takes the last part and
            // ends the input.
            EXPECT_TRUE(log.parse_multiple(text.data(), split));
            EXPECT_TRUE(log.parse(text.data() + split, text.size() - split));
            EXPECT_EQ(log.fEvents, events) << text << " split at " << split;
        }
    }
}

TEST(JsonParser, ReportsFaultsAndWhereTheyAre) {
    const struct {
        std::string text;
        int code;
        size_t index;
    } cases[] = {
        {R"({"a":1)", 1000, 6}, {"{} x", 1001, 3},          {"{1", 1002, 1},          {R"({"a" 1})", 1003, 5},
        {R"({"a":})", 1004, 5}, {R"({"a":nuls})", 1004, 9}, {R"({"\q":1})", 1005, 3}, {R"(["\u12g4"])", 1006, 6},
    };
    for (const auto& [text, code, index] : cases) {
        EventLog log;
        EXPECT_FALSE(log.parse(text.data(), text.size())) << text;
        EXPECT_EQ(log.error(), code) << text;
        EXPECT_EQ(log.current_byte_index(), index) << text;
        // A reset clears the error, so the same parser can read another text.
        log.reset();
        EXPECT_TRUE(log.parse("[]", 2)) << text;
    }
}

TEST(JsonDocument, StoresValuesUnderPaths) {
    nano::json_document document;
    ASSERT_TRUE(document.parse(R"({"names":["A","B\n"],"a":{"b.c":7,"none":null},"e":{},"rows":[{"x":1},{"x":2}]})"));
    EXPECT_EQ(document.size("names"), 2);
    // The path is a format string, here filled with the index 1, and a slash in front of it
    // changes nothing.
    EXPECT_EQ(document.get("/names[%d]", 1, "?"), "B\n");
    // A name that holds a dot is quoted, or the dot would divide it into two steps.
    EXPECT_EQ(document.get("a.\"b.c\"/", "?"), "7");
    // A null is stored as an empty value, so the fallback is not used.
    EXPECT_EQ(document.get("a.none", "?"), "");
    EXPECT_EQ(document.get("e", "?"), "NULL");
    EXPECT_EQ(document.get("rows[1].x", "?"), "2");
    EXPECT_EQ(document.get("missing", "?"), "?");
    EXPECT_TRUE(document.has_object("a", false));
    EXPECT_FALSE(document.has_object("a", true));
    EXPECT_TRUE(document.has_object("names", false));
    // A member is found by its whole name, not by the beginning of another's.
    EXPECT_FALSE(document.has_object("nam", false));
    EXPECT_FALSE(document.has_object("row", false));
    // The empty path counts all stored entries: seven values (two names, b.c, none, e and two x)
    // and one entry each for the arrays names and rows.
    EXPECT_EQ(document.size(""), 9);

    nano::json_document grid;
    ASSERT_TRUE(grid.parse("[[1,2],[3]]"));
    EXPECT_EQ(grid.get("[1][0]", "?"), "3");
}

TEST(JsonDocument, CountsAnEmptyObjectAsOneElement) {
    nano::json_document document;
    ASSERT_TRUE(document.parse(R"({"rows":[{},{"x":[{}]},{"e":{}},{},5]})"));
    // The elements are {}, an object with x, an object with e, {} and 5. If an empty object did
    // not count, the 5 would not be found at index 4.
    EXPECT_EQ(document.size("rows"), 5);
    EXPECT_EQ(document.size("rows[1].x"), 1);
    EXPECT_EQ(document.get("rows[4]", "?"), "5");
}

// The later value replaces everything stored under the key, not just the entry of the same path:
// after the second a, both a.x and a.y[0] are gone. The key ab must survive this, although it
// begins with the same letter.
TEST(JsonDocument, KeepsTheLastValueOfAKeyGivenTwice) {
    const struct {
        std::string text, path, value;
    } cases[] = {
        {R"({"status":"authen","status":"ticated"})", "status", "ticated"},
        {R"({"a":{"x":1,"y":[2]},"a":{"z":3}})", "a.x", "?"},
        {R"({"a":{"x":1,"y":[2]},"a":{"z":3}})", "a.y[0]", "?"},
        {R"({"a":{"x":1,"y":[2]},"a":{"z":3}})", "a.z", "3"},
        {R"({"a":[1,2,3],"a":"b","ab":1})", "a", "b"},
        {R"({"a":[1,2,3],"a":"b","ab":1})", "a[2]", "?"},
        {R"({"a":[1,2,3],"a":"b","ab":1})", "ab", "1"},
        {R"({"r":[{"k":1,"k":2},{"k":3}]})", "r[0].k", "2"},
    };
    for (const auto& [text, path, value] : cases) {
        nano::json_document document;
        ASSERT_TRUE(document.parse(text)) << text;
        EXPECT_EQ(document.get(path, "?"), value) << text << " at " << path;
    }
}

TEST(JsonDocument, GivesALengthOnlyForAnArray) {
    // Callers walk the elements up to the length: a reply's number is not one.
    nano::json_document document;
    // An array's own entry holds its length as text, so by its value alone the number 2000000000
    // would look like a length. The key list2 is first an empty array and then 5, and must not
    // still pass for an array.
    ASSERT_TRUE(document.parse(R"({"items":2000000000,"list":[7,8],"n":"12","list2":[],"list2":5})"));
    EXPECT_EQ(document.size("items"), 0);
    EXPECT_EQ(document.get("items", "?"), "2000000000");
    EXPECT_EQ(document.size("n"), 0);
    EXPECT_EQ(document.size("list"), 2);
    EXPECT_EQ(document.size("list2"), 0);
    EXPECT_EQ(document.size("missing"), 0);
}

// Reading the path of an array gives its number of elements, and an inner array counts as one
// element of the outer. In e, [[],[[]],5], the whole gives 3, e[1] gives 1, e[1][0] gives 0 and
// e[2] is the plain 5.
TEST(JsonDocument, NumbersArraysInArraysAtAnyDepth) {
    nano::json_document document;
    ASSERT_TRUE(document.parse(R"({"k":[[1],[2]],"m":[1,[2],3],"o":[{"a":1},[2,[3]],{"a":4}],"e":[[],[[]],5]})"));
    const std::pair<const char*, const char*> cases[] = {
        {"k", "2"},    {"k[0][0]", "1"}, {"k[1][0]", "2"}, {"m", "3"},          {"m[1][0]", "2"},
        {"m[2]", "3"}, {"o", "3"},       {"o[1]", "2"},    {"o[1][1][0]", "3"}, {"o[2].a", "4"},
        {"e", "3"},    {"e[1]", "1"},    {"e[1][0]", "0"}, {"e[2]", "5"},
    };
    for (const auto& [path, value] : cases)
        EXPECT_EQ(document.get(path, "?"), value) << path;
}

// Each stored value copies its member's path: a long key over many members would otherwise ask for gigabytes.
TEST(JsonDocument, KeepsMembersAfterAnEmptyKeyInPlace) {
    // An empty key must not shift what follows it: b stays inside a, c stays at the top, and r[1]
    // is still the second element. An empty key at the top is reached by a slash alone, so its
    // array's first element is /[0].
    nano::json_document document;
    ASSERT_TRUE(document.parse(R"({"a":{"":1,"b":2},"c":3,"r":[{"":{},"b":4},{"b":5}],"":[6]})"));
    const std::pair<const char*, const char*> cases[] = {
        {"a.b", "2"}, {"c", "3"}, {"r", "2"}, {"r[0].b", "4"}, {"r[1].b", "5"}, {"/[0]", "6"},
    };
    for (const auto& [path, value] : cases)
        EXPECT_EQ(document.get(path, "?"), value) << path;
}

TEST(JsonDocument, RefusesATextWhosePathsWouldNotFit) {
    std::string text = R"({"list":[1],")" + std::string(8000, 'k') + R"(":{)";
    // The text is only some 60 KB, but 5000 members under a key of 8000 characters would need
    // about 40 million characters of paths.
    for (int i = 0; i < 5000; ++i)
        text += (i ? ",\"a" : "\"a") + std::to_string(i) + "\":1";
    text += "}}";
    nano::json_document document;
    EXPECT_FALSE(document.parse(text));
    EXPECT_NE(document.error(), pico_json_no_error);
}

// A key with brackets would read like an array index in a path. It is refused when its value is an
// object and accepted for a plain value.
TEST(JsonDocument, RefusesKeysThatConfuseItsPaths) {
    nano::json_document document;
    EXPECT_FALSE(document.parse(R"({"a[1]":{}})"));
    EXPECT_NE(document.error(), 0);
    EXPECT_TRUE(nano::json_document().parse(R"({"a[1]":5})"));
}

TEST(JsonDocument, SurvivesRandomTokens) {
    const char* tokens[] = {"{", "}", "[", "]", ",", "\"a\":", "\"\":", "\"[\":", "\"]\":", "1", "\"s\"", "null"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(1);
    for (int round = 0; round < 20000; ++round) {
        std::string text = round % 2 ? "{" : "[";
        for (int i = 0; i < 12; ++i)
            text += tokens[random() % std::size(tokens)];
        nano::json_document document;
        // Most of these texts are not valid JSON, so neither outcome is demanded, only that the
        // answer and the error code agree.
        const bool parsed = document.parse(text);
        EXPECT_EQ(parsed, document.error() == pico_json_no_error) << text;
    }
}

}  // namespace
