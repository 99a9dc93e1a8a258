/*
 * Reads a car's dynamics text line by line into one CarDynamics. parseCarDynamics splits a line
 * into key and values and looks the key up in a table of small handlers, which write either to the
 * result or to the record under construction for a contact, wheel, collider or airfoil. Begin
 * lines set the current block, and end lines append a copy of the record to its list. The block
 * also decides where keys shared by several records go. Unknown keys and missing numbers end the
 * read with an exception, so a caller gets a complete result or none.
 */
#include "gamedata/car_dynamics.h"

#include "core/byte_reader.h"
#include "core/text.h"
#include "gamedata/keyword_text.h"

#include <unordered_map>

namespace assets {

namespace {

// One line while it is handled: its key, its further words and its number.
struct Line {
    // Key and values are views rather than copies, so a handler has to copy whatever it keeps into
    // the records.
    std::string_view key;
    std::vector<std::string_view> values;
    int number = 0;
};

// The block that is open now. There is no nesting: a begin line simply replaces the current block,
// and the record of the replaced block is not appended at that point.
enum class Block { None, Contact, Wheel, Collider, Airfoil };

// The state one read passes from handler to handler. parseCarDynamics fills it by position, so the
// order of the members matters there.
struct Reader {
    // Held by reference for error messages; the string must outlive the reader.
    const std::string& fileName;
    CarDynamics result;
    Block block = Block::None;
    // One record under construction per block kind. Contacts and wheels carry their values
    // over to the next block of their kind: the game's files give only what changes.
    DynamicsContact contact;
    DynamicsWheel wheel;
    DynamicsCollider collider;
    DynamicsAirfoil airfoil;

    // Builds messages such as "dynamic_x.txt:12: missing value (Mass)". Since it does not return,
    // callers may go on as if their check had passed.
    [[noreturn]] void fail(const Line& line, const char* message) const {
        throw core::ParseError(fileName + ":" + std::to_string(line.number) + ": " + message + " (" +
                               std::string(line.key) + ")");
    }

    // Must run before values are indexed. Surplus values are accepted and ignored.
    void need(const Line& line, std::size_t count) const {
        if (line.values.size() < count)
            fail(line, "missing value");
    }

    float number(const Line& line) const {
        need(line, 1);
        return leadingFloat(line.values[0]);
    }

    // The value passes through a float, so it shares the missing-value check of number(), and
    // whole numbers above 16777216 may already be rounded before they are truncated.
    std::int32_t integer(const Line& line) const { return truncatedInt(number(line)); }

    // Takes exactly the first N values and fails when there are fewer, so a vector is not left
    // half read.
    template <std::size_t N>
    std::array<float, N> numbers(const Line& line) const {
        need(line, N);
        std::array<float, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = leadingFloat(line.values[i]);
        return out;
    }

    core::Vec3 vec3(const Line& line) const {
        const auto xyz = numbers<3>(line);
        return {xyz[0], xyz[1], xyz[2]};
    }

    // Unlike numbers(), this accepts any count: a key without values gives an empty list.
    static std::vector<float> list(const Line& line) {
        std::vector<float> out;
        out.reserve(line.values.size());
        for (std::string_view word : line.values)
            out.push_back(leadingFloat(word));
        return out;
    }

    // Keeps only the first word, so a name with blanks is cut at the first one. A missing value
    // gives an empty string instead of an error.
    static std::string text(const Line& line) {
        return line.values.empty() ? std::string() : std::string(line.values[0]);
    }
};

using Handler = void (*)(Reader&, const Line&);

// Keys whose value is one number stored in a float field of one of the records.
#define CAR_NUMBER(key, field) \
    {key, [](Reader& r, const Line& l) { r.result.field = r.number(l); }}
// These handlers write to the contact record without looking at the block, so a value given ahead
// of a begin line also reaches the next contact that is closed.
#define CONTACT_NUMBER(key, field) \
    {key, [](Reader& r, const Line& l) { r.contact.field = r.number(l); }}
#define WHEEL_NUMBER(key, field) \
    {key, [](Reader& r, const Line& l) { r.wheel.field = r.number(l); }}

// Sets the kind and clears nothing else. A tyre contact that follows a spring contact therefore
// starts with that contact's stiffness, clipping plane and other values.
void openContact(Reader& r, std::int32_t kind) {
    r.block = Block::Contact;
    r.contact.kind = kind;
}

// Serves the end lines of the three contact kinds. It checks that a contact is open but not that
// the end line names the same kind; the kind recorded is the one from the begin line.
void closeContact(Reader& r, const Line& l) {
    if (r.block != Block::Contact)
        r.fail(l, "end of a contact that was not begun");
    r.result.contacts.push_back(r.contact);
    r.block = Block::None;
}

// Starts from an empty record, unlike openContact, so nothing carries over from the previous
// collider and values given ahead of the begin line are dropped.
void openCollider(Reader& r, DynamicsCollider::Kind kind) {
    r.block = Block::Collider;
    r.collider = DynamicsCollider{};
    r.collider.kind = kind;
}

// The table is built on the first call and shared by later ones. Its keys are views of string
// literals, which last as long as the program, and its handlers capture nothing, so they fit a
// plain function pointer.
const std::unordered_map<std::string_view, Handler>& handlers() {
    // The entries with empty bodies are needed: without them [EndCar] and the other two end lines
    // would reach the "[End" fallback and append a collider, and the begin lines would fail as
    // unknown keys.
    static const std::unordered_map<std::string_view, Handler> table = {
        {"[EndCar]", [](Reader&, const Line&) {}},
        {"[BeginDynamicObject]", [](Reader&, const Line&) {}},
        {"[EndDynamicObject]", [](Reader&, const Line&) {}},
        {"[BeginCollisionObject]", [](Reader&, const Line&) {}},
        {"[EndCollisionObject]", [](Reader&, const Line&) {}},
        {"Name", [](Reader& r, const Line& l) { r.result.name = Reader::text(l); }},
        CAR_NUMBER("Mass", mass),
        {"MaxCollidees", [](Reader& r, const Line& l) { r.result.maxCollidees = r.integer(l); }},
        {"Primary", [](Reader& r, const Line&) { r.result.primary = true; }},
        {"[BeginCar]", [](Reader& r, const Line&) { r.result.car = true; }},
        {"Inertia", [](Reader& r, const Line& l) { r.result.inertia = r.vec3(l); }},
        {"CentreOfGravity", [](Reader& r, const Line& l) { r.result.centreOfGravity = r.vec3(l); }},
        CAR_NUMBER("FrontWeightDistribution", frontWeightDistribution),
        CAR_NUMBER("LocalGravity", localGravity),
        {"DragCoefficient",
         [](Reader& r, const Line& l) {
             (r.block == Block::Airfoil ? r.airfoil.dragCoefficient : r.result.dragCoefficient) = r.number(l);
         }},
        {"[BeginAirfoil]",
         [](Reader& r, const Line&) {
             // While this block is open, DragCoefficient goes to the airfoil; in other places it
             // sets the car's own value.
             r.block = Block::Airfoil;
             r.airfoil = DynamicsAirfoil{};
         }},
        {"Position",
         [](Reader& r, const Line& l) {
             // Position and Force are accepted only inside an airfoil block, whereas collider keys
             // such as Point or Radius are taken anywhere.
             if (r.block != Block::Airfoil)
                 r.fail(l, "unknown key");
             r.airfoil.position = r.vec3(l);
         }},
        {"Force",
         [](Reader& r, const Line& l) {
             if (r.block != Block::Airfoil)
                 r.fail(l, "unknown key");
             r.airfoil.force = r.vec3(l);
         }},
        {"[EndAirfoil]",
         [](Reader& r, const Line& l) {
             if (r.block != Block::Airfoil)
                 r.fail(l, "end of an airfoil that was not begun");
             // Appends a copy. The next [BeginAirfoil] clears the working record, so airfoils
             // inherit nothing.
             r.result.airfoils.push_back(r.airfoil);
             r.block = Block::None;
         }},
        {"Sleep", [](Reader& r, const Line& l) { r.result.sleep = r.numbers<2>(l); }},
        {"TorqueCurveX", [](Reader& r, const Line& l) { r.result.torqueCurveX = Reader::list(l); }},
        {"TorqueCurveY", [](Reader& r, const Line& l) { r.result.torqueCurveY = Reader::list(l); }},
        CAR_NUMBER("MaxTorque", maxTorque),
        CAR_NUMBER("ReverseGearRatio", reverseGearRatio),
        {"ForwardGearRatios", [](Reader& r, const Line& l) { r.result.gearRatios = Reader::list(l); }},
        {"GearRatios", [](Reader& r, const Line& l) { r.result.gearRatios = Reader::list(l); }},
        CAR_NUMBER("EngineInertia", engineInertia),
        CAR_NUMBER("ClutchSpeed", clutchSpeed),
        CAR_NUMBER("SteeringFactor", steeringFactor),
        CAR_NUMBER("SteeringSpeed", steeringSpeed),
        CAR_NUMBER("PowerRangeMin", powerRangeMin),
        CAR_NUMBER("PowerRangeMax", powerRangeMax),
        {"ABS", [](Reader& r, const Line&) { r.result.abs = true; }},
        {"ASR", [](Reader& r, const Line&) { r.result.asr = true; }},
        CAR_NUMBER("ASRFactor", asrFactor),
        CAR_NUMBER("TimeFactor", timeFactor),
        {"[BeginRigidContact]", [](Reader& r, const Line&) { openContact(r, 0); }},
        {"[BeginSpringContact]", [](Reader& r, const Line&) { openContact(r, 1); }},
        {"[BeginTyreContact]", [](Reader& r, const Line&) { openContact(r, 2); }},
        {"[EndRigidContact]", closeContact},
        {"[EndSpringContact]", closeContact},
        {"[EndTyreContact]", closeContact},
        {"ContactId", [](Reader& r, const Line& l) { r.contact.contactId = r.integer(l); }},
        {"ClippingPlane",
         [](Reader& r, const Line& l) {
             // Throws when there are fewer than six values, before the flag below is set.
             r.contact.clippingPlane = r.numbers<6>(l);
             // The flag carries over to later contacts along with the plane, so a contact that has
             // none must say NoClippingPlane.
             r.contact.hasClippingPlane = true;
         }},
        {"NoClippingPlane", [](Reader& r, const Line&) { r.contact.hasClippingPlane = false; }},
        CONTACT_NUMBER("MaxCompression", maxCompression),
        CONTACT_NUMBER("Stiffness", stiffness),
        CONTACT_NUMBER("DampingRatio", dampingRatio),
        CONTACT_NUMBER("WeightDistribution", weightDistribution),
        CONTACT_NUMBER("LateralStiffness", lateralStiffness),
        CONTACT_NUMBER("LongitudinalStiffness", longitudinalStiffness),
        CONTACT_NUMBER("LateralMu", lateralMu),
        CONTACT_NUMBER("LongitudinalMu", longitudinalMu),
        CONTACT_NUMBER("MagicFormulaB", magicFormulaB),
        CONTACT_NUMBER("MagicFormulaC", magicFormulaC),
        CONTACT_NUMBER("MagicFormulaD", magicFormulaD),
        CONTACT_NUMBER("MagicFormulaE", magicFormulaE),
        // Mu and Restitution belong to the contact inside a contact block, else to the collider.
        {"Mu",
         [](Reader& r, const Line& l) {
             (r.block == Block::Contact ? r.contact.mu : r.collider.mu) = r.number(l);
         }},
        {"Restitution",
         [](Reader& r, const Line& l) {
             (r.block == Block::Contact ? r.contact.restitution : r.collider.restitution) = r.number(l);
         }},
        {"[BeginWheel]", [](Reader& r, const Line&) { r.block = Block::Wheel; }},
        {"[EndWheel]",
         [](Reader& r, const Line&) {
             // Appends a copy and keeps the working record: a WheelRadius of 0.3 in the first
             // wheel also holds for the second unless that one gives its own.
             r.result.wheels.push_back(r.wheel);
             r.block = Block::None;
         }},
        {"WheelId", [](Reader& r, const Line& l) { r.wheel.wheelId = r.integer(l); }},
        {"Drive", [](Reader& r, const Line& l) { r.wheel.drive = r.integer(l); }},
        WHEEL_NUMBER("WheelRadius", wheelRadius),
        WHEEL_NUMBER("FinalDrive", finalDrive),
        WHEEL_NUMBER("WheelInertia", wheelInertia),
        WHEEL_NUMBER("Width", width),
        WHEEL_NUMBER("MaxSteerAngle", maxSteerAngle),
        WHEEL_NUMBER("BrakeMu", brakeMu),
        WHEEL_NUMBER("HandbrakeMu", handbrakeMu),
        WHEEL_NUMBER("AxleMu", axleMu),
        WHEEL_NUMBER("BaseHeight", baseHeight),
        {"[BeginLineCollider]", [](Reader& r, const Line&) { openCollider(r, DynamicsCollider::Kind::LineCollider); }},
        {"[BeginSphereCollider]", [](Reader& r, const Line&) { openCollider(r, DynamicsCollider::Kind::SphereCollider); }},
        {"[BeginMeshCollider]", [](Reader& r, const Line&) { openCollider(r, DynamicsCollider::Kind::MeshCollider); }},
        {"[BeginMeshCollidee]", [](Reader& r, const Line&) { openCollider(r, DynamicsCollider::Kind::MeshCollidee); }},
        {"[BeginSphereCollidee]", [](Reader& r, const Line&) { openCollider(r, DynamicsCollider::Kind::SphereCollidee); }},
        {"[BeginClippingPlane]", [](Reader& r, const Line&) { openCollider(r, DynamicsCollider::Kind::ClippingPlane); }},
        {"ID", [](Reader& r, const Line& l) { r.collider.id = r.integer(l); }},
        {"Point", [](Reader& r, const Line& l) { r.collider.point = r.vec3(l); }},
        {"End", [](Reader& r, const Line& l) { r.collider.end = r.vec3(l); }},
        {"Centre", [](Reader& r, const Line& l) { r.collider.centre = r.vec3(l); }},
        {"Normal", [](Reader& r, const Line& l) { r.collider.normal = r.vec3(l); }},
        {"Radius", [](Reader& r, const Line& l) { r.collider.radius = r.number(l); }},
        {"File", [](Reader& r, const Line& l) { r.collider.file = Reader::text(l); }},
        {"SurfaceType", [](Reader& r, const Line& l) { r.collider.surfaceType = Reader::text(l); }},
    };
    return table;
}

#undef CAR_NUMBER
#undef CONTACT_NUMBER
#undef WHEEL_NUMBER

// Every other end line closes a collider, whatever collider kind it names; met outside a
// collider block it still appends the record and starts a fresh one.
void endCollider(Reader& r) {
    // The kind appended is the one set by the begin line. Inside a block the record is not cleared
    // here, because openCollider does that for the next one.
    r.result.colliders.push_back(r.collider);
    if (r.block == Block::Collider)
        r.block = Block::None;
    else
        r.collider = DynamicsCollider{};
}

}  // namespace

// Keys must match in exact case. A contact, wheel or airfoil still open when the text ends is not
// in the result, since records are appended at their end lines.
CarDynamics parseCarDynamics(std::string_view text, const std::string& fileName) {
    const auto& table = handlers();
    Reader reader{fileName, {}, Block::None, {}, {}, {}, {}};
    Line line;
    std::vector<std::string_view> words;
    core::forEachLine(text, [&](std::string_view raw, int number) {
        // The words vector is declared outside the loop and reused, which saves an allocation per
        // line.
        core::splitWords(withoutComment(raw), words);
        if (words.empty())
            return;
        line.key = words.front();
        line.values.assign(words.begin() + 1, words.end());
        line.number = number;
        // The table comes first because it also holds end lines with a handler of their own, such
        // as [EndWheel]. An end line it lacks, such as [EndMeshCollider], falls through to the
        // prefix test.
        if (const auto handler = table.find(line.key); handler != table.end())
            handler->second(reader, line);
        else if (line.key.starts_with("[End"))
            endCollider(reader);
        else
            reader.fail(line, "unknown key");
    });
    // A member of a local object is not moved automatically on return; std::move spares a copy of
    // the lists.
    return std::move(reader.result);
}

}  // namespace assets
