#include "core/config.h"

#include "core/byte_reader.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::parseErrorText;

TEST(ParseConfig, SyntaxErrorNamesSourceAndLine) {
    EXPECT_NO_THROW(core::parseConfig("a = 1\n", "x.toml"));
    const std::string message =
        parseErrorText([] { core::parseConfig("a = 1\nb = 2\nc = = 3\n", "config/frontend.toml"); });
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
    EXPECT_EQ(core::configList(*table.get("m")), (List{"x", "7", "", ""}));
}

}  // namespace
