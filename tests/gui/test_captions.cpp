// Every caption of both windows is whole in the font that the toolkit actually resolves: each
// label, button and check box shows its text inside the room its style gives the text, and clear
// of the next control to its right (or of the edge of its panel or window). CTest
// runs this under a font configuration that holds only the fonts the set-up installs, once at
// the screen's own scale and once at 200 %.
#include "gui/MainForm.h"
#include "gui/MoreOptForm.h"
#include "gui/SpotsForm.h"
#include "model/FrequencyModel.h"
#include "text/SpotTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace ratiowise;

namespace {

// Clear space, in layout pixels: a centred caption keeps `Inset` on both sides inside its own
// room (a button's bevel, a fixed-width label); every caption ends at least `Clearance` before
// the next control to its right or the edge of its panel or window. The layout itself is tight
// in two places even in the face it was designed for ("Graph max" before its field, "11:12 or
// 183MHz" before the options window's divider), so the clearance is one pixel: never touching.
constexpr qreal Inset = 2;
constexpr qreal Clearance = 1;

// The width of a text in a font as the window draws it: at the layout size, and at the device
// size scaled back (hinting at the device size can make a text a fraction wider).
qreal TextWidth(const QFont& font, const QString& text, qreal deviceScale) {
    qreal width = QFontMetricsF(font).horizontalAdvance(text);
    if (deviceScale != 1) {
        QFont device = font;
        if (font.pixelSize() > 0) {
            device.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * deviceScale)));
        } else {
            device.setPointSizeF(font.pointSizeF() * deviceScale);
        }
        width = std::max(width, QFontMetricsF(device).horizontalAdvance(text) / deviceScale);
    }
    return width;
}

// The lines into which a word-wrapped label breaks its caption at its width.
QStringList WrappedLines(const QLabel& label) {
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        lines << label.text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Where a widget draws its caption, in its parent's coordinates, and whether the caption is
// centred in that room (then the margin applies on both sides).
struct TextRoom {
    QRect rect;
    bool centred = false;
};

TextRoom RoomOf(QWidget* widget) {
    const QPoint origin = widget->pos();
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->autoDefault()) {
            option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return {contents.translated(origin), true};
    }
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect contents =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        return {contents.translated(origin), false};
    }
    auto* label = qobject_cast<QLabel*>(widget);
    return {label->contentsRect().translated(origin), (label->alignment() & Qt::AlignHCenter) != 0};
}

// The left edge of the nearest sibling that lies right of the caption's start and shares rows
// with it, or the inner right edge of the parent: the caption must end before it.
int RightLimit(QWidget* widget, const QRect& text) {
    QWidget* parent = widget->parentWidget();
    int limit = parent->contentsRect().right() + 1;
    for (QObject* object : parent->children()) {
        auto* sibling = qobject_cast<QWidget*>(object);
        if (sibling == nullptr || sibling == widget || sibling->isWindow() ||
            !sibling->isVisibleTo(parent)) {
            continue;
        }
        const QRect other = sibling->geometry();
        const bool sharesRows = other.top() < text.bottom() + 1 && text.top() < other.bottom() + 1;
        if (sharesRows && other.left() > text.left()) {
            limit = std::min(limit, other.left());
        }
    }
    return limit;
}

QString CaptionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    return qobject_cast<QAbstractButton*>(widget)->text();
}

QString FontName(const QFont& font) {
    const QFontInfo info(font);
    return QStringLiteral("'%1' (asked for '%2'), %3 px")
        .arg(info.family(), font.family())
        .arg(info.pixelSize());
}

// What is wrong with one widget's caption, or an empty text.
QString CaptionFault(QWidget* widget, qreal deviceScale) {
    const QString caption = CaptionOf(widget);
    if (caption.isEmpty()) {
        return {};
    }
    const QFont font = widget->font();
    const TextRoom room = RoomOf(widget);
    auto* label = qobject_cast<QLabel*>(widget);
    const QStringList lines =
        label != nullptr && label->wordWrap() ? WrappedLines(*label) : QStringList{caption};

    qreal widest = 0;
    QString widestLine;
    for (const QString& line : lines) {
        const qreal width = TextWidth(font, line, deviceScale);
        if (width > widest) {
            widest = width;
            widestLine = line;
        }
    }
    const QString where = QStringLiteral("%1 \"%2\" in %3, scale %4: ")
                              .arg(widget->objectName(), caption, FontName(font))
                              .arg(deviceScale);

    // Inside its own room: a centred caption keeps the margin on both sides; a left-aligned one
    // may fill its widget (a label or box sized to its caption ends where the caption ends).
    const qreal ownNeeded = widest + (room.centred ? 2 * Inset : 0);
    if (ownNeeded > room.rect.width()) {
        return where + QStringLiteral("\"%1\" is %2 px wide, its room %3 px")
                           .arg(widestLine)
                           .arg(widest, 0, 'f', 1)
                           .arg(room.rect.width());
    }
    if (label != nullptr && label->wordWrap()) {
        const qreal height = lines.size() * QFontMetricsF(font).lineSpacing();
        if (height > room.rect.height()) {
            return where + QStringLiteral("%1 lines need %2 px of height, the label has %3 px")
                               .arg(lines.size())
                               .arg(height, 0, 'f', 1)
                               .arg(room.rect.height());
        }
    }
    // Clear of the next control to its right.
    const qreal start = room.centred ? room.rect.left() + (room.rect.width() - widest) / 2
                                     : qreal(room.rect.left());
    const int limit = RightLimit(widget, room.rect);
    if (start + widest + Clearance > limit) {
        return where + QStringLiteral("\"%1\" (%2 px) ends at %3, the next control or edge at "
                                      "%4 (clearance %5 px)")
                           .arg(widestLine)
                           .arg(widest, 0, 'f', 1)
                           .arg(start + widest, 0, 'f', 1)
                           .arg(limit)
                           .arg(Clearance);
    }
    return {};
}

QList<QWidget*> Captioned(QWidget* window) {
    QList<QWidget*> widgets;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window && (qobject_cast<QLabel*>(widget) != nullptr ||
                                           qobject_cast<QAbstractButton*>(widget) != nullptr)) {
            widgets << widget;
        }
    }
    return widgets;
}

} // namespace

class CaptionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TfrmMain> window;

    void CheckAll(QWidget* form, int expectedCount) {
        const qreal scale = form->devicePixelRatio();
        const QList<QWidget*> widgets = Captioned(form);
        QCOMPARE(widgets.size(), expectedCount);
        QStringList faults;
        for (QWidget* widget : widgets) {
            const QString fault = CaptionFault(widget, scale);
            if (!fault.isEmpty()) {
                qWarning("%s", qPrintable(fault)); // every fault in full, before the summary
                faults << widget->objectName();
            }
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("captions cut or crowded: ") + faults.join(u", ")));
    }

  private slots:
    void init() {
        ResetEnabledFlags();
        window = std::make_unique<TfrmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() { window.reset(); }

    // The scale that CTest asked for is the one the windows are shown at.
    void runsAtTheRequestedScale() {
        bool ok = false;
        const qreal requested = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
        QCOMPARE(window->devicePixelRatio(), ok ? requested : 1.0);
    }

    // Twenty labels and the button.
    void mainWindowCaptionsAreWhole() { CheckAll(window.get(), 21); }

    // Two column captions and fifteen check boxes, shown as the button shows them.
    void optionsWindowCaptionsAreWhole() {
        window->Button1->click();
        QVERIFY(QTest::qWaitForWindowExposed(window->OptionsForm));
        CheckAll(window->OptionsForm, 2 + RatioCount + LDTMultCount);
    }

    // The step's caption and the status line of the sweet spots window, the status showing
    // its longest message (a grid too fine for the range).
    void spotsWindowCaptionsAreWhole() {
        window->ShowSweetSpots();
        QVERIFY(QTest::qWaitForWindowExposed(window->SpotsForm));
        window->SpotsForm->editStep->setText(QStringLiteral("0.000001"));
        window->SpotsForm->editStepExit();
        QCOMPARE(window->SpotsForm->lblSpotsStatus->text(),
                 QString::fromStdString(
                     ratiowise::SpotsRefusalMessage(ratiowise::SpotsRefusal::TooManyGridValues)));
        CheckAll(window->SpotsForm, 2);
    }

    // The faces resolved are proportional, not a fixed-pitch stand-in.
    void fontsAreProportional() {
        const QList<QWidget*> widgets = {window->Label16, window->Button1, window->Label2,
                                         window->editCPUMin};
        for (QWidget* widget : widgets) {
            const QFontInfo info(widget->font());
            QVERIFY2(!info.fixedPitch(), qPrintable(widget->objectName() + QStringLiteral(": ") +
                                                    FontName(widget->font())));
            qInfo("%s: %s", qPrintable(widget->objectName()), qPrintable(FontName(widget->font())));
        }
    }
};

QTEST_MAIN(CaptionTest)
#include "test_captions.moc"
