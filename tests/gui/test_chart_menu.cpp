// Keeping and sharing the chart, driven through real key events on the offscreen platform: Copy
// chart, Save chart as and Copy table give what the command line gives for the same settings,
// change neither the settings nor the chart, fail with one error box and no file, and leave the
// field's own copy key alone while it has a selection.
#include "GuiTestSupport.h"
#include "gui/MainForm.h"
#include "gui/MoreOptForm.h"
#include "model/FrequencyModel.h"
#include "text/Settings.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <memory>

using namespace ratiowise;
using namespace ratiowise::testing;

namespace {

QImage AsImage(const Raster& raster) {
    return QImage(reinterpret_cast<const uchar*>(raster.Pixels()), raster.Width(), raster.Height(),
                  static_cast<qsizetype>(raster.BytesPerLine()), QImage::Format_RGB32);
}

// Runs the command line; its standard output, or a failed test.
QByteArray RunCli(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(RATIOWISE_CLI_PATH), arguments);
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit ||
        cli.exitCode() != 0) {
        qWarning("ratiowise-cli %s failed: %s", qPrintable(arguments.join(u' ')),
                 cli.readAllStandardError().constData());
        return {};
    }
    return cli.readAllStandardOutput();
}

bool SameLimits(const TuningLimits& a, const TuningLimits& b) {
    return a.CPUMax == b.CPUMax && a.CPUMin == b.CPUMin && a.MemMax == b.MemMax &&
           a.MemMin == b.MemMin && a.LDTMax == b.LDTMax && a.LDTMin == b.LDTMin &&
           a.MaxMultHalves == b.MaxMultHalves && a.HTTMin == b.HTTMin && a.HTTMax == b.HTTMax &&
           a.CPUGMin == b.CPUGMin && a.MemGMin == b.MemGMin && a.LDTGMin == b.LDTGMin;
}

// The files in a folder, hidden ones included (a temporary file may start with a dot).
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Lowers the largest file this process may write, so that a write fails half-way (a file system
// running full, also for root); a write past the limit fails with EFBIG instead of a signal.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

class ChartMenuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<BoxWatcher> boxes;
    std::unique_ptr<QTemporaryDir> folder;
    int asked = 0; // how often the window asked for a file name

    void FocusField(QLineEdit* edit) {
        edit->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }

    // A text typed into a field and not yet applied (no Tab, no Enter).
    void TypeWithoutApplying(QLineEdit* edit, const QString& text) {
        FocusField(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_End); // no selection left
        QVERIFY(!edit->hasSelectedText());
    }

    // The keys, sent to whatever has the focus, as a user presses them.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QTest::keyClick(focused, key, modifiers);
    }

    void AnswerSavePath(const QString& path) {
        window->AskSavePath = [this, path] {
            ++asked;
            return path;
        };
    }

    QString PathIn(const char* name) const { return folder->filePath(QString::fromLatin1(name)); }

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init() {
        ResetEnabledFlags();
        boxes = std::make_unique<BoxWatcher>();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        asked = 0;
        window = std::make_unique<TfrmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QGuiApplication::clipboard()->clear();
    }

    void cleanup() {
        window.reset();
        boxes.reset();
        folder.reset();
        QLocale::setDefault(QLocale::c());
    }

    // The context menu of the chart area holds the three commands and, after a separator, the
    // sweet spots window, named for assistive technology with their shortcuts; opening and
    // closing it applies nothing.
    void contextMenuAndNames() {
        TypeWithoutApplying(window->editCPUMin, QStringLiteral("abc"));
        const int redraws = window->RedrawCount();

        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(100, 100),
                                    window->Image1->mapToGlobal(QPoint(100, 100)));
        QCoreApplication::sendEvent(window->Image1, &menuEvent);
        QTRY_VERIFY(window->ChartMenu->isVisible());

        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(window->ChartMenu);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("Chart"));
        struct Item {
            QString name;
            QString keys;
        };
        const Item items[] = {
            {QStringLiteral("Copy chart"), QStringLiteral("Ctrl+C")},
            {QStringLiteral("Save chart as\u2026"), QStringLiteral("Ctrl+S")},
            {QStringLiteral("Copy table"), QStringLiteral("Ctrl+Shift+C")},
            {QStringLiteral("Sweet spots\u2026"), QStringLiteral("Ctrl+Shift+P")}};
        QStringList names;
        QStringList keys;
        for (int k = 0; k < menu->childCount(); ++k) {
            QAccessibleInterface* item = menu->child(k);
            if (item->role() == QAccessible::MenuItem) {
                names << item->text(QAccessible::Name);
                keys << item->text(QAccessible::Accelerator);
            }
        }
        QCOMPARE(names.size(), 4);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(names[k], items[k].name);
            QCOMPARE(keys[k], items[k].keys);
        }

        QTest::keyClick(window->ChartMenu, Qt::Key_Escape);
        QTRY_VERIFY(!window->ChartMenu->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), window->editCPUMin);
        QTest::qWait(50);
        QVERIFY(boxes->seen.isEmpty());
        QCOMPARE(window->RedrawCount(), redraws);
    }

    // Ctrl+C in a field with nothing selected copies the chart, pixel for pixel as shown; with
    // a selection it copies the field's text. Neither applies the field or redraws.
    void copyChart() {
        window->resize(500, 350);
        QTRY_COMPARE(window->ChartBitmap.Width(), 371);
        TypeWithoutApplying(window->editCPUMax, QStringLiteral("2600"));
        const TuningLimits limits = window->Limits;
        const int redraws = window->RedrawCount();

        Press(Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(371, 328));
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), AsImage(window->ChartBitmap));
        QVERIFY(SamePixels(window->ChartBitmap, ReferenceChart(limits, 371, 328)));

        window->editCPUMax->selectAll();
        Press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2600"));

        // From the menu: the chart again.
        QGuiApplication::clipboard()->clear();
        window->actCopyChart->trigger();
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 AsImage(window->ChartBitmap));

        QVERIFY(SameLimits(window->Limits, limits));
        QCOMPARE(window->RedrawCount(), redraws);
        QVERIFY(boxes->seen.isEmpty());
    }

    // Ctrl+S writes a PNG whose pixels are those of the command line's chart at the chart's
    // size and settings, and nothing else into the folder.
    void saveChartIsTheCommandLineChart() {
        window->resize(520, 360);
        QTRY_COMPARE(window->ChartBitmap.Width(), 391);
        const int width = window->ChartBitmap.Width();
        const int height = window->ChartBitmap.Height();
        // Settings and options away from the defaults.
        FocusField(window->editCPUMax);
        QTest::keyClick(window->editCPUMax, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window->editCPUMax, QStringLiteral("2600"));
        QTest::keyClick(window->editCPUMax, Qt::Key_Return);
        QCOMPARE(window->Limits.CPUMax, 2600.0);
        window->OptionsForm->findChild<QCheckBox*>(QStringLiteral("RatioCheck1"))->click();
        const int redraws = window->RedrawCount();

        AnswerSavePath(PathIn("chart.png"));
        Press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        QVERIFY(boxes->seen.isEmpty());
        QCOMPARE(FilesIn(folder->path()), QStringList{QStringLiteral("chart.png")});
        QCOMPARE(window->RedrawCount(), redraws);

        RunCli({QStringLiteral("chart"), QStringLiteral("--width=%1").arg(width),
                QStringLiteral("--height=%1").arg(height), QStringLiteral("--cpu-max=2600"),
                QStringLiteral("--ratios=11100101"), QStringLiteral("--out=") + PathIn("cli.png")});
        QVERIFY(QFile::exists(PathIn("cli.png")));
        const QImage saved(PathIn("chart.png"), "png");
        const QImage reference(PathIn("cli.png"), "png");
        QCOMPARE(saved.size(), QSize(width, height));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
                 reference.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), AsImage(window->ChartBitmap));

        // Saving over an existing file replaces it.
        window->actSaveChart->trigger();
        QCOMPARE(asked, 2);
        QCOMPARE(FilesIn(folder->path()),
                 (QStringList{QStringLiteral("chart.png"), QStringLiteral("cli.png")}));
        QVERIFY(boxes->seen.isEmpty());
    }

    // A real dialog taking the focus from a field (as the file dialog does) runs no settings
    // pass, even with a bad text in the field; cancelling writes nothing.
    void saveDialogRunsNoPass() {
        TypeWithoutApplying(window->editCPUMin, QStringLiteral("abc"));
        const TuningLimits limits = window->Limits;
        const int redraws = window->RedrawCount();
        bool dialogHadFocus = false;
        window->AskSavePath = [&] {
            QDialog dialog(window.get());
            auto* name = new QLineEdit(&dialog);
            // Closed once it has the focus (or after two seconds, failing the test).
            QTimer poll;
            int tries = 0;
            QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
                dialogHadFocus = dialog.isActiveWindow() && QApplication::focusWidget() == name;
                if (dialogHadFocus || ++tries > 200) {
                    dialog.reject();
                }
            });
            poll.start(10);
            QTimer::singleShot(0, &dialog, [&] {
                dialog.activateWindow();
                name->setFocus();
            });
            dialog.exec();
            return QString(); // cancelled
        };
        Press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(dialogHadFocus);
        QTRY_COMPARE(QApplication::focusWidget(), window->editCPUMin);
        QTest::qWait(50);
        QVERIFY(boxes->seen.isEmpty());
        QVERIFY(SameLimits(window->Limits, limits));
        QCOMPARE(window->RedrawCount(), redraws);
        QCOMPARE(window->editCPUMin->text(), QStringLiteral("abc"));
        QVERIFY(FilesIn(folder->path()).isEmpty());
    }

    // A write that cannot be done shows one "Error" box naming the file and the reason, and
    // leaves no file under the name and no temporary file: a missing folder, a folder in the
    // name's place, and a write that fails half-way over an existing file, which stays as it was.
    void failedSaveShowsOneBoxAndLeavesNoFile() {
        struct Case {
            QString path;
            QString reason;
        };
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("taken.png")));
        FocusField(window->editCPUMin);
        const Case cases[] = {
            {PathIn("missing/chart.png"), QStringLiteral("No such file or directory")},
            {PathIn("taken.png"), QString()},
        };
        for (const Case& c : cases) {
            boxes->seen.clear();
            AnswerSavePath(c.path);
            Press(Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(boxes->seen.size(), 1);
            QCOMPARE(boxes->seen[0].title, QStringLiteral("Error"));
            qInfo("%s", qPrintable(boxes->seen[0].text));
            QVERIFY2(boxes->seen[0].text.contains(QLatin1Char('"') + c.path + QLatin1Char('"')),
                     qPrintable(boxes->seen[0].text));
            QVERIFY2(boxes->seen[0].text.contains(c.reason), qPrintable(boxes->seen[0].text));
            QVERIFY(!QFileInfo(c.path).isFile());
            QTRY_COMPARE(QApplication::focusWidget(), window->editCPUMin);
        }
        QCOMPARE(FilesIn(folder->path()), QStringList());

        // Half-way: the old file keeps its bytes.
        const QString path = PathIn("old.png");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old picture");
        }
        boxes->seen.clear();
        AnswerSavePath(path);
        {
            const FileSizeLimit limit(1000); // far below the chart's PNG
            Press(Qt::Key_S, Qt::ControlModifier);
        }
        QCOMPARE(boxes->seen.size(), 1);
        qInfo("%s", qPrintable(boxes->seen[0].text));
        QVERIFY2(boxes->seen[0].text.startsWith(QStringLiteral("Cannot save the chart as \"") +
                                                path + QStringLiteral("\": ")),
                 qPrintable(boxes->seen[0].text));
        QVERIFY2(boxes->seen[0].text.contains(QStringLiteral("File too large")),
                 qPrintable(boxes->seen[0].text));
        QCOMPARE(FilesIn(folder->path()), QStringList{QStringLiteral("old.png")});
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old picture"));
        QTRY_COMPARE(QApplication::focusWidget(), window->editCPUMin);
    }

    // Ctrl+Shift+C copies the table that the command line prints for the chart's width and
    // the settings, with the readout's decimal separator; nothing is applied or redrawn.
    void copyTableIsTheCommandLineTable() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        window->resize(360, 300);
        QTRY_COMPARE(window->ChartBitmap.Width(), 231);
        FocusField(window->editHTTMax);
        QTest::keyClick(window->editHTTMax, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window->editHTTMax, QStringLiteral("280"));
        QTest::keyClick(window->editHTTMax, Qt::Key_Return);
        window->OptionsForm->findChild<QCheckBox*>(QStringLiteral("LDTMultCheck1"))->click();
        TypeWithoutApplying(window->editCPUMin, QStringLiteral("2100")); // not applied
        const int redraws = window->RedrawCount();

        Press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QByteArray expected =
            RunCli({QStringLiteral("table"), QStringLiteral("--width=231"),
                    QStringLiteral("--htt-max=280"), QStringLiteral("--ldt-mults=0111111"),
                    QStringLiteral("--decimal-separator=,")});
        QVERIFY(expected.startsWith("x,HTT,"));
        QCOMPARE(expected.count('\n'), 232);
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), expected);
        QCOMPARE(window->RedrawCount(), redraws);
        QCOMPARE(window->Limits.CPUMin, 2200.0);
        QVERIFY(boxes->seen.isEmpty());
    }

    // A chart area too narrow to draw shows silver: there is nothing to copy or save (the
    // sweet spots window needs no chart and stays at hand).
    void narrowChartAreaHasNothingToShare() {
        window->resize(130, 300);
        QTRY_COMPARE(window->ChartBitmap.Width(), 1);
        for (QAction* action : window->ChartMenu->actions()) {
            QVERIFY(action->isSeparator() || action == window->actSweetSpots ||
                    !action->isEnabled());
        }
        QVERIFY(window->actSweetSpots->isEnabled());
        AnswerSavePath(PathIn("narrow.png"));
        FocusField(window->editCPUMin);
        Press(Qt::Key_C, Qt::ControlModifier);
        Press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
        QCOMPARE(asked, 0);
        window->resize(400, 300);
        QTRY_VERIFY(window->actCopyChart->isEnabled());
    }
};

QTEST_MAIN(ChartMenuTest)
#include "test_chart_menu.moc"
