// Event times seen in callbacks of input injected at known times: each one within its injection
// (allowing the stamps' resolution), before its dispatch by at least the delay the test made,
// never earlier than the one before; and the error after the injection's start, for the record.
#pragma once

#include <gtest/gtest.h>
#include <tovu/tovu.h>

#include <algorithm>
#include <cstdio>
#include <vector>

class EventTimeLog {
public:
    // What a callback saw: the event's time and the time of its dispatch.
    void record() { seen_.push_back({tovuGetEventTime(), tovuGetTime()}); }
    size_t size() const { return seen_.size(); }
    void clear() { seen_.clear(); }

    // Checks the events recorded since the last clear against an injection that started at
    // `before` and was done at `after`.
    void check(double before, double after, double resolution, double delay) {
        for (const Seen& s : seen_) {
            EXPECT_GE(s.stamp, before - resolution);
            EXPECT_LE(s.stamp, after + resolution);
            EXPECT_LE(s.stamp, s.dispatch);
            EXPECT_GE(s.dispatch - s.stamp, delay) << "the time is the dispatch's";
            EXPECT_GE(s.stamp, last_) << "earlier than the event before";
            last_ = s.stamp;
            errors_.push_back(s.stamp - before);
        }
    }
    void print(const char* backend) {
        if (errors_.empty()) return;
        std::sort(errors_.begin(), errors_.end());
        std::printf("%s event time after injection start: median %.4f s, worst %.4f s\n", backend,
                    errors_[errors_.size() / 2], errors_.back());
    }

private:
    struct Seen {
        double stamp, dispatch;
    };
    std::vector<Seen> seen_;
    std::vector<double> errors_;
    double last_ = 0;
};
