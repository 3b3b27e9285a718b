/*
 * Holds the one clock, made on first use, that currentDateTime asks; setInstance swaps it, and
 * nullptr restores the system clock.
 */
#include "data/clock.h"

namespace data {

namespace {

std::shared_ptr<Clock>& instance() {
    static std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    return clock;
}

} // namespace

QDateTime Clock::currentDateTime() { return instance()->now(); }

void Clock::setInstance(std::shared_ptr<Clock> clock) {
    instance() = clock ? std::move(clock) : std::make_shared<Clock>();
}

} // namespace data
