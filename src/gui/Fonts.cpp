#include "gui/Fonts.h"

#include "form/Layout.h"

#include <QStringList>

void InstallFontSubstitutes() {
    static const bool installed = [] {
        // Liberation Sans has Arial's metrics; the others are proportional sans faces that
        // desktops commonly have, for a machine without it.
        const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Noto Sans"), QStringLiteral("FreeSans"),
                                  QStringLiteral("Nimbus Sans")};
        for (const auto face : {ratiowise::form::Face::Window, ratiowise::form::Face::Control}) {
            QFont::insertSubstitutions(QString::fromLatin1(ratiowise::form::FaceOf(face).family),
                                       sans);
        }
        return true;
    }();
    Q_UNUSED(installed);
}

QFont WindowFont() {
    InstallFontSubstitutes();
    QFont font(QString::fromLatin1(ratiowise::form::FaceOf(ratiowise::form::Face::Window).family));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8); // a character height of 11 pixels at 96 dpi
    return font;
}

QFont ControlFont() {
    InstallFontSubstitutes();
    const ratiowise::form::FaceInfo face = ratiowise::form::FaceOf(ratiowise::form::Face::Control);
    QFont font(QString::fromLatin1(face.family));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(-face.height);
    return font;
}
