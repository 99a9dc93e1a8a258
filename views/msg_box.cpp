/*
 * Runs a modal box in one of two forms: the game's window, or a built-in panel when plain() says
 * that window is missing. The constructor prepares the window, step moves the cursor and turns
 * Select into an answer, and draw shows the form in use. The game's window keeps its choice in
 * MSG_MENU, the panel in `plainYes_`. The box does not record that it has answered, so the owner
 * ends it at the first answer other than Waiting.
 */
#include "views/msg_box.h"

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "gamedata/port_text.h"

namespace play {
namespace {

// The built-in box, in the pixel font's units (720 to the output's height).
constexpr float kVirtualHeight = 720;
// At an output height of 1080 these 18 units come to 27 pixels.
constexpr float kLetter = 18;
constexpr float kLineStep = 28;
constexpr float kPadding = 24;
constexpr float kPanel[4] = {0.04f, 0.04f, 0.06f, 0.9f};
constexpr float kTextColour[4] = {1, 1, 1, 1};
constexpr float kChosen[4] = {0.35f, 1, 0.45f, 1};
constexpr float kOther[4] = {0.6f, 0.6f, 0.62f, 1};

// The text broken at line feeds, and at spaces into lines no wider than `limit`; a word too long
// for a line stands on a line of its own.
std::vector<std::string> wrapped(const std::string& text, float limit) {
    std::vector<std::string> lines;
    std::string paragraph;
    const auto flush = [&](const std::string& part) {
        std::string line;
        std::size_t at = 0;
        // The `<=` lets an empty paragraph through once, which keeps blank lines. For "a bc" the
        // words start at 0 and 2; the failed search for another space is cut to the size 4, and
        // `at` becomes 5 and ends the loop.
        while (at <= part.size()) {
            const std::size_t space = std::min(part.find(' ', at), part.size());
            const std::string word = part.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && PixelFont::width(longer, kLetter) > limit) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        lines.push_back(line);
    };
    for (const char c : text) {
        if (c == '\n') {
            flush(paragraph);
            paragraph.clear();
        } else if (c != '\r') {
            paragraph += c;
        }
    }
    // The last paragraph has no line feed after it. Even an empty text gives one line here.
    flush(paragraph);
    return lines;
}

}  // namespace

// The body uses window.screen and window.menus unchecked, so it relies on OrEmpty giving both even
// when the game's window is missing.
MsgBox::MsgBox(gfx::Device& device, const ScreenSettings& settings, const std::string& text, Choices boxChoices,
               const frontend::Navigator& navigator)
    : choices(boxChoices), window(device, settings, "msgbox", "", FrontEndWindow::OrEmpty{}), text_(text) {
    scene::UiScreen& screen = *window.screen;
    screen.setVisible("MSG_CANCEL", false);
    // Both kinds of box share one window, so each hides the elements that belong to the other.
    const bool yesNo = choices == Choices::YesNo;
    const char* const hiddenForYesNo[] = {"MSG_CONTINUE", "MSG_CONTINUE_ICON", "PROGRESS_BAR"};
    const char* const hiddenForContinue[] = {"MSG_MENU", "MSG_MENU_BACK", "PROGRESS_BAR", "SEL_BUT",
                                             "SEL_TEXT", "MSG_BOTTOMPANEL", "MSG_ANILINE3"};
    if (yesNo)
        for (const char* id : hiddenForYesNo)
            screen.setVisible(id, false);
    else
        for (const char* id : hiddenForContinue)
            screen.setVisible(id, false);
    screen.setVisible("ANIM", false);
    screen.setText("MSG_DATA", text);
    screen.state("MSG_DATA").wrap = true;
    screen.setText("TITLE", "");
    window.menus->follow("MSG_MENU_BACK", "MSG_MENU");
    window.opened(navigator);
    if (frontend::Menu* menu = window.menus->find("MSG_MENU")) {
        const int no = menu->find("no");
        menu->select(no);
        // The index found in MSG_MENU is used for the back menu too, so both must list their items
        // in the same order.
        if (frontend::Menu* back = window.menus->find("MSG_MENU_BACK"))
            back->select(no);
    }
}

MsgBox::Answer MsgBox::step(frontend::UiCode code, float dt, frontend::UiSounds& sounds) {
    if (window.step(code, dt).first)
        sounds.play("SELECT");
    if (plain() && choices == Choices::YesNo) {
        // Yes stands before no, as on the game's box: up or left reaches it, down or right leaves it.
        const bool towardYes = code == frontend::UiCode::Up || code == frontend::UiCode::Left;
        const bool towardNo = code == frontend::UiCode::Down || code == frontend::UiCode::Right;
        // The cursor does not wrap: from no, the first Up moves to yes with a sound and a second
        // Up does nothing.
        if ((towardYes && !plainYes_) || (towardNo && plainYes_)) {
            plainYes_ = towardYes;
            sounds.play("SELECT");
        }
    }
    if (code != frontend::UiCode::Select)
        return Answer::Waiting;
    sounds.play("CLICK");
    if (choices == Choices::Continue)
        return Answer::Continue;
    if (plain())
        return plainYes_ ? Answer::Yes : Answer::No;
    // A missing menu or an empty selection counts as No, so nothing is confirmed by default.
    const frontend::Menu* menu = window.menus->find("MSG_MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    return item && core::toLower(item->action) == "yes" ? Answer::Yes : Answer::No;
}

void MsgBox::draw(gfx::Device& device, MoviePlayer& player, float width, float height, float clock, float dt) {
    if (plain())
        drawPlain(device);
    else
        window.draw(device, player, width, height, clock, dt);
}

void MsgBox::drawPlain(gfx::Device& device) {
    // Made at the first plain draw, so a box in the game's window never creates the font.
    if (!font_)
        font_ = std::make_unique<PixelFont>(device);
    const float virtualWidth = kVirtualHeight * device.frameAspect();
    // At 16:9 the virtual width is 1280, so the panel is 640 wide with 592 left for text; a narrow
    // output shrinks it to keep a margin on both sides.
    const float panelWidth = std::min(virtualWidth - 2 * kPadding, 640.0f);
    const std::vector<std::string> lines = wrapped(text_, panelWidth - 2 * kPadding);
    // The extra step is the blank row above the answers. Two lines give 48 + 84 + 18 = 150, so the
    // panel starts at 285 and the answers stand at 393, one padding above its lower edge.
    const float panelHeight = 2 * kPadding + kLineStep * static_cast<float>(lines.size() + 1) + kLetter;
    const float left = (virtualWidth - panelWidth) / 2;
    // A text too tall for the output starts at the top edge, so its beginning stays visible.
    const float top = std::max(0.0f, (kVirtualHeight - panelHeight) / 2);
    font_->rect(device, left, top, panelWidth, panelHeight, kPanel);
    float y = top + kPadding;
    for (const std::string& line : lines) {
        font_->draw(device, line, left + kPadding, y, kLetter, kTextColour, PixelFont::asIs);
        y += kLineStep;
    }
    y += kLineStep;
    if (choices == Choices::Continue) {
        font_->draw(device, assets::portText("msgbox.continue", "OK"), left + kPadding, y, kLetter, kChosen,
                    PixelFont::asIs);
        return;
    }
    const std::string yes = assets::portText("msgbox.yes", "YES");
    const std::string no = assets::portText("msgbox.no", "NO");
    font_->draw(device, yes, left + kPadding, y, kLetter, plainYes_ ? kChosen : kOther, PixelFont::asIs);
    // Placed by the measured width of the yes text, so a longer translation pushes this one along
    // instead of running into it.
    font_->draw(device, no, left + kPadding + PixelFont::width(yes, kLetter) + 2 * kLetter, y, kLetter,
                plainYes_ ? kOther : kChosen, PixelFont::asIs);
}

}  // namespace play
