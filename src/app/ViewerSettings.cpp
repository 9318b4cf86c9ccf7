#include "app/ViewerSettings.h"

#include <QSettings>

#include <algorithm>
#include <cmath>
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

bool IsStep(double Zoom) { return std::find(std::begin(ZoomSteps), std::end(ZoomSteps), Zoom) != std::end(ZoomSteps); }

}  // namespace

double SteppedZoom(double Zoom, int Direction) {
    const auto* at = std::find(std::begin(ZoomSteps), std::end(ZoomSteps), Zoom);
    if (at == std::end(ZoomSteps)) return ZoomSteps[0];
    const auto index = std::clamp<std::ptrdiff_t>(at - std::begin(ZoomSteps) + Direction, 0, std::size(ZoomSteps) - 1);
    return ZoomSteps[index];
}

QString ZoomName(double Zoom) {
    if (Zoom < 1) return QStringLiteral("1/%1x").arg(std::lround(1 / Zoom));
    return QStringLiteral("%1x").arg(Zoom);
}

double ReadZoom() {
    QSettings settings = Store();
    bool ok = false;
    const double zoom = settings.value(ZoomKey, 1).toDouble(&ok);
    return ok && IsStep(zoom) ? zoom : 1;
}

void WriteZoom(double Zoom) {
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
