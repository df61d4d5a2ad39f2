// Cursor objects on the fake backend.
#include "core_fixture.h"

namespace {

using Calls = std::vector<std::string>;

class CursorTest : public CoreTest {
protected:
    // Walks the library's own list, so it counts records the core keeps, not calls the backend
    // saw.
    static int cursorCount() {
        int count = 0;
        for (TovuCursor* c = _tovu.cursorListHead; c; c = c->next) count++;
        return count;
    }
};

// Room for a 4x4 image at four bytes a pixel, 64 bytes in all.
unsigned char pixels[4 * 4 * 4] = {};

TEST_F(CursorTest, ImageCursorIsLinkedNewestFirst) {
    const TovuImage image{4, 4, pixels};
    TovuCursor* first = tovuCreateCursor(&image, 0, 0);
    // On a 4x4 image (3, 3) is the last valid hotspot; the rejection table below tries 4 on each
    // axis.
    TovuCursor* second = tovuCreateCursor(&image, 3, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(_tovu.cursorListHead, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(fake.calls, (Calls{"CreateCursor", "CreateCursor"}));
    EXPECT_TRUE(reportedNothing());
}

TEST_F(CursorTest, InvalidImagesAndHotspotsAreRejectedBeforeTheBackend) {
    const struct {
        TovuImage image;
        // When set, the call gets a null image pointer instead of this row's image.
        bool null;
        int xhot, yhot;
        const char* description;
    } cases[] = {
        {{4, 4, pixels}, true, 0, 0, "Invalid image"},
        {{4, 4, nullptr}, false, 0, 0, "Invalid image"},
        {{0, 4, pixels}, false, 0, 0, "Invalid image dimensions"},
        {{4, 0, pixels}, false, 0, 0, "Invalid image dimensions"},
        {{-4, 4, pixels}, false, 0, 0, "Invalid image dimensions"},
        {{4, -1, pixels}, false, 0, 0, "Invalid image dimensions"},
        {{4, 4, pixels}, false, -1, 0, "Invalid cursor hotspot"},
        {{4, 4, pixels}, false, 0, -1, "Invalid cursor hotspot"},
        {{4, 4, pixels}, false, 4, 0, "Invalid cursor hotspot"},
        {{4, 4, pixels}, false, 0, 4, "Invalid cursor hotspot"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tovuCreateCursor(c.null ? nullptr : &c.image, c.xhot, c.yhot), nullptr);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_VALUE, c.description))
            << c.image.width << "x" << c.image.height << " hot " << c.xhot << "," << c.yhot;
    }
    // Checked after all rows: a rejected request neither reaches the backend nor leaves a record
    // in the list.
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(_tovu.cursorListHead, nullptr);
}

TEST_F(CursorTest, EveryStandardShapeAndNothingElse) {
    // The loop relies on the shape constants being consecutive. The fake logs the shape counted
    // from 0, so ten shapes end with 9.
    for (int shape = TOVU_ARROW_CURSOR; shape <= TOVU_NOT_ALLOWED_CURSOR; shape++)
        EXPECT_NE(tovuCreateStandardCursor(shape), nullptr) << shape;
    EXPECT_EQ(fakeCalls("CreateStandardCursor:"), 10);
    EXPECT_EQ(fake.calls.back(), "CreateStandardCursor:9");
    fake.calls.clear();

    // One step outside each end of the range, zero, and a cursor constant that is not a shape.
    for (int shape : {TOVU_ARROW_CURSOR - 1, TOVU_NOT_ALLOWED_CURSOR + 1, 0, TOVU_CURSOR_NORMAL}) {
        EXPECT_EQ(tovuCreateStandardCursor(shape), nullptr);
        EXPECT_TRUE(reportedOnly(TOVU_INVALID_ENUM, "Invalid standard cursor"))
            << "0x" << std::hex << shape;
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(cursorCount(), 10);
}

TEST_F(CursorTest, FailedBackendCreationLeavesNoRecord) {
    // A cursor made beforehand shows that undoing a failed creation unlinks only the failed
    // record.
    TovuCursor* kept = tovuCreateStandardCursor(TOVU_HAND_CURSOR);
    fake.createCursorFails = true;
    fake.calls.clear();
    const TovuImage image{4, 4, pixels};
    EXPECT_EQ(tovuCreateCursor(&image, 1, 1), nullptr);
    EXPECT_EQ(tovuCreateStandardCursor(TOVU_IBEAM_CURSOR), nullptr);
    // The ordinary destroy path ran, on a cursor the backend never made.
    EXPECT_EQ(fake.calls, (Calls{"CreateCursor", "DestroyCursor:0", "CreateStandardCursor:1",
                                 "DestroyCursor:0"}));
    EXPECT_EQ(_tovu.cursorListHead, kept);
    EXPECT_EQ(kept->next, nullptr);
}

TEST_F(CursorTest, DestroyingACursorSetOnTwoWindowsResetsBoth) {
    TovuWindow* a = tovuCreateWindow(64, 48, "a", nullptr, nullptr);
    TovuWindow* b = tovuCreateWindow(64, 48, "b", nullptr, nullptr);
    TovuWindow* c = tovuCreateWindow(64, 48, "c", nullptr, nullptr);
    TovuCursor* older = tovuCreateStandardCursor(TOVU_ARROW_CURSOR);
    TovuCursor* shared = tovuCreateStandardCursor(TOVU_CROSSHAIR_CURSOR);
    TovuCursor* newer = tovuCreateStandardCursor(TOVU_HAND_CURSOR);
    // The shared cursor goes on the first and third windows, with a different one on the window
    // between, so the reset has to pass over a window and carry on. The list runs newest first, so
    // w3 is reset before w1.
    tovuSetCursor(a, shared);
    tovuSetCursor(c, shared);
    tovuSetCursor(b, older);
    EXPECT_EQ(a->cursor, shared);
    fake.calls.clear();

    tovuDestroyCursor(shared);
    // The windows go back to the default before the native cursor disappears.
    EXPECT_EQ(fake.calls, (Calls{"SetCursor:w3:null", "SetCursor:w1:null", "DestroyCursor:2"}));
    EXPECT_EQ(a->cursor, nullptr);
    EXPECT_EQ(c->cursor, nullptr);
    EXPECT_EQ(b->cursor, older);
    // The destroyed cursor was in the middle of the list, so its neighbours must now be joined.
    EXPECT_EQ(_tovu.cursorListHead, newer);
    EXPECT_EQ(newer->next, older);

    fake.calls.clear();
    // Destroying null does nothing and is not an error.
    tovuDestroyCursor(nullptr);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(reportedNothing());
}

TEST_F(CursorTest, TerminationDestroysCursorsAfterWindows) {
    TovuWindow* window = tovuCreateWindow(64, 48, "a", nullptr, nullptr);
    tovuSetCursor(window, tovuCreateStandardCursor(TOVU_ARROW_CURSOR));
    fake.calls.clear();
    // The window still has its cursor set at this point. Since it goes first, destroying the
    // cursor finds no window to reset and no SetCursor is logged.
    tovuTerminate();
    EXPECT_EQ(callsWith({"DestroyWindow", "DestroyCursor", "SetCursor"}),
              (Calls{"DestroyWindow:w1", "DestroyCursor:1"}));
    // Starts the library again so that the fixture's TearDown finds it as it does after other
    // tests.
    ASSERT_TRUE(tovuInit());
}

}  // namespace
