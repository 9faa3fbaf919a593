// The desktop program's windows, driven through real key and mouse events on the offscreen
// platform: start-up state and layout, the settings pass, the readout and the options window.
#include "GuiTestSupport.h"
#include "chart/Chart.h"
#include "form/Layout.h"
#include "gui/MainForm.h"
#include "gui/MoreOptForm.h"
#include "model/FrequencyModel.h"
#include "text/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace ratiowise;
using namespace ratiowise::testing;

namespace {

// What is on screen in the chart area, in the raster's pixel layout.
QImage ChartOnScreen(TfrmMain& window) {
    // grab() renders the widgets into a pixmap, so the check does not depend on what else covers
    // the screen. The conversion matters because QImage's equality also compares the format, and
    // AsImage delivers Format_RGB32.
    return window.grab(window.Image1->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Wraps the raster's own pixel memory without copying it. The raster has to outlive the returned
// image and must not be redrawn or resized while the image is in use.
QImage AsImage(const Raster& raster) {
    return QImage(reinterpret_cast<const uchar*>(raster.Pixels()), raster.Width(), raster.Height(),
                  static_cast<qsizetype>(raster.BytesPerLine()), QImage::Format_RGB32);
}

// The part of a widget that can show, in its parent's coordinates: all of it, or its mask.
QRegion ShownPart(const QWidget& widget) {
    const QRegion own = widget.mask().isEmpty() ? QRegion(widget.rect()) : widget.mask();
    return own.translated(widget.pos()).intersected(widget.geometry());
}

void TurnWheel(QWidget* widget, int notches) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
}

// Compares exactly, with no tolerance, since the tests expect stored values to be either untouched
// or equal to what was typed. The members are listed by hand: one added to TuningLimits is ignored
// here until it joins the list.
bool SameLimits(const TuningLimits& a, const TuningLimits& b) {
    return a.CPUMax == b.CPUMax && a.CPUMin == b.CPUMin && a.MemMax == b.MemMax &&
           a.MemMin == b.MemMin && a.LDTMax == b.LDTMax && a.LDTMin == b.LDTMin &&
           a.MaxMultHalves == b.MaxMultHalves && a.HTTMin == b.HTTMin && a.HTTMax == b.HTTMax &&
           a.CPUGMin == b.CPUGMin && a.MemGMin == b.MemGMin && a.LDTGMin == b.LDTGMin;
}

} // namespace

class GuiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TfrmMain> window;
    // Answers every message box with OK and records it, so that no test can hang on a box.
    std::unique_ptr<BoxWatcher> boxes;

    // The enum value doubles as the index into ConfigFields(), so both must keep the same order.
    // The parameter type is qualified because inside the class the plain name Field means this
    // method.
    QLineEdit* Field(ratiowise::Field field) const {
        return window->ConfigFields()[static_cast<int>(field)];
    }

    // Puts the focus into a field (a move between fields runs a pass, as it would for a user).
    void FocusField(QLineEdit* edit) {
        // Without an active window QApplication::focusWidget() is null and the wait below could
        // not succeed. A failed check in this helper marks the test as failed but returns from the
        // helper alone; the calling test goes on.
        if (!window->isActiveWindow()) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        }
        // A line edit selects its whole text when focus arrives by Tab, but not for the mouse
        // reason. The caret state is therefore not relied on, and Type() selects the text itself.
        edit->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }

    // Types a new text into a field: select everything, then the keys.
    void Type(QLineEdit* edit, const QString& text) {
        // Leaves the focus alone when it is already right. Otherwise the move may itself run a
        // pass, redraw or open a box, which is why tests take their counts after calling Type().
        if (QApplication::focusWidget() != edit) {
            FocusField(edit);
        }
        // With everything selected, the first typed character replaces the old text.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // keyClicks with an empty string sends no key at all and would leave the old text selected
        // but present, so clearing needs a Delete.
        if (text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            QTest::keyClicks(edit, text);
        }
        // Makes sure that the field accepted all the characters. Tests with texts such as "abc"
        // depend on the bad text really being in the field.
        QCOMPARE(edit->text(), text);
    }

    // Box names are the column's prefix plus the index, so "RatioCheck" and 3 give "RatioCheck3".
    // The result is null when no box has that name.
    QCheckBox* Box(const char* column, int k) const {
        return window->OptionsForm->findChild<QCheckBox*>(QString::fromLatin1(column) +
                                                          QString::number(k));
    }

  private slots:
    // Expected texts such as "HTT = 123.4" contain a point, so the locale of the machine must not
    // leak into the tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // The order counts. The flag tables are reset first because the options window takes its ticks
    // from them while the main window is being built, and the box watcher is in place before any
    // code of the window can open a message box.
    void init() {
        ResetEnabledFlags();
        boxes = std::make_unique<BoxWatcher>();
        window = std::make_unique<TfrmMain>();
        QCOMPARE(frmMain, window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Runs after a failed test too. The window goes before the watcher, so a box opened during
    // destruction would still be answered. frmMain must be null again before the next init(), and
    // the locale is put back here because localeChange leaves the German one set.
    void cleanup() {
        window.reset();
        boxes.reset();
        QCOMPARE(frmMain, nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // The four readout labels hold sample texts until the mouse first moves over the chart.
    // narrowChartAreaIsSilver uses the same "HTT = 123.4" to show that no readout was made.
    void startUpState() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Ratiowise"));
        QVERIFY(SameLimits(window->Limits, DefaultTuningLimits()));
        // Counted in half steps: 20 stands for a multiplier of 10.0.
        QCOMPARE(window->Limits.MaxMultHalves, 20);
        // memcmp counts bytes, so this spans the whole table on the condition that one flag takes
        // one byte.
        QVERIFY(std::memcmp(RatioEnabled, DefaultRatioEnabled, RatioCount) == 0);
        QVERIFY(std::memcmp(LDTMultEnabled, DefaultLDTMultEnabled, LDTMultCount) == 0);
        // The options window is created together with the main window and stays hidden. Being its
        // child, it is also destroyed with it.
        QVERIFY(window->OptionsForm != nullptr);
        QVERIFY(!window->OptionsForm->isVisible());
        QCOMPARE(window->OptionsForm->parentWidget(), window.get());

        QCOMPARE(window->lblHTT->text(), QStringLiteral("HTT = 123.4"));
        QCOMPARE(window->lblMem->text(), QStringLiteral("Mem = 123.4 (ratio 11:12 or 183MHz)"));
        QCOMPARE(window->lblCPU->text(), QStringLiteral("CPU = 1234.5 (multiplier 24.5)"));
        QCOMPARE(window->lblLDT->text(), QStringLiteral("LDT = 1234.5 (multiplier 3.4)"));

        // The fields keep their initial texts; the first pass rewrote the maximum multiplier.
        for (int k = 0; k < FieldCount; ++k) {
            QCOMPARE(window->ConfigFields()[k]->text(), QString::fromUtf8(Fields[k].initialText));
        }
        QCOMPARE(window->editMaxMult->text(), QStringLiteral("10.0"));
    }

    // The areas add up to the window: 129 + 559 = 688 across and 424 + 22 = 446 down. Later tests
    // compute their sizes from the same two fixed extents, 129 for Panel2 and 22 for Panel1.
    void layoutAtStart() {
        QCOMPARE(window->size(), QSize(688, 446));
        QCOMPARE(window->Panel2->geometry(), QRect(0, 0, 129, 424));
        QCOMPARE(window->Panel1->geometry(), QRect(0, 424, 688, 22));
        QCOMPARE(window->Image1->geometry(), QRect(129, 0, 559, 424));
        QCOMPARE(window->ChartBitmap.Width(), 559);
        QCOMPARE(window->ChartBitmap.Height(), 424);
        // Without a focus policy, a click on the chart leaves the focus in the field being edited,
        // so it runs no pass; noPassWithoutLeavingTheField depends on this.
        QCOMPARE(window->Image1->focusPolicy(), Qt::NoFocus);
        // Qt sends move events with no button held down only to widgets that track the mouse, and
        // the readout lives on such events.
        QVERIFY(window->Image1->hasMouseTracking());

        struct Place {
            const char* name;
            int left, top;
        };
        // Rows are 24 pixels apart within a group. Between groups the step is 48, as from 96 to
        // 144, which leaves room for the next heading.
        const Place fields[] = {
            {"editCPUMin", 72, 24},   {"editCPUMax", 72, 48},  {"editCPUGMin", 72, 72},
            {"editMaxMult", 72, 96},  {"editMemMin", 72, 144}, {"editMemMax", 72, 168},
            {"editMemGMin", 72, 192}, {"editLDTMin", 72, 240}, {"editLDTMax", 72, 264},
            {"editLDTGMin", 72, 288}, {"editHTTMin", 72, 336}, {"editHTTMax", 72, 360},
        };
        for (const Place& place : fields) {
            // Looks the widget up by object name, so renaming an object breaks this test even if
            // the member keeps its name.
            auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(place.name));
            QVERIFY2(edit != nullptr, place.name);
            QCOMPARE(edit->parentWidget(), window->Panel2);
            QCOMPARE(edit->geometry(), QRect(place.left, place.top, 49, 22));
        }
        const Place labels[] = {
            {"Label1", 8, 8},     {"Label2", 16, 28},  {"Label3", 16, 52},   {"Label4", 16, 76},
            {"Label16", 16, 94},  {"Label5", 8, 128},  {"Label6", 16, 148},  {"Label7", 16, 172},
            {"Label8", 16, 196},  {"Label9", 8, 224},  {"Label10", 16, 244}, {"Label11", 16, 268},
            {"Label12", 16, 292}, {"Label13", 8, 320}, {"Label14", 16, 340}, {"Label15", 16, 364},
            {"lblHTT", 8, 4},     {"lblMem", 80, 4},   {"lblCPU", 272, 4},   {"lblLDT", 424, 4},
        };
        for (const Place& place : labels) {
            auto* label = window->findChild<QLabel*>(QString::fromLatin1(place.name));
            QVERIFY2(label != nullptr, place.name);
            QCOMPARE(label->pos(), QPoint(place.left, place.top));
        }
        QCOMPARE(window->Button1->geometry(), QRect(24, 392, 75, 25));
        QCOMPARE(window->Button1->text(), QStringLiteral("More options"));
        QCOMPARE(window->Label16->text(), QStringLiteral("Maximum multiplier"));
        QVERIFY(window->Label16->wordWrap());
        QCOMPARE(window->Label16->font().pointSize(), 8);
        // family() returns the family that was asked for, not the font the system picked instead,
        // so this holds on a machine without Arial.
        QCOMPARE(window->editCPUMin->font().family(), QStringLiteral("Arial"));
        QCOMPARE(window->editCPUMin->font().pixelSize(), 11);
        // The three group headings are red, green and blue, for CPU, memory and LDT in that order.
        QCOMPARE(window->Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(window->Label5->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        QCOMPARE(window->Label9->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    // Tab runs through the twelve fields in pass order, then the button, then back.
    void tabOrder() {
        FocusField(window->editCPUMin);
        // With twelve fields, k = 1 to 11 expects the remaining fields, k = 12 the button and k =
        // 13 the first field again. Every Tab out of a field runs a pass, which succeeds because
        // the initial texts are valid.
        for (int k = 1; k <= FieldCount + 1; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The cast gives the conditional a common type: a QPushButton pointer and a QLineEdit
            // pointer do not convert to one another.
            QWidget* expected = k < FieldCount    ? window->ConfigFields()[k]
                                : k == FieldCount ? static_cast<QWidget*>(window->Button1)
                                                  : window->editCPUMin;
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    // The chart area shows exactly what DrawChart renders for its size, at start and after a
    // resize; the panels keep their extents.
    void chartAreaIsDrawChart() {
        // Two separate questions: whether the bitmap equals a freshly rendered reference, and then
        // whether the screen shows that bitmap. A failure of just the second one points at
        // painting, not at the chart.
        QVERIFY(SamePixels(window->ChartBitmap, ReferenceChart(window->Limits, 559, 424)));
        QCOMPARE(ChartOnScreen(*window), AsImage(window->ChartBitmap));

        const int before = window->RedrawCount();
        window->resize(400, 300);
        // 400 - 129 = 271 and 300 - 22 = 278. The new layout arrives through events, hence the
        // retrying comparison.
        QTRY_COMPARE(window->Image1->size(), QSize(271, 278));
        // Asks for more redraws but not for an exact number, because a resize may reach the chart
        // in more than one step.
        QVERIFY(window->RedrawCount() > before);
        QCOMPARE(window->Panel2->geometry(), QRect(0, 0, 129, 278));
        QCOMPARE(window->Panel1->geometry(), QRect(0, 278, 400, 22));
        QCOMPARE(window->ChartBitmap.Width(), 271);
        QCOMPARE(window->ChartBitmap.Height(), 278);
        QVERIFY(SamePixels(window->ChartBitmap, ReferenceChart(window->Limits, 271, 278)));
        QCOMPARE(ChartOnScreen(*window), AsImage(window->ChartBitmap));
    }

    // A chart area one pixel wide shows silver and ignores the mouse.
    void narrowChartAreaIsSilver() {
        // Panel2 takes 129 of the 130 pixels, which leaves one column for the chart.
        window->resize(130, 300);
        QTRY_COMPARE(window->Image1->width(), 1);
        QCOMPARE(window->ChartBitmap.Width(), 1);
        const QImage shown = ChartOnScreen(*window);
        QCOMPARE(shown.size(), QSize(1, 278));
        for (int y = 0; y < shown.height(); ++y) {
            QCOMPARE(shown.pixel(0, y), qRgb(0xC0, 0xC0, 0xC0));
        }
        // The readout spreads the HTT range over width - 1 steps, and with one column there are
        // none. The label must therefore still hold its start-up text.
        MoveMouse(window->Image1, 0);
        QCOMPARE(window->lblHTT->text(), QStringLiteral("HTT = 123.4"));
    }

    // A settings panel shorter than its contents scrolls them: the focus brings each control
    // into view, the wheel and the scroll bar move them, and nothing shows outside the panel's
    // frame. At the layout's size there is no scroll bar and nothing is clipped.
    void shortSettingsPanelScrolls() {
        const auto children = window->Panel2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const auto allInside = [&] {
            const QRegion inside(window->Panel2->contentsRect());
            for (QWidget* child : children) {
                if (child->isVisibleTo(window->Panel2) && !(ShownPart(*child) - inside).isEmpty()) {
                    qWarning("%s shows outside the frame", qPrintable(child->objectName()));
                    return false;
                }
            }
            return true;
        };
        const auto atPlaces = [&](int offset) {
            for (const form::Component& c : form::MainLayout) {
                QWidget* widget = window->findChild<QWidget*>(QString::fromLatin1(c.name));
                if (c.parent == form::Parent::SettingsPanel &&
                    widget->pos() != QPoint(c.left, c.top - offset)) {
                    qWarning("%s at %d,%d", c.name, widget->x(), widget->y());
                    return false;
                }
            }
            return true;
        };
        QCOMPARE(window->SettingsScroll, nullptr);
        for (QWidget* child : children) {
            QVERIFY2(child->mask().isEmpty(), qPrintable(child->objectName()));
        }

        // 1024 x 768 at 200 %: 362 of the 424 rows the contents want.
        window->resize(512, 384);
        QTRY_COMPARE(window->Panel2->height(), 362);
        QScrollBar* bar = window->SettingsScroll;
        QVERIFY(bar != nullptr);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
        QCOMPARE(bar->geometry(), QRect(122, 1, 6, 360));
        QCOMPARE(bar->maximum(), 62);
        QCOMPARE(window->SettingsOffset(), 0);
        QVERIFY(atPlaces(0));
        QVERIFY(allInside());

        // Tab through the panel and back to the first field: each control with the focus lies
        // inside the frame, and the panel scrolls no further than it must.
        FocusField(window->editCPUMin);
        QList<int> offsets;
        for (int k = 1; k <= FieldCount + 1; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(window->Panel2->contentsRect().contains(focused->geometry()),
                     qPrintable(focused->objectName()));
            QVERIFY(atPlaces(window->SettingsOffset()));
            QCOMPARE(bar->value(), window->SettingsOffset());
            QVERIFY(allInside());
            offsets << window->SettingsOffset();
        }
        QCOMPARE(offsets.first(), 0);          // the CPU maximum is in view already
        QCOMPARE(offsets[FieldCount - 1], 62); // the button, at the end of the range
        QCOMPARE(offsets.last(), 0);           // the first field with its group's caption
        QVERIFY(boxes->seen.isEmpty());

        // The wheel over the panel scrolls (one notch is three steps of 24); so does the bar.
        // (Over a control, the toolkit hands the wheel on to the panel, which the real
        // program's test on a small screen sees.)
        TurnWheel(window->Panel2, -1);
        QCOMPARE(window->SettingsOffset(), 62);
        TurnWheel(window->Panel2, 1);
        QCOMPARE(window->SettingsOffset(), 0);
        bar->setValue(5);
        QCOMPARE(window->SettingsOffset(), 5);
        QVERIFY(atPlaces(5));
        QVERIFY(allInside());

        // Shift+Tab from a bad first field to the button: the error box takes the activation
        // and hands it back to the button, which is in view when the box has closed.
        Type(window->editCPUMin, QStringLiteral("x"));
        QTest::keyClick(window->editCPUMin, Qt::Key_Backtab);
        QTRY_COMPARE(boxes->seen.size(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), window->Button1);
        QVERIFY(window->Panel2->contentsRect().contains(window->Button1->geometry()));
        QVERIFY(allInside());
        window->editCPUMin->setText(QStringLiteral("2200"));

        // Back at the layout's size: no scroll bar, everything at its place and unclipped.
        window->resize(form::ClientWidth, form::ClientHeight);
        QTRY_COMPARE(window->Panel2->height(), 424);
        QVERIFY(!bar->isVisible());
        QCOMPARE(window->SettingsOffset(), 0);
        QVERIFY(atPlaces(0));
        for (QWidget* child : children) {
            QVERIFY2(child->mask().isEmpty(), qPrintable(child->objectName()));
        }
        TurnWheel(window->Panel2, -1);
        QCOMPARE(window->SettingsOffset(), 0);
    }

    // The readout labels at every width: inside the strip's frame, in reading order, none
    // covering another; each sized to its text, or shorter and showing it shortened with an
    // ellipsis, pixel for pixel, and whole in its tooltip. Where the strip has room, every
    // label shows its value.
    void readoutFitsTheStrip() {
        const QList<QLabel*> labels = {window->lblHTT, window->lblMem, window->lblCPU,
                                       window->lblLDT};
        for (const int width : {688, 573, 560, 512, 400, 300, 230, 140, 60}) {
            window->resize(width, 446);
            QTRY_COMPARE(window->Panel1->width(), width);
            for (const bool moved : {false, true}) {
                if (moved) { // other texts, in the same slots
                    MoveMouse(window->Image1, std::max(0, window->Image1->width() - 1), 200);
                    QCOMPARE(window->lblHTT->text(), QStringLiteral("HTT = 300.0"));
                }
                const QString where =
                    QStringLiteral("width %1%2")
                        .arg(width)
                        .arg(moved ? QStringLiteral(", after a mouse move") : QString());
                int right = 0;
                for (QLabel* label : labels) {
                    const QString what = where + QStringLiteral(": ") + label->objectName();
                    if (width == form::ClientWidth) {
                        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(what));
                        QCOMPARE(
                            label->pos(),
                            QPoint(form::ComponentNamed(label->objectName().toStdString()).left,
                                   4));
                    }
                    if (label->width() == 0) {
                        continue; // no room left for it at all
                    }
                    QVERIFY2(window->Panel1->contentsRect().contains(label->geometry()),
                             qPrintable(what));
                    QVERIFY2(label->x() >= right, qPrintable(what));
                    right = label->geometry().right() + 1;
                    if (label->width() >= label->sizeHint().width()) {
                        QVERIFY2(label->toolTip().isEmpty(), qPrintable(what));
                        continue;
                    }
                    QCOMPARE(label->toolTip(), label->text());
                    const QString shown = label->fontMetrics().elidedText(
                        label->text(), Qt::ElideRight, label->contentsRect().width());
                    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(what + u' ' + shown));
                    if (width >= 400) {
                        const QString value = label->text().section(QStringLiteral(" ("), 0, 0);
                        QVERIFY2(shown.startsWith(value), qPrintable(what + u' ' + shown));
                    }
                    QLabel plain(shown);
                    plain.setFont(label->font());
                    plain.setPalette(label->palette());
                    plain.setAutoFillBackground(true);
                    plain.resize(label->size());
                    QCOMPARE(label->grab().toImage(), plain.grab().toImage());
                }
            }
        }
        // 1024 x 768 at 200 %: the HTT, memory and CPU readouts whole.
        window->resize(512, 384);
        QTRY_COMPARE(window->Panel1->width(), 512);
        for (QLabel* label : {window->lblHTT, window->lblMem, window->lblCPU}) {
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        }
    }

    void enterRunsThePassAndKeepsTheFocus_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The main Enter key and the keypad one are different Qt keys, and the second also carries
        // a modifier. Both travel as int and are cast back in the test.
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enterRunsThePassAndKeepsTheFocus() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        boxes->seen.clear();
        // The exponent form is valid input: "2.5e3" is stored as 2500.
        Type(window->editCPUMax, QStringLiteral("2.5e3"));
        // Taken after Type(), as moving the focus into the field can already have caused a redraw.
        // From here on exactly one more is expected.
        const int before = window->RedrawCount();
        QTest::keyClick(window->editCPUMax, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(window->Limits.CPUMax, 2500.0);
        QCOMPARE(window->RedrawCount(), before + 1);
        QCOMPARE(QApplication::focusWidget(), window->editCPUMax);
        QCOMPARE(window->editCPUMax->text(), QStringLiteral("2.5e3")); // double fields keep text
        QVERIFY(SamePixels(window->ChartBitmap, ReferenceChart(window->Limits, 559, 424)));
        QVERIFY(boxes->seen.isEmpty());
    }

    // Leaving a field for another control of the window runs the pass, by any route.
    void leavingAFieldRunsThePass() {
        boxes->seen.clear();

        // Three routes follow: Tab, Shift+Tab and a mouse click on another field. The texts also
        // cover accepted spellings: a plain number, a leading plus and leading blanks.
        Type(window->editMemMin, QStringLiteral("230"));
        QTest::keyClick(window->editMemMin, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->editMemMax);
        QCOMPARE(window->Limits.MemMin, 230.0);

        Type(window->editMemMax, QStringLiteral("+270"));
        QTest::keyClick(window->editMemMax, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), window->editMemMin);
        QCOMPARE(window->Limits.MemMax, 270.0);

        Type(window->editMemMin, QStringLiteral("  225"));
        QTest::mouseClick(window->editLDTMax, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), window->editLDTMax);
        QCOMPARE(window->Limits.MemMin, 225.0);
        // The stored value is 225, yet the field keeps its leading blanks. Unlike the maximum
        // multiplier, these fields are not rewritten by a pass.
        QCOMPARE(window->editMemMin->text(), QStringLiteral("  225"));
        QVERIFY(boxes->seen.isEmpty());
    }

    // The maximum multiplier is stored in half steps and its field shows the one in use.
    void maxMultIsRewrittenInHalfSteps_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("halves");
        // The value is doubled and rounded, with ties going to the even number: 10.25 gives 20.5
        // and so 20, shown as 10.0, while 10.75 gives 21.5 and so 22, shown as 11.0. Rounding
        // halves upwards would turn the first row into 10.5.
        QTest::newRow("10.25 ties to even") << "10.25"
                                            << "10.0" << 20;
        // No tie here: 10.3 doubled is 20.6, which rounds to 21 half steps.
        QTest::newRow("10.3") << "10.3"
                              << "10.5" << 21;
        QTest::newRow("10.75 ties to even") << "10.75"
                                            << "11.0" << 22;
        QTest::newRow("24.5") << "24.5"
                              << "24.5" << 49;
    }
    void maxMultIsRewrittenInHalfSteps() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, halves);
        Type(window->editMaxMult, typed);
        // Tab leaves the field and so runs the pass that stores the half steps and rewrites the
        // text.
        QTest::keyClick(window->editMaxMult, Qt::Key_Tab);
        QCOMPARE(window->editMaxMult->text(), shown);
        QCOMPARE(window->Limits.MaxMultHalves, halves);
    }

    // A bad first field: one box, nothing stored after it, no redraw, and the focus where the
    // user moved it. While the bad text stays, the next move shows the box again.
    void badFirstFieldShowsOneBox() {
        Type(window->editCPUMin, QStringLiteral("abc"));
        // setText() involves no key and no focus change, so it starts no pass. The new value would
        // show up in Limits if the pass went on after the bad field.
        window->editCPUMax->setText(QStringLiteral("2500")); // a later field, changed
        const TuningLimits before = window->Limits;
        const int redraws = window->RedrawCount();

        boxes->seen.clear();
        QTest::keyClick(window->editCPUMin, Qt::Key_Tab);
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(boxes->seen[0].text, QStringLiteral("Invalid CPU minimum"));
        QCOMPARE(boxes->seen[0].title, QStringLiteral("Error"));
        QCOMPARE(boxes->seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(boxes->seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(boxes->seen[0].buttonCount, 1);
        // The box takes the activation while it is open, so the focus may need a few events to
        // settle on the field that Tab chose.
        QTRY_COMPARE(QApplication::focusWidget(), window->editCPUMax);
        QTest::qWait(50); // let any late focus or activation events arrive
        QCOMPARE(boxes->seen.size(), 1);
        // CPUMax still has its old value although its field says 2500: the pass stopped at the
        // first field, before reading this one.
        QVERIFY(SameLimits(window->Limits, before));
        QCOMPARE(window->RedrawCount(), redraws);
        QCOMPARE(window->editCPUMin->text(), QStringLiteral("abc"));

        // Enter in any other field runs a pass that stops at the same first bad field.
        FocusField(window->editLDTMax); // a move between fields: one more pass, one more box
        QTRY_COMPARE(boxes->seen.size(), 2);
        // Enter moves no focus and still causes the third box, because the pass starts from the
        // first field wherever the key was pressed.
        QTest::keyClick(window->editLDTMax, Qt::Key_Return);
        QCOMPARE(boxes->seen.size(), 3);
        QCOMPARE(boxes->seen[2].text, QStringLiteral("Invalid CPU minimum"));
        QTRY_COMPARE(QApplication::focusWidget(), window->editLDTMax);
        QTest::qWait(50);
        QCOMPARE(boxes->seen.size(), 3);
        QCOMPARE(window->RedrawCount(), redraws);
    }

    void badTextsFail_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
        QTest::newRow("lone minus") << "-";
        // Blanks are accepted in front of a number but not behind it.
        QTest::newRow("trailing space") << "2200 ";
        QTest::newRow("comma") << "2,5";
    }
    void badTextsFail() {
        QFETCH(QString, text);
        Type(window->editCPUGMin, text);
        // Cleared after Type(), so that a box caused by moving into the field cannot be counted as
        // the result of Enter.
        boxes->seen.clear();
        QTest::keyClick(window->editCPUGMin, Qt::Key_Return);
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(boxes->seen[0].text, QStringLiteral("Invalid CPU graph minimum"));
    }

    // A bad last field: every earlier setting is stored except the maximum multiplier, whose
    // field is not rewritten; nothing is redrawn until a later resize uses the mixed settings.
    void badLastFieldStoresTheRest() {
        // The focus moves first, while all the texts are still valid. Changing the other fields
        // and moving afterwards would run a complete pass and store everything, including the
        // multiplier.
        FocusField(window->editHTTMax);
        window->editCPUMin->setText(QStringLiteral("2100"));
        window->editMaxMult->setText(QStringLiteral("12.25"));
        window->editMemMin->setText(QStringLiteral("230"));
        window->editLDTMax->setText(QStringLiteral("1100"));
        window->editHTTMin->setText(QStringLiteral("210"));
        // The text holds two capital letters O, not zeros, so it looks like 300 but is no number.
        Type(window->editHTTMax, QStringLiteral("3OO"));
        const int redraws = window->RedrawCount();
        const TuningLimits before = window->Limits;

        boxes->seen.clear();
        QTest::keyClick(window->editHTTMax, Qt::Key_Return);
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(boxes->seen[0].text, QStringLiteral("Invalid HTT maximum"));
        QTRY_COMPARE(QApplication::focusWidget(), window->editHTTMax);
        QTest::qWait(50);
        QCOMPARE(boxes->seen.size(), 1);

        // Built from the snapshot plus the four values read before the failure. MaxMultHalves
        // stays at 20 although 12.25 is valid, since the multiplier takes effect only when the
        // whole pass succeeds.
        TuningLimits expected = before;
        expected.CPUMin = 2100;
        expected.MemMin = 230;
        expected.LDTMax = 1100;
        expected.HTTMin = 210;
        QVERIFY(SameLimits(window->Limits, expected));
        QCOMPARE(window->Limits.MaxMultHalves, 20);
        QCOMPARE(window->editMaxMult->text(), QStringLiteral("12.25"));
        QCOMPARE(window->RedrawCount(), redraws);
        // The settings have changed but the chart has not: it still equals the one for the old
        // limits.
        QVERIFY(SamePixels(window->ChartBitmap, ReferenceChart(before, 559, 424)));

        // A resize redraws from Limits without reading the fields, so the partly stored settings
        // become visible now. The chart area is 600 - 129 = 471 by 400 - 22 = 378.
        window->resize(600, 400);
        QTRY_COMPARE(window->Image1->size(), QSize(471, 378));
        QVERIFY(SamePixels(window->ChartBitmap, ReferenceChart(expected, 471, 378)));
    }

    // Escape puts the stored settings back, in the general format with a point, and neither
    // reads, stores nor redraws.
    void escapeWritesTheStoredSettingsBack() {
        Type(window->editCPUMin, QStringLiteral("2.5"));
        QTest::keyClick(window->editCPUMin, Qt::Key_Return);
        QCOMPARE(window->Limits.CPUMin, 2.5);
        // Two other fields get valid texts that were never stored, and the focused one gets a bad
        // text. Escape has to replace all three.
        window->editMemMax->setText(QStringLiteral("99"));
        window->editMaxMult->setText(QStringLiteral("7"));
        Type(window->editCPUMin, QStringLiteral("zzz"));
        const TuningLimits stored = window->Limits;
        const int redraws = window->RedrawCount();

        boxes->seen.clear();
        QTest::keyClick(window->editCPUMin, Qt::Key_Escape);
        const FieldTexts expected = EscapeTexts(stored);
        for (int k = 0; k < FieldCount; ++k) {
            QCOMPARE(window->ConfigFields()[k]->text(), QString::fromStdString(expected[k]));
        }
        // Literal texts back up the computed ones from EscapeTexts. They show both formats: 2400
        // without decimals for an ordinary field, and 10.0 with one decimal for the multiplier.
        QCOMPARE(window->editCPUMin->text(), QStringLiteral("2.5"));
        QCOMPARE(window->editCPUMax->text(), QStringLiteral("2400"));
        QCOMPARE(window->editMaxMult->text(), QStringLiteral("10.0"));
        QVERIFY(SameLimits(window->Limits, stored));
        QCOMPARE(window->RedrawCount(), redraws);
        QVERIFY(boxes->seen.isEmpty());
    }

    // Clicking the chart area or activating another window leaves the field focused and
    // applies nothing, even with a bad text in it.
    void noPassWithoutLeavingTheField() {
        Type(window->editCPUMin, QStringLiteral("abc"));
        const int redraws = window->RedrawCount();
        boxes->seen.clear();

        // The chart accepts no focus, so the field does not lose it and nothing is read.
        QTest::mouseClick(window->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QCOMPARE(QApplication::focusWidget(), window->editCPUMin);

        window->OptionsForm->show();
        window->OptionsForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window->OptionsForm));
        // On return Qt gives the focus back to the widget that had it. Neither losing nor
        // regaining it through window activation may count as leaving the field.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(QApplication::focusWidget(), window->editCPUMin);

        // A box opened by a late event would otherwise be missed by the check below.
        QTest::qWait(50);
        QVERIFY(boxes->seen.isEmpty());
        QCOMPARE(window->RedrawCount(), redraws);
    }

    // "More options" applies the settings first, then toggles the options window.
    void buttonAppliesThenToggles() {
        boxes->seen.clear();
        Type(window->editCPUMax, QStringLiteral("2500"));
        // Pressing the button takes the focus from the field, which runs the pass; the release
        // then completes the click and toggles the window. That is why CPUMax is already stored
        // when the options appear.
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        QCOMPARE(window->Limits.CPUMax, 2500.0);
        QCOMPARE(QApplication::focusWidget(), window->Button1);
        QVERIFY(window->OptionsForm->isVisible());
        // The button already has the focus, so this click just toggles.
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        QVERIFY(!window->OptionsForm->isVisible());
        QVERIFY(boxes->seen.isEmpty());

        // With a bad field the error box takes the click: one box, no toggle.
        Type(window->editCPUMin, QStringLiteral("x"));
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        QCOMPARE(boxes->seen.size(), 1);
        QCOMPARE(boxes->seen[0].text, QStringLiteral("Invalid CPU minimum"));
        QTRY_COMPARE(QApplication::focusWidget(), window->Button1);
        // The box interrupts the press, so the button must not be left looking pressed.
        QVERIFY(!window->Button1->isDown());
        QVERIFY(!window->OptionsForm->isVisible());
        // The next click toggles as usual (the focus is on the button: no pass).
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        QVERIFY(window->OptionsForm->isVisible());
        // The count stays at one although the bad text is still there.
        QCOMPARE(boxes->seen.size(), 1);
    }

    // Enter and keypad Enter on the focused button click it, reached and pressed through real
    // keys; Enter in a field only runs the pass, as the button is no default button.
    void enterOnTheButtonClicksIt() {
        QVERIFY(!window->Button1->isDefault());
        QVERIFY(!window->Button1->autoDefault());
        boxes->seen.clear();
        Type(window->editHTTMax, QStringLiteral("290"));
        QTest::keyClick(window->editHTTMax, Qt::Key_Return);
        QCOMPARE(window->Limits.HTTMax, 290.0);
        // The field's Enter must not reach the button as well, or the options window would open
        // here.
        QVERIFY(!window->OptionsForm->isVisible());

        QTest::keyClick(window->editHTTMax, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->Button1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(window->OptionsForm->isVisible());
        // Showing the options window may take the activation away. The next keys go to whatever
        // focusWidget() returns, so wait until that is the button again.
        QTRY_VERIFY(window->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), window->Button1);
        // The three keys alternate the window: Enter has shown it, keypad Enter hides it and Space
        // shows it again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!window->OptionsForm->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(window->OptionsForm->isVisible());
        QVERIFY(boxes->seen.isEmpty());
    }

    void readoutAtColumn_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("htt");
        QTest::addColumn<QString>("ldt");
        QTest::addColumn<QString>("cpu");
        QTest::addColumn<QString>("mem");
        QTest::newRow("559, middle") << 559 << 279 << "HTT = 250.0"
                                     << "LDT = 1000.0 (multiplier 4.0)"
                                     << "CPU = 2250.0 (multiplier 9.0)"
                                     << "Mem = 250.0 (ratio 1:1 or 200MHz)";
        QTest::newRow("559, first column") << 559 << 0 << "HTT = 200.0"
                                           << "LDT = 1000.0 (multiplier 5.0)"
                                           << "CPU = 2000.0 (multiplier 10.0)"
                                           << "Mem = 200.0 (ratio 1:1 or 200MHz)";
        QTest::newRow("559, last column") << 559 << 558 << "HTT = 300.0"
                                          << "LDT = 900.0 (multiplier 3.0)"
                                          << "CPU = 2250.0 (multiplier 7.5)"
                                          << "Mem = 250.0 (ratio 5:6 or 166MHz)";
        QTest::newRow("101, x 90") << 101 << 90 << "HTT = 290.0"
                                   << "LDT = 870.0 (multiplier 3.0)"
                                   << "CPU = 2175.0 (multiplier 7.5)"
                                   << "Mem = 241.7 (ratio 5:6 or 166MHz)";
    }
    void readoutAtColumn() {
        QFETCH(int, width);
        QFETCH(int, x);
        QFETCH(QString, htt);
        QFETCH(QString, ldt);
        QFETCH(QString, cpu);
        QFETCH(QString, mem);
        window->resize(129 + width, 446);
        QTRY_COMPARE(window->Image1->width(), width);
        MoveMouse(window->Image1, x, 200);
        QCOMPARE(window->lblHTT->text(), htt);
        QCOMPARE(window->lblLDT->text(), ldt);
        QCOMPARE(window->lblCPU->text(), cpu);
        QCOMPARE(window->lblMem->text(), mem);
        // At the layout's width the label is sized to its text. In a strip too narrow for the
        // labels at their places it keeps its slot there and shows a longer text shortened,
        // whole in its tooltip.
        if (window->width() == form::ClientWidth) {
            QVERIFY(window->lblMem->width() >= window->lblMem->sizeHint().width());
            QVERIFY(window->lblMem->toolTip().isEmpty());
        } else {
            QVERIFY(window->Panel1->contentsRect().contains(window->lblMem->geometry()));
            QVERIFY(window->lblMem->width() < window->lblMem->sizeHint().width());
            QCOMPARE(window->lblMem->toolTip(), mem);
        }

        // A redraw does not refresh the readout.
        window->editHTTMin->setText(QStringLiteral("210"));
        QTest::keyClick(window->editHTTMin, Qt::Key_Return);
        QCOMPARE(window->lblHTT->text(), htt);
    }

    // The readout writes the locale's separator, taken again on a locale change; the fields
    // and the options window follow their own rules.
    void localeChange() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QEvent change(QEvent::LocaleChange); // as the application hands on a system change
        // setDefault() notifies nobody, so the event is sent by hand. sendEvent() returns after
        // delivery, which lets the next line check the new separator without waiting.
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(window->DecimalSeparator(), std::string(","));

        MoveMouse(window->Image1, 279);
        QCOMPARE(window->lblHTT->text(), QStringLiteral("HTT = 250,0"));
        QCOMPARE(window->lblCPU->text(), QStringLiteral("CPU = 2250,0 (multiplier 9,0)"));
        // The captions of the options window follow the locale as well.
        QCOMPARE(Box("LDTMultCheck", 3)->text(), QStringLiteral("2,5x"));

        Type(window->editCPUMin, QStringLiteral("2.5"));
        Type(window->editMaxMult, QStringLiteral("9.5"));
        QTest::keyClick(window->editMaxMult, Qt::Key_Return);
        // The fields keep the point under a German locale, both when the multiplier is rewritten
        // by a pass and when Escape writes the values back.
        QCOMPARE(window->editMaxMult->text(), QStringLiteral("9.5"));
        QCOMPARE(window->Limits.CPUMin, 2.5);
        QTest::keyClick(window->editMaxMult, Qt::Key_Escape);
        QCOMPARE(window->editCPUMin->text(), QStringLiteral("2.5"));

        boxes->seen.clear();
        // The comma is refused in a field even while it is the readout's separator.
        Type(window->editCPUMin, QStringLiteral("2,5"));
        QTest::keyClick(window->editCPUMin, Qt::Key_Return);
        QCOMPARE(boxes->seen.size(), 1);
    }

    void optionsWindowIsBuiltFromTheTables() {
        TfrmMoreOptions* options = window->OptionsForm;
        QCOMPARE(options->windowTitle(), QStringLiteral("More options"));
        QVERIFY(options->windowFlags().testFlag(Qt::Tool));
        QVERIFY(options->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(options->lblRatios->text(), QStringLiteral("Enabled RAM ratios"));
        QCOMPARE(options->lblLDTMults->text(), QStringLiteral("Enabled LDT multipliers"));

        // The megahertz figure is the ratio times 200, rounded: 11/12 gives 183 and 5/7 gives 143.
        const char* const ratioCaptions[] = {"1:1 or 200MHz", "11:12 or 183MHz", "5:6 or 166MHz",
                                             "3:4 or 150MHz", "5:7 or 143MHz",   "2:3 or 133MHz",
                                             "5:8 or 125MHz", "1:2 or 100MHz"};
        // These ticks mirror the default flag tables and hold because init() resets them before
        // the window is built.
        const bool ratioTicks[] = {true, false, true, false, false, true, false, true};
        const char* const ldtCaptions[] = {"1.0x", "1.5x", "2.0x", "2.5x", "3.0x", "4.0x", "5.0x"};
        const bool ldtTicks[] = {false, false, true, true, true, true, true};

        // The height of a box depends on style and font, so it is measured once and the vertical
        // positions are derived from it.
        const int boxHeight = Box("RatioCheck", 0)->height();
        QVERIFY(boxHeight > 0);
        // Counts all check boxes in the window, so a surplus one is noticed even though the loops
        // look boxes up by name.
        QCOMPARE(options->findChildren<QCheckBox*>().size(), RatioCount + LDTMultCount);
        for (int k = 0; k < RatioCount; ++k) {
            QCheckBox* box = Box("RatioCheck", k);
            QVERIFY(box != nullptr);
            QCOMPARE(box->text(), QString::fromLatin1(ratioCaptions[k]));
            QCOMPARE(box->isChecked(), ratioTicks[k]);
            // The property carries the box's index into its flag table.
            QCOMPARE(box->property("Tag").toInt(), k);
            QCOMPARE(box->pos(), QPoint(8, 18 + k * boxHeight));
            QCOMPARE(box->height(), boxHeight);
            QCOMPARE(box->font().family(), QStringLiteral("Arial"));
        }
        for (int k = 0; k < LDTMultCount; ++k) {
            QCheckBox* box = Box("LDTMultCheck", k);
            QVERIFY(box != nullptr);
            QCOMPARE(box->text(), QString::fromLatin1(ldtCaptions[k]));
            QCOMPARE(box->isChecked(), ldtTicks[k]);
            QCOMPARE(box->property("Tag").toInt(), k);
            QCOMPARE(box->pos(), QPoint(120, 18 + k * boxHeight));
        }
        QCOMPARE(options->Bevel1->geometry().left(), 112);
        // The longer column sets the height, and that is the one with the ratios: 18 pixels for
        // the heading plus one box height per ratio.
        QCOMPARE(options->Bevel1->height(), 18 + RatioCount * boxHeight);
        QCOMPARE(options->size(), QSize(241, 18 + RatioCount * boxHeight));
        // Equal limits mean that the user cannot resize the window.
        QCOMPARE(options->minimumSize(), options->maximumSize());

        // Building a second window from the same tables runs no handler and no redraw.
        const int redraws = window->RedrawCount();
        // Ticking boxes while building must not count as a user's change. A handler running here
        // would raise the redraw count or write to the tables. The local window is destroyed
        // before its parent and detaches itself from it.
        TfrmMoreOptions another(window.get());
        QCOMPARE(window->RedrawCount(), redraws);
        QVERIFY(std::memcmp(RatioEnabled, DefaultRatioEnabled, RatioCount) == 0);
        QVERIFY(std::memcmp(LDTMultEnabled, DefaultLDTMultEnabled, LDTMultCount) == 0);
    }

    // Every change of a box writes its flag and redraws at once; the readout keeps its text.
    void toggleWritesTheFlagAndRedraws() {
        window->Button1->click();
        QVERIFY(QTest::qWaitForWindowExposed(window->OptionsForm));
        MoveMouse(window->Image1, 279);
        const QString readout = window->lblMem->text();
        // The comparisons further down need this copy to keep its pixels while ChartBitmap is
        // drawn anew.
        const Raster before = window->ChartBitmap;
        const int redraws = window->RedrawCount();

        QCheckBox* ratio11 = Box("RatioCheck", 0);
        // Aims six pixels from the left edge at half height, where the tick mark is. The widget's
        // centre could lie beyond the caption, where a click need not count.
        QTest::mouseClick(ratio11, Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, ratio11->height() / 2));
        QVERIFY(!ratio11->isChecked());
        QCOMPARE(RatioEnabled[0], 0);
        QCOMPARE(window->RedrawCount(), redraws + 1);
        QVERIFY(!SamePixels(window->ChartBitmap, before));
        // The limits are the same as before the click, so the difference in the chart comes from
        // the flag tables, which the reference rendering uses too.
        QVERIFY(SamePixels(window->ChartBitmap, ReferenceChart(window->Limits, 559, 424)));
        QCOMPARE(window->lblMem->text(), readout);

        QCheckBox* ldt10 = Box("LDTMultCheck", 0);
        // The second box is switched by keyboard to cover that route; it starts unticked, so Space
        // sets its flag to 1.
        ldt10->setFocus();
        QTest::keyClick(ldt10, Qt::Key_Space);
        QVERIFY(ldt10->isChecked());
        QCOMPARE(LDTMultEnabled[0], 1);
        QCOMPARE(window->RedrawCount(), redraws + 2);
        QVERIFY(SamePixels(window->ChartBitmap, ReferenceChart(window->Limits, 559, 424)));

        // Back to the start: the chart is the one of the defaults again.
        QTest::mouseClick(ratio11, Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, ratio11->height() / 2));
        ldt10->click();
        QCOMPARE(RatioEnabled[0], 1);
        QCOMPARE(LDTMultEnabled[0], 0);
        // With both flags back, the chart must match the first one pixel for pixel, so nothing of
        // the earlier redraws may remain.
        QVERIFY(SamePixels(window->ChartBitmap, before));
    }

    // Shown centred over the main window the first time; closing hides it; later showings keep
    // the last place and every tick.
    void optionsWindowShowsAndHides() {
        TfrmMoreOptions* options = window->OptionsForm;
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(options));
        QCOMPARE(options->geometry().center(), window->geometry().center());

        options->move(options->pos() + QPoint(30, 20));
        QTRY_VERIFY(options->geometry().center() != window->geometry().center());
        // pos() includes the window frame while geometry() does not, so the later check compares
        // pos() with pos().
        const QPoint moved = options->pos();
        // This ratio is off by default, so the click ticks it. The new state must survive closing
        // and showing again.
        Box("RatioCheck", 1)->click();

        // Closing must hide the window without deleting it, since OptionsForm and the local
        // pointer are both used afterwards.
        QVERIFY(options->close());
        QVERIFY(!options->isVisible());
        QCOMPARE(window->OptionsForm, options);
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(options));
        QCOMPARE(options->pos(), moved);
        QVERIFY(Box("RatioCheck", 1)->isChecked());
        QCOMPARE(RatioEnabled[1], 1);
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        QVERIFY(!options->isVisible());
    }
};

// Supplies a main() that creates the QApplication and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(GuiTest)
#include "test_gui.moc"
