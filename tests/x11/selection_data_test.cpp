// The display-free checks of data other clients wrote: the shape of a property value, the pair
// list of a MULTIPLE request and the chunks of an incremental transfer, each against the
// lengths and limits that make a hostile value safe to take apart.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "x11/selection_data.h"

namespace {

// Builds PropertyValue records by hand and passes them straight to the checking functions, so each
// record can contradict itself in a chosen way. The shape and pair-list tests are stateless: one
// record goes in, one verdict comes out. The incremental tests instead feed records in sequence
// into one buffer held by their fixture, so there the order of calls decides the outcome. The two
// atoms only have to differ from each other and from None.
constexpr Atom kType = 100, kOther = 101;

// Keeps count and size independent: count is what the property claims in items of the given
// format, size is how many bytes really lie behind data.
PropertyValue value(Atom type, int format, unsigned long count, const void* data, size_t size) {
    return PropertyValue{type, format, count, static_cast<const unsigned char*>(data), size};
}

TEST(PropertyShape, TypeFormatCountAndTheBytesBehindThem) {
    const long longs[4] = {1, 2, 3, 4};
    const unsigned char bytes[8] = {};
    struct Case {
        const char* name;
        PropertyValue value;
        Atom type;
        int format;
        // Both bounds are inclusive: four items pass 4 to 4 and fail 0 to 3.
        unsigned long minCount, maxCount;
        bool accepted;
    };
    // Format-32 items are stored as longs, as Xlib delivers them, so four need sizeof(longs) bytes
    // and one byte less must be refused. In the wrap-around row, with a 64-bit long, the count is
    // 2^63 + 1; times 8 bytes that wraps to exactly 8, the size given, so a check that simply
    // multiplies would accept it.
    const Case cases[] = {
        {"as asked", value(kType, 32, 4, longs, sizeof(longs)), kType, 32, 4, 4, true},
        {"any type", value(kOther, 32, 4, longs, sizeof(longs)), AnyPropertyType, 32, 0, 9, true},
        {"absent", value(None, 32, 4, longs, sizeof(longs)), AnyPropertyType, 32, 0, 9, false},
        {"another type", value(kOther, 32, 4, longs, sizeof(longs)), kType, 32, 0, 9, false},
        {"another format", value(kType, 8, 8, bytes, 8), kType, 32, 0, 9, false},
        {"16 for 32", value(kType, 16, 4, longs, sizeof(longs)), kType, 32, 0, 9, false},
        {"a format that does not exist", value(kType, 24, 1, bytes, 8), kType, 24, 0, 9, false},
        {"too few", value(kType, 32, 3, longs, sizeof(longs)), kType, 32, 4, 4, false},
        {"too many", value(kType, 32, 4, longs, sizeof(longs)), kType, 32, 0, 3, false},
        // Counts that claim more items than lie in the bytes, down to the last one.
        {"one item past the bytes", value(kType, 32, 4, longs, sizeof(longs) - 1), kType, 32, 0, 9,
         false},
        {"bytes past their block", value(kType, 8, 9, bytes, 8), kType, 8, 0, ULONG_MAX, false},
        {"a count whose size wraps around", value(kType, 32, ULONG_MAX / 2 + 2, longs, 8), kType,
         32, 0, ULONG_MAX, false},
        {"items without data", value(kType, 8, 1, nullptr, 0), kType, 8, 0, 9, false},
        {"empty is a value", value(kType, 8, 0, nullptr, 0), kType, 8, 0, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_tovuX11PropertyHasShape(c.value, c.type, c.format, c.minCount, c.maxCount),
                  c.accepted);
    }
    // Relies on the first row staying the accepted one with the values 1 to 4.
    const auto items = propertyItems<32>(cases[0].value, kType, 4, 4);
    ASSERT_TRUE(items);
    EXPECT_EQ(std::vector<long>(items->begin(), items->end()), (std::vector<long>{1, 2, 3, 4}));
    EXPECT_FALSE(propertyItems<16>(cases[0].value, kType));
}

TEST(MultiplePairList, BetweenOnePairAndTheLimit) {
    const Atom pair = 77;
    // Large enough to back the biggest count tried below, so that refusal comes from the limit and
    // not from missing bytes.
    std::vector<long> items(kMaxMultiplePairs * 2 + 2, 5);
    auto list = [&](unsigned long count, Atom type = 77, int format = 32) {
        return _tovuX11MultiplePairList(
            value(type, format, count, items.data(), count * sizeof(long)), pair);
    };
    EXPECT_FALSE(list(0));
    EXPECT_FALSE(list(1)) << "a target without a property";
    EXPECT_EQ(list(2)->size(), 2u);
    EXPECT_EQ(list(3)->size(), 3u) << "an odd item at the end is kept";
    // Sizes count atoms, not pairs: the full number of pairs plus one odd item still passes, and
    // one more atom completes a pair too many.
    EXPECT_EQ(list(kMaxMultiplePairs * 2 + 1)->size(), kMaxMultiplePairs * 2 + 1);
    EXPECT_FALSE(list(kMaxMultiplePairs * 2 + 2)) << "more pairs than the limit";
    EXPECT_FALSE(list(2, XA_ATOM)) << "another type";
    EXPECT_FALSE(_tovuX11MultiplePairList(value(pair, 8, 16, items.data(), 16), pair)) << "bytes";
}

// The members are public because the step functions in the refusal table reach them through a
// plain IncrementalChunks reference, which protected access would not allow from a derived test
// class.
class IncrementalChunks : public testing::Test {
public:
    void TearDown() override { _tovuX11ReleaseIncoming(buffer_); }
    // An empty string becomes a chunk with a real type and no items, which ends the transfer; a
    // default PropertyValue does not.
    ChunkOutcome add(const std::string& bytes, unsigned long limit = 64, Atom type = kType,
                     int format = 8) {
        return _tovuX11AddIncrementalChunk(
            buffer_, value(type, format, bytes.size(), bytes.data(), bytes.size()), AnyPropertyType,
            limit);
    }
    std::string held() const { return std::string(buffer_.data, buffer_.used); }
    TovuIncomingX11 buffer_{};
};

TEST_F(IncrementalChunks, GrowsUpToTheLimitAndEndsAtTheEmptyChunk) {
    EXPECT_EQ(add("abc"), ChunkOutcome::More);
    // A notice whose chunk was taken already.
    EXPECT_EQ(_tovuX11AddIncrementalChunk(buffer_, PropertyValue{}, AnyPropertyType, 64),
              ChunkOutcome::More);
    std::string expected = "abc";
    // 3 + 6 * 10 = 63 bytes, one short of the limit of 64.
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(add("0123456789"), ChunkOutcome::More);
        expected += "0123456789";
    }
    EXPECT_EQ(held(), expected);
    EXPECT_EQ(buffer_.data[buffer_.used], '\0');
    // 64 bytes of text plus the terminating zero.
    EXPECT_LE(buffer_.capacity, 65u) << "the buffer never grows past the limit";
    EXPECT_EQ(add(std::string(64 - expected.size(), 'x')), ChunkOutcome::More) << "exactly full";
    EXPECT_EQ(add(""), ChunkOutcome::Complete);
    // The closing chunk adds nothing to the text.
    EXPECT_EQ(buffer_.used, 64u);
}

TEST_F(IncrementalChunks, RefusesWhatIsNotText) {
    struct Case {
        const char* name;
        std::function<ChunkOutcome(IncrementalChunks&)> step;
    };
    const Case cases[] = {
        {"past the limit", [](IncrementalChunks& t) { return t.add(std::string(65, 'x')); }},
        {"past the limit with what came before",
         [](IncrementalChunks& t) {
             // 60 bytes fit, and the next 5 would make 65: the limit applies to the total, not to
             // each chunk.
             t.add(std::string(60, 'x'));
             return t.add("12345");
         }},
        {"32-bit items", [](IncrementalChunks& t) { return t.add("abcdefgh", 64, kType, 32); }},
        {"no format", [](IncrementalChunks& t) { return t.add("abcdefgh", 64, kType, 0); }},
        {"a limit of everything",
         [](IncrementalChunks& t) {
             // Size and limit are equal here, so comparing them refuses nothing, while one more
             // byte for the terminator would wrap to 0. Only one byte really lies behind the
             // pointer, so the refusal has to come before any copying.
             const PropertyValue huge{kType, 8, ULONG_MAX,
                                      reinterpret_cast<const unsigned char*>(""), ULONG_MAX};
             return _tovuX11AddIncrementalChunk(t.buffer_, huge, AnyPropertyType, ULONG_MAX);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the buffer so that bytes kept by one case, such as the 60 above, don't count
        // against the next.
        _tovuX11ReleaseIncoming(buffer_);
        EXPECT_EQ(c.step(*this), ChunkOutcome::Refused);
    }
    _tovuX11ReleaseIncoming(buffer_);
    EXPECT_EQ(_tovuX11AddIncrementalChunk(buffer_, value(kOther, 8, 2, "ab", 2), kType, 64),
              ChunkOutcome::Refused)
        << "another type than asked for";
    // The same chunk passes once any type is allowed, so the refusal before it was due to the type
    // alone.
    EXPECT_EQ(
        _tovuX11AddIncrementalChunk(buffer_, value(kOther, 8, 2, "ab", 2), AnyPropertyType, 64),
        ChunkOutcome::More);
}

}  // namespace
