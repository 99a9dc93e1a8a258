/*
 * Ties a window's layout to its running behaviour and draws it frame by frame. The constructors
 * load the screen and then build the menus and transitions from that screen's window, so the
 * screen has to come first. After opened() restarts the animations, step() feeds input to the
 * menus, and draw() copies the menu, transition and movie state into the screen before rendering
 * it. Menu items exist both in the screen and in the menus, so the erase methods change both. The
 * loaders at the end replace an unreadable layout with an empty screen and record the reason.
 */
#include "views/front_end_window.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/log.h"
#include "core/text.h"
#include "views/movie_player.h"

namespace play {
namespace {

// Only the element's side is lower-cased, so `kind` must be passed in lower case.
bool isKind(const assets::UiElement& element, const char* kind) { return core::toLower(element.kind) == kind; }

}  // namespace

FrontEndWindow::FrontEndWindow(gfx::Device& device, const ScreenSettings& settings, std::string windowName,
                               const std::string& file)
    : name(std::move(windowName)) {
    // `name` is the member, already initialised; the parameter has been moved from by now and must
    // not be read here.
    screen = std::make_unique<scene::UiScreen>(device, settings.gameFolder, file.empty() ? name : file);
    prepare(settings);
}

FrontEndWindow::FrontEndWindow(gfx::Device& device, const ScreenSettings& settings, std::string windowName,
                               const std::string& file, OrEmpty)
    : name(std::move(windowName)) {
    try {
        screen = std::make_unique<scene::UiScreen>(device, settings.gameFolder, file.empty() ? name : file);
    } catch (const std::exception& error) {
        missing = error.what();
        // loadWindow() recognises a failed load by a non-empty `missing`, so an exception without
        // text still needs a reason.
        if (missing.empty())
            missing = "the layout cannot be read";
        // An empty screen rather than none: prepare() and the later methods dereference `screen`
        // unchecked.
        screen = std::make_unique<scene::UiScreen>(device, settings.gameFolder, scene::UiScreen::Empty{});
    }
    prepare(settings);
}

void FrontEndWindow::prepare(const ScreenSettings& settings) {
    if (settings.layout43)
        screen->fourByThree = 1;
    if (settings.fontLayout)
        screen->spanFonts = 1;
    menus = std::make_unique<frontend::WindowMenus>(screen->window);
    transitions = std::make_unique<frontend::WindowTransitions>(screen->window);
}

// Leaves any loop choice from an earlier three-argument call for the same element in force.
void FrontEndWindow::setMovie(const std::string& element, const std::string& movie) {
    movies[core::toLower(element)] = movie;
}

void FrontEndWindow::setMovie(const std::string& element, const std::string& movie, bool loop) {
    movies[core::toLower(element)] = movie;
    movieLoops[core::toLower(element)] = loop;
}

std::string FrontEndWindow::movie() const {
    for (const assets::UiElement& element : screen->window.elements) {
        if (!isKind(element, "movie"))
            continue;
        // A movie given through setMovie() wins over the layout's own "Movie" property.
        if (const auto set = movies.find(core::toLower(element.id)); set != movies.end())
            return set->second;
        if (const assets::UiProperty* property = element.find("Movie"); property && !property->args.empty())
            return property->args[0];
    }
    return "";
}

bool FrontEndWindow::eraseMenuItem(const std::string& menuName, const std::string& action) {
    frontend::Menu* menu = menus->find(menuName);
    if (!menu)
        return false;
    const std::string wanted = core::toLower(action);
    std::vector<frontend::MenuItem> kept;
    for (const frontend::MenuItem& item : menu->items)
        if (core::toLower(item.action) != wanted)
            kept.push_back(item);
    // Equal sizes mean that no action matched, so neither the screen nor the menu is touched.
    if (kept.size() == menu->items.size())
        return false;
    screen->eraseMenuItem(menuName, action);
    // Read before setItems() replaces the list, so that the same index can be selected again
    // afterwards.
    const int selected = menu->selected;
    menu->setItems(std::move(kept));
    menu->select(selected);
    return true;
}

void FrontEndWindow::eraseLastMenuItem(const std::string& menuName) {
    // The empty check also keeps size() - 1 from wrapping round, as the size is unsigned.
    if (const frontend::Menu* menu = menus->find(menuName); menu && !menu->items.empty())
        eraseMenuItemAt(menuName, menu->items.size() - 1);
}

void FrontEndWindow::eraseMenuItemAt(const std::string& menuName, std::size_t index) {
    frontend::Menu* menu = menus->find(menuName);
    if (!menu || index >= menu->items.size())
        return;
    screen->eraseMenuItemAt(menuName, index);
    std::vector<frontend::MenuItem> kept = menu->items;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(index));
    // Keeps the index inside the shortened list: with three items and the last selected, erasing
    // one gives min(2, 1) = 1. An emptied list gives max(0, -1) = 0.
    const int selected = std::max(0, std::min(menu->selected, static_cast<int>(kept.size()) - 1));
    menu->setItems(std::move(kept));
    menu->select(selected);
}

void FrontEndWindow::opened(const frontend::Navigator& navigator) {
    transitions->restart();
    screen->restartTickers();
    menus->opened(navigator, name);
}

void FrontEndWindow::closing(frontend::Navigator& navigator) const { menus->closing(navigator, name); }

std::pair<bool, int> FrontEndWindow::step(frontend::UiCode code, float dt) {
    // Input during a transition completes it at once, and the same code still reaches the menus
    // below.
    if (code != frontend::UiCode::None && transitions->running())
        transitions->finish();
    return menus->step(code, dt, [this](const std::string& id) { return screen->visible(id); });
}

void FrontEndWindow::draw(gfx::Device& device, MoviePlayer& player, float width, float height, float clock,
                          float dt) {
    const auto& elements = screen->window.elements;
    screen->looks.assign(elements.size(), {});
    // Looks are matched to elements by index, so `looks` must have the same length and order as
    // `elements`.
    for (std::size_t i = 0; i < elements.size(); ++i)
        screen->looks[i] = transitions->look(i);

    for (const assets::UiElement& element : elements) {
        if (!isKind(element, "menu"))
            continue;
        frontend::Menu* menu = menus->find(element.id);
        if (!menu)
            continue;
        const float row = scene::layoutFloat(element.find("ItemHeight"), 0, 0.5f) * height + 3;
        if (menu->vertical && row > 0) {
            // Rows that fit the element's height, less one, but at least one. With height 600,
            // element.h 0.5 and a row of 30 pixels, 300 / 30 - 1 gives 9.
            menu->rows = std::max(1, static_cast<int>(std::trunc(element.h * height / row - 1)));
            // Distance, counted in rows, from the top of row 0 to just below the screen's bottom
            // edge. With height 600, y 0.2, a row of 30 and firstRow 2, it is (601 - (120 - 60)) /
            // 30, about 18.
            menu->slideLimit =
                element.find("OptionCentered")
                    ? 0
                    : ((height + 1) - (element.y * height - static_cast<float>(menu->firstRow) * row)) / row;
        } else {
            menu->slideLimit = 0;
        }
        scene::UiScreen::MenuView view;
        view.selected = menu->selected;
        view.position = menu->position;
        view.shown = menu->shown;
        view.firstRow = menu->firstRow;
        view.scrolled = menu->scrolled;
        view.captionAlpha = menu->captionAlpha();
        for (const frontend::MenuItem& item : menu->items)
            view.disabled.push_back(!item.enabled);
        const frontend::MenuItem* selected = menu->selectedItem();
        // -1 stands for no help caption when the menu has no selected item.
        view.helpCaption = selected ? selected->helpCaption : -1;
        screen->setMenuView(element.id, std::move(view));
    }

    for (const assets::UiElement& element : elements) {
        if (!isKind(element, "movie"))
            continue;
        // setMovie() stores its keys in lower case, so the lookups need the same form.
        const std::string id = core::toLower(element.id);
        std::string movieName;
        if (const auto set = movies.find(id); set != movies.end())
            movieName = set->second;
        else if (const assets::UiProperty* property = element.find("Movie"); property && !property->args.empty())
            movieName = property->args[0];
        if (movieName.empty())
            continue;
        const auto setLoop = movieLoops.find(id);
        // Without a loop choice from setMovie(), the mere presence of "Looped" turns looping on;
        // its arguments are not read.
        const bool loop = setLoop != movieLoops.end() ? setLoop->second : element.find("Looped") != nullptr;
        // Texture 0 replaces the previous frame's when the movie does not play, so no old picture
        // is kept.
        screen->state(id).movie = player.play(movieName, loop) ? player.texture : 0;
    }

    screen->draw(device, width, height, clock);
    // Advancing after the draw lets the first frame after opened() show the transitions at their
    // start instead of dt into them.
    transitions->advance(dt);
}

void MissingWindows::note(const std::string& window, const std::string& why) {
    // insert() reports whether the name is new, which limits the log to one line per window. Names
    // differing only in case count as one.
    if (noted_.insert(core::toLower(window)).second)
        core::log(3, owner_ + ": cannot show window " + window + ": " + why);
}

bool MissingWindows::noted(const std::string& window) const { return noted_.count(core::toLower(window)) != 0; }

std::unique_ptr<scene::UiScreen> loadScreen(gfx::Device& device, const std::string& gameFolder,
                                            const std::string& name, MissingWindows& missing) {
    try {
        return std::make_unique<scene::UiScreen>(device, gameFolder, name);
    } catch (const std::exception& error) {
        missing.note(name, error.what());
        return std::make_unique<scene::UiScreen>(device, gameFolder, scene::UiScreen::Empty{});
    }
}

std::unique_ptr<FrontEndWindow> loadWindow(gfx::Device& device, const ScreenSettings& settings, const std::string& name,
                                           MissingWindows& missing) {
    // The empty file name makes the constructor load the layout called `name`.
    auto made = std::make_unique<FrontEndWindow>(device, settings, name, "", FrontEndWindow::OrEmpty{});
    if (!made->missing.empty())
        missing.note(name, made->missing);
    return made;
}

}  // namespace play
