/*
 * Reads screen geometry from Qt, opens addresses and gives today's date text, where tests can
 * install hooks that take over the last two.
 */
#include "platform/app/Desktop.h"

#include "platform/errors/Exceptions.h"

#include <QDate>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QUrl>

namespace platform {
namespace {

std::function<void(const QString&)> gUrlHook;
std::function<QString()> gDateHook;

} // namespace

int ScreenCount() {
    return static_cast<int>(QGuiApplication::screens().size());
}

ScreenInfo Screen(int index) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Indices run over the system's screen list, so ScreenCount gives the bound.
    if (index < 0 || index >= screens.size())
        throw OutOfBoundsException();
    // Screen 0 is the main screen whatever order the system lists them in.
    QScreen* screen = index == 0 ? QGuiApplication::primaryScreen() : screens[index];
    const QRect all = screen->geometry();
    const QRect available = screen->availableGeometry();
    return {all.left(),       all.top(),       all.width(),       all.height(),
            available.left(), available.top(), available.width(), available.height()};
}

void ShowURL(const QString& url) {
    if (gUrlHook) {
        gUrlHook(url);
        return;
    }
    // fromUserInput also accepts an address typed without a scheme.
    QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

QString ShortDateText() {
    // A set hook replaces the locale's date text entirely.
    if (gDateHook)
        return gDateHook();
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

void SetShowUrlHook(std::function<void(const QString&)> hook) {
    // An empty function clears the hook, because the callers test it for emptiness.
    gUrlHook = std::move(hook);
}
void SetShortDateHook(std::function<QString()> hook) {
    gDateHook = std::move(hook);
}

} // namespace platform
