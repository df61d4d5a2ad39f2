// Gamepads: mapping lines in the community database's text format, the standard layout
// evaluated through them, joystick identities and hats, and connection events.
#include "internal.h"

#include <cmath>
#include <cstring>

namespace {

#if defined(_WIN32)
// Turns text mapping lines into table entries and uses them to translate a joystick's raw buttons,
// axes and hats into one standard gamepad state. tovuUpdateGamepadMappings splits the text, has
// each line parsed, and keeps usable results in a fixed-size table hashed by GUID; a state query
// then takes a view from the backend, finds its mapping and evaluates it. Connections follow a
// separate path: changes are recorded per slot, and a later delivery step compares them with what
// the application was told and calls its callback. Both share _tovu.gamepads, whose table is
// absent until the first update.
constexpr const char* kPlatformName = "Windows";
#else
constexpr const char* kPlatformName = "Linux";
#endif

// Reports the error itself, so callers only have to return their own failure value.
bool validJoystick(int jid) {
    if (jid >= 0 && jid <= TOVU_JOYSTICK_LAST) return true;
    _tovuInputError(TOVU_INVALID_ENUM, "Invalid joystick");
    return false;
}

// ---- parsing ----------------------------------------------------------------------------

// The standard layout's field names, in TovuGamepadState order.
constexpr const char* kButtonFields[kTovuGamepadButtons] = {
    "a",     "b",         "x",          "y",    "leftshoulder", "rightshoulder", "back",  "start",
    "guide", "leftstick", "rightstick", "dpup", "dpright",      "dpdown",        "dpleft"};
constexpr const char* kAxisFields[kTovuGamepadAxes] = {"leftx",  "lefty",       "rightx",
                                                       "righty", "lefttrigger", "righttrigger"};

// A piece of the caller's text, not terminated and not owned: it is usable only while that text
// lives.
struct Span {
    const char* text;
    size_t length;

    bool is(const char* word) const {
        // The lengths are compared first, so memcmp stays inside the span and a mere prefix does
        // not match.
        return strlen(word) == length && memcmp(text, word, length) == 0;
    }
};

// Reads a decimal number of at most 255 starting at text[*at]; false when there is none.
bool readSmallNumber(Span value, size_t* at, unsigned* number) {
    const size_t start = *at;
    unsigned result = 0;
    while (*at < value.length && value.text[*at] >= '0' && value.text[*at] <= '9') {
        result = result * 10 + static_cast<unsigned>(value.text[*at] - '0');
        // Checked after each digit, so the sum cannot overflow and the result fits the uint8_t
        // fields: "255" passes, while "256" fails at its last digit.
        if (result > 255) return false;
        (*at)++;
    }
    *number = result;
    return *at > start;
}

// A source: [+|-](bN | aN[~] | hN.M). Half ranges and inversion only for axes.
bool parseSource(Span value, TovuGamepadSource* source) {
    *source = TovuGamepadSource{};
    size_t at = 0;
    if (at < value.length && (value.text[at] == '+' || value.text[at] == '-')) {
        source->range = value.text[at] == '+' ? TOVU_RANGE_POSITIVE : TOVU_RANGE_NEGATIVE;
        at++;
    }
    // A lone sign, or an empty value as in "a:", ends here.
    if (at >= value.length) return false;
    const char kind = value.text[at++];
    unsigned number = 0;
    if (!readSmallNumber(value, &at, &number)) return false;
    source->index = static_cast<uint8_t>(number);
    if (kind == 'b') {
        source->type = TOVU_SOURCE_BUTTON;
        // A button has no halves, so "+b3" is refused rather than read as "b3".
        if (source->range != TOVU_RANGE_FULL) return false;
    } else if (kind == 'h') {
        source->type = TOVU_SOURCE_HAT;
        if (source->range != TOVU_RANGE_FULL) return false;
        if (at >= value.length || value.text[at++] != '.') return false;
        unsigned bits = 0;
        // The bits form a mask of four directions, so 1 to 15 is accepted; zero could not match a
        // hat position. "h0.4" gives index 0 and mask 4.
        if (!readSmallNumber(value, &at, &bits) || bits == 0 || bits > 15) return false;
        source->hatBits = static_cast<uint8_t>(bits);
    } else if (kind == 'a') {
        source->type = TOVU_SOURCE_AXIS;
        if (at < value.length && value.text[at] == '~') {
            source->inverted = 1;
            at++;
        }
    } else {
        return false;
    }
    // Leftover characters make the source malformed: "b1x" fails here although "b1" was read.
    return at == value.length;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The next comma-separated field of the line from *at on; false at the line's end.
bool nextField(const char* line, size_t length, size_t* at, Span* field) {
    // A position equal to the length still yields one last empty field, which is what follows a
    // trailing comma. For "a,b" the fields start at 0 and 2, then the position becomes 4, past the
    // length of 3, and the walk ends.
    if (*at > length) return false;
    const char* start = line + *at;
    const void* comma = memchr(start, ',', length - *at);
    const size_t fieldLength =
        comma ? static_cast<size_t>(static_cast<const char*>(comma) - start) : length - *at;
    *field = Span{start, fieldLength};
    *at += fieldLength + 1;
    return true;
}

// ---- the table --------------------------------------------------------------------------

unsigned int hashGuid(const char* guid) {
    // FNV-1a over the 32 digits.
    uint32_t hash = 2166136261u;
    // Reads exactly 32 bytes whatever they hold, so the caller must pass a GUID of at least that
    // length.
    for (size_t i = 0; i < kTovuGuidLength; i++) {
        hash ^= static_cast<unsigned char>(guid[i]);
        hash *= 16777619u;
    }
    return hash % kTovuMappingBuckets;
}

TovuGamepadMapping* findMapping(const char* guid) {
    TovuGamepadLibrary& pads = _tovu.gamepads;
    if (!pads.mappings || !guid) return nullptr;
    // Links are stored as index plus one so that zeroed memory means an empty bucket; hence the
    // "entry - 1" at each use.
    for (int entry = pads.buckets[hashGuid(guid)]; entry;
         entry = pads.mappings[entry - 1].nextInBucket) {
        TovuGamepadMapping* mapping = &pads.mappings[entry - 1];
        // The terminator is compared as well, so a longer string with the same first 32 characters
        // does not match. Parsed GUIDs are stored in lower case, and the comparison is exact, so
        // the GUID looked up has to be in lower case too.
        if (memcmp(mapping->guid, guid, kTovuGuidLength + 1) == 0) return mapping;
    }
    return nullptr;
}

void unlinkMapping(int index) {
    TovuGamepadLibrary& pads = _tovu.gamepads;
    // Walks the links themselves rather than the entries, so removing the bucket's first mapping
    // needs no special case. The bucket comes from the GUID still in the slot, which is why this
    // must run before the slot is overwritten.
    int* link = &pads.buckets[hashGuid(pads.mappings[index].guid)];
    while (*link && *link != index + 1) link = &pads.mappings[*link - 1].nextInBucket;
    if (*link) *link = pads.mappings[index].nextInBucket;
}

void keepMapping(const TovuGamepadMapping& parsed) {
    TovuGamepadLibrary& pads = _tovu.gamepads;
    if (TovuGamepadMapping* existing = findMapping(parsed.guid)) {
        // The same GUID hashes to the same bucket, so the entry stays where it is in the chain.
        // The parsed copy carries a link of 0, which would cut off the mappings behind it if the
        // old link were not put back.
        const int next = existing->nextInBucket;
        *existing = parsed;
        existing->nextInBucket = next;
        return;
    }
    int index;
    if (pads.mappingCount < kTovuMaxMappings) {
        index = pads.mappingCount++;
    } else {
        // Entries were filled from index 0 upwards, so a cursor that wraps from 1023 to 0 visits
        // them in order of insertion. Updating a mapping in place does not move the cursor or make
        // that entry count as newer.
        index = pads.oldestMapping;
        pads.oldestMapping = (pads.oldestMapping + 1) % kTovuMaxMappings;
        unlinkMapping(index);
    }
    TovuGamepadMapping& slot = pads.mappings[index];
    slot = parsed;
    int& bucket = pads.buckets[hashGuid(slot.guid)];
    // The new mapping goes to the front of its chain; the old head has to be saved in the slot
    // before the bucket is pointed at it.
    slot.nextInBucket = bucket;
    bucket = index + 1;
}

// ---- evaluation -------------------------------------------------------------------------

// How far the source is "on", 0 to 1: a button or hat direction 0 or 1, an axis by its range.
// Sources the device does not have are off (and absent for axes: `present` false).
float sourceAmount(const TovuGamepadSource& source, const TovuJoystickView& view, bool* present) {
    *present = true;
    switch (source.type) {
        case TOVU_SOURCE_BUTTON:
            if (source.index < view.buttonCount) return view.buttons[source.index] ? 1.f : 0.f;
            break;
        case TOVU_SOURCE_HAT:
            if (source.index < view.hatCount) {
                // One shared bit is enough: a mask of 3 is on when the hat reports 1, 2 or 3.
                return (view.hats[source.index] & source.hatBits) ? 1.f : 0.f;
            }
            break;
        case TOVU_SOURCE_AXIS:
            if (source.index < view.axisCount) {
                float value = view.axes[source.index];
                // Inversion comes before the range is applied, so "-a0~" reads the half that was
                // positive on the device.
                if (source.inverted) value = -value;
                if (source.range == TOVU_RANGE_NEGATIVE) {
                    value = -value;
                } else if (source.range == TOVU_RANGE_FULL) {
                    // The whole range is squeezed into 0 to 1: a raw -0.5 becomes 0.25. Read as a
                    // negative half the same -0.5 gives 0.5, and as a positive half it is clamped
                    // to 0.
                    value = (value + 1.f) / 2.f;
                }
                return fminf(fmaxf(value, 0.f), 1.f);
            }
            break;
        default: break;
    }
    *present = false;
    return 0.f;
}

// An axis in the whole range read into the whole output range keeps its value exactly.
bool isPlainAxis(const TovuGamepadSource& source) {
    // Going through 0 to 1 and back could round small values, so such axes bypass sourceAmount
    // altogether.
    return source.type == TOVU_SOURCE_AXIS && source.range == TOVU_RANGE_FULL &&
           source.output == TOVU_RANGE_FULL;
}

const TovuGamepadMapping* mappingOf(const TovuJoystickView& view) {
    // A mapping supplied by the application wins over the driver's own layout, which is only the
    // fallback and may be null.
    if (const TovuGamepadMapping* mapping = findMapping(view.guid)) return mapping;
    return view.driverMapping;
}

void clearState(TovuGamepadState* state) {
    memset(state, 0, sizeof(*state));
    // A released trigger sits at -1, the low end of its range; zero would read as half pressed.
    // Triggers without a source, or whose device lacks that source, keep this value.
    state->axes[TOVU_GAMEPAD_AXIS_LEFT_TRIGGER] = -1.f;
    state->axes[TOVU_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1.f;
}

}  // namespace

// Returns 1 for a mapping to keep, 0 for a line with nothing to keep (blank, a comment, or for
// another platform) and -1 for a malformed one, with the cause in *reason. The line need not be
// terminated. After a failure *mapping may be partly filled, so it should be used only when the
// result is 1.
int _tovuParseGamepadMapping(const char* line, size_t length, TovuGamepadMapping* mapping,
                             const char** reason) {
    *mapping = TovuGamepadMapping{};
    *reason = "";
    while (length > 0 &&
           (line[length - 1] == '\r' || line[length - 1] == ' ' || line[length - 1] == '\t')) {
        // Without this the carriage return of a CRLF line would become part of the last field's
        // value and make its source malformed.
        length--;
    }
    size_t first = 0;
    while (first < length && (line[first] == ' ' || line[first] == '\t')) first++;
    if (first == length || line[first] == '#') return 0;
    line += first;
    length -= first;

    size_t at = 0;
    Span guid{}, name{};
    // The result can be ignored: the line is not empty here, so there is a first field, if perhaps
    // an empty one.
    nextField(line, length, &at, &guid);
    if (guid.length != kTovuGuidLength) {
        *reason = "the GUID is not 32 hexadecimal digits";
        return -1;
    }
    for (size_t i = 0; i < kTovuGuidLength; i++) {
        const char c = guid.text[i];
        if (!isHexDigit(c)) {
            *reason = "the GUID is not 32 hexadecimal digits";
            return -1;
        }
        // Folding to lower case lets two spellings of one GUID share a hash and a table entry.
        mapping->guid[i] = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (!nextField(line, length, &at, &name) || name.length == 0) {
        *reason = "the name is missing";
        return -1;
    }
    // Cut at a character boundary: back from the first byte that does not fit to the start of
    // its character (continuation bytes are 10xxxxxx).
    size_t kept = name.length;
    if (kept >= kTovuGamepadNameSize) {
        kept = kTovuGamepadNameSize - 1;
        while (kept > 0 && (static_cast<unsigned char>(name.text[kept]) & 0xC0) == 0x80) kept--;
    }
    // At most 127 bytes are copied into the zeroed record, so the terminator is already in place.
    memcpy(mapping->name, name.text, kept);

    bool otherPlatform = false;
    Span field{};
    while (nextField(line, length, &at, &field)) {
        // Empty fields are allowed, which covers the comma that commonly ends a mapping line.
        if (field.length == 0) continue;
        const void* colon = memchr(field.text, ':', field.length);
        if (!colon) {
            *reason = "a field has no ':'";
            return -1;
        }
        Span key{field.text, static_cast<size_t>(static_cast<const char*>(colon) - field.text)};
        const Span value{key.text + key.length + 1, field.length - key.length - 1};
        if (key.is("platform")) {
            // Parsing goes on for another platform's line, so a mistake in its later fields is
            // still reported; only the final result turns it away.
            otherPlatform = !value.is(kPlatformName);
            continue;
        }
        uint8_t output = TOVU_RANGE_FULL;
        if (key.length > 1 && (key.text[0] == '+' || key.text[0] == '-')) {
            // The sign before the name selects the part of the output to fill; a sign in the value
            // selects the part of the source to read. "-leftx:+a2" drives the left half of leftx
            // from the positive half of axis 2.
            output = key.text[0] == '+' ? TOVU_RANGE_POSITIVE : TOVU_RANGE_NEGATIVE;
            key = Span{key.text + 1, key.length - 1};
        }
        int button = -1, axis = -1;
        for (int b = 0; b < kTovuGamepadButtons; b++) {
            // Buttons match only without a sign, so "+a:b0" finds neither a button nor an axis and
            // is refused below.
            if (output == TOVU_RANGE_FULL && key.is(kButtonFields[b])) button = b;
        }
        for (int a = 0; a < kTovuGamepadAxes; a++) {
            if (key.is(kAxisFields[a])) axis = a;
        }
        // Fields of other layouts (paddles, touchpads, hints) are not this library's business.
        if (button < 0 && axis < 0) {
            if (output != TOVU_RANGE_FULL) {
                *reason = "a half range names no axis";
                return -1;
            }
            continue;
        }
        TovuGamepadSource source;
        if (!parseSource(value, &source)) {
            *reason = "a source is not bN, aN, +aN, -aN, aN~ or hN.M";
            return -1;
        }
        if (button >= 0) {
            // When a name occurs twice, the later field replaces the earlier one.
            mapping->buttons[button] = source;
            continue;
        }
        source.output = output;
        TovuGamepadSource* halves = mapping->axes[axis];
        // A whole-range output replaces both halves; a half replaces a whole one.
        if (output == TOVU_RANGE_FULL) {
            halves[0] = source;
            halves[1] = TovuGamepadSource{};
        } else {
            if (halves[0].type != TOVU_SOURCE_NONE && halves[0].output == TOVU_RANGE_FULL) {
                // After "leftx:a0", the field "-leftx:b3" has to drop the whole-range source as
                // well; left in slot 0 it would be evaluated alone and the new half ignored.
                halves[0] = TovuGamepadSource{};
            }
            halves[output == TOVU_RANGE_POSITIVE ? 0 : 1] = source;
        }
    }
    return otherPlatform ? 0 : 1;
}

void _tovuEvaluateGamepad(const TovuGamepadMapping* mapping, const TovuJoystickView* view,
                          TovuGamepadState* state) {
    clearState(state);
    bool present = false;
    for (int b = 0; b < kTovuGamepadButtons; b++) {
        const TovuGamepadSource& source = mapping->buttons[b];
        if (source.type == TOVU_SOURCE_NONE) continue;
        // For a whole-range axis, an amount above 0.5 means a raw value above 0: 0.2 gives 0.6 and
        // presses, while exactly 0 gives 0.5 and does not.
        state->buttons[b] =
            sourceAmount(source, *view, &present) > 0.5f ? TOVU_PRESS : TOVU_RELEASE;
    }
    for (int a = 0; a < kTovuGamepadAxes; a++) {
        const TovuGamepadSource& whole = mapping->axes[a][0];
        const TovuGamepadSource& negative = mapping->axes[a][1];
        if (isPlainAxis(whole)) {
            // If the device lacks this axis, the resting value from clearState stays.
            if (whole.index < view->axisCount) {
                float value = view->axes[whole.index];
                if (whole.inverted) value = -value;
                state->axes[a] = fminf(fmaxf(value, -1.f), 1.f);
            }
            continue;
        }
        if (whole.type != TOVU_SOURCE_NONE && whole.output == TOVU_RANGE_FULL) {
            const float amount = sourceAmount(whole, *view, &present);
            // Stretches 0 to 1 over the output's -1 to 1, so a button bound to a trigger gives -1
            // released and 1 pressed.
            if (present) state->axes[a] = amount * 2.f - 1.f;
            continue;
        }
        float value = 0.f;
        bool any = false;
        if (whole.type != TOVU_SOURCE_NONE) {
            // The halves are summed with opposite signs: with hat directions on both sides, one
            // pressed gives 1 or -1, and both together cancel to 0.
            value += sourceAmount(whole, *view, &present);
            any = any || present;
        }
        if (negative.type != TOVU_SOURCE_NONE) {
            value -= sourceAmount(negative, *view, &present);
            any = any || present;
        }
        // With neither half's source on the device, the cleared value is kept rather than
        // overwritten with 0.
        if (any) state->axes[a] = value;
    }
}

void _tovuInputJoystickConnection(int joy, bool connected) {
    if (joy < 0 || joy >= kTovuJoystickSlots) return;
    TovuJoystickConnection& slot = _tovu.gamepads.joysticks[joy];
    // Only a change from absent to present counts, so repeated reports of a connected device are
    // harmless. An unplug and replug between two deliveries leaves `present` true but moves the
    // generation, say from 3 to 4, which is how the swap is noticed.
    if (connected && !slot.present) slot.generation++;
    slot.present = connected;
}

void _tovuInitGamepads(void) {
    for (TovuJoystickConnection& slot : _tovu.gamepads.joysticks) {
        // Devices already present count as reported, so they cause no connection event later.
        slot.reported = slot.present;
        slot.reportedGeneration = slot.generation;
    }
}

// Tells the application about the difference between each slot's reported and present state. A
// device that came and went between two calls causes no event, since the slot was neither reported
// before nor present now.
void _tovuDeliverJoystickEvents(void) {
    _tovuPlatformUpdateJoystickConnections();
    for (int joy = 0; joy < kTovuJoystickSlots; joy++) {
        TovuJoystickConnection& slot = _tovu.gamepads.joysticks[joy];
        // A device replaced between two event calls is reported gone before the new one.
        if (slot.reported && (!slot.present || slot.generation != slot.reportedGeneration)) {
            // Updated before the callback runs, so a delivery started from inside it does not
            // repeat this event.
            slot.reported = false;
            if (_tovu.gamepads.callback) _tovu.gamepads.callback(joy, TOVU_DISCONNECTED);
            // The callback may have terminated the library, which clears the slots being walked.
            if (!_tovuInitialized) return;
        }
        if (!slot.reported && slot.present) {
            slot.reported = true;
            slot.reportedGeneration = slot.generation;
            if (_tovu.gamepads.callback) _tovu.gamepads.callback(joy, TOVU_CONNECTED);
            if (!_tovuInitialized) return;
        }
    }
}

// Applies the same tests as the delivery but leaves the reported state alone, so the events remain
// to be delivered.
bool _tovuJoystickConnectionsChanged(void) {
    _tovuPlatformUpdateJoystickConnections();
    for (const TovuJoystickConnection& slot : _tovu.gamepads.joysticks) {
        if (slot.reported != slot.present) return true;
        if (slot.present && slot.generation != slot.reportedGeneration) return true;
    }
    return false;
}

void _tovuTerminateGamepads(void) {
    _tovuFree(_tovu.gamepads.mappings);
    // findMapping takes a null table as having no mappings and does not look at the buckets.
    _tovu.gamepads.mappings = nullptr;
    _tovu.gamepads.mappingCount = 0;
}

// ---- the public functions ---------------------------------------------------------------

extern "C" TOVUAPI const char* tovuGetJoystickGUID(int jid) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    if (!validJoystick(jid)) return nullptr;
    TovuJoystickView view{};
    if (!_tovuPlatformGetJoystickView(jid, &view)) return nullptr;
    return view.guid;
}

extern "C" TOVUAPI const unsigned char* tovuGetJoystickHats(int jid, int* count) {
    int ignored = 0;
    // The count is zeroed before the checks, so a failing call leaves 0 rather than an old value,
    // and callers may pass null.
    if (!count) count = &ignored;
    *count = 0;
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    if (!validJoystick(jid)) return nullptr;
    TovuJoystickView view{};
    if (!_tovuPlatformGetJoystickView(jid, &view)) return nullptr;
    *count = view.hatCount;
    return view.hats;
}

extern "C" TOVUAPI TovuJoystickFun tovuSetJoystickCallback(TovuJoystickFun callback) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    const TovuJoystickFun previous = _tovu.gamepads.callback;
    _tovu.gamepads.callback = callback;
    return previous;
}

extern "C" TOVUAPI int tovuJoystickIsGamepad(int jid) {
    _TOVU_REQUIRE_INIT_OR_RETURN(TOVU_FALSE);
    if (!validJoystick(jid)) return TOVU_FALSE;
    TovuJoystickView view{};
    if (!_tovuPlatformGetJoystickView(jid, &view)) return TOVU_FALSE;
    return mappingOf(view) ? TOVU_TRUE : TOVU_FALSE;
}

extern "C" TOVUAPI const char* tovuGetGamepadName(int jid) {
    _TOVU_REQUIRE_INIT_OR_RETURN(nullptr);
    if (!validJoystick(jid)) return nullptr;
    TovuJoystickView view{};
    if (!_tovuPlatformGetJoystickView(jid, &view)) return nullptr;
    const TovuGamepadMapping* mapping = mappingOf(view);
    if (!mapping) return nullptr;
    // The driver's layout describes no particular device name here, so the joystick's own name is
    // given; a table mapping brings the name from its line.
    return mapping == view.driverMapping ? view.name : mapping->name;
}

extern "C" TOVUAPI int tovuGetGamepadState(int jid, TovuGamepadState* state) {
    // Cleared ahead of the checks, so a failed call still leaves released buttons and resting
    // axes.
    if (state) clearState(state);
    _TOVU_REQUIRE_INIT_OR_RETURN(TOVU_FALSE);
    if (!validJoystick(jid)) return TOVU_FALSE;
    if (!state) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid gamepad state");
        return TOVU_FALSE;
    }
    TovuJoystickView view{};
    if (!_tovuPlatformGetJoystickView(jid, &view)) return TOVU_FALSE;
    const TovuGamepadMapping* mapping = mappingOf(view);
    if (!mapping) return TOVU_FALSE;
    _tovuEvaluateGamepad(mapping, &view, state);
    return TOVU_TRUE;
}

extern "C" TOVUAPI int tovuUpdateGamepadMappings(const char* text) {
    _TOVU_REQUIRE_INIT_OR_RETURN(TOVU_FALSE);
    if (!text) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid gamepad mappings");
        return TOVU_FALSE;
    }
    TovuGamepadLibrary& pads = _tovu.gamepads;
    if (!pads.mappings) {
        // Allocated once at full size, so entries do not move when mappings are added; replacing
        // one still changes its contents in place.
        pads.mappings = static_cast<TovuGamepadMapping*>(
            _tovuCalloc(kTovuMaxMappings, sizeof(TovuGamepadMapping)));
        if (!pads.mappings) {
            _tovuInputError(TOVU_OUT_OF_MEMORY, "Failed to allocate the gamepad mapping table");
            return TOVU_FALSE;
        }
    }
    bool allParsed = true;
    unsigned long long lineNumber = 0;
    // The length once, then each line within what is left: a search to the terminator for
    // every line would make a large text cost its size times its line count.
    const char* line = text;
    const char* const textEnd = text + strlen(text);
    for (;;) {
        lineNumber++;
        const char* end =
            static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(textEnd - line)));
        const size_t length =
            end ? static_cast<size_t>(end - line) : static_cast<size_t>(textEnd - line);
        TovuGamepadMapping parsed;
        const char* reason = "";
        const int result = _tovuParseGamepadMapping(line, length, &parsed, &reason);
        if (result > 0) {
            // Good lines are kept even when others fail: the return value tells whether every line
            // parsed, not whether anything was stored.
            keepMapping(parsed);
        } else if (result < 0) {
            allParsed = false;
            _tovuInputError(TOVU_INVALID_VALUE, "Invalid gamepad mapping on line %llu: %s",
                            lineNumber, reason);
        }
        // Text ending in a newline yields one more, empty line, which the parser accepts as
        // nothing to keep.
        if (!end) break;
        line = end + 1;
    }
    return allParsed ? TOVU_TRUE : TOVU_FALSE;
}

extern "C" TOVUAPI int tovuSetJoystickRumble(int jid, float low, float high) {
    _TOVU_REQUIRE_INIT_OR_RETURN(TOVU_FALSE);
    if (!validJoystick(jid)) return TOVU_FALSE;
    // Written so that not-a-number fails too.
    if (!(low >= 0.f && low <= 1.f && high >= 0.f && high <= 1.f)) {
        _tovuInputError(TOVU_INVALID_VALUE, "Invalid rumble strength");
        return TOVU_FALSE;
    }
    return _tovuPlatformSetJoystickRumble(jid, low, high) ? TOVU_TRUE : TOVU_FALSE;
}
