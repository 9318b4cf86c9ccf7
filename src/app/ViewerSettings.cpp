#include "app/ViewerSettings.h"

#include <QSettings>

#include <algorithm>
#include <iterator>

namespace kadrograf {

namespace {

// An INI file under the user's configuration folder (~/.config/Kadrograf/kadrograf.ini),
// named here rather than through the application's names, which Qt would append to
// every window title.
QSettings Store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kadrograf"), QStringLiteral("kadrograf"));
}

const QString ZoomKey = QStringLiteral("view/zoom");
const QString LanguageKey = QStringLiteral("view/language");

bool IsStep(int Zoom) { return std::find(std::begin(ZoomSteps), std::end(ZoomSteps), Zoom) != std::end(ZoomSteps); }

}  // namespace

int SteppedZoom(int Zoom, int Direction) {
    const auto* at = std::find(std::begin(ZoomSteps), std::end(ZoomSteps), Zoom);
    if (at == std::end(ZoomSteps)) return ZoomSteps[0];
    const auto index = std::clamp<std::ptrdiff_t>(at - std::begin(ZoomSteps) + Direction, 0, std::size(ZoomSteps) - 1);
    return ZoomSteps[index];
}

int ReadZoom() {
    QSettings settings = Store();
    bool ok = false;
    const int zoom = settings.value(ZoomKey, 1).toInt(&ok);
    return ok && IsStep(zoom) ? zoom : 1;
}

void WriteZoom(int Zoom) {
    QSettings settings = Store();
    settings.setValue(ZoomKey, Zoom);
}

QString ReadLanguage() {
    QSettings settings = Store();
    return settings.value(LanguageKey).toString() == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("ru");
}

void WriteLanguage(const QString& Language) {
    QSettings settings = Store();
    settings.setValue(LanguageKey, Language);
}

}  // namespace kadrograf
