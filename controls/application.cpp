/*
 * Keeps the application title and an optional replacement beeper in function-local statics, and
 * turns any exception that escapes a guarded callable into an OK error box captioned with that
 * title. runGuarded catches every exception, so none propagates past it to the caller.
 */
#include "controls/application.h"
#include "controls/dialogs.h"
#include "data/errors.h"
#include <QApplication>
#include <stdexcept>

namespace controls {

namespace {
QString& titleStorage() {
    static QString title;
    return title;
}

std::function<void()>& beeperStorage() {
    static std::function<void()> beeper;
    return beeper;
}

QString messageOf(const std::exception& e) {
    // A data::Exception supplies its own message; the what() of any other exception is read as
    // UTF-8.
    if (auto de = dynamic_cast<const data::Exception*>(&e)) return de->message();
    return QString::fromUtf8(e.what());
}
} // namespace

QString applicationTitle() { return titleStorage(); }

void setApplicationTitle(const QString& title) { titleStorage() = title; }

QString errorBoxText(const QString& message) {
    // Character-code order: a message ending in a blank, a control character or any
    // punctuation up to "." is left as it is.
    if (message.isEmpty() || message.back().unicode() <= u'.') return message;
    return message + u'.';
}

void HandleException(const std::exception& e) {
    prompter().ask(errorBoxText(messageOf(e)), MsgDlgType::Error, MsgButtons::OK, applicationTitle());
}

void runGuarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(std::runtime_error("Unknown exception"));
    }
}

void beep() {
    // An empty beeper, including one set from nullptr, falls back to the system beep.
    if (beeperStorage())
        beeperStorage()();
    else
        QApplication::beep();
}

void setBeeper(std::function<void()> beeper) { beeperStorage() = std::move(beeper); }

} // namespace controls
