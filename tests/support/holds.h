#pragma once

#include <QTest>

// For a check that something does not happen: whether the condition holds, with events handled
// all the while, for the whole of the given time. It stops as soon as the condition breaks, so
// only a passing check waits the time out; the time is the longest the unwanted event could
// take to arrive.
template <typename Condition>
[[nodiscard]] bool holdsFor(Condition condition, int milliseconds)
{
    return !QTest::qWaitFor([&] { return !condition(); }, milliseconds);
}
