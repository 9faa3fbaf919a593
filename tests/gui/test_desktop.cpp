// The windows as assistive technology and a scaled screen meet them, on the offscreen platform:
// accessible names, roles and descriptions read through Qt's accessibility interface, the
// keyboard route through both windows, and the chart at device pixels with the readout mapped to
// the same columns. CTest runs this program twice, at the screen's own scale and with
// QT_SCALE_FACTOR=2; every check holds at any scale.
#include "chart/Chart.h"
#include "gui/MainForm.h"
#include "gui/MoreOptForm.h"
#include "model/FrequencyModel.h"
#include "text/Readout.h"
#include "text/Settings.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace ratiowise;

namespace {

// The scale the run was started with: QT_SCALE_FACTOR, or 1 without it.
qreal ExpectedScale() {
    bool ok = false;
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? scale : 1.0;
}

// A mouse move to a layout position of a widget, fractional as a scaled screen gives it. The
// window position is exact; the widget position is exact too, or rounded to whole layout
// pixels as the X11 platform of Qt 6.4 delivers it.
enum class Position { Exact, Rounded };
void MoveMouse(QWidget* widget, qreal x, qreal y = 10, Position position = Position::Exact) {
    const QPointF exact(x, y);
    const QPointF local =
        position == Position::Exact ? exact : QPointF(exact.toPoint()); // toPoint rounds
    const QPointF scene = widget->mapTo(widget->window(), exact);
    QMouseEvent move(QEvent::MouseMove, local, scene, widget->mapToGlobal(exact), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString Name(QObject* object) {
    return Accessible(object)->text(QAccessible::Name);
}

// The control that has the keyboard focus inside a window, as assistive technology finds it:
// through the window's accessible interface, not through QApplication.
QAccessibleInterface* FocusedIn(QWidget* window) {
    return Accessible(window)->focusChild();
}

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

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TfrmMain> window;

    void Activate(QWidget* w) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init() {
        ResetEnabledFlags();
        window = std::make_unique<TfrmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup() { window.reset(); }

    // Each field is announced by its group and caption, as an editable text with its value,
    // and is labelled by its caption label.
    void fieldsAreNamedByGroupAndCaption() {
        const char* const names[FieldCount] = {
            "CPU Min",       "CPU Max/Ideal",    "CPU Graph min",    "CPU Maximum multiplier",
            "Memory Min",    "Memory Max/Ideal", "Memory Graph min", "LDT Min",
            "LDT Max/Ideal", "LDT Graph min",    "HTT Graph min",    "HTT Graph max"};
        for (int k = 0; k < FieldCount; ++k) {
            QLineEdit* field = window->ConfigFields()[k];
            QAccessibleInterface* a = Accessible(field);
            QVERIFY(a != nullptr);
            QCOMPARE(a->text(QAccessible::Name), QString::fromLatin1(names[k]));
            QCOMPARE(a->role(), QAccessible::EditableText);
            QVERIFY(a->state().focusable);
            QCOMPARE(a->text(QAccessible::Value), field->text());
            QVERIFY(a->textInterface() != nullptr);
            QCOMPARE(a->textInterface()->text(0, a->textInterface()->characterCount()),
                     field->text());

            const auto labels = a->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            const QString caption = QString::fromUtf8(Fields[k].caption);
            QCOMPARE(labels.front().first->text(QAccessible::Name), caption);
        }
    }

    // Tab from the first field reaches the twelve fields in the settings pass's order, then
    // "More options", then the first field again; the focus is read through the window's
    // accessible interface, as a screen reader follows it.
    void tabOrderThroughTheAccessibleTree() {
        window->editCPUMin->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(FocusedIn(window.get()) != nullptr);
        QStringList route{FocusedIn(window.get())->text(QAccessible::Name)};
        for (int k = 0; k < FieldCount + 1; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QAccessibleInterface* focused = FocusedIn(window.get());
            QVERIFY(focused != nullptr);
            route << focused->text(QAccessible::Name);
        }
        QStringList expected;
        for (int k = 0; k < FieldCount; ++k) {
            expected << QString::fromUtf8(Fields[k].group) + QLatin1Char(' ') +
                            QString::fromUtf8(Fields[k].caption);
        }
        expected << QStringLiteral("More options") << expected.front();
        QCOMPARE(route, expected);
        QCOMPARE(Accessible(window->Button1)->role(), QAccessible::Button);
    }

    // The readout labels are named by what they show, so a screen reader reads the current
    // reading; their description says what they read.
    void readoutLabelsAnnounceTheirText() {
        struct Expected {
            QLabel* label;
            const char* description;
        };
        const Expected labels[] = {
            {window->lblHTT, "HTT under the cursor"},
            {window->lblLDT, "LDT clock and multiplier under the cursor"},
            {window->lblCPU, "CPU clock and multiplier under the cursor"},
            {window->lblMem, "Memory clock and ratio under the cursor"},
        };
        for (const Expected& e : labels) {
            QAccessibleInterface* a = Accessible(e.label);
            QCOMPARE(a->role(), QAccessible::StaticText);
            QCOMPARE(a->text(QAccessible::Name), e.label->text());
            QCOMPARE(a->text(QAccessible::Description), QString::fromLatin1(e.description));
        }
        QCOMPARE(Name(window->lblHTT), QStringLiteral("HTT = 123.4"));

        MoveMouse(window->Image1, 0);
        for (const Expected& e : labels) {
            QCOMPARE(Name(e.label), e.label->text());
            QCOMPARE(Accessible(e.label)->text(QAccessible::Description),
                     QString::fromLatin1(e.description));
        }
        QCOMPARE(Name(window->lblHTT), QStringLiteral("HTT = 200.0"));
        QCOMPARE(Name(window->lblMem), QStringLiteral("Mem = 200.0 (ratio 1:1 or 200MHz)"));
    }

    // The windows are windows named by their captions; the panels are named panels; the chart
    // area is a chart with a name and a description, and takes no focus.
    void windowsPanelsAndChartHaveTheirRoles() {
        QAccessibleInterface* main = Accessible(window.get());
        QCOMPARE(main->role(), QAccessible::Window);
        QCOMPARE(main->text(QAccessible::Name), QStringLiteral("Ratiowise"));
        QAccessibleInterface* options = Accessible(window->OptionsForm);
        QCOMPARE(options->role(), QAccessible::Window);
        QCOMPARE(options->text(QAccessible::Name), QStringLiteral("More options"));
        QCOMPARE(Accessible(window->OptionsForm->Bevel1)->role(), QAccessible::Separator);

        QAccessibleInterface* chart = Accessible(window->Image1);
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("Chart"));
        QVERIFY(chart->text(QAccessible::Description).contains(QStringLiteral("HTT range")));
        QVERIFY(!chart->state().focusable);
        QCOMPARE(chart->parent()->object(), window.get());

        QCOMPARE(Accessible(window->Panel2)->role(), QAccessible::Grouping);
        QCOMPARE(Name(window->Panel2), QStringLiteral("Settings"));
        QCOMPARE(Accessible(window->Panel1)->role(), QAccessible::Grouping);
        QCOMPARE(Name(window->Panel1), QStringLiteral("Readout"));
        // Plain controls keep the toolkit's own roles.
        QCOMPARE(Accessible(window->Label2)->role(), QAccessible::StaticText);
    }

    // The options window is worked by keyboard alone: it takes the focus on its first box, Tab
    // runs down the memory ratios and then the LDT multipliers and wraps, and Space toggles the
    // focused box, which writes its flag and redraws.
    void optionsWindowByKeyboard() {
        window->Button1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->Button1, Qt::Key_Space);
        TfrmMoreOptions* options = window->OptionsForm;
        QVERIFY(options->isVisible());
        Activate(options);
        QTRY_VERIFY(FocusedIn(options) != nullptr);

        QStringList route{FocusedIn(options)->text(QAccessible::Name)};
        for (int k = 0; k < RatioCount + LDTMultCount; ++k) {
            QAccessibleInterface* focused = FocusedIn(options);
            QCOMPARE(focused->role(), QAccessible::CheckBox);
            QVERIFY(!focused->text(QAccessible::Description).isEmpty());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            route << FocusedIn(options)->text(QAccessible::Name);
        }
        QStringList expected;
        for (int k = 0; k < RatioCount; ++k) {
            expected << QString::fromUtf8(RatioNames[k]);
        }
        for (const char* caption : {"1.0x", "1.5x", "2.0x", "2.5x", "3.0x", "4.0x", "5.0x"}) {
            expected << QString::fromLatin1(caption);
        }
        expected << expected.front();
        QCOMPARE(route, expected);

        // Down to "5:6 or 166MHz" (ticked) and clear it with Space.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QAccessibleInterface* box = FocusedIn(options);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("5:6 or 166MHz"));
        QVERIFY(box->state().checked);
        const int redraws = window->RedrawCount();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!box->state().checked);
        QCOMPARE(RatioEnabled[2], 0);
        QCOMPARE(window->RedrawCount(), redraws + 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(box->state().checked);
        QCOMPARE(RatioEnabled[2], 1);
    }

    // The run is at the scale it was started with (so the second run really is scaled).
    void runsAtTheExpectedScale() {
        QCOMPARE(window->devicePixelRatio(), ExpectedScale());
        QCOMPARE(window->ChartScale(), ExpectedScale());
    }

    // Positions and sizes are layout pixels, whatever the scale: both windows keep the layout.
    void layoutKeepsItsPlacesWhenScaled() {
        QCOMPARE(window->size(), QSize(688, 446));
        QCOMPARE(window->Panel2->geometry(), QRect(0, 0, 129, 424));
        QCOMPARE(window->Panel1->geometry(), QRect(0, 424, 688, 22));
        QCOMPARE(window->Image1->geometry(), QRect(129, 0, 559, 424));
        for (int k = 0; k < FieldCount; ++k) {
            QCOMPARE(window->ConfigFields()[k]->size(), QSize(49, 22));
            QCOMPARE(window->ConfigFields()[k]->x(), 72);
        }
        QCOMPARE(window->editHTTMax->y(), 360);
        QCOMPARE(window->Button1->geometry(), QRect(24, 392, 75, 25));
        QCOMPARE(window->lblLDT->pos(), QPoint(424, 4));

        window->Button1->click();
        TfrmMoreOptions* options = window->OptionsForm;
        QVERIFY(QTest::qWaitForWindowExposed(options));
        const auto boxes = options->findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), RatioCount + LDTMultCount);
        const int boxHeight = boxes.front()->height();
        for (QCheckBox* box : boxes) {
            const int k = box->property("Tag").toInt();
            const bool ratio = box->objectName().startsWith(QStringLiteral("Ratio"));
            QCOMPARE(box->pos(), QPoint(ratio ? 8 : 120, 18 + k * boxHeight));
            // The whole caption fits: no text is cut at a larger scale.
            QVERIFY(box->width() >= box->sizeHint().width());
        }
        QCOMPARE(options->size(), QSize(241, 18 + RatioCount * boxHeight));
        QCOMPARE(options->geometry().center(), window->geometry().center());
    }

    // The chart is rendered at the chart area's size in device pixels and shown one bitmap
    // pixel to one device pixel: it fills the area exactly and is as sharp as the screen, at
    // the start and after a resize.
    void chartIsRenderedAtDevicePixels() {
        const qreal scale = ExpectedScale();
        for (const QSize size : {QSize(688, 446), QSize(400, 300)}) {
            window->resize(size);
            const QSize area(size.width() - 129, size.height() - 22);
            QTRY_COMPARE(window->Image1->size(), area);
            const QSize device = area * scale;
            QCOMPARE(window->ChartBitmap.Width(), device.width());
            QCOMPARE(window->ChartBitmap.Height(), device.height());

            Raster reference(device.width(), device.height());
            DrawChart(reference, device.width(), device.height(), window->Limits);
            QCOMPARE(AsImage(window->ChartBitmap), AsImage(reference));
            QCOMPARE(ChartOnScreen(*window), AsImage(reference));
        }
    }

    // The readout at a position shows what the chart drew at that position: the mouse's layout
    // position (fractional on a scaled screen) is turned into the device column under it, and
    // the texts are those of that column of the bitmap on screen.
    void readoutShowsTheColumnUnderTheCursor_data() {
        QTest::addColumn<qreal>("x");
        QTest::addColumn<Position>("position");
        const qreal last = 559 - 1 / ExpectedScale();
        for (const auto& [name, position] :
             {std::pair{"exact", Position::Exact}, std::pair{"rounded", Position::Rounded}}) {
            QTest::addRow("left edge, %s", name) << qreal(0) << position;
            QTest::addRow("half a layout pixel in, %s", name) << qreal(0.5) << position;
            QTest::addRow("inside the middle pixel, %s", name) << qreal(279.25) << position;
            QTest::addRow("just past the middle, %s", name) << qreal(279.5) << position;
            QTest::addRow("last device column, %s", name) << last << position;
        }
    }
    void readoutShowsTheColumnUnderTheCursor() {
        QFETCH(qreal, x);
        QFETCH(Position, position);
        const qreal scale = ExpectedScale();
        const std::int32_t width = window->ChartBitmap.Width();
        const std::int32_t height = window->ChartBitmap.Height();
        QCOMPARE(width, std::int32_t(std::lround(559 * scale)));
        const auto column = static_cast<std::int64_t>(std::floor(x * scale));
        QVERIFY(column >= 0 && column < width);

        MoveMouse(window->Image1, x, 200, position);
        const ReadoutTexts expected = ReadoutAt(window->Limits, column, width, ".");
        QCOMPARE(window->lblHTT->text(), QString::fromStdString(expected.lblHTT));
        QCOMPARE(window->lblLDT->text(), QString::fromStdString(expected.lblLDT));
        QCOMPARE(window->lblCPU->text(), QString::fromStdString(expected.lblCPU));
        QCOMPARE(window->lblMem->text(), QString::fromStdString(expected.lblMem));

        // On a scaled screen, Qt 6.4 rounds a move over the chart's last device column past the
        // window's edge and hands it to the window: the readout still follows it.
        const QPointF scene = window->Image1->mapTo(window.get(), QPointF(x, 200));
        if (position == Position::Rounded && !window->rect().contains(scene.toPoint())) {
            window->lblHTT->setText(QString());
            QMouseEvent move(QEvent::MouseMove, QPointF(scene.toPoint()), scene,
                             window->mapToGlobal(scene), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &move);
            QCOMPARE(window->lblHTT->text(), QString::fromStdString(expected.lblHTT));
        }

        // On screen, that device column holds the LDT curve at the clock the readout names
        // (the LDT curve is drawn last; a curve point is drawn by the segment leaving it, so
        // the last column is left out).
        if (column + 1 < width) {
            const OperatingPoint point =
                OperatingPointAt(window->Limits, ColumnToHTT(window->Limits, column, width));
            const std::int64_t row =
                ValueToRow(height, point.LDTClock, window->Limits.LDTMax, window->Limits.LDTGMin);
            QVERIFY(row >= 0 && row < height);
            QCOMPARE(ChartOnScreen(*window).pixel(int(column), int(row)), qRgb(0, 0, 255));
        }
    }
};

QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
