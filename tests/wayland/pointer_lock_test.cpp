// The disabled cursor on headless weston with the project's input module, which injects
// relative motion exactly, fractions included, and answers once weston has taken each motion in:
// the virtual position adds up every motion the locked pointer reports, from the first on.
#include <vector>

#include "wayland/seat_fixture.h"

// The backend's round trip: every request sent so far has been handled by the compositor.
bool _tovuWaylandRoundtrip(void);

namespace {

struct Position {
    double x, y;
    bool operator==(const Position& other) const { return x == other.x && y == other.y; }
};
std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

std::vector<Position> positions;
void onCursorPos(TovuWindow*, double x, double y) {
    positions.push_back({x, y});
}

class WaylandPointerLock : public WaylandSeat {
protected:
    void SetUp() override {
        WaylandSeat::SetUp();
        if (HasFatalFailure()) return;
        positions.clear();
        tovuSetCursorPosCallback(window_, onCursorPos);
        // The window is on screen once weston has drawn its first frame.
        ASSERT_TRUE(eventually([&] { return input().moveOver(kTitle, 100, 80); }, 10))
            << input().lastError();
        ASSERT_TRUE(eventually([] { return !positions.empty(); }, 10));
        // weston locks the pointer only for a surface activated by a click.
        ASSERT_TRUE(input().click(BTN_LEFT));
    }

    Position cursor() {
        Position p{};
        tovuGetCursorPos(window_, &p.x, &p.y);
        return p;
    }
    // Relative motion, and what the window reports of it once it has come.
    std::vector<Position> relative(double dx, double dy) {
        positions.clear();
        EXPECT_TRUE(input().moveBy(dx, dy)) << input().lastError();
        // Every event weston sent before this answer has been read once the round trip is over.
        EXPECT_TRUE(input().command("sync"));
        for (int i = 0; i < 5; i++) tovuPollEvents();
        return positions;
    }
};

TEST_F(WaylandPointerLock, RelativeMotionAddsUpToTheVirtualPosition) {
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    // weston reads the module's commands and the library's requests in no fixed order: the
    // relative pointer is known to it before the first motion.
    ASSERT_TRUE(_tovuWaylandRoundtrip());
    EXPECT_EQ(cursor(), (Position{100, 80}));

    struct Step {
        double dx, dy;
        Position reported;
    };
    // Fractions in steps of 1/256, which the wire carries exactly.
    const Step steps[] = {
        {1.5, -2.25, {101.5, 77.75}},
        {-10, 4, {91.5, 81.75}},
        {0.00390625, 0, {91.50390625, 81.75}},
        {-200, -300, {-108.49609375, -218.25}},  // far outside the window: unbounded
    };
    for (const Step& step : steps) {
        EXPECT_EQ(relative(step.dx, step.dy), std::vector<Position>{step.reported})
            << step.dx << " " << step.dy;
        EXPECT_EQ(cursor(), step.reported);
    }
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

// Accelerated motion moves the virtual position outside raw mode, the device's own motion in
// it; the mode can change while the cursor is disabled.
TEST_F(WaylandPointerLock, RawMotionIsTheUnacceleratedMotion) {
    ASSERT_TRUE(tovuRawMouseMotionSupported());
    tovuSetInputMode(window_, TOVU_CURSOR, TOVU_CURSOR_DISABLED);
    ASSERT_TRUE(_tovuWaylandRoundtrip());
    struct Step {
        bool raw;
        double dx, dy, dxUnaccel, dyUnaccel;
        Position reported;
    };
    const Step steps[] = {
        {false, 8, -4, 2, -1, {108, 76}},
        {true, 8, -4, 2, -1, {110, 75}},
        {true, -12.5, 30, -3.25, 7.5, {106.75, 82.5}},
        {false, -12.5, 30, -3.25, 7.5, {94.25, 112.5}},
    };
    for (const Step& step : steps) {
        tovuSetInputMode(window_, TOVU_RAW_MOUSE_MOTION, step.raw);
        positions.clear();
        ASSERT_TRUE(input().moveBy(step.dx, step.dy, step.dxUnaccel, step.dyUnaccel))
            << input().lastError();
        ASSERT_TRUE(input().command("sync"));
        for (int i = 0; i < 5; i++) tovuPollEvents();
        EXPECT_EQ(positions, std::vector<Position>{step.reported}) << step.raw;
    }
    EXPECT_EQ(describeErrors(reportedErrorsStartingWith("Wayland")), "");
}

}  // namespace
