/*
 * Reads Qt's current default locale afresh on each call, returning the separator as UTF-8.
 */
#include "gui/Locale.h"

#include <QLocale>
#include <QString>

std::string LocaleDecimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}
