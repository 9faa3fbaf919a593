#include "gui/Fonts.h"

#include <QStringList>

void InstallFontSubstitutes() {
    static const bool installed = [] {
        // Liberation Sans has Arial's metrics; the others are proportional sans faces that
        // desktops commonly have, for a machine without it.
        const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Noto Sans"), QStringLiteral("FreeSans"),
                                  QStringLiteral("Nimbus Sans")};
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
        QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
        return true;
    }();
    Q_UNUSED(installed);
}

QFont WindowFont() {
    InstallFontSubstitutes();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QFont ControlFont() {
    InstallFontSubstitutes();
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}
