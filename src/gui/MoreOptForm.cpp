#include "gui/MoreOptForm.h"

#include "gui/Accessibility.h"
#include "gui/Fonts.h"
#include "gui/Locale.h"
#include "model/FrequencyModel.h"
#include "text/NumberText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QShowEvent>

#include <algorithm>

namespace {

using namespace ratiowise;

QLabel* MakeColumnCaption(QWidget* parent, const char* name, const char* caption, int left,
                          int width) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(ControlFont());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(left, 0, width, 14);
    return label;
}

QString LDTMultCaption(int k) {
    return QString::fromStdString(FormatFixed(LDTMults[k], 4, 1, LocaleDecimalSeparator()) + "x");
}

QString BoxName(const char* column, int k) {
    return QString::fromLatin1(column) + QString::number(k);
}

} // namespace

TfrmMoreOptions::TfrmMoreOptions(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmMoreOptions"));
    SetAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("More options"));
    setFont(WindowFont());
    // The check boxes put their caption 4 pixels after the box, as the platform this window
    // comes from does; the wider gap of some styles would bring the longest ratio caption
    // ("11:12 or 183MHz") up against the divider.
    setStyleSheet(QStringLiteral("QCheckBox { spacing: 4px; }"));
    lblRatios = MakeColumnCaption(this, "lblRatios", "Enabled RAM ratios", 0, 113);
    lblLDTMults = MakeColumnCaption(this, "lblLDTMults", "Enabled LDT multipliers", 112, 129);
    // A sunken vertical line along x = 112 dividing the columns; FormCreate lengthens it.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    SetAccessibleRole(Bevel1, QAccessible::Separator);
    Bevel1->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    Bevel1->setGeometry(112, 0, 2, 50);
    FormCreate();
}

void TfrmMoreOptions::FormCreate() {
    struct Column {
        QLabel* caption;
        int count;
        const char* boxName;
        const char* description; // what a screen reader adds to the box's caption
        unsigned char* flags;
        void (TfrmMoreOptions::*handler)(QCheckBox*);
    };
    const Column columns[] = {
        {lblRatios, RatioCount, "RatioCheck", "Memory ratio that the chart may use", RatioEnabled,
         &TfrmMoreOptions::RatioCheckClick},
        {lblLDTMults, LDTMultCount, "LDTMultCheck", "LDT multiplier that the chart may use",
         LDTMultEnabled, &TfrmMoreOptions::LDTMultCheckClick},
    };
    for (const Column& column : columns) {
        int nextTop = column.caption->y() + column.caption->height() + 4;
        QCheckBox* box = nullptr;
        for (int k = 0; k < column.count; ++k) {
            box = new QCheckBox(this);
            box->setObjectName(BoxName(column.boxName, k));
            box->move(column.caption->x() + 8, nextTop);
            box->setText(column.flags == RatioEnabled ? QString::fromUtf8(RatioNames[k])
                                                      : LDTMultCaption(k));
            box->setChecked(column.flags[k] != 0);
            box->setProperty("Tag", k);
            box->setAccessibleDescription(QString::fromUtf8(column.description));
            box->setFont(column.caption->font());
            box->adjustSize(); // the toolkit's own box size for this caption and font
            // Attached only now, so the initial ticks run no handler and no redraw.
            const auto handler = column.handler;
            connect(box, &QCheckBox::toggled, this,
                    [this, box, handler] { (this->*handler)(box); });
            nextTop += box->height(); // the boxes touch, with no gap
        }
        Bevel1->resize(Bevel1->width(), std::max(Bevel1->height(), box->y() + box->height()));
    }
    // Fitted to the controls, which start at the client origin; not resizable.
    const QRect controls = childrenRect();
    setFixedSize(controls.x() + controls.width(), controls.y() + controls.height());
}

void TfrmMoreOptions::RatioCheckClick(QCheckBox* Sender) {
    RatioEnabled[Sender->property("Tag").toInt()] = Sender->isChecked() ? 1 : 0;
    emit EnabledSetsChanged();
}

void TfrmMoreOptions::LDTMultCheckClick(QCheckBox* Sender) {
    LDTMultEnabled[Sender->property("Tag").toInt()] = Sender->isChecked() ? 1 : 0;
    emit EnabledSetsChanged();
}

// Closing only hides the window; the boxes and flags stay as they are.
void TfrmMoreOptions::FormClose() {
    hide();
}

void TfrmMoreOptions::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

// Centred over the main window when shown for the first time; later showings keep the place
// where it was last.
void TfrmMoreOptions::showEvent(QShowEvent* event) {
    if (!placed_ && !event->spontaneous() && parentWidget() != nullptr) {
        placed_ = true;
        const QWidget* owner = parentWidget()->window();
        QRect client(QPoint(0, 0), size());
        client.moveCenter(owner->geometry().center());
        setGeometry(client);
    }
    QWidget::showEvent(event);
}

void TfrmMoreOptions::CaptionLDTMults() {
    for (int k = 0; k < LDTMultCount; ++k) {
        if (auto* box = findChild<QCheckBox*>(BoxName("LDTMultCheck", k))) {
            box->setText(LDTMultCaption(k));
            box->adjustSize();
        }
    }
}

void TfrmMoreOptions::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        CaptionLDTMults();
    }
    QWidget::changeEvent(event);
}
