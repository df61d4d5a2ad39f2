// Monitor records, the monitor queries and change detection on re-enumeration.
#include "core_fixture.h"

#include <cstring>

namespace {

// Builds one output with two video modes, the larger being current, at height 0. Its gamma ramp
// has 256 entries of id * 100, so a ramp filled with 200 can be traced to output 2.
FakeMonitorSetup fakeOutput(int id, const char* name, int widthMM, int heightMM, int xpos) {
    return {id,
            name,
            widthMM,
            heightMM,
            xpos,
            0,
            {{1024, 768, 8, 8, 8, 60}, {640, 480, 8, 8, 8, 60}},
            {1024, 768, 8, 8, 8, 60},
            std::vector<unsigned short>(256, static_cast<unsigned short>(id * 100))};
}

// One monitor event as the application saw it, with what it could observe during the call.
struct MonitorEvent {
    TovuMonitor* monitor;
    int event;
    std::string name;            // the record is intact during the call
    int countDuringCall;         // the new list is already in place
    TovuMonitor* windowMonitor;  // the watched window's monitor during the call
};

// File-scope state, because the monitor callback is a plain function with no user data. The
// fixture resets both variables for each test.
std::vector<MonitorEvent> monitorEvents;
TovuWindow* watchedWindow = nullptr;

// Queries the library from inside the callback to capture what an application would see at that
// moment. The name is copied, so later checks need not read a record that has left the list; the
// monitor pointer is kept for comparison.
void recordMonitorEvent(TovuMonitor* monitor, int event) {
    int count = 0;
    tovuGetMonitors(&count);
    monitorEvents.push_back({monitor, event, tovuGetMonitorName(monitor), count,
                             watchedWindow ? tovuGetWindowMonitor(watchedWindow) : nullptr});
}

void otherMonitorCallback(TovuMonitor*, int) {}

std::vector<TovuMonitor*> currentMonitors() {
    int count = 0;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    // With an empty list the count is 0, both ends coincide and the result is an empty vector.
    return std::vector<TovuMonitor*>(monitors, monitors + count);
}

class MonitorTest : public CoreTest {
protected:
    // The outputs have to be in place before tovuInit enumerates them. A test that empties the
    // list calls this again before it initializes anew.
    void configureFake() override {
        fake.monitors = {fakeOutput(1, "Left", 520, 290, 0),
                         fakeOutput(2, "Right", 600, 340, 1920)};
    }
    void SetUp() override {
        CoreTest::SetUp();
        monitorEvents.clear();
        watchedWindow = nullptr;
        // Registered only after the base setup, so the events recorded are those of later changes
        // and not of the first enumeration.
        tovuSetMonitorCallback(recordMonitorEvent);
    }
    void TearDown() override {
        // Cleared before the base teardown, so that a late monitor event could not query a window
        // that is gone.
        watchedWindow = nullptr;
        CoreTest::TearDown();
    }
    // Replaces the fake's outputs by those with the given ids and reports a change.
    void replug(std::initializer_list<int> ids) {
        // The new outputs get names like "Monitor 1" even for ids 1 and 2. A record still called
        // "Left" is thus a carried one and not a fresh one.
        std::vector<FakeMonitorSetup> outputs;
        for (int id : ids)
            outputs.push_back(
                fakeOutput(id, ("Monitor " + std::to_string(id)).c_str(), 100, 100, 0));
        fake.monitors = outputs;
        // Events are delivered before this returns, so tests can inspect monitorEvents right after
        // replug.
        _tovuInputMonitorChange();
    }
};

TEST_F(MonitorTest, QueriesAnswerFromTheRecordsAndTheBackend) {
    int count = -1;
    TovuMonitor** monitors = tovuGetMonitors(&count);
    ASSERT_EQ(count, 2);
    // The primary monitor is the first entry of the list.
    EXPECT_EQ(tovuGetPrimaryMonitor(), monitors[0]);
    EXPECT_STREQ(tovuGetMonitorName(monitors[0]), "Left");
    EXPECT_STREQ(tovuGetMonitorName(monitors[1]), "Right");

    int x = -1, y = -1;
    tovuGetMonitorPos(monitors[1], &x, &y);
    EXPECT_EQ(x, 1920);
    EXPECT_EQ(y, 0);

    // Null outputs reach the backend as nulls, the other one is still filled.
    x = -1;
    tovuGetMonitorPos(monitors[1], &x, nullptr);
    EXPECT_EQ(x, 1920);
    // Both position queries went to the backend, the one with a null output included.
    EXPECT_EQ(fakeCalls("GetMonitorPos"), 2);

    struct SizeCase {
        bool wantWidth, wantHeight;
    };
    // Runs the four combinations of wanted and null outputs. A wanted one must become 600 or 340,
    // and a null one must not be written through.
    for (SizeCase c : {SizeCase{true, true}, SizeCase{true, false}, SizeCase{false, true},
                       SizeCase{false, false}}) {
        int width = -1, height = -1;
        tovuGetMonitorPhysicalSize(monitors[1], c.wantWidth ? &width : nullptr,
                                   c.wantHeight ? &height : nullptr);
        EXPECT_EQ(width, c.wantWidth ? 600 : -1);
        EXPECT_EQ(height, c.wantHeight ? 340 : -1);
    }
    EXPECT_TRUE(reportedNothing());
}

TEST_F(MonitorTest, AllocatedRecordOwnsACopyOfItsName) {
    char name[] = "Scratch";
    TovuMonitor* monitor = _tovuAllocMonitor(name, 10, 20);
    // Both words have seven letters, so the new text fits the eight-byte array. Had the record
    // kept the pointer, its name would change too.
    std::strcpy(name, "Changed");
    EXPECT_STREQ(monitor->name, "Scratch");
    EXPECT_EQ(monitor->widthMM, 10);
    EXPECT_EQ(monitor->heightMM, 20);
    EXPECT_EQ(monitor->modes, nullptr);
    EXPECT_EQ(monitor->savedRamp.size, 0u);
    EXPECT_EQ(monitor->fake.id, 0);
    _tovuFreeMonitor(monitor);

    // Null record and null array are accepted.
    _tovuFreeMonitor(nullptr);
    _tovuFreeMonitors(nullptr, 0);
    // Slot 0 stays null from the zeroed allocation, so freeing has to step over an empty slot to
    // reach the record in slot 1.
    auto** array = static_cast<TovuMonitor**>(_tovuCalloc(2, sizeof(TovuMonitor*)));
    array[1] = _tovuAllocMonitor("Second", 1, 1);
    _tovuFreeMonitors(array, 2);
}

TEST_F(MonitorTest, SetterReturnsThePreviousCallbackAndTerminationClearsIt) {
    EXPECT_EQ(tovuSetMonitorCallback(otherMonitorCallback), recordMonitorEvent);
    EXPECT_EQ(tovuSetMonitorCallback(nullptr), otherMonitorCallback);
    EXPECT_EQ(tovuSetMonitorCallback(recordMonitorEvent), nullptr);

    tovuTerminate();
    // Starts the library again, both to see that the callback is gone and to leave it initialized
    // as the setup did.
    ASSERT_TRUE(tovuInit());
    EXPECT_EQ(tovuSetMonitorCallback(nullptr), nullptr);
}

TEST_F(MonitorTest, UnchangedSetReportsNothingAndKeepsEveryRecord) {
    std::vector<TovuMonitor*> before = currentMonitors();
    int modeCount = 0;
    // Queries the modes and changes the gamma first, so that both records own data which
    // re-enumeration could lose.
    const TovuVidMode* modes = tovuGetVideoModes(before[0], &modeCount);
    tovuSetGamma(before[1], 2.0f);
    const unsigned short* savedRed = before[1]->savedRamp.red;
    ASSERT_NE(savedRed, nullptr);

    // Same ids but new names: outputs are matched by id, so the old records must be carried over
    // with their mode arrays and saved ramps at the same addresses.
    replug({1, 2});

    EXPECT_TRUE(monitorEvents.empty());
    EXPECT_EQ(currentMonitors(), before);
    EXPECT_EQ(before[0]->modes, modes);
    EXPECT_EQ(before[0]->modeCount, modeCount);
    EXPECT_EQ(before[1]->savedRamp.red, savedRed);
    EXPECT_EQ(before[1]->savedRamp.size, 256u);
    // The carried record keeps its own name, not that of the fresh duplicate.
    EXPECT_STREQ(tovuGetMonitorName(before[0]), "Left");

    // The saved ramp survives to termination and is written back there.
    fake.calls.clear();
    tovuTerminate();
    // One write only, because the gamma of just the second monitor was changed.
    EXPECT_EQ(fakeCalls("SetGammaRamp"), 1);
    ASSERT_EQ(fake.setRamps.back().size, 256u);
    // 200 is 2 * 100, the original ramp of output 2 from fakeOutput, so the original and not the
    // gamma 2.0 ramp is written back.
    EXPECT_EQ(fake.setRamps.back().red[0], 200);
    EXPECT_EQ(fake.setRamps.back().blue[255], 200);
    ASSERT_TRUE(tovuInit());
    EXPECT_TRUE(reportedNothing());
}

// The records keep their identity while their places follow the backend's new list, so the primary
// monitor changes although nothing was connected or disconnected.
TEST_F(MonitorTest, CarriedRecordsFollowTheNewOrder) {
    std::vector<TovuMonitor*> before = currentMonitors();
    replug({2, 1});
    EXPECT_TRUE(monitorEvents.empty());
    EXPECT_EQ(currentMonitors(), (std::vector<TovuMonitor*>{before[1], before[0]}));
    EXPECT_EQ(tovuGetPrimaryMonitor(), before[1]);
}

TEST_F(MonitorTest, ReplacedMonitorIsDisconnectedBeforeTheNewOneConnects) {
    std::vector<TovuMonitor*> before = currentMonitors();
    // Output 1 stays, 2 goes and 3 arrives, which gives one event of each kind and none for the
    // carried record.
    replug({1, 3});

    std::vector<TovuMonitor*> after = currentMonitors();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    ASSERT_EQ(monitorEvents.size(), 2u);
    EXPECT_EQ(monitorEvents[0].monitor, before[1]);
    EXPECT_EQ(monitorEvents[0].event, TOVU_DISCONNECTED);
    // The dropped record is still readable during its own disconnection event.
    EXPECT_EQ(monitorEvents[0].name, "Right");
    EXPECT_EQ(monitorEvents[0].countDuringCall, 2);
    EXPECT_EQ(monitorEvents[1].monitor, after[1]);
    EXPECT_EQ(monitorEvents[1].event, TOVU_CONNECTED);
    EXPECT_EQ(monitorEvents[1].name, "Monitor 3");
    EXPECT_TRUE(reportedNothing());
}

// With both outputs replaced there are four events: the two old records in their old order, then
// the two new ones in their new order.
TEST_F(MonitorTest, AllDisconnectionsComeFirstEachInListOrder) {
    std::vector<TovuMonitor*> before = currentMonitors();
    replug({4, 5});

    std::vector<TovuMonitor*> after = currentMonitors();
    ASSERT_EQ(after.size(), 2u);
    ASSERT_EQ(monitorEvents.size(), 4u);
    const std::pair<TovuMonitor*, int> expected[] = {{before[0], TOVU_DISCONNECTED},
                                                     {before[1], TOVU_DISCONNECTED},
                                                     {after[0], TOVU_CONNECTED},
                                                     {after[1], TOVU_CONNECTED}};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(monitorEvents[i].monitor, expected[i].first) << "event " << i;
        EXPECT_EQ(monitorEvents[i].event, expected[i].second) << "event " << i;
    }
}

TEST_F(MonitorTest, EmptyReEnumerationDisconnectsEverything) {
    std::vector<TovuMonitor*> before = currentMonitors();
    tovuSetGamma(before[0], 1.5f);
    // Changing the gamma has already logged a ramp write, which must not count in the check after
    // termination.
    fake.calls.clear();

    replug({});

    ASSERT_EQ(monitorEvents.size(), 2u);
    EXPECT_EQ(monitorEvents[0].monitor, before[0]);
    EXPECT_EQ(monitorEvents[1].monitor, before[1]);
    // The old list had two entries, so 0 shows that the new list was installed before the
    // disconnection was reported.
    EXPECT_EQ(monitorEvents[0].countDuringCall, 0);
    EXPECT_EQ(tovuGetPrimaryMonitor(), nullptr);
    int count = -1;
    tovuGetMonitors(&count);
    EXPECT_EQ(count, 0);

    // The dropped record's saved ramp is discarded, not written back.
    tovuTerminate();
    EXPECT_EQ(fakeCalls("SetGammaRamp"), 0);
    // The fake still lists no outputs after the empty replug, so the original two are put back for
    // the next initialization to find.
    configureFake();
    ASSERT_TRUE(tovuInit());
}

TEST_F(MonitorTest, FullScreenWindowLosesItsMonitorBeforeTheCallback) {
    std::vector<TovuMonitor*> before = currentMonitors();
    TovuWindow* fullScreen = tovuCreateWindow(640, 480, "full", before[1], nullptr);
    // A second window on the monitor that stays. It must keep its monitor when the other window
    // loses its own.
    TovuWindow* other = tovuCreateWindow(640, 480, "other", before[0], nullptr);
    ASSERT_NE(fullScreen, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(tovuGetWindowMonitor(fullScreen), before[1]);
    // Must be set before the change; with no watched window the recorder stores null too and the
    // check below would say nothing.
    watchedWindow = fullScreen;

    replug({1});

    ASSERT_EQ(monitorEvents.size(), 1u);
    EXPECT_EQ(monitorEvents[0].event, TOVU_DISCONNECTED);
    // Already null inside the callback, so an application reacting to the event does not see the
    // window on a departing monitor.
    EXPECT_EQ(monitorEvents[0].windowMonitor, nullptr);
    EXPECT_EQ(tovuGetWindowMonitor(fullScreen), nullptr);
    EXPECT_EQ(tovuGetWindowMonitor(other), before[0]);
    EXPECT_TRUE(reportedNothing());
}

TEST_F(MonitorTest, NoCallbackStillUpdatesTheList) {
    tovuSetMonitorCallback(nullptr);
    // No event can show the change here, so the name of the primary monitor has to prove that the
    // list was replaced.
    replug({3});
    EXPECT_TRUE(monitorEvents.empty());
    EXPECT_STREQ(tovuGetMonitorName(tovuGetPrimaryMonitor()), "Monitor 3");
}

TEST_F(MonitorTest, OldRecordIsNeverTakenTwice) {
    // A backend listing one output twice must not leave one record owned by two array slots.
    std::vector<TovuMonitor*> before = currentMonitors();
    replug({1, 1});
    std::vector<TovuMonitor*> after = currentMonitors();
    ASSERT_EQ(after.size(), 2u);
    // The first of the two entries with id 1 takes the old record. The second finds it taken and
    // keeps its fresh one, which is then reported as connected, while output 2 is reported as
    // gone.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[0]);
    ASSERT_EQ(monitorEvents.size(), 2u);
    EXPECT_EQ(monitorEvents[0].monitor, before[1]);
    EXPECT_EQ(monitorEvents[0].event, TOVU_DISCONNECTED);
    EXPECT_EQ(monitorEvents[1].monitor, after[1]);
    EXPECT_EQ(monitorEvents[1].event, TOVU_CONNECTED);
}

}  // namespace
