// The window against hostile input: whatever is typed into any field gives either a finite
// setting or exactly one error box with that field's message, and the window keeps working;
// any window size from 0 x 0 to 8000 x 8000 renders, and memory comes back when it shrinks.
#include "GuiTestSupport.h"
#include "gui/MainForm.h"
#include "text/Settings.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace ratiowise;
using namespace ratiowise::testing;

namespace {

// The resident set of this process, in bytes.
long long ResidentBytes() {
    long long pages = 0;
    long long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The setting a field fills; the maximum multiplier as the multiplier in use.
double SettingOf(const TuningLimits& l, int field) {
    const SettingMember setting = FieldSettings[field];
    return setting != nullptr ? l.*setting : l.MaxMultHalves / 2.0;
}

} // namespace

class GuiHardeningTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<BoxWatcher> boxes;

    // Puts the focus into a field; a move from another field runs a pass of its own.
    void FocusField(QLineEdit* edit) {
        edit->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }

    // Gives the focused field a text and presses Enter in it, as a user who pasted it would.
    void EnterText(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

  private slots:
    void init() {
        ResetEnabledFlags();
        boxes = std::make_unique<BoxWatcher>();
        window = std::make_unique<TfrmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup() {
        window.reset();
        boxes.reset();
    }

    void hostileTextsInEveryField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("spaces") << QStringLiteral("   ") << false;
        QTest::newRow("minus") << QStringLiteral("-") << false;
        QTest::newRow("plus") << QStringLiteral("+") << false;
        QTest::newRow("point") << QStringLiteral(".") << true;
        QTest::newRow("bare exponent") << QStringLiteral("e5") << true;
        QTest::newRow("exponent without digits") << QStringLiteral("1e") << false;
        QTest::newRow("overflow") << QStringLiteral("1e400") << false;
        QTest::newRow("negative overflow") << QStringLiteral("-1e400") << false;
        QTest::newRow("underflow") << QStringLiteral("1e-400") << true;
        QTest::newRow("hexadecimal") << QStringLiteral("0x10") << false;
        QTest::newRow("nan") << QStringLiteral("nan") << false;
        QTest::newRow("inf") << QStringLiteral("inf") << false;
        QTest::newRow("comma") << QStringLiteral("1,5") << false;
        QTest::newRow("arabic-indic digit") << QStringLiteral("\u0663") << false;
        QTest::newRow("100000 digits") << QString(100000, QLatin1Char('9')) << false;
        QTest::newRow("tab") << QStringLiteral("\t") << false;
        QTest::newRow("huge maximum multiplier") << QStringLiteral("1e300") << true;
        QTest::newRow("tiny difference") << QStringLiteral("999.9999999") << true;
    }

    void hostileTextsInEveryField() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        for (int k = 0; k < FieldCount; ++k) {
            QLineEdit* edit = window->ConfigFields()[k];
            FocusField(edit);
            const TuningLimits before = window->Limits;
            const int redraws = window->RedrawCount();
            boxes->seen.clear();

            EnterText(edit, text);
            if (isNumber) {
                QVERIFY2(boxes->seen.isEmpty(), Fields[k].editName);
                QVERIFY(std::isfinite(SettingOf(window->Limits, k)));
                QCOMPARE(window->RedrawCount(), redraws + 1);
            } else {
                QCOMPARE(boxes->seen.size(), 1);
                QCOMPARE(boxes->seen.front().text, QString::fromUtf8(Fields[k].message));
                QCOMPARE(window->RedrawCount(), redraws);
                QCOMPARE(SettingOf(window->Limits, k), SettingOf(before, k));
            }
            QTRY_COMPARE(QApplication::focusWidget(), edit);

            // The window keeps working: the field's own text puts it back and redraws.
            boxes->seen.clear();
            EnterText(edit, QString::fromUtf8(Fields[k].initialText));
            QVERIFY(boxes->seen.isEmpty());
            QCOMPARE(window->RedrawCount(), redraws + (isNumber ? 2 : 1));
            QVERIFY(SamePixels(window->ChartBitmap, ReferenceChart(window->Limits, 559, 424)));
        }
    }

    // Every size renders the whole chart area (or plain silver below two columns).
    void anyWindowSize() {
        const QSize sizes[] = {{0, 0},    {1, 1},      {128, 21},    {129, 22},  {130, 23},
                               {131, 24}, {132, 446},  {688, 446},   {689, 447}, {3, 8000},
                               {8000, 3}, {2001, 999}, {8000, 8000}, {200, 100}};
        for (const QSize size : sizes) {
            window->resize(size);
            QApplication::processEvents();
            // The panels keep their extents; the chart area takes what is left, if anything.
            const QSize client = window->size();
            QVERIFY(client.width() <= std::max(size.width(), 1));
            QCOMPARE(window->Image1->width(), std::max(client.width() - 129, 0));
            QCOMPARE(window->Image1->height(), std::max(client.height() - 22, 0));
            const QSize area = window->Image1->size();
            QCOMPARE(window->ChartBitmap.Width(), std::max(area.width(), 0));
            QCOMPARE(window->ChartBitmap.Height(), std::max(area.height(), 0));
            if (area.width() >= 2 && area.height() >= 1) {
                QVERIFY2(
                    SamePixels(window->ChartBitmap,
                               ReferenceChart(window->Limits, area.width(), area.height())),
                    qPrintable(QStringLiteral("%1 x %2").arg(area.width()).arg(area.height())));
            }
            QApplication::processEvents(); // let it paint
        }
    }

    // The chart of an 8000 x 8000 window takes about 250 MB; shrinking the window gives it back.
    void memoryReturnsWhenTheWindowShrinks() {
        window->resize(200, 100);
        QApplication::processEvents();
        const long long small = ResidentBytes();
        window->resize(8000, 8000);
        QTRY_COMPARE(window->ChartBitmap.Width(), 8000 - 129);
        QApplication::processEvents();
        const long long large = ResidentBytes();
        window->resize(200, 100);
        QTRY_COMPARE(window->ChartBitmap.Width(), 200 - 129);
        QApplication::processEvents();
        const long long shrunk = ResidentBytes();
        const long long raster = 7871LL * 7978 * 4;
        QVERIFY2(large - small > raster,
                 qPrintable(QStringLiteral("grew by %1").arg(large - small)));
        QVERIFY2(
            shrunk - small < raster / 4,
            qPrintable(QStringLiteral("kept %1 of %2").arg(shrunk - small).arg(large - small)));
    }
};

QTEST_MAIN(GuiHardeningTest)
#include "test_gui_hardening.moc"
