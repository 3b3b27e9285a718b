#pragma once
// The program's one clock. Every layer asks it for "now" (the dates and times the desk fills
// in, the century of a two-digit year, a report's print date, the pause that ends a typed
// search), so tests put one replacement in its place to fix or move the time.
#include <QDateTime>
#include <memory>

namespace data {

class Clock {
public:
    virtual ~Clock() = default;
    static QDateTime currentDateTime();
    static QDate currentDate() { return currentDateTime().date(); }
    // Puts a clock in place of the one in use; nullptr: the system's clock again.
    static void setInstance(std::shared_ptr<Clock> clock);

protected:
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

} // namespace data
