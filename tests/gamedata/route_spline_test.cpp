/*
 * Parses route spline texts with assets::parseRouteSpline and checks the named lines, grid points
 * and route type that come out. POINT depends on state, since it adds to the line opened by the
 * latest BEGINSPLINE, while GRIDPOINT and ROUTETYPE stand alone. Odd input is skipped or read as
 * zero and must not throw, as the last test checks with random texts.
 */
#include "gamedata/route_spline.h"

#include "tests/support/route_spline.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(RouteSpline, ReadsLinesGridAndRouteType) {
    const auto spline = assets::parseRouteSpline(
        "POINT 9 9 9\n"  // before any line: dropped
        "GRIDPOINT 1 2 3 1.5\n"
        "BEGINSPLINE FAST extra words\r\n"
        "  POINT 1 2 3 4 5\n"
        "  POINT 1.5e1 -2 .5 7\n"  // four numbers: fourth and fifth stay 1
        "ENDSPLINE\n"
        "POINT 8 8 8\n"  // after ENDSPLINE: dropped
        "BEGINSPLINE CENTRE\n"
        "POINT 0 0 0\n"
        "GRIDPOINT 4 5 6 -0.5\n"  // counts inside a line too
        "ENDSPLINE\n"
        "BEGINSPLINE FAST\n"  // the same name continues the line
        "POINT 6 7 8\n"
        "ENDSPLINE\n"
        "ROUTETYPE POINT2POINT 57\n");
    ASSERT_EQ(spline.gridPoints.size(), 2u);
    EXPECT_EQ(spline.gridPoints[0].heading, 1.5f);
    EXPECT_EQ(spline.gridPoints[1].x, 4.0f);
    ASSERT_EQ(spline.lines.size(), 2u);
    const auto& fast = spline.lines.at("FAST");
    // Two points from the first FAST block and one from the second; only the first word after
    // BEGINSPLINE is the name, so "extra words" and the carriage return do not split them.
    ASSERT_EQ(fast.size(), 3u);
    EXPECT_EQ(fast[0].fourth, 4.0f);
    EXPECT_EQ(fast[0].fifth, 5.0f);
    EXPECT_EQ(fast[1].x, 15.0f);
    EXPECT_EQ(fast[1].z, 0.5f);
    EXPECT_EQ(fast[1].fourth, 1.0f);
    EXPECT_EQ(fast[1].fifth, 1.0f);
    EXPECT_EQ(fast[2].z, 8.0f);
    EXPECT_EQ(spline.lines.at("CENTRE").size(), 1u);
    EXPECT_EQ(spline.routeType, "POINT2POINT 57");
    EXPECT_EQ(spline.finishIndex, 57);
}

TEST(RouteSpline, RouteTypesAndIgnoredLines) {
    struct Case {
        const char* text;
        const char* routeType;
        int finishIndex;
    };
    // The route type is the rest of the line with runs of spaces made one, and a later line
    // replaces an earlier one. The finish index reads leading digits, so 12abc gives 12 and "end"
    // gives 0, while -1 means no index was given.
    const Case cases[] = {
        {"ROUTETYPE POINT2POINT\n", "POINT2POINT", -1},
        {"ROUTETYPE CIRCUIT\n", "CIRCUIT", -1},
        {"ROUTETYPE CIRCUIT\nROUTETYPE  SPRINT   LONG\n", "SPRINT LONG", -1},
        {"ROUTETYPE POINT2POINT 12abc\n", "POINT2POINT 12abc", 12},
        {"ROUTETYPE POINT2POINT end\n", "POINT2POINT end", 0},
        {"ROUTETYPE\nroutetype CIRCUIT\n", "", -1},
    };
    for (const auto& c : cases) {
        const auto spline = assets::parseRouteSpline(c.text);
        EXPECT_EQ(spline.routeType, c.routeType) << c.text;
        EXPECT_EQ(spline.finishIndex, c.finishIndex) << c.text;
    }

    // Keywords are case-sensitive, comment lines are skipped, short lines are ignored.
    const auto ignored = assets::parseRouteSpline(
        "beginspline FAST\nPOINT 1 2 3\n"
        "; BEGINSPLINE X\n;BEGINSPLINE Y\n"
        "BEGINSPLINE\nGRIDPOINT 1 2 3\n\n   \n");
    // The lower-case keyword opens no line, so the POINT after it has nowhere to go; a BEGINSPLINE
    // without a name and a GRIDPOINT with three numbers are too short.
    EXPECT_TRUE(ignored.lines.empty());
    EXPECT_TRUE(ignored.gridPoints.empty());
}

TEST(RouteSpline, WordsThatAreNoNumbersReadAsZero) {
    // The longest numeric start of a word counts: 2.5xyz gives 2.5 and 0x10 gives the 0 before the
    // x. Words for nan and infinity, and 1e999, which overflows, give 0, so no non-finite
    // coordinate comes out here.
    const auto spline = assets::parseRouteSpline(
        "BEGINSPLINE L\n"
        "POINT abc 2.5xyz -1e2\n"
        "POINT nan inf 0x10\n"
        "POINT 1e999 +3 -.25\n");
    const auto& points = spline.lines.at("L");
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 0.0f);
    EXPECT_EQ(points[0].y, 2.5f);
    EXPECT_EQ(points[0].z, -100.0f);
    EXPECT_EQ(points[1].x, 0.0f);
    EXPECT_EQ(points[1].y, 0.0f);
    EXPECT_EQ(points[1].z, 0.0f);
    EXPECT_EQ(points[2].x, 0.0f);
    EXPECT_EQ(points[2].y, 3.0f);
    EXPECT_EQ(points[2].z, -0.25f);
}

TEST(RouteSpline, WrittenSplineReadsBack) {
    assets::RouteSpline spline;
    spline.routeType = "POINT2POINT 3";
    spline.finishIndex = 3;
    spline.gridPoints = {{1.25f, 2, 3, 0.1f}};
    spline.lines["ATTACK"] = {{1, 2, 3, 4, 5}, {0.1f, -0.2f, 1e-3f, 1, 1}};
    const auto read = assets::parseRouteSpline(testing_support::writeRouteSpline(spline));
    EXPECT_EQ(read.routeType, spline.routeType);
    EXPECT_EQ(read.finishIndex, 3);
    EXPECT_EQ(read.gridPoints[0].heading, 0.1f);
    ASSERT_EQ(read.lines.at("ATTACK").size(), 2u);
    // Exact comparison holds only if the writer prints enough digits for a float to read back
    // unchanged.
    EXPECT_EQ(read.lines.at("ATTACK")[1].y, -0.2f);
    EXPECT_EQ(read.lines.at("ATTACK")[1].z, 1e-3f);
}

}  // namespace

namespace {

TEST(RouteSpline, ArbitraryBytesNeverFail) {
    // The fixed seed repeats the same 200 texts on each run, so a failure can be reproduced. Only
    // the absence of exceptions is checked.
    std::mt19937 random(7);
    const std::string words[] = {"BEGINSPLINE", "ENDSPLINE", "POINT", "GRIDPOINT", "ROUTETYPE", "POINT2POINT",
                                 "1e40",        "-",         ";",     "\n",        " ",         "\t",
                                 "x",           "0.5",       "\0",    "\xff"};
    for (int text = 0; text < 200; ++text) {
        std::string input;
        for (int i = 0; i < 200; ++i)
            input += words[random() % std::size(words)] + (random() % 3 == 0 ? std::string(" ") : std::string());
        EXPECT_NO_THROW(assets::parseRouteSpline(input));
    }
}

}  // namespace
