#pragma once
// The system's date and time formats and separators, in one replaceable object so that tests
// can fix them. Default: the user's locale. "Now" comes from the program's clock (clock.h).
#include <QDateTime>
#include <QString>

class QLocale;

namespace data {

struct FormatSettings {
    QString shortDateFormat = QStringLiteral("M/d/yy"); // QDateTime format string
    QString longTimeFormat = QStringLiteral("h:mm:ss AP");
    QChar dateSeparator = '/';
    QChar timeSeparator = ':';
    QChar decimalSeparator = '.';

    QString shortDate(const QDate& date) const; // in shortDateFormat
    QString longTime(const QTime& time) const;  // in longTimeFormat
    QString todayShortDate() const;             // the clock's date in shortDateFormat
    QString nowLongTime() const;                // the clock's time in longTimeFormat

    static FormatSettings fromSystemLocale();
    static FormatSettings fromLocale(const QLocale& locale);
};

// The one instance the program uses; tests replace it.
FormatSettings& formatSettings();
void setFormatSettings(const FormatSettings& settings);

} // namespace data
