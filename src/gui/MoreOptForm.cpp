#include "gui/MoreOptForm.h"

#include "form/Layout.h"
#include "form/MainWindow.h"
#include "gui/Accessibility.h"
#include "gui/Fonts.h"
#include "gui/Locale.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace {

using namespace ratiowise;

QLabel* MakeColumnCaption(QWidget* parent, const form::OptionsColumn& column) {
    auto* label = new QLabel(QString::fromUtf8(column.caption), parent);
    label->setObjectName(QString::fromLatin1(column.captionName));
    label->setFont(ControlFont());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(column.left, column.top, column.width, column.height);
    return label;
}

QString BoxCaption(form::Column column, int k) {
    return QString::fromStdString(form::OptionBoxCaption(column, k, LocaleDecimalSeparator()));
}

QString BoxName(form::Column column, int k) {
    return QString::fromLatin1(form::ColumnOf(column).boxName) + QString::number(k);
}

} // namespace

TfrmMoreOptions::TfrmMoreOptions(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmMoreOptions"));
    SetAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QString::fromUtf8(form::OptionsTitle));
    setFont(WindowFont());
    // The check boxes put their caption 4 pixels after the box, as the platform this window
    // comes from does; the wider gap of some styles would bring the longest ratio caption
    // ("11:12 or 183MHz") up against the divider.
    setStyleSheet(QStringLiteral("QCheckBox { spacing: 4px; }"));
    lblRatios = MakeColumnCaption(this, form::ColumnOf(form::Column::Ratios));
    lblLDTMults = MakeColumnCaption(this, form::ColumnOf(form::Column::LDTMults));
    // A sunken vertical line along the bevel's left edge dividing the columns; FormCreate
    // lengthens it. The toolkit draws such a line in the middle of its frame, so the frame is
    // only the line's 2 pixels wide.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    SetAccessibleRole(Bevel1, QAccessible::Separator);
    Bevel1->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    Bevel1->setGeometry(form::Bevel1Initial.left, form::Bevel1Initial.top, 2,
                        form::Bevel1Initial.height);
    FormCreate();
}

void TfrmMoreOptions::FormCreate() {
    struct Column {
        form::Column column;
        QLabel* caption;
        void (TfrmMoreOptions::*handler)(QCheckBox*);
    };
    const Column columns[] = {
        {form::Column::Ratios, lblRatios, &TfrmMoreOptions::RatioCheckClick},
        {form::Column::LDTMults, lblLDTMults, &TfrmMoreOptions::LDTMultCheckClick},
    };
    for (const Column& column : columns) {
        const form::OptionsColumn& info = form::ColumnOf(column.column);
        QCheckBox* box = nullptr;
        int boxHeight = 0;
        for (int k = 0; k < info.count; ++k) {
            box = new QCheckBox(this);
            box->setObjectName(BoxName(column.column, k));
            box->setText(BoxCaption(column.column, k));
            box->setChecked(form::OptionFlag(column.column, k));
            box->setProperty("Tag", k);
            box->setAccessibleDescription(QString::fromUtf8(info.description));
            box->setFont(column.caption->font());
            box->adjustSize(); // the toolkit's own box size for this caption and font
            // The boxes touch, with no gap: each takes the height the toolkit gave the box
            // before it (they are all one line in one font).
            if (k == 0) {
                boxHeight = box->height();
            }
            box->move(form::OptionBoxLeft(column.column),
                      form::OptionBoxTop(column.column, k, boxHeight));
            // Attached only now, so the initial ticks run no handler and no redraw.
            const auto handler = column.handler;
            connect(box, &QCheckBox::toggled, this,
                    [this, box, handler] { (this->*handler)(box); });
        }
        Bevel1->resize(Bevel1->width(), std::max(Bevel1->height(), box->y() + box->height()));
    }
    // Fitted to the controls, which start at the client origin; not resizable.
    const QRect controls = childrenRect();
    setFixedSize(controls.x() + controls.width(), controls.y() + controls.height());
}

void TfrmMoreOptions::RatioCheckClick(QCheckBox* Sender) {
    form::SetOptionFlag(form::Column::Ratios, Sender->property("Tag").toInt(), Sender->isChecked());
    emit EnabledSetsChanged();
}

void TfrmMoreOptions::LDTMultCheckClick(QCheckBox* Sender) {
    form::SetOptionFlag(form::Column::LDTMults, Sender->property("Tag").toInt(),
                        Sender->isChecked());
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
        // Kept within the screen's available area, where the main window is partly off it.
        if (const QScreen* screen = owner->screen()) {
            const QRect available = screen->availableGeometry();
            client.moveRight(std::min(client.right(), available.right()));
            client.moveBottom(std::min(client.bottom(), available.bottom()));
            client.moveLeft(std::max(client.left(), available.left()));
            client.moveTop(std::max(client.top(), available.top()));
        }
        setGeometry(client);
    }
    QWidget::showEvent(event);
}

void TfrmMoreOptions::CaptionLDTMults() {
    for (int k = 0; k < form::ColumnOf(form::Column::LDTMults).count; ++k) {
        if (auto* box = findChild<QCheckBox*>(BoxName(form::Column::LDTMults, k))) {
            box->setText(BoxCaption(form::Column::LDTMults, k));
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
