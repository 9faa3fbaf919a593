// The sweet spots window, driven through real key and mouse events on the offscreen platform
// (also at 200 %): opened by the chart's menu and its shortcut as one window, its rows are what
// the command line lists for the same settings and step, it follows every redraw, and the spot
// selected in it shows in the readout and as a cursor line over the chart on the screen, while
// the chart's own pixels, Copy chart and Save chart as stay as they were.
#include "GuiTestSupport.h"
#include "form/SpotList.h"
#include "gui/MainForm.h"
#include "gui/MoreOptForm.h"
#include "gui/SpotsForm.h"
#include "model/ColumnAxis.h"
#include "model/OperatingPoint.h"
#include "model/Spans.h"
#include "model/SweetSpots.h"
#include "text/Readout.h"
#include "text/SpotTexts.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

using namespace ratiowise;
using namespace ratiowise::testing;

namespace {

constexpr QRgb CursorPixel = PixelFromColor(form::SpotCursorColour);

QImage AsImage(const Raster& raster) {
    return QImage(reinterpret_cast<const uchar*>(raster.Pixels()), raster.Width(), raster.Height(),
                  static_cast<qsizetype>(raster.BytesPerLine()), QImage::Format_RGB32);
}

// The chart area as it is on screen, one image pixel to one device pixel.
QImage ChartOnScreen(TfrmMain& window) {
    QImage shown =
        window.grab(window.Image1->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    return shown;
}

// The device columns of an image that hold the cursor line's colour from top to bottom.
QList<int> CursorColumns(const QImage& image) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        bool whole = image.height() > 0;
        for (int y = 0; y < image.height() && whole; ++y) {
            whole = image.pixel(x, y) == CursorPixel;
        }
        if (whole) {
            columns << x;
        }
    }
    return columns;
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

// One line of CSV: fields separated by commas, a quoted field with "" for a quote.
QStringList CsvFields(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// A spot as the command line prints it: its exact HTT and the texts for people.
struct CliSpot {
    double HTT = 0;
    QStringList texts; // Rank, HTT to set, CPU, Mem, LDT
};

// ratiowise-cli spots --count=0 for `arguments` (settings, --step, --decimal-separator).
QList<CliSpot> CliSpots(QStringList arguments) {
    arguments.prepend(QStringLiteral("--count=0"));
    arguments.prepend(QStringLiteral("spots"));
    const QStringList lines = QString::fromUtf8(RunCli(arguments)).split(u'\n', Qt::SkipEmptyParts);
    QList<CliSpot> spots;
    if (lines.isEmpty()) {
        return spots;
    }
    const QStringList header = CsvFields(lines[0]);
    const qsizetype htt = header.indexOf(QStringLiteral("HTT"));
    const qsizetype rank = header.indexOf(QStringLiteral("Rank"));
    const qsizetype shown = header.indexOf(QStringLiteral("HTT to set"));
    const qsizetype cpu = header.indexOf(QStringLiteral("CPU (readout)"));
    const qsizetype mem = header.indexOf(QStringLiteral("Mem (readout)"));
    const qsizetype ldt = header.indexOf(QStringLiteral("LDT (readout)"));
    if (std::min({htt, rank, shown, cpu, mem, ldt}) < 0) {
        qWarning("unexpected header: %s", qPrintable(lines[0]));
        return spots;
    }
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QStringList fields = CsvFields(lines[k]);
        CliSpot spot;
        // The exact HTT is written in the C locale's form whatever the separator.
        spot.HTT = QLocale::c().toDouble(fields.value(htt));
        spot.texts = {fields.value(rank), fields.value(shown), fields.value(cpu), fields.value(mem),
                      fields.value(ldt)};
        spots << spot;
    }
    return spots;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class SpotsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<BoxWatcher> boxes;

    TfrmSweetSpots* spots() const { return window->SpotsForm; }
    QAbstractItemModel* rows() const { return spots()->lvSpots->model(); }

    void FocusWidget(QWidget* widget) {
        widget->activateWindow();
        widget->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }

    // The keys, sent to whatever has the focus, as a user presses them.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QTest::keyClick(focused, key, modifiers);
    }

    // Types into a field and applies it with Enter.
    void Apply(QLineEdit* edit, const QString& text) {
        FocusWidget(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void OpenByShortcut() {
        FocusWidget(window->editCPUMin);
        Press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(spots()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(spots()));
    }

    // The list's texts as the view shows them, row by row.
    QList<QStringList> ShownRows() const {
        QList<QStringList> shown;
        for (int row = 0; row < rows()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < rows()->columnCount(); ++column) {
                cells << rows()->data(rows()->index(row, column)).toString();
            }
            shown << cells;
        }
        return shown;
    }

    // The view's rows against the command line's spots for the same settings (with the
    // C locale's separator unless `arguments` name one).
    void CompareWithCli(QStringList arguments) {
        if (!arguments.join(u' ').contains(QStringLiteral("--decimal-separator"))) {
            arguments << QStringLiteral("--decimal-separator=.");
        }
        const QList<CliSpot> expected = CliSpots(arguments);
        const QList<QStringList> shown = ShownRows();
        QVERIFY2(!expected.isEmpty(), qPrintable(arguments.join(u' ')));
        QCOMPARE(shown.size(), expected.size());
        QCOMPARE(spots()->List.Spots().size(), std::size_t(expected.size()));
        for (qsizetype k = 0; k < expected.size(); ++k) {
            QCOMPARE(shown[k], expected[k].texts);
            QVERIFY2(SameBits(spots()->List.Spots()[std::size_t(k)].HTT, expected[k].HTT),
                     qPrintable(QString::number(k)));
        }
    }

    void SelectRowByKeys(int row) {
        FocusWidget(spots()->lvSpots);
        QTest::keyClick(spots()->lvSpots, Qt::Key_Home);
        for (int k = 0; k < row; ++k) {
            QTest::keyClick(spots()->lvSpots, Qt::Key_Down);
        }
        QCOMPARE(spots()->lvSpots->currentIndex().row(), row);
    }

    void CompareReadout(const ReadoutTexts& expected) {
        QCOMPARE(window->lblHTT->text(), QString::fromStdString(expected.lblHTT));
        QCOMPARE(window->lblLDT->text(), QString::fromStdString(expected.lblLDT));
        QCOMPARE(window->lblCPU->text(), QString::fromStdString(expected.lblCPU));
        QCOMPARE(window->lblMem->text(), QString::fromStdString(expected.lblMem));
    }

    void SetLocale(const QLocale& locale) {
        QLocale::setDefault(locale);
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
    }

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init() {
        ResetEnabledFlags();
        boxes = std::make_unique<BoxWatcher>();
        window = std::make_unique<TfrmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QGuiApplication::clipboard()->clear();
    }

    void cleanup() {
        window.reset();
        boxes.reset();
        QLocale::setDefault(QLocale::c());
    }

    // The shortcut and the chart's menu open the same window; closing only hides it. The menu
    // lists the item last, after a separator, with its shortcut, for assistive technology too.
    void opensFromTheMenuAndTheShortcutAsOneWindow() {
        QVERIFY(!spots()->isVisible());
        // A text typed and not applied stays so: the window takes the activation, which runs
        // no settings pass and opens no box.
        FocusWidget(window->editCPUMin);
        QTest::keyClick(window->editCPUMin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(window->editCPUMin, QStringLiteral("abc"));
        const int redraws = window->RedrawCount();
        OpenByShortcut();
        QTest::qWait(50);
        QVERIFY(boxes->seen.isEmpty());
        QCOMPARE(window->RedrawCount(), redraws);
        QCOMPARE(window->Limits.CPUMin, 2200.0);
        QCOMPARE(window->editCPUMin->text(), QStringLiteral("abc"));
        window->editCPUMin->setText(QStringLiteral("2200"));
        QCOMPARE(spots()->windowTitle(), QStringLiteral("Sweet spots"));
        TfrmSweetSpots* const first = spots();
        QVERIFY(spots()->close());
        QTRY_VERIFY(!spots()->isVisible());

        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(100, 100),
                                    window->Image1->mapToGlobal(QPoint(100, 100)));
        QCoreApplication::sendEvent(window->Image1, &menuEvent);
        QTRY_VERIFY(window->ChartMenu->isVisible());
        const QList<QAction*> items = window->ChartMenu->actions();
        QVERIFY(items.size() >= 2);
        QVERIFY(items[items.size() - 2]->isSeparator());
        QCOMPARE(items.last(), window->actSweetSpots);
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(window->ChartMenu);
        QAccessibleInterface* last = menu->child(menu->childCount() - 1);
        QCOMPARE(last->text(QAccessible::Name), QStringLiteral("Sweet spots\u2026"));
        QCOMPARE(last->text(QAccessible::Accelerator), QStringLiteral("Ctrl+Shift+P"));
        // Up from the top of a menu wraps round to its last item.
        QTest::keyClick(window->ChartMenu, Qt::Key_Up);
        QCOMPARE(window->ChartMenu->activeAction(), window->actSweetSpots);
        QTest::keyClick(window->ChartMenu, Qt::Key_Return);
        QTRY_VERIFY(spots()->isVisible());
        QCOMPARE(spots(), first);
        QCOMPARE(window->findChildren<TfrmSweetSpots*>().size(), 1);

        // Pressed again while open: still the one window. Escape in the step field closes it.
        FocusWidget(window->editCPUMin);
        Press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window->findChildren<TfrmSweetSpots*>().size(), 1);
        FocusWidget(spots()->editStep);
        QTest::keyClick(spots()->editStep, Qt::Key_Escape);
        QTRY_VERIFY(!spots()->isVisible());
        QVERIFY(boxes->seen.isEmpty());
    }

    // The rows are what ratiowise-cli spots --count=0 prints for the settings and the step,
    // in the readout's formatting with the locale's separator.
    void rowsAreTheCommandLinesSpots() {
        SetLocale(QLocale(QLocale::German, QLocale::Germany));
        Apply(window->editCPUMax, QStringLiteral("2600"));
        Apply(window->editHTTMax, QStringLiteral("320"));
        window->OptionsForm->findChild<QCheckBox*>(QStringLiteral("RatioCheck1"))->click();
        OpenByShortcut();
        const QStringList settings = {
            QStringLiteral("--cpu-max=2600"), QStringLiteral("--htt-max=320"),
            QStringLiteral("--ratios=11100101"), QStringLiteral("--decimal-separator=,")};
        CompareWithCli(settings);
        QVERIFY(rows()->data(rows()->index(0, 2)).toString().contains(u','));

        Apply(spots()->editStep, QStringLiteral("0.25"));
        QCOMPARE(spots()->lblSpotsStatus->text(), QString());
        CompareWithCli(settings + QStringList{QStringLiteral("--step=0.25")});
        Apply(spots()->editStep, QStringLiteral("0"));
        CompareWithCli(settings + QStringList{QStringLiteral("--step=0")});
        QVERIFY(boxes->seen.isEmpty());
    }

    // The step field is read on Enter and when the focus leaves it; a text that is no step
    // says so in the status line, keeps the last list and never opens a box. Tab runs from
    // the field to the list and back.
    void stepFieldAndTabOrder() {
        OpenByShortcut();
        QCOMPARE(spots()->editStep->text(), QStringLiteral("1"));
        const QList<QStringList> onWholeMHz = ShownRows();
        QVERIFY(!onWholeMHz.isEmpty());

        Apply(spots()->editStep, QStringLiteral("abc"));
        QCOMPARE(spots()->lblSpotsStatus->text(), QStringLiteral("Invalid step"));
        QCOMPARE(ShownRows(), onWholeMHz);
        // Leaving the field by Tab reads it too, and moves to the list.
        QTest::keyClick(spots()->editStep, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spots()->editStep, QStringLiteral("0.5"));
        QTest::keyClick(spots()->editStep, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), spots()->lvSpots);
        QCOMPARE(spots()->lblSpotsStatus->text(), QString());
        QCOMPARE(spots()->List.Step().Units, 5u);
        QCOMPARE(spots()->List.Step().Exponent, -1);
        QTest::keyClick(spots()->lvSpots, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), spots()->editStep);

        // Many invalid texts in a row: the status, no box.
        for (const QString& text : {QStringLiteral("-1"), QStringLiteral("1,5"),
                                    QStringLiteral("1e99999999999"), QStringLiteral("++1")}) {
            Apply(spots()->editStep, text);
            QCOMPARE(spots()->lblSpotsStatus->text(), QStringLiteral("Invalid step"));
        }
        // A grid too fine for the range: the core's refusal, and an empty list.
        Apply(spots()->editStep, QStringLiteral("0.000001"));
        QCOMPARE(spots()->lblSpotsStatus->text(),
                 QString::fromStdString(SpotsRefusalMessage(SpotsRefusal::TooManyGridValues)));
        QCOMPARE(rows()->rowCount(), 0);
        Apply(spots()->editStep, QStringLiteral("1"));
        QCOMPARE(ShownRows(), onWholeMHz);
        QTest::qWait(50);
        QVERIFY(boxes->seen.isEmpty());
    }

    // While the window is shown, its list follows the settings pass, a tick in the options
    // window and a resize; the selection stays on its HTT.
    void followsEveryRedraw() {
        OpenByShortcut();
        const QList<QStringList> before = ShownRows();
        SelectRowByKeys(0);
        const double HTT = spots()->List.Spots()[0].HTT;

        // Lower CPU minimum: more of the range is sweet.
        Apply(window->editCPUMin, QStringLiteral("2000"));
        QCOMPARE(window->Limits.CPUMin, 2000.0);
        CompareWithCli({QStringLiteral("--cpu-min=2000")});
        QVERIFY(ShownRows() != before);

        window->OptionsForm->findChild<QCheckBox*>(QStringLiteral("LDTMultCheck1"))->click();
        CompareWithCli({QStringLiteral("--cpu-min=2000"), QStringLiteral("--ldt-mults=0111111")});

        // A resize redraws the chart; the list stays, and so does the selection where its
        // HTT is still listed.
        const QList<QStringList> shown = ShownRows();
        const int redraws = window->RedrawCount();
        window->resize(520, 360);
        QTRY_VERIFY(window->RedrawCount() > redraws);
        QCOMPARE(ShownRows(), shown);
        bool listed = false;
        for (const SweetSpot& spot : spots()->List.Spots()) {
            listed = listed || spot.HTT == HTT;
        }
        if (listed) {
            QVERIFY(spots()->List.Selected().has_value());
            QVERIFY(SameBits(spots()->List.Spots()[*spots()->List.Selected()].HTT, HTT));
            QCOMPARE(spots()->lvSpots->currentIndex().row(),
                     static_cast<int>(*spots()->List.Selected()));
        }

        // Settings under which nothing is sweet: an empty list that says so.
        Apply(window->editCPUMin, QStringLiteral("9999"));
        QCOMPARE(rows()->rowCount(), 0);
        QCOMPARE(spots()->lblSpotsStatus->text(), QStringLiteral("No sweet spots"));
        QVERIFY(!window->SpotCursorColumn());
        QVERIFY(boxes->seen.isEmpty());
    }

    // A row chosen by the keys or the mouse shows its HTT's clocks in the readout and a cursor
    // line at its column over the chart on the screen; the raster, Copy chart and Save chart
    // as stay the chart's own. The mouse over the chart takes the readout back and the line
    // goes; choosing the row again brings it back; closing the window takes it away.
    void selectionShowsTheReadoutAndTheCursorLine() {
        SetLocale(QLocale(QLocale::German, QLocale::Germany));
        OpenByShortcut();
        QVERIFY(spots()->List.Spots().size() >= 2);
        const std::int32_t width = window->ChartBitmap.Width();
        const std::int32_t height = window->ChartBitmap.Height();
        const Raster reference = ReferenceChart(window->Limits, width, height);
        QVERIFY(!window->SpotCursorColumn());
        QCOMPARE(CursorColumns(ChartOnScreen(*window)), QList<int>());

        for (const int row : {1, 0}) {
            SelectRowByKeys(row);
            const SweetSpot& spot = spots()->List.Spots()[std::size_t(row)];
            CompareReadout(ReadoutTextsFor(OperatingPointAt(window->Limits, spot.HTT), ","));
            QVERIFY(window->lblHTT->text().startsWith(QStringLiteral("HTT = ")));

            // The line's column is the one whose HTT is nearest the spot's.
            const std::optional<std::int64_t> column = window->SpotCursorColumn();
            QVERIFY(column.has_value());
            QVERIFY(*column >= 0 && *column < width);
            const auto distance = [&](std::int64_t x) {
                return std::fabs(ColumnToHTT(window->Limits, x, width) - spot.HTT);
            };
            QVERIFY(*column == 0 || distance(*column - 1) >= distance(*column));
            QVERIFY(*column == width - 1 || distance(*column + 1) >= distance(*column));

            // On the screen: exactly that device column is the line, top to bottom, and every
            // other pixel is the chart's.
            QImage shown = ChartOnScreen(*window);
            QCOMPARE(CursorColumns(shown), QList<int>{int(*column)});
            QImage expected = AsImage(reference).copy();
            for (int y = 0; y < height; ++y) {
                expected.setPixel(int(*column), y, CursorPixel);
            }
            QCOMPARE(shown, expected);
            // The chart itself holds no line.
            QVERIFY(SamePixels(window->ChartBitmap, reference));
        }

        // Copy chart and Save chart as give the chart without the line.
        FocusWidget(window->editCPUMin);
        Press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 AsImage(reference));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("chart.png"));
        window->AskSavePath = [&path] { return path; };
        Press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(QImage(path, "png").convertToFormat(QImage::Format_RGB32), AsImage(reference));
        QVERIFY(window->SpotCursorColumn().has_value());

        // The mouse over the chart: the readout is its column's, and the line goes.
        MoveMouse(window->Image1, 50, 100);
        QVERIFY(!window->SpotCursorColumn());
        const auto mouseColumn = static_cast<std::int64_t>(std::floor(50 * window->ChartScale()));
        CompareReadout(ReadoutAt(window->Limits, mouseColumn, width, ","));
        QCOMPARE(CursorColumns(ChartOnScreen(*window)), QList<int>());
        QCOMPARE(ChartOnScreen(*window), AsImage(reference));
        QCOMPARE(spots()->lvSpots->currentIndex().row(), 0); // the selection stays

        // A click on the selected row brings the line and the spot's readout back.
        const QRect rowRect = spots()->lvSpots->visualRect(rows()->index(0, 1));
        QTest::mouseClick(spots()->lvSpots->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rowRect.center());
        QVERIFY(window->SpotCursorColumn().has_value());
        CompareReadout(ReadoutTextsFor(spots()->List.Spots()[0].Point, ","));

        // Closing the window (Escape in its list) takes the line away.
        FocusWidget(spots()->lvSpots);
        QTest::keyClick(spots()->lvSpots, Qt::Key_Escape);
        QTRY_VERIFY(!spots()->isVisible());
        QTRY_VERIFY(!window->SpotCursorColumn());
        QCOMPARE(ChartOnScreen(*window), AsImage(reference));
        QVERIFY(boxes->seen.isEmpty());
    }

    // A change of the locale rewrites the rows and a chosen spot's readout with its separator.
    void localeChangeRewritesTheRowsAndTheReadout() {
        OpenByShortcut();
        SelectRowByKeys(0);
        const SweetSpot spot = spots()->List.Spots()[0];
        QVERIFY(window->lblCPU->text().contains(u'.'));
        SetLocale(QLocale(QLocale::German, QLocale::Germany));
        CompareReadout(ReadoutTextsFor(spot.Point, ","));
        QVERIFY(window->lblCPU->text().contains(u','));
        const SpotRowTexts row = SpotRowTextsFor(1, spot, ",");
        QCOMPARE(rows()->data(rows()->index(0, 2)).toString(), QString::fromStdString(row.CPU));
        QCOMPARE(rows()->data(rows()->index(0, 3)).toString(), QString::fromStdString(row.Mem));
        QVERIFY(window->SpotCursorColumn().has_value());
    }

    // The cursor line follows a resize to the column of the new chart, and a chart too narrow
    // to draw has none.
    void cursorLineFollowsTheChartsWidth() {
        OpenByShortcut();
        SelectRowByKeys(0);
        const double HTT = spots()->List.Spots()[0].HTT;
        for (const int layoutWidth : {400, 900, 130, 688}) {
            window->resize(layoutWidth, 446);
            QTRY_COMPARE(window->Image1->width(), std::max(0, layoutWidth - 129));
            const std::int32_t width = window->ChartBitmap.Width();
            if (width < 2) {
                QVERIFY(!window->SpotCursorColumn());
                continue;
            }
            QCOMPARE(window->SpotCursorColumn(), form::ColumnOfHTT(window->Limits, HTT, width));
            QCOMPARE(CursorColumns(ChartOnScreen(*window)),
                     QList<int>{int(*window->SpotCursorColumn())});
        }
    }

    // Named for assistive technology from the layout table; the step's caption labels the
    // field; every text of the rows fits its column.
    void accessibleNamesAndWholeTexts() {
        OpenByShortcut();
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(spots()->editStep);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Step (MHz)"));
        QCOMPARE(spots()->lblStep->buddy(), spots()->editStep);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(spots()->lvSpots);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Sweet spots"));
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(spots());
        QCOMPARE(frame->role(), QAccessible::Window);

        // Every cell's text, and every header, fits its column (with the view's margins).
        const QFontMetrics metrics(spots()->lvSpots->font());
        const QHeaderView* header = spots()->lvSpots->header();
        const int margin = 2 * (spots()->lvSpots->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                       nullptr, spots()->lvSpots) +
                                1);
        for (int column = 0; column < rows()->columnCount(); ++column) {
            int widest =
                metrics.horizontalAdvance(rows()->headerData(column, Qt::Horizontal).toString());
            for (int row = 0; row < rows()->rowCount(); ++row) {
                widest = std::max(widest, metrics.horizontalAdvance(
                                              rows()->data(rows()->index(row, column)).toString()));
            }
            QVERIFY2(widest + margin <= header->sectionSize(column),
                     qPrintable(QStringLiteral("column %1: %2 + %3 > %4")
                                    .arg(column)
                                    .arg(widest)
                                    .arg(margin)
                                    .arg(header->sectionSize(column))));
        }
        // The whole list lies inside the window.
        QVERIFY(spots()->rect().contains(spots()->lvSpots->geometry()));
        QVERIFY(spots()->rect().contains(spots()->lblSpotsStatus->geometry()));
    }
};

QTEST_MAIN(SpotsWindowTest)
#include "test_spots_window.moc"
