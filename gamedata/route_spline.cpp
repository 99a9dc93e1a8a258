/*
 * Sorts the lines of a route text by their first word, which must match a keyword exactly, in
 * upper case. parseRouteSpline remembers which named line is open, and POINT adds to that one;
 * grid points and the route type are taken wherever they stand. Coordinates pass through
 * decimalNumber, so each stored one is finite.
 */
#include "gamedata/route_spline.h"

#include "core/text.h"
#include "gamedata/keyword_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace assets {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number a word begins with (optional sign, digits, fraction, exponent); 0 when it
// begins with none. Words such as "nan", "inf" or "0x1p3" are not decimal numbers and read as 0,
// and so does a number beyond the float range, so no point can carry a value that is no finite
// number.
float decimalNumber(std::string_view word) {
    std::size_t at = 0;
    bool negative = false;
    if (at < word.size() && (word[at] == '+' || word[at] == '-'))
        negative = word[at++] == '-';
    // The start lies behind the sign because std::from_chars accepts no leading plus; a minus is
    // applied at the end.
    const std::size_t start = at;
    std::size_t digits = 0;
    while (at < word.size() && isDigit(word[at]))
        ++at, ++digits;
    if (at < word.size() && word[at] == '.') {
        ++at;
        while (at < word.size() && isDigit(word[at]))
            ++at, ++digits;
    }
    // A digit on either side of the point is enough, so ".5" and "5." are numbers, but "." and "-"
    // are not.
    if (digits == 0)
        return 0.0f;
    if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
        // The exponent is looked at ahead and taken only when a digit follows, so "3e" and "3e+"
        // read as 3.
        std::size_t exponent = at + 1;
        if (exponent < word.size() && (word[exponent] == '+' || word[exponent] == '-'))
            ++exponent;
        if (exponent < word.size() && isDigit(word[exponent])) {
            at = exponent;
            while (at < word.size() && isDigit(word[at]))
                ++at;
        }
    }
    float value = 0.0f;
    // Only the stretch scanned above is converted: "12.5abc" gives 12.5. A number such as "1e99"
    // is reported as out of range and becomes 0.
    const auto result = std::from_chars(word.data() + start, word.data() + at, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0f;
    return negative ? -value : value;
}

}  // namespace

RouteSpline parseRouteSpline(const std::string& text) {
    RouteSpline spline;
    std::vector<SplinePoint>* current = nullptr;
    std::vector<std::string_view> words;
    core::forEachLine(text, [&](std::string_view line, int) {
        core::splitWords(line, words);
        if (words.empty() || words[0].front() == ';')
            return;
        const std::string_view keyword = words[0];
        const std::size_t arguments = words.size() - 1;
        if (keyword == "BEGINSPLINE" && arguments >= 1) {
            // A name that comes up again continues its earlier line. Map entries do not move when
            // others are added, so the pointer stays valid until ENDSPLINE clears it.
            current = &spline.lines[std::string(words[1])];
        } else if (keyword == "ENDSPLINE") {
            current = nullptr;
        } else if (keyword == "POINT" && arguments >= 3 && current) {
            SplinePoint point;
            point.x = decimalNumber(words[1]);
            point.y = decimalNumber(words[2]);
            point.z = decimalNumber(words[3]);
            // With only four numbers the fourth is ignored, and both extra values stay at 1.
            if (arguments >= 5) {
                point.fourth = decimalNumber(words[4]);
                point.fifth = decimalNumber(words[5]);
            }
            current->push_back(point);
        } else if (keyword == "GRIDPOINT" && arguments >= 4) {
            spline.gridPoints.push_back(
                {decimalNumber(words[1]), decimalNumber(words[2]), decimalNumber(words[3]), decimalNumber(words[4])});
        } else if (keyword == "ROUTETYPE" && arguments >= 1) {
            // A further ROUTETYPE line replaces the words of the one before instead of adding to
            // them.
            spline.routeType.clear();
            for (std::size_t i = 1; i < words.size(); ++i) {
                if (i > 1)
                    spline.routeType += ' ';
                spline.routeType += words[i];
            }
            // "ROUTETYPE POINT2POINT 120" keeps "POINT2POINT 120" as the type and takes the finish
            // index from the 120.
            if (arguments >= 2 && words[1] == "POINT2POINT")
                spline.finishIndex = leadingInt(words[2]);
        }
    });
    return spline;
}

}  // namespace assets
