// ratiowise: the desktop program. One main window; closing it ends the program.
#include "gui/MainForm.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>

namespace {

constexpr int ExitUsage = 2;

// The toolkit's own options, which QApplication takes out of the arguments: accepted, and left
// out of the help.
void AcceptToolkitOptions(QCommandLineParser& parser) {
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
          "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "style", "stylesheet",
          "display", "geometry", "name", "title", "visual"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void Print(std::FILE* out, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), out);
}

// Answers --help and --version, and refuses any other argument, before the toolkit connects to
// a display: so both work on a text console, over ssh, in a script. Returns the exit status,
// or -1 to go on and start the window.
int AnswerCommandLine(int argc, char** argv) {
    QCommandLineParser parser;
    // "-platform xcb", as the toolkit spells its options, is one option, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "For every HTT (reference clock) across a range, choose the LDT multiplier, the CPU\n"
        "multiplier and the memory ratio, draw the three clocks and read them out under the\n"
        "mouse. ratiowise-cli does the same for scripts.\n"
        "\n"
        "In the window: Ctrl+C copies the chart as a picture (a field with selected text\n"
        "copies its text), Ctrl+S saves it as PNG, Ctrl+Shift+C copies the table of its\n"
        "columns as CSV; the same commands are on the chart's context menu.\n"
        "\n"
        "The Qt toolkit's own options, such as -platform NAME, -style NAME and\n"
        "-display DISPLAY, are also accepted."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    AcceptToolkitOptions(parser);

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const QString tryHelp = QStringLiteral(" Try 'ratiowise --help'.\n");
    if (!parser.parse(arguments)) {
        Print(stderr, QStringLiteral("ratiowise: ") + parser.errorText() + tryHelp);
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: ratiowise [options]"));
        Print(stdout, text);
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("ratiowise %1\n").arg(QStringLiteral(RATIOWISE_VERSION)));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Print(stderr, QStringLiteral("ratiowise: Unexpected argument '%1'.")
                              .arg(parser.positionalArguments().constFirst()) +
                          tryHelp);
        return ExitUsage;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (const int status = AnswerCommandLine(argc, argv); status >= 0) {
        return status;
    }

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
