// The front end's message boxes and what each answer does, the texts it composes from the game's
// lines for messages and window captions, and the change of language while the menus run.
#include <cstdlib>
#include <exception>

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/game_text.h"
#include "gamedata/languages.h"
#include "gamedata/port_text.h"
#include "menus/front_end.h"
#include "platform/window.h"

namespace tarnvale {

namespace {

// Used when the display_keep entry is gone or gives no timeout of its own.
constexpr float kDisplayKeepSeconds = 15.0f;

// The line's text when the number names one of the lines, else nothing.
const std::string* lineAt(const std::vector<std::string>& lines, int number) {
    // Numbers count from zero: with 10 lines, 0 to 9 name a line and 10 gives null.
    if (number < 0 || static_cast<std::size_t>(number) >= lines.size())
        return nullptr;
    return &lines[static_cast<std::size_t>(number)];
}

// Appends the lines named by the list's numbers; `always` puts a newline before every one, else
// only between texts.
void appendLines(std::string& text, const std::vector<std::string>& lines, const std::vector<std::string>& numbers,
                 bool always) {
    for (const std::string& number : numbers) {
        const std::string* line = lineAt(lines, std::atoi(number.c_str()));
        if (!line)
            continue;
        // With an empty text and the line "B", the result is "\nB" when always is set and "B"
        // otherwise.
        if (always || !text.empty())
            text += '\n';
        text += *line;
    }
}

}  // namespace

// Builds the box and records the message in the navigator; stepMessage later takes the answer. An
// unknown name is only logged and leaves a message already open as it was.
void FrontEnd::showMessage(const std::string& name) {
    const frontend::Flow::Entry* entry = flow_.message(name);
    if (!entry) {
        core::log(2, "front end: no message " + name);
        return;
    }
    // Any other value, or none, gives the single Continue choice.
    const bool yesNo = core::toLower(entry->get("choices", "")) == "yesno";
    const std::string composed = text(*entry);
    // The old box is destroyed before the new one is built; assignment alone would have both alive
    // for a moment.
    messageBox_.reset();
    messageBox_ = std::make_unique<play::MsgBox>(device_, settings_, composed,
                                                 yesNo ? play::MsgBox::Choices::YesNo : play::MsgBox::Choices::Continue,
                                                 navigator_);
    if (messageBox_->plain())
        missing_.note("msgbox", messageBox_->window.missing + "; messages are drawn in the built-in font");
    // Kept because stepMessage picks what the answer does by this name.
    messageName_ = name;
    navigator_.showMessage(frontend::Navigator::Message{composed, yesNo ? 2 : 1, true, name});
}

// Steps the open box and acts once it is answered: 0 is still waiting, 1 yes, 2 no, and anything
// else counts as ok. The message is closed first, then its name selects the action; names without
// a branch here are offered to the career and after that followed by answer word.
void FrontEnd::stepMessage(frontend::UiCode code, float dt) {
    // A message shown straight through the navigator has no box to answer; it counts as confirmed.
    int answer = messageBox_ ? static_cast<int>(messageBox_->step(code, dt, sounds_)) : 3;
    if (answer == 0) {
        if (!core::equalsIgnoringCase(messageName_, "display_keep"))
            return;
        // Only display_keep runs against a clock, and running out counts as no. With steps of 0.5
        // and a timeout of 15, the thirtieth step reaches 15 and the old display settings come
        // back.
        displayKeepClock_ += dt;
        const frontend::Flow::Entry* entry = flow_.message(messageName_);
        const float timeout = entry ? entry->number("timeout", kDisplayKeepSeconds) : kDisplayKeepSeconds;
        if (displayKeepClock_ < timeout)
            return;
        answer = 2;
    }

    // The name is copied before messageName_ is cleared, and the message is closed before the
    // branches run, because a branch may open another message that closing afterwards would take
    // away.
    const std::string name = core::toLower(messageName_);
    navigator_.closeMessage();
    messageBox_.reset();
    messageName_.clear();
    const bool yes = answer == 1;
    const std::string word = answer == 1 ? "yes" : answer == 2 ? "no" : "ok";
    const std::string top = navigator_.top();
    auto route = [&] { followWord(name, word); };

    if (name == "display_keep") {
        // The backup is copied into the options before they are applied, so the stored settings
        // and the display agree again.
        if (!yes) {
            options_.width = displayBackup_.width;
            options_.height = displayBackup_.height;
            options_.fullscreen = displayBackup_.fullscreen;
            options_.widescreen = displayBackup_.widescreen;
            applyDisplay(options_);
        }
        // Called after either answer, once the options hold their final values.
        if (onOptionsChanged_)
            onOptionsChanged_();
    } else if (name == "profile_exists") {
        if (yes) {
            saveNewProfile();
        } else {
            // A refused overwrite goes back to asking for the name.
            profileScreens_.ask(ProfileScreens::kPlayerName, false);
            navigator_.request(frontend::Navigator::Move::Reopen, "keyboard");
        }
    } else if (name == "profile_delete") {
        if (!yes) {
            route();
            return;
        }
        // Without a remove callback the deletion counts as failed.
        const bool removed = profileActions_.remove && profileActions_.remove(chosenProfile_);
        // Only deleting the profile in use ends it; deleting another leaves the current progress
        // alone.
        if (removed && core::equalsIgnoringCase(chosenProfile_, profileName_)) {
            profileName_.clear();
            leaveProfile();
            clearArcadeProgress();
        }
        // Read again even after a failure, so the list shows what is really there.
        profileNames_ = profileActions_.names ? profileActions_.names() : std::vector<std::string>();
        // Opens a second message from within the answer to the first; its own answer arrives in
        // the next branch.
        showMessage(removed ? "profile_deleted" : "profile_delete_failed");
    } else if (name == "profile_deleted" || name == "profile_delete_failed") {
        stale_.insert("driver");
        navigator_.request(frontend::Navigator::Move::Reopen, "driver");
    } else if (name == "showoff_tutorial") {
        if (yes)
            navigator_.request(frontend::Navigator::Move::Goto, "vid_tutorial");
        else if (!tutorialReturn_.empty() && !core::equalsIgnoringCase(tutorialReturn_, top))
            navigator_.request(frontend::Navigator::Move::Goto, tutorialReturn_);
    } else if (name == "movie_missing") {
        // A tutorial page that offers no other movie has nothing left to show: the answer leads
        // back to where the tutorial was asked for, else along the page's own way back.
        const frontend::Menu* menu = top.empty() ? nullptr : window(top).menus->find("MENU");
        // A page that still has menu items stays open, since the player can choose something else
        // there.
        if (!top.empty() && (!menu || menu->items.empty())) {
            if (!tutorialReturn_.empty() && !core::equalsIgnoringCase(tutorialReturn_, top))
                navigator_.request(frontend::Navigator::Move::Goto, tutorialReturn_);
            else if (tutorialReturn_.empty())
                followWord(top, "back");
        }
    } else if (name == "custom_automod") {
        if (!top.empty())
            followCustom(top, custom_.answerMod(window(top), yes));
    } else if (name == "career_leave") {
        if (yes) {
            // The flags are set before the route is followed, so that the window it leads to
            // already finds them.
            profile_.place.careerSavePending = true;
            profile_.place.leaveAfterSave = true;
            arcadeSavePending_ = true;
        }
        route();
    } else if (profile_.career && profile_.career->answer(*this, name, answer)) {
        return;
    } else {
        // Reached when there is no career or the career did not take the message.
        route();
    }
}

// Joins the parts in a fixed order, whatever their order in the entry. Most parts start on a new
// line only if something precedes them; the career text, cheat line and closing text are joined
// directly.
std::string FrontEnd::text(const frontend::Flow::Entry& entry) const {
    std::string result = entry.get("text", "");
    appendLines(result, lines_, entry.list("lines", platform::target()), false);
    const std::string careerText = entry.get("career_text", "");
    if (!careerText.empty() && profile_.career)
        result += profile_.career->text(*this, careerText);
    appendLines(result, lines_, entry.list("then_lines"), true);
    const int careerLine = profile_.career ? profile_.career->messageLine() : 0;
    if (entry.get("career_line", "") == "yes" && profile_.career)
        if (const std::string* line = careerLine > 0 ? lineAt(lines_, careerLine) : nullptr) {
            if (!result.empty())
                result += '\n';
            result += *line;
        }
    if (entry.get("cheat_line", "") == "yes") {
        // A positive number that names a line wins; otherwise the cheat text in the current
        // language is used.
        if (const std::string* line = extras_.message > 0 ? lineAt(lines_, extras_.message) : nullptr)
            result += *line;
        else
            result += extras_.cheatText(assets::language().id);
    }
    for (const std::string& number : entry.list("vex_lines")) {
        const int index = std::atoi(number.c_str());
        // When no vex lines could be read, every number is out of range and nothing is added.
        if (index < 0 || static_cast<std::size_t>(index) >= vexLines_.size())
            continue;
        if (!result.empty())
            result += '\n';
        result += vexLines_[static_cast<std::size_t>(index)];
    }
    const std::string portKey = entry.get("port_line", "");
    if (!portKey.empty()) {
        if (!result.empty())
            result += '\n';
        result += assets::portText(portKey, "");
    }
    if (entry.get("kept_path", "") == "yes") {
        if (!result.empty())
            result += '\n';
        result += keptShown_;
    }
    result += entry.get("after", "");
    if (entry.get("profile_name", "") == "yes") {
        // "Delete" with the profile P1 becomes "Delete P1?"; a text already ending in a space gets
        // no second one.
        if (!result.empty() && result.back() != ' ')
            result += ' ';
        result += chosenProfile_ + "?";
    }
    return result;
}

void FrontEnd::applyCaptions(const std::string& name) {
    const frontend::Flow::Entry* entry = flow_.window(name);
    if (!entry)
        return;
    play::FrontEndWindow& shown = window(name);
    // An item reads "ok:12" or "ok:12|40": the part before the colon names the screen text to set,
    // and the number after the bar replaces the first while promptPad_ is set.
    for (const std::string& item : entry->list("captions")) {
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos)
            continue;
        const std::size_t bar = item.find('|', colon);
        // Without the pad the text "12|40" is passed on whole, and atoi stops at the bar and gives
        // 12.
        const std::string number = bar != std::string::npos && promptPad_ ? item.substr(bar + 1) : item.substr(colon + 1);
        if (const std::string* line = lineAt(lines_, std::atoi(number.c_str())))
            shown.screen->setText(item.substr(0, colon), *line);
    }
}

void FrontEnd::changeLanguage(const std::string& name) {
    // The language is set before any text is read, because readVexText and the movie track below
    // ask for the current one.
    assets::setLanguage(assets::findLanguage(assets::loadLanguages(), options_.language));
    core::GameFiles files(settings_.gameFolder);
    files.mount("scripts.dat");
    // Assigned in place: every family keeps a reference to this one vector.
    lines_ = assets::readGameText(files);
    readVexText();
    movies_.audioTrack = assets::language().movieTrack;
    if (controls_)
        controls_->readText(lines_);
    // Windows listed in screens_ are kept and marked stale; the others are dropped from the cache.
    // erase returns the next element, so only the kept case advances the iterator.
    for (auto cached = windows_.begin(); cached != windows_.end();) {
        if (screens_.count(cached->first) != 0) {
            stale_.insert(cached->first);
            ++cached;
        } else {
            cached = windows_.erase(cached);
        }
    }
    // Followed last, after the new texts are in and the old windows are marked or dropped.
    followWord(name, "language");
}

void FrontEnd::readVexText() {
    // Cleared first, so a failed read leaves no lines of the previous language behind.
    vexLines_.clear();
    try {
        core::GameFiles files(settings_.gameFolder);
        files.mount("scripts.dat");
        auto bytes = files.read("vextext" + assets::language().letter + ".txt");
        // A language without its own file falls back to this one; if that is absent too, the lines
        // stay empty.
        if (!bytes)
            bytes = files.read("vextexte.txt");
        if (bytes)
            vexLines_ = assets::parseGameText(*bytes);
    } catch (const std::exception& error) {
        // The vex lines only add to a few messages; without the archive they stay empty.
        core::log(2, std::string("front end: ") + error.what());
    }
}

}  // namespace tarnvale
