// ratiowise: the desktop program. One main window; closing it ends the program.
#include "gui/MainForm.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program's name; no display name is set, so window captions stay exactly as given.
    QApplication::setApplicationName(QStringLiteral("Ratiowise"));
    QApplication::setApplicationVersion(QStringLiteral(RATIOWISE_VERSION));
    // The installed desktop entry: the desktop takes the program's menu entry and icon from it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ratiowise.Ratiowise"));
    QIcon icon;
    // The same bitmaps that are installed into the icon theme, every size of them.
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"}) {
        icon.addFile(QStringLiteral(":/icons/ratiowise-%1.png").arg(QLatin1String(size)));
    }
    QApplication::setWindowIcon(icon);

    TfrmMain window;
    window.show();
    return QApplication::exec();
}
