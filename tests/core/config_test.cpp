/*
 * Checks how TOML text is parsed and how its nodes are turned into text, lists, numbers, flags and
 * integers. The conversion functions return an empty result for a kind they do not take, while the
 * readConfig functions raise an error that names the source, the line and the caller's
 * description. The tests run one table of nodes through several readers, so a change in what one
 * kind accepts shows up beside the others.
 */
#include "core/config.h"

#include "core/byte_reader.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testing_support::parseErrorText;

TEST(ParseConfig, SyntaxErrorNamesSourceAndLine) {
    EXPECT_NO_THROW(core::parseConfig("a = 1\n", "x.toml"));
    const std::string message =
        parseErrorText([] { core::parseConfig("a = 1\nb = 2\nc = = 3\n", "config/frontend.toml"); });
    // Finding the prefix at position 0 pins the source and line but leaves the parser's own
    // wording open; the size check below only asks that some wording follows.
    EXPECT_EQ(message.rfind("config/frontend.toml line 3: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("config/frontend.toml line 3: ").size());
}

TEST(ConfigError, NamesThePlaceOfTheNode) {
    const toml::table table = core::parseConfig("a = 1\n\nb = 'x'\n", "c.toml");
    EXPECT_EQ(parseErrorText([&] { core::configError(*table.get("b"), "c.toml", "bad b"); }), "c.toml line 3: bad b");
    const toml::value<std::int64_t> made(5);  // made by the program, so it has no line
    EXPECT_EQ(parseErrorText([&] { core::configError(made, "c.toml", "bad"); }), "c.toml: bad");
}

TEST(ConfigText, ReadsEveryScalarAsText) {
    const toml::table table = core::parseConfig(
        "s = 'text'\ni = -42\nt = true\nf = false\n"
        "a = 2.0\nb = 0.1\nc = 1234567.0\nd = 0.00001\n"
        "date = 1979-05-27\narr = [1]\ntab = {x = 1}\n",
        "t.toml");
    // Floats are written with six significant digits, so 2.0 becomes "2" and 1234567.0 becomes
    // "1.23457e+06". Dates, arrays and tables give empty text, not an error.
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"s", "text"}, {"i", "-42"}, {"t", "true"},      {"f", "false"}, {"a", "2"},   {"b", "0.1"},
        {"c", "1.23457e+06"}, {"d", "1e-05"}, {"date", ""}, {"arr", ""},  {"tab", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::configText(*table.get(c.key)), c.text) << c.key;
}

TEST(ConfigList, ArraysAndSingleValues) {
    const toml::table table = core::parseConfig("s = 'one'\ne = []\nm = ['x', 7, {a = 1}, [2]]\n", "l.toml");
    using List = std::vector<std::string>;
    EXPECT_EQ(core::configList(*table.get("s")), List{"one"});
    EXPECT_EQ(core::configList(*table.get("e")), List{});
    // Elements that are no scalar keep their place as empty strings, so positions in the list
    // still match the array.
    EXPECT_EQ(core::configList(*table.get("m")), (List{"x", "7", "", ""}));
}

TEST(ConfigFields, TypedReadersTakeTheKindsTheyName) {
    const toml::table table = core::parseConfig(
        "f = 1.5\ni = 3\nbig = 9007199254740993\nneg = -1\nt = true\nno = false\n"
        "w = 4294967297.0\nh = 2.5\ninf = inf\ns = '1'\n",
        "f.toml");
    // An empty optional means that the reader refuses the node. Integers other than zero count as
    // true, and floats never count as flags. A whole float is taken as an integer by its low 32
    // bits: 4294967297.0 is 2^32 + 1 and gives 1, while 1.5 and infinity are refused.
    struct Case {
        const char* key;
        std::optional<double> number;
        std::optional<bool> flag;
        std::optional<std::int32_t> integer;
    };
    const Case cases[] = {
        {"f", 1.5, {}, {}},
        {"i", 3.0, true, 3},
        {"big", {}, true, 1},  // past 2^53 no double holds it; low 32 bits as an integer
        {"neg", -1.0, true, -1},
        {"t", {}, true, 1},
        {"no", {}, false, 0},
        {"w", 4294967297.0, {}, 1},
        {"h", 2.5, {}, {}},
        {"inf", HUGE_VAL, {}, {}},
        {"s", {}, {}, {}},
    };
    for (const Case& c : cases) {
        const toml::node& node = *table.get(c.key);
        EXPECT_EQ(core::configNumber(node), c.number) << c.key;
        EXPECT_EQ(core::configFlag(node), c.flag) << c.key;
        EXPECT_EQ(core::configInteger(node), c.integer) << c.key;
    }
    // The string '1' is not converted, although it looks like a number.
    EXPECT_EQ(parseErrorText([&] { core::readConfigNumber(*table.get("s"), "f.toml", "deadzone"); }),
              "f.toml line 10: deadzone: expected a number");
    EXPECT_EQ(parseErrorText([&] { core::readConfigFlag(*table.get("f"), "f.toml", "one_shot"); }),
              "f.toml line 1: one_shot: expected true or false");
    EXPECT_EQ(parseErrorText([&] { core::readConfigArray(*table.get("i"), "f.toml", "expected a list"); }),
              "f.toml line 2: expected a list");
    EXPECT_EQ(parseErrorText([&] { core::readConfigTable(*table.get("i"), "f.toml", "expected a table"); }),
              "f.toml line 2: expected a table");
}

}  // namespace
