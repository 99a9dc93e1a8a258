/*
 * Turns the player's options into TOML text and back, and copies settings out of two binary
 * records into the same Options structure. Reading text starts from a copy of the caller's
 * defaults and replaces one field at a time, so several sources can be layered by passing each
 * result in as the next defaults. Both binary decoders check the record before they write
 * anything, then change the caller's Options in place. They set different fields, so neither
 * overwrites what the other imported. Numbers from either kind of source are clamped or reduced to
 * a fixed set of values on the way in.
 */
#include "menus/options.h"

#include "core/config.h"
#include "core/text.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace game {

namespace {

// "reg.cf1": version, sum of the seven settings words, the seven words, 40 bytes not read.
constexpr std::size_t kGraphicsSize = 76;
// Compared with a little-endian word, so an accepted file begins with the bytes 00 00 01 00.
constexpr std::uint32_t kGraphicsVersion = 0x00010000;
// Only this exact value reads as shadows on; 1 or 3 reads as off, unlike the other graphics
// switches, which take any nonzero word.
constexpr int kShadowsOn = 2;

// "settings.dat": the fields the options take, by offset.
constexpr std::size_t kSettingsMinimum = 781;
// The two names lie back to back: 653 to 716, then 717 to 780. Byte 780 is the last one read,
// which is why kSettingsMinimum is 781; moving or widening a field means raising that minimum too.
constexpr std::size_t kVoiceInputAt = 653;
constexpr std::size_t kVoiceOutputAt = 717;
constexpr std::size_t kVoiceSize = 64;

constexpr std::int64_t kLargestSize = 16384;

float clamp01(float value) {
    // A NaN compares false both ways and would pass std::clamp; it is taken as 0.
    if (!(value >= 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}

// Builds the word from single bytes, lowest first, so the result does not depend on the machine's
// byte order and offsets such as 541 need no alignment. There is no bounds check: callers must
// have tested the size first.
std::uint32_t wordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::int32_t intAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<std::int32_t>(wordAt(bytes, at));
}

// Copies the bits instead of casting the pointer, which would break the aliasing rules. The bits
// may spell a NaN or an infinity, so callers pass the result through clamp01.
float floatAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    const std::uint32_t word = wordAt(bytes, at);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// A float field: a TOML float or integer, clamped to [low, high]; any other type keeps the
// value (clamped again).
void read(const toml::table& table, const char* key, float& value, float low, float high) {
    const toml::node* node = table.get(key);
    if (node) {
        if (const auto* number = node->as_floating_point())
            value = static_cast<float>(number->get());
        else if (const auto* integer = node->as_integer())
            value = static_cast<float>(integer->get());
    }
    // The negated test also catches NaN, which TOML can spell, and turns it into low. With a range
    // of 0 to 1, an integer 2 ends as 1 and -0.5 as 0.
    value = !(value >= low) ? low : std::min(value, high);
}

// A text field: only a TOML string is taken.
void read(const toml::table& table, const char* key, std::string& text) {
    if (const toml::node* node = table.get(key))
        if (const auto* string = node->as_string())
            text = string->get();
}

void readFlag(const toml::table& table, const char* key, bool& value) {
    if (const toml::node* node = table.get(key))
        if (const auto* flag = node->as_boolean())
            value = flag->get();
}

// An integer field clamped to [low, high]; only a TOML integer is taken.
void readInteger(const toml::table& table, const char* key, std::int32_t& value, std::int64_t low, std::int64_t high) {
    // Clamps in 64 bits before narrowing. With a range of 0 to 3, 4294967297 becomes 3, where
    // narrowing first would wrap it to 1. A missing key leaves the value as it was, unclamped,
    // unlike the float fields.
    if (const toml::node* node = table.get(key))
        if (const auto* integer = node->as_integer())
            value = static_cast<std::int32_t>(std::clamp<std::int64_t>(integer->get(), low, high));
}

// Gives null both for a missing name and for one that is not a table, such as "audio = 3".
const toml::table* tableOf(const toml::table& root, const char* name) {
    const toml::node* node = root.get(name);
    return node ? node->as_table() : nullptr;
}

// The stream's default precision keeps six significant digits, so 0.12345678 is written as
// 0.123457. A whole value comes out as "1", a TOML integer, which is why the float reader accepts
// integers too.
std::string number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

const char* flag(bool value) {
    return value ? "true" : "false";
}

// A name that fills all 64 bytes has no terminating zero and is taken whole; the search never runs
// into the next field. A zero in the first byte gives an empty name.
std::string voiceText(const std::vector<unsigned char>& bytes, std::size_t at) {
    const auto* field = reinterpret_cast<const char*>(bytes.data() + at);
    const auto* end = static_cast<const char*>(std::memchr(field, 0, kVoiceSize));
    return core::latin1ToUtf8(std::string(field, end ? end : field + kVoiceSize), false);
}

}  // namespace

Options parseOptions(const std::string& text, const std::string& sourceName, const Options& defaults) {
    const toml::table root = core::parseConfig(text, sourceName);
    Options options = defaults;
    // Static because the lambda below returns a reference to it, and so that the lambda can use it
    // without a capture.
    static const toml::table none;
    const toml::table* audio = tableOf(root, "audio");
    const toml::table* gameTable = tableOf(root, "game");
    const toml::table* graphics = tableOf(root, "graphics");
    const toml::table* display = tableOf(root, "display");
    const toml::table* wheel = tableOf(root, "wheel");
    const toml::table* controls = tableOf(root, "controls");
    const toml::table* voice = tableOf(root, "voice");
    // A missing table reads as an empty one: its float fields are still clamped.
    const auto in = [](const toml::table* table) -> const toml::table& { return table ? *table : none; };

    read(in(audio), "music", options.music, 0.0f, 1.0f);
    read(in(audio), "sfx", options.sfx, 0.0f, 1.0f);
    read(in(audio), "speech", options.speech, 0.0f, 1.0f);
    if (const toml::node* node = in(audio).get("soundtracks-off"))
        if (const auto* names = node->as_array()) {
            // The list replaces the default one instead of adding to it, so an empty array clears
            // it. Elements that are not strings are skipped.
            options.soundtracksOff.clear();
            for (const toml::node& element : *names)
                if (const auto* name = element.as_string())
                    options.soundtracksOff.push_back(name->get());
        }

    readFlag(in(gameTable), "auto-gears", options.autoGears);
    readFlag(in(gameTable), "track-map", options.trackMap);
    readFlag(in(gameTable), "kph", options.kph);
    readFlag(in(gameTable), "driver-aids", options.driverAids);
    // Any positive integer counts as 1 and the rest as 0: 5 gives 1, -3 gives 0.
    if (const toml::node* node = in(gameTable).get("ai-difficulty"))
        if (const auto* integer = node->as_integer())
            options.aiDifficulty = integer->get() > 0 ? 1 : 0;
    read(in(gameTable), "steering-sensitivity", options.steeringSensitivity, 0.0f, 1.0f);

    read(in(graphics), "brightness", options.brightness, 0.0f, 1.0f);
    read(in(graphics), "track-detail", options.trackDetail, 0.0f, 1.0f);
    readFlag(in(graphics), "shadows", options.shadows);
    readInteger(in(graphics), "reflections", options.reflections, 0, 3);
    readFlag(in(graphics), "motion-blur", options.motionBlur);
    readFlag(in(graphics), "light-flares", options.lightFlares);
    readFlag(in(graphics), "depth-of-field", options.depthOfField);

    // Zero is a permitted size, and a negative one becomes 0.
    readInteger(in(display), "width", options.width, 0, kLargestSize);
    readInteger(in(display), "height", options.height, 0, kLargestSize);
    readFlag(in(display), "fullscreen", options.fullscreen);
    readFlag(in(display), "widescreen", options.widescreen);

    readFlag(in(wheel), "use-wheel", options.useWheel);
    readFlag(in(wheel), "speed-dependent-steering", options.speedDependentSteering);
    readFlag(in(wheel), "force-feedback", options.forceFeedback);
    read(in(wheel), "force-feedback-strength", options.forceFeedbackStrength, 0.0f, 1.0f);

    read(in(controls), "preset", options.controlsPreset);
    read(in(gameTable), "language", options.language);
    read(in(gameTable), "profile", options.profile);
    read(in(voice), "input", options.voiceInput);
    read(in(voice), "output", options.voiceOutput);
    return options;
}

// Table and key names must match those in parseOptions: a key renamed on one side only would be
// ignored on reading, and the option would fall back to its default.
std::string writeOptions(const Options& o) {
    std::string out = "# Tarnvale's options (the OPTIONS pages). Volumes and sliders 0..1.\n\n";
    out += "[audio]\n";
    out += "music = " + number(o.music) + "\n";
    out += "sfx = " + number(o.sfx) + "\n";
    out += "speech = " + number(o.speech) + "\n";
    // The key is written even when the list is empty, so that reading it back clears a default
    // list instead of keeping it.
    out += "soundtracks-off = [";
    for (std::size_t i = 0; i < o.soundtracksOff.size(); ++i)
        out += (i ? ", " : "") + core::tomlString(o.soundtracksOff[i]);
    out += "]\n\n";

    out += "[game]\n";
    out += std::string("auto-gears = ") + flag(o.autoGears) + "\n";
    out += std::string("track-map = ") + flag(o.trackMap) + "\n";
    out += std::string("kph = ") + flag(o.kph) + "\n";
    out += std::string("driver-aids = ") + flag(o.driverAids) + "\n";
    out += "ai-difficulty = " + std::to_string(o.aiDifficulty) + "  # 0 normal, 1 hard\n";
    out += "steering-sensitivity = " + number(o.steeringSensitivity) + "\n";
    out += "language = " + core::tomlString(o.language) + "  # config/languages.toml's id; empty: the game's own\n";
    out += "profile = " + core::tomlString(o.profile) + "  # the game's profile to read progress from; empty: the only one\n\n";

    out += "[graphics]\n";
    out += "brightness = " + number(o.brightness) + "\n";
    out += "track-detail = " + number(o.trackDetail) + "\n";
    out += std::string("shadows = ") + flag(o.shadows) + "\n";
    out += "reflections = " + std::to_string(o.reflections) + "  # 0 off, 1 low, 2 medium, 3 high\n";
    out += std::string("motion-blur = ") + flag(o.motionBlur) + "\n";
    out += std::string("light-flares = ") + flag(o.lightFlares) + "\n";
    out += std::string("depth-of-field = ") + flag(o.depthOfField) + "\n\n";

    out += "[display]\n";
    out += "width = " + std::to_string(o.width) + "\n";
    out += "height = " + std::to_string(o.height) + "  # 0: 1280 x 720\n";
    out += std::string("fullscreen = ") + flag(o.fullscreen) + "  # the desktop's resolution\n";
    out += std::string("widescreen = ") + flag(o.widescreen) + "  # the game's 16:9 lenses\n\n";

    out += "[wheel]\n";
    out += std::string("use-wheel = ") + flag(o.useWheel) + "\n";
    out += std::string("speed-dependent-steering = ") + flag(o.speedDependentSteering) + "\n";
    out += std::string("force-feedback = ") + flag(o.forceFeedback) + "\n";
    out += "force-feedback-strength = " + number(o.forceFeedbackStrength) + "\n\n";

    out += "[controls]\n";
    out += "preset = " + core::tomlString(o.controlsPreset) + "  # the CONTROLS page's\n\n";

    out += "[voice]\n";
    out += "input = " + core::tomlString(o.voiceInput) + "\n";
    out += "output = " + core::tomlString(o.voiceOutput) + "\n";
    return out;
}

bool applyGameGraphics(const std::vector<unsigned char>& bytes, Options& options) {
    // The size is tested first, so a short file never reaches wordAt.
    if (bytes.size() != kGraphicsSize || wordAt(bytes, 0) != kGraphicsVersion)
        return false;
    // Adds the seven words at offsets 8 to 32 as unsigned numbers, so an overflow wraps modulo
    // 2^32 instead of being undefined.
    std::uint32_t sum = 0;
    for (std::size_t at = 8; at <= 32; at += 4)
        sum += wordAt(bytes, at);
    if (wordAt(bytes, 4) != sum)
        return false;
    options.shadows = intAt(bytes, 8) == kShadowsOn;
    // Compared unsigned, so a word of FFFFFFFF becomes 3 rather than passing as -1.
    options.reflections = static_cast<std::int32_t>(std::min<std::uint32_t>(wordAt(bytes, 12), 3));
    options.trackDetail = clamp01(floatAt(bytes, 16));
    options.motionBlur = intAt(bytes, 20) != 0;
    options.lightFlares = intAt(bytes, 24) != 0;
    options.depthOfField = intAt(bytes, 28) != 0;
    options.brightness = clamp01(floatAt(bytes, 32));
    return true;
}

// The length is the only check here; there is no version or sum as in the graphics file. Longer
// records are accepted and the extra bytes ignored.
bool applyGameSettings(const std::vector<unsigned char>& bytes, Options& options) {
    if (bytes.size() < kSettingsMinimum)
        return false;
    options.music = clamp01(floatAt(bytes, 0));
    options.sfx = clamp01(floatAt(bytes, 4));
    options.speech = clamp01(floatAt(bytes, 8));
    options.useWheel = intAt(bytes, 36) != 0;
    options.trackMap = intAt(bytes, 40) != 0;
    options.driverAids = intAt(bytes, 44) != 0;
    options.autoGears = intAt(bytes, 48) != 0;
    // Stored the other way round: a zero word turns kph on.
    options.kph = intAt(bytes, 64) == 0;
    options.forceFeedback = intAt(bytes, 541) != 0;
    // Also inverted: zero means the steering depends on speed.
    options.speedDependentSteering = intAt(bytes, 549) == 0;
    options.forceFeedbackStrength = clamp01(floatAt(bytes, 557));
    options.steeringSensitivity = clamp01(floatAt(bytes, 573));
    // Any nonzero word counts as 1, even a negative one, which the text reader would take as 0.
    options.aiDifficulty = intAt(bytes, 649) != 0 ? 1 : 0;
    // The game stores its device names in the Windows code page; read as Latin-1 they become
    // valid UTF-8, which "settings.toml" must hold.
    if (std::string input = voiceText(bytes, kVoiceInputAt); !input.empty())
        options.voiceInput = std::move(input);
    // An empty name keeps the device already in the options, so a blank field does not wipe out an
    // earlier source's choice.
    if (std::string output = voiceText(bytes, kVoiceOutputAt); !output.empty())
        options.voiceOutput = std::move(output);
    return true;
}

}  // namespace game
