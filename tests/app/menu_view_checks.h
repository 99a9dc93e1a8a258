// What the play-throughs check of the menus' 3D views on a screenshot: a view's box holds a
// scene drawn over the page's paper, a car in its paint that turns from one shot to the next, a
// route's outline in its colour.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/app/play_fixture.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_views.h"

namespace play_testing {

// A view's box on the window, in fractions of it: left, top, right, bottom.
struct ViewBox {
    float x0, y0, x1, y1;

    int pixels(const Frame& frame) const {
        return static_cast<int>((x1 - x0) * static_cast<float>(frame.width)) *
               static_cast<int>((y1 - y0) * static_cast<float>(frame.height));
    }
};

// Where the city map page ("cmscitymap") draws its map.
inline constexpr ViewBox kCityMapView{0.05f, 0.45f, 0.45f, 0.8f};

// The pixels of the box that are neither the window's paper nor black: what the view drew.
inline int drawnPixels(const Frame& frame, const ViewBox& box, const std::string& window) {
    const std::array<int, 3> paper = testing_support::playableColour(window);
    return frame.count(box.x0, box.y0, box.x1, box.y1, [&paper](const std::array<int, 3>& c) {
        int off = 0;
        for (std::size_t i = 0; i < 3; ++i)
            off = std::max(off, std::abs(c[i] - paper[i]));
        return off > 24 && c[0] + c[1] + c[2] > 45;
    });
}

// The pixels of the box in a route outline's colour.
inline int routePixels(const Frame& frame, const ViewBox& box) {
    const unsigned char* route = testing_support::kPlayableRouteColour;
    return frame.count(box.x0, box.y0, box.x1, box.y1, [route](const std::array<int, 3>& c) {
        return std::abs(c[0] - route[0]) < 40 && std::abs(c[1] - route[1]) < 40 && std::abs(c[2] - route[2]) < 60;
    });
}

// Shots of the window, half a second of the program's apart, until `shows` holds for one (a car
// is read and built while the page is up), at most `tries` of them; the last.
inline Frame shotUntil(Player& player, const std::string& name, const std::function<bool(const Frame&)>& shows,
                       int tries = 20) {
    Frame frame = player.shot(name);
    for (int i = 1; i < tries && player.failure.empty() && !shows(frame); ++i)
        frame = player.shot(name, std::chrono::milliseconds(500));
    return frame;
}

// The pixels of the box in a car's paint, off the window's paper. The generated car's paints are
// strong colours (red, deep blue, lime: one channel at least three times the weakest), however
// brightly lit; the rooms a car is shown in are muted colours, and the shadow under the car,
// its glass, tyres and lamps are greys: none of them counts.
inline int carPaintPixels(const Frame& frame, const ViewBox& box, const std::string& window) {
    const std::array<int, 3> paper = testing_support::playableColour(window);
    return frame.count(box.x0, box.y0, box.x1, box.y1, [&paper](const std::array<int, 3>& c) {
        int off = 0;
        for (std::size_t i = 0; i < 3; ++i)
            off = std::max(off, std::abs(c[i] - paper[i]));
        const int strongest = std::max({c[0], c[1], c[2]});
        return off > 24 && strongest >= 32 && 3 * std::min({c[0], c[1], c[2]}) <= strongest;
    });
}

// A car shown in the view's box: its paint covers a fortieth of the box at least (the menus show
// their cars over about a tenth), where the room around it alone shows none.
inline bool showsCar(const Frame& frame, const ViewBox& box, const std::string& window) {
    return frame.width > 0 && carPaintPixels(frame, box, window) > box.pixels(frame) / 40;
}

// The page's shot once its view shows the car, and a second shot a moment later in which the car
// has turned; both kept for the checks.
struct TurningCar {
    Frame first, later;
};
inline TurningCar shotTurningCar(Player& player, const std::string& name, const std::string& window,
                                 const ViewBox& box) {
    TurningCar car;
    car.first = shotUntil(player, name, [&](const Frame& frame) { return showsCar(frame, box, window); });
    car.later = player.shot(name + "-turned", std::chrono::milliseconds(500));
    return car;
}

// A route's outline shown in the view's box.
inline bool showsRoute(const Frame& frame, const ViewBox& box) {
    return frame.width > 0 && routePixels(frame, box) > box.pixels(frame) / 100;
}

// The city shown in the view's box: drawn over most of it.
inline bool showsCity(const Frame& frame, const ViewBox& box, const std::string& window) {
    return frame.width > 0 && drawnPixels(frame, box, window) > box.pixels(frame) * 2 / 3;
}

// The car was drawn, and turned between the two shots.
inline void expectTurningCar(const TurningCar& car, const ViewBox& box, const std::string& window) {
    ASSERT_GT(car.first.width, 0) << window;
    EXPECT_TRUE(showsCar(car.first, box, window)) << window << ": the car";
    EXPECT_GT(car.first.differences(car.later, box.x0, box.y0, box.x1, box.y1), box.pixels(car.first) / 50)
        << window << ": the car turns";
}

}  // namespace play_testing
