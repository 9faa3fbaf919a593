#include "gui/MainForm.h"

#include "form/Layout.h"
#include "form/SpotList.h"
#include "form/Texts.h"
#include "gui/Accessibility.h"
#include "gui/Fonts.h"
#include "gui/Locale.h"
#include "gui/MoreOptForm.h"
#include "gui/SpotsForm.h"
#include "text/Readout.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

TfrmMain* frmMain = nullptr;

namespace {

using namespace ratiowise;

using form::Component;
using form::Kind;
using form::MainLayout;
using form::Parent;

constexpr QRgb SilverPixel = PixelFromColor(clSilver);

// A member of the window that holds one of its components. The member's class (QWidget,
// QFrame, QLabel, QLineEdit, QPushButton) is the class of the widget made for it.
template <class Widget> using MemberOf = Widget* TfrmMain::*;
using Member = std::variant<MemberOf<QWidget>, MemberOf<QFrame>, MemberOf<QLabel>,
                            MemberOf<QLineEdit>, MemberOf<QPushButton>>;

// The members that hold the layout's rows, row for row: each member is named as its row.
constexpr Member Members[] = {
    &TfrmMain::Image1,      &TfrmMain::Panel1,      &TfrmMain::lblHTT,      &TfrmMain::lblCPU,
    &TfrmMain::lblMem,      &TfrmMain::lblLDT,      &TfrmMain::Panel2,      &TfrmMain::Label1,
    &TfrmMain::Label2,      &TfrmMain::Label3,      &TfrmMain::Label4,      &TfrmMain::editCPUMin,
    &TfrmMain::editCPUMax,  &TfrmMain::editCPUGMin, &TfrmMain::Label5,      &TfrmMain::Label6,
    &TfrmMain::editMemMin,  &TfrmMain::editMemMax,  &TfrmMain::Label7,      &TfrmMain::Label8,
    &TfrmMain::editMemGMin, &TfrmMain::Label9,      &TfrmMain::editLDTMax,  &TfrmMain::Label11,
    &TfrmMain::Label12,     &TfrmMain::editLDTGMin, &TfrmMain::Label10,     &TfrmMain::editLDTMin,
    &TfrmMain::Label13,     &TfrmMain::Label14,     &TfrmMain::Label15,     &TfrmMain::editHTTMax,
    &TfrmMain::editHTTMin,  &TfrmMain::Label16,     &TfrmMain::editMaxMult, &TfrmMain::Button1,
};
static_assert(std::size(Members) == form::ComponentCount, "one member for each row");

// The widget made for row `row` of the layout.
QWidget* WidgetOf(const TfrmMain& window, int row) {
    return std::visit([&window](auto member) -> QWidget* { return window.*member; },
                      Members[static_cast<std::size_t>(row)]);
}

QColor ToQColor(TColor color) {
    return QColor::fromRgb(PixelFromColor(color));
}

// A label of the readout strip. In a strip too narrow for the labels at their places each has a
// slot of its own (form::ReadoutSlots), which may be narrower than its caption: the caption is
// then shown shortened with an ellipsis, and whole in the label's tooltip (and still as its
// text, which a screen reader reads). Sized to its caption, it is a plain label.
class ReadoutLabel : public QLabel {
  public:
    using QLabel::QLabel;

    bool Shortened() const { return width() < sizeHint().width(); }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (!Shortened()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        const QRect room = contentsRect();
        style()->drawItemText(
            &painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
            isEnabled(), fontMetrics().elidedText(text(), Qt::ElideRight, room.width()),
            foregroundRole());
    }
};

// The width a label sized to `text` takes in its font, as a label measures its caption.
int CaptionWidth(const QLabel& label, const QString& text) {
    return label.fontMetrics()
        .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                      static_cast<int>(label.alignment()) | Qt::TextExpandTabs, text)
        .width();
}

// A shortened readout label's tooltip is its whole caption; a whole one has none.
void ShowWholeReadoutInTip(QLabel* label) {
    const bool shortened = static_cast<ReadoutLabel*>(label)->Shortened();
    label->setToolTip(shortened ? label->text() : QString());
}

// Makes the widget of class Widget that a component of the layout describes, inside `parent`.
template <class Widget> Widget* MakeWidget(const Component& component, QWidget* parent);

// The chart area takes no focus, so a click into it leaves the focused field alone; it gets
// every mouse move, with or without a button held.
template <> QWidget* MakeWidget<QWidget>(const Component& component, QWidget* parent) {
    auto* area = new QWidget(parent);
    area->setObjectName(QString::fromLatin1(component.name));
    SetAccessibleRole(area, QAccessible::Chart);
    area->setFocusPolicy(Qt::NoFocus);
    area->setMouseTracking(true);
    return area;
}

template <> QFrame* MakeWidget<QFrame>(const Component& component, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(component.name));
    SetAccessibleRole(panel, QAccessible::Grouping);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

template <> QLabel* MakeWidget<QLabel>(const Component& component, QWidget* parent) {
    const QString text = QString::fromUtf8(component.text);
    QLabel* const label =
        component.kind == Kind::Readout ? new ReadoutLabel(text, parent) : new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(component.name));
    if (component.kind == Kind::TwoLineLabel) {
        // Two lines in the window's font, 47 pixels wide, or as wide as the longer word and a
        // little room where the face is wider ("Maximum" in Liberation Sans is 47 or 48
        // pixels, depending on the hinting); it still ends well before the field at 72.
        label->setWordWrap(true);
        const QFontMetrics metrics(label->font());
        int widest = 0;
        for (const QString& word : label->text().split(QLatin1Char(' '))) {
            widest = std::max(widest, metrics.horizontalAdvance(word));
        }
        const int width = std::max(component.width, widest + 2);
        label->setGeometry(component.left, component.top, width,
                           std::max(component.height, label->heightForWidth(width)));
        return label;
    }
    label->setFont(ControlFont());
    label->move(component.left, component.top);
    label->adjustSize(); // a label sizes itself to its caption
    if (component.colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ToQColor(*component.colour));
        label->setPalette(palette);
    }
    if (component.kind == Kind::Readout) {
        label->setAutoFillBackground(true); // the readout labels are opaque
    }
    return label;
}

template <> QLineEdit* MakeWidget<QLineEdit>(const Component& component, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromUtf8(component.text), parent);
    edit->setObjectName(QString::fromLatin1(component.name));
    edit->setFont(ControlFont());
    edit->setGeometry(component.left, component.top, component.width, component.height);
    return edit;
}

template <> QPushButton* MakeWidget<QPushButton>(const Component& component, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(component.text), parent);
    button->setObjectName(QString::fromLatin1(component.name));
    button->setGeometry(component.left, component.top, component.width, component.height);
    return button;
}

// Makes a component's widget and stores it in the window's member for it.
template <class Widget>
void MakeMember(TfrmMain& window, MemberOf<Widget> member, const Component& component,
                QWidget* parent) {
    window.*member = MakeWidget<Widget>(component, parent);
}

// A chart area of `pixels` layout pixels at `scale` device pixels each, in whole device pixels.
std::int32_t DevicePixels(int pixels, qreal scale) {
    return static_cast<std::int32_t>(std::lround(pixels * scale));
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    SetAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QString::fromUtf8(form::WindowTitle));
    setFont(WindowFont());
    resize(form::ClientWidth, form::ClientHeight);
    setMouseTracking(true); // see mouseMoveEvent
    BuildControls();
    DescribeControls();
    BuildChartMenu();
    TakeLocale();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // The toolkit hides this window and its own windows only once this object's parts are
    // gone; the focus changes and announcements that causes must not reach them then.
    disconnect(qApp, &QApplication::focusChanged, this, &TfrmMain::ShowFocusedSetting);
    disconnect(qApp, &QApplication::focusChanged, this, &TfrmMain::FieldLeft);
    if (SpotsForm != nullptr) {
        SpotsForm->disconnect(this);
    }
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

// Every component of the layout, then what the layout does not describe: who watches which
// control, the button's click and the tab order.
void TfrmMain::BuildControls() {
    for (std::size_t row = 0; row < MainLayout.size(); ++row) {
        const Component& component = MainLayout[row];
        QWidget* parent = this;
        if (component.parent == Parent::ReadoutStrip) {
            parent = Panel1;
        } else if (component.parent == Parent::SettingsPanel) {
            parent = Panel2;
        }
        std::visit([&](auto member) { MakeMember(*this, member, component, parent); },
                   Members[row]);
    }

    Image1->installEventFilter(this);
    Button1->setAutoDefault(false);
    Button1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    for (int k = 0; k < FieldCount; ++k) {
        fields_[k] = qobject_cast<QLineEdit*>(WidgetOf(*this, form::FieldComponent(k)));
    }
    for (QLineEdit* edit : fields_) {
        edit->installEventFilter(this);
    }
    // A control that takes the focus is scrolled into view before the field it left runs its
    // pass: a pass that shows an error box hands the focus back once the box closes, and the
    // control it hands it to is the one to show last.
    Panel2->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TfrmMain::ShowFocusedSetting);
    connect(qApp, &QApplication::focusChanged, this, &TfrmMain::FieldLeft);

    // Tab runs through the twelve fields in pass order, then to the button, then back to the
    // first field; nothing else in the window takes the focus.
    QWidget* previous = nullptr;
    for (const int row : form::TabSequence()) {
        QWidget* const next = WidgetOf(*this, row);
        if (previous != nullptr) {
            setTabOrder(previous, next);
        }
        previous = next;
    }
}

// What a screen reader announces. Each field is named by its group and caption ("CPU Min",
// "HTT Graph max") and labelled by its caption label; the readout labels keep their text as
// their name, so a screen reader reads the current values, and say what they read in their
// description.
void TfrmMain::DescribeControls() {
    for (int k = 0; k < FieldCount; ++k) {
        fields_[k]->setAccessibleName(QString::fromStdString(form::FieldAccessibleName(k)));
        qobject_cast<QLabel*>(WidgetOf(*this, form::FieldCaptionLabel(k)))->setBuddy(fields_[k]);
    }
    for (const form::AccessibleInfo& info : form::AccessibleTexts) {
        QWidget* const widget = WidgetOf(*this, form::IndexOf(info.component));
        if (info.name != nullptr) {
            widget->setAccessibleName(QString::fromUtf8(info.name));
        }
        if (info.description != nullptr) {
            widget->setAccessibleDescription(QString::fromUtf8(info.description));
        }
    }
}

void TfrmMain::FormCreate() {
    // The chart area fills what the two panels leave free, from now on and at every resize.
    AlignControls();
    // The bitmap starts empty: the first pass's redraw renders nothing, the first resize does.
    Form.ResizeChart(0, 0);
    ConfigChanged();
    OptionsForm = new TfrmMoreOptions(this);
    // Every change of a box in the options window redraws the chart, its flag already written.
    connect(OptionsForm, &TfrmMoreOptions::EnabledSetsChanged, this, &TfrmMain::Redraw);
    SpotsForm = new TfrmSweetSpots(this);
    connect(SpotsForm, &TfrmSweetSpots::CursorChanged, this, &TfrmMain::SpotCursorChanged);

    // Centred on the screen when first shown, and within its available area: on a screen
    // smaller than the layout the window takes the whole area, and the chart area what the
    // panels leave of it (they keep their extents). A frame the window system already reports
    // counts too; before the first show there is usually none to know of.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize frameExtra = frameGeometry().size() - size();
        const QSize fitted =
            size().boundedTo(available.size() - frameExtra).expandedTo(QSize(1, 1));
        if (fitted != size()) {
            resize(fitted);
        }
        QRect frame(QPoint(0, 0), frameGeometry().size());
        frame.moveCenter(available.center());
        frame.moveLeft(std::max(frame.left(), available.left()));
        frame.moveTop(std::max(frame.top(), available.top()));
        move(frame.topLeft());
    }
}

// The panels keep their extents: the readout strip spans the whole bottom edge, the settings
// panel the left edge above it, and the chart area takes the rest.
void TfrmMain::AlignControls() {
    const form::AlignedParts parts = form::AlignedPanels(width(), height());
    for (auto [widget, r] : {std::pair{static_cast<QWidget*>(Panel1), parts.readoutStrip},
                             std::pair{static_cast<QWidget*>(Panel2), parts.settingsPanel},
                             std::pair{Image1, parts.chartArea}}) {
        widget->setGeometry(r.left, r.top, r.width, r.height);
    }
    AlignSettings();
    AlignReadout();
}

// A settings panel shorter than its contents scrolls them, with a scroll bar, the mouse wheel
// and the focus; one that holds them has no scroll bar shown and its contents at their places.
void TfrmMain::AlignSettings() {
    const int range = form::SettingsScrollRange(Panel2->height());
    if (range > 0 && SettingsScroll == nullptr) {
        SettingsScroll = new QScrollBar(Qt::Vertical, Panel2);
        SettingsScroll->setObjectName(QStringLiteral("SettingsScroll"));
        SettingsScroll->setFocusPolicy(Qt::NoFocus);
        SettingsScroll->setSingleStep(form::SettingsScrollMargin);
        connect(SettingsScroll, &QScrollBar::valueChanged, this, &TfrmMain::ScrollSettings);
    }
    if (SettingsScroll != nullptr) {
        const form::Rect bar = form::SettingsScrollBarRect(Panel2->height());
        SettingsScroll->setGeometry(bar.left, bar.top, bar.width, bar.height);
        const QSignalBlocker quiet(SettingsScroll);
        SettingsScroll->setRange(0, range);
        SettingsScroll->setPageStep(std::max(1, bar.height));
        SettingsScroll->setVisible(range > 0);
    }
    ScrollSettings(settingsOffset_);
}

// Puts every component of the settings panel at its place less the offset, and clips each to
// the inside of the panel's frame, as a viewport would.
void TfrmMain::ScrollSettings(int offset) {
    settingsOffset_ = std::clamp(offset, 0, form::SettingsScrollRange(Panel2->height()));
    if (SettingsScroll != nullptr && SettingsScroll->value() != settingsOffset_) {
        const QSignalBlocker quiet(SettingsScroll);
        SettingsScroll->setValue(settingsOffset_);
    }
    const QRect inside = Panel2->contentsRect();
    for (std::size_t row = 0; row < MainLayout.size(); ++row) {
        const Component& component = MainLayout[row];
        if (component.parent != Parent::SettingsPanel) {
            continue;
        }
        QWidget* const widget = WidgetOf(*this, static_cast<int>(row));
        widget->move(component.left, component.top - settingsOffset_);
        const QRect place = widget->geometry();
        if (inside.contains(place)) {
            if (!widget->mask().isEmpty()) {
                widget->clearMask();
            }
        } else {
            // An empty mask would be no mask at all: one wholly outside the frame is clipped
            // to a pixel outside itself, so that nothing of it shows.
            const QRect shown = inside.intersected(place).translated(-place.topLeft());
            widget->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(shown));
        }
    }
}

// The control of the settings panel that takes the focus (by Tab, a click or a shortcut) comes
// into view with the rows around it.
void TfrmMain::ShowFocusedSetting(QWidget* /*old*/, QWidget* now) {
    if (now == nullptr || now != QApplication::focusWidget() || now->parentWidget() != Panel2 ||
        form::SettingsScrollRange(Panel2->height()) == 0) {
        return;
    }
    ScrollSettings(form::SettingsOffsetShowing(settingsOffset_, now->y() + settingsOffset_,
                                               now->height(), Panel2->height()));
}

// The readout labels at their places in the layout, sized to their texts, while the strip
// holds the layout's sample captions there; in a narrower strip, each in its slot.
void TfrmMain::AlignReadout() {
    std::array<form::CaptionWidths, form::ReadoutLabelCount> captions{};
    std::array<QLabel*, form::ReadoutLabelCount> labels{};
    for (int k = 0; k < form::ReadoutLabelCount; ++k) {
        const int row = form::IndexOf(form::ReadoutLabels[k]);
        labels[k] = qobject_cast<QLabel*>(WidgetOf(*this, row));
        const QString caption = QString::fromUtf8(MainLayout[row].text);
        const qsizetype detail = caption.indexOf(QLatin1String(" ("));
        captions[k] = {CaptionWidth(*labels[k], caption),
                       detail < 0 ? CaptionWidth(*labels[k], caption)
                                  : CaptionWidth(*labels[k], caption.left(detail) + QChar(0x2026))};
    }
    const auto places = form::ReadoutSlots(Panel1->width(), captions);
    readoutSlotted_ = places.has_value();
    for (int k = 0; k < form::ReadoutLabelCount; ++k) {
        const Component& component = form::ComponentNamed(form::ReadoutLabels[k]);
        if (places) {
            const form::Slot slot = (*places)[k];
            labels[k]->setGeometry(slot.left, component.top, slot.width,
                                   labels[k]->sizeHint().height());
        } else {
            labels[k]->move(component.left, component.top);
            labels[k]->adjustSize();
        }
        ShowWholeReadoutInTip(labels[k]);
    }
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignControls();
    FormResize();
}

// The bitmap takes the chart area's size in device pixels: on a scaled screen every device
// column is a chart column of its own, so the curves are as sharp as the text around them.
void TfrmMain::FormResize() {
    chartScale_ = Image1->devicePixelRatio();
    Form.ResizeChart(DevicePixels(Image1->width(), chartScale_),
                     DevicePixels(Image1->height(), chartScale_));
    Redraw();
}

// Moving to a screen of another scale changes the chart area's size in device pixels, which
// is a resize of the bitmap.
bool TfrmMain::event(QEvent* event) {
    const bool result = QWidget::event(event);
    bool scaleMayChange = event->type() == QEvent::ScreenChangeInternal;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    scaleMayChange = scaleMayChange || event->type() == QEvent::DevicePixelRatioChange;
#endif
    if (scaleMayChange && Image1 != nullptr && Image1->devicePixelRatio() != chartScale_) {
        FormResize();
    }
    return result;
}

void TfrmMain::Redraw() {
    Form.Redraw();
    EnableChartActions();
    // The list follows the settings and the enabled sets; its cursor line follows the chart's
    // width too (SpotCursorChanged).
    if (SpotsForm != nullptr && SpotsForm->isVisible()) {
        SpotsForm->Follow(Limits);
    }
    update(Image1->geometry());
}

void TfrmMain::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    FormPaint();
}

// Copies the last rendered chart onto the client area at the chart area's corner, one bitmap
// pixel to one device pixel. The raster is shown in place: the image only wraps its buffer.
void TfrmMain::FormPaint() {
    QPainter painter(this);
    const QRect area = Image1->geometry();
    if (!Form.ChartDrawn()) {
        painter.fillRect(area, QColor::fromRgb(SilverPixel));
        return;
    }
    QImage image = ChartView();
    image.setDevicePixelRatio(chartScale_);
    painter.drawImage(area.topLeft(), image);
    // The selected spot's cursor line, one device pixel wide across the chart's height, over
    // the picture on the screen only.
    if (spotCursor_) {
        painter.fillRect(QRectF(area.left() + qreal(*spotCursor_) / chartScale_, area.top(),
                                1 / chartScale_, qreal(ChartBitmap.Height()) / chartScale_),
                         QColor::fromRgb(PixelFromColor(form::SpotCursorColour)));
    }
}

void TfrmMain::Image1MouseMove(std::int64_t X, std::int64_t /*Y*/) {
    // The mouse takes the readout back from a selected spot, and its cursor line goes.
    if (SpotsForm != nullptr) {
        SpotsForm->HideCursor();
    }
    const std::optional<ReadoutTexts> texts = Form.ReadoutAt(X, separator_);
    if (texts) {
        ShowReadout(*texts);
    }
}

void TfrmMain::ShowReadout(const ReadoutTexts& texts) {
    for (auto [label, text] :
         {std::pair{lblHTT, &texts.lblHTT}, std::pair{lblLDT, &texts.lblLDT},
          std::pair{lblCPU, &texts.lblCPU}, std::pair{lblMem, &texts.lblMem}}) {
        label->setText(QString::fromStdString(*text));
        if (!readoutSlotted_) {
            label->adjustSize();
        }
        ShowWholeReadoutInTip(label);
    }
}

// The spot selected in the sweet spots window (or none) after a choice of a row, an update of
// the list or a redraw: its column on the chart as it is now, and its clocks in the readout.
void TfrmMain::SpotCursorChanged() {
    const std::optional<double> HTT = SpotsForm->List.CursorHTT();
    std::optional<std::int64_t> column;
    if (HTT && Form.ChartDrawn()) {
        column = form::ColumnOfHTT(Limits, *HTT, ChartBitmap.Width());
    }
    if (column != spotCursor_) {
        spotCursor_ = column;
        update(Image1->geometry());
    }
    if (const std::optional<ReadoutTexts> texts = SpotsForm->List.CursorReadout(separator_)) {
        ShowReadout(*texts);
    }
}

void TfrmMain::ShowSweetSpots() {
    if (!SpotsForm->isVisible()) {
        SpotsForm->Follow(Limits);
    }
    SpotsForm->show();
    SpotsForm->raise();
    SpotsForm->activateWindow();
}

bool TfrmMain::ConfigChanged() {
    if (Form.InSettingsPass()) {
        return false;
    }
    FieldTexts texts;
    for (int k = 0; k < FieldCount; ++k) {
        texts[k] = fields_[k]->text().toStdString();
    }
    const form::PassOutcome outcome = Form.SettingsPass(
        texts, [this](const std::string& message) { ShowError(QString::fromStdString(message)); });
    if (!outcome.ok) {
        return false;
    }
    editMaxMult->setText(QString::fromStdString(outcome.maxMultText));
    if (outcome.redraw) {
        Redraw();
    }
    return true;
}

// A modal box over the whole program: the message, the caption "Error", one OK button, no icon.
// When it closes, the activation and the focus go back where they were.
void TfrmMain::ShowError(const QString& message) {
    const QPointer<QWidget> focused = QApplication::focusWidget();
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(form::ErrorCaption), message,
                    QMessageBox::Ok, this);
    box.setFont(WindowFont()); // a window of its own: it would take the application's font
    box.setWindowModality(Qt::ApplicationModal);
    box.button(QMessageBox::Ok)->setIcon(QIcon()); // a plain OK button, as in a system box
    box.exec();
    ReturnFocus(focused);
}

// Not every platform hands the activation back when a modal box or dialog closes: ask for it,
// and put the focus back on the control that had it (a reason that starts no settings pass).
void TfrmMain::ReturnFocus(QWidget* focused) {
    activateWindow();
    if (focused != nullptr && focused->window() == this) {
        focused->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TfrmMain::editConfigKeyDown(QLineEdit* /*Sender*/, int Key) {
    switch (form::ActionForKey(Key)) {
    case form::KeyAction::SettingsPass:
        ConfigChanged();
        break;
    case form::KeyAction::WriteBackTexts: {
        const FieldTexts texts = Form.EscapeTexts();
        for (int k = 0; k < FieldCount; ++k) {
            fields_[k]->setText(QString::fromStdString(texts[k]));
        }
        break;
    }
    case form::KeyAction::None:
        break;
    }
}

void TfrmMain::Button1Click() {
    OptionsForm->setVisible(!OptionsForm->isVisible());
}

void TfrmMain::BuildChartMenu() {
    // Window-wide shortcuts: they work wherever the focus is in the window (a field or the
    // button), as the chart area itself takes no focus.
    // The copy and save actions take the platform's own keys for copying and saving (Ctrl+C
    // and Ctrl+S, and whatever else the desktop binds to them); Copy table has its shortcut.
    const auto makeAction = [this](const form::ChartActionInfo& info,
                                   const QList<QKeySequence>& keys, void (TfrmMain::*slot)()) {
        auto* action = new QAction(QString::fromUtf8(info.text), this);
        action->setObjectName(QString::fromLatin1(info.name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setStatusTip(QString::fromUtf8(info.description));
        action->setToolTip(QString::fromUtf8(info.description));
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        addAction(action);
        return action;
    };
    actCopyChart = makeAction(form::InfoOf(form::ChartAction::CopyChart),
                              QKeySequence::keyBindings(QKeySequence::Copy), &TfrmMain::CopyChart);
    actSaveChart =
        makeAction(form::InfoOf(form::ChartAction::SaveChart),
                   QKeySequence::keyBindings(QKeySequence::Save), &TfrmMain::SaveChartAs);
    const auto keysOf = [](const form::ChartActionInfo& info) {
        return QList<QKeySequence>{
            QKeySequence(QString::fromLatin1(info.shortcut.text), QKeySequence::PortableText)};
    };
    actCopyTable =
        makeAction(form::InfoOf(form::ChartAction::CopyTable),
                   keysOf(form::InfoOf(form::ChartAction::CopyTable)), &TfrmMain::CopyTable);
    // Always enabled: the list needs no drawn chart.
    actSweetSpots =
        makeAction(form::SpotsAction, keysOf(form::SpotsAction), &TfrmMain::ShowSweetSpots);

    ChartMenu = new QMenu(QString::fromUtf8(form::ChartMenuTitle), this);
    ChartMenu->setObjectName(QString::fromLatin1(form::ChartMenuName));
    ChartMenu->setAccessibleName(QString::fromUtf8(form::ChartMenuTitle));
    // A popup is a window of its own and takes the application's font, not this window's.
    ChartMenu->setFont(WindowFont());
    ChartMenu->addAction(actCopyChart);
    ChartMenu->addAction(actSaveChart);
    ChartMenu->addSeparator();
    ChartMenu->addAction(actCopyTable);
    ChartMenu->addSeparator();
    ChartMenu->addAction(actSweetSpots);

    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ChartMenu->popup(Image1->mapToGlobal(pos)); });

    AskSavePath = [this] {
        QFileDialog dialog(this, QString::fromUtf8(form::SaveDialogTitle));
        dialog.setFont(WindowFont());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(
            QString::fromUtf8(form::SaveFilterName), QString::fromUtf8(form::SaveFilterPattern)));
        dialog.setDefaultSuffix(QString::fromUtf8(form::SaveDefaultSuffix));
        dialog.selectFile(QString::fromUtf8(form::SaveDefaultName));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
}

// There is a chart to copy or save once the chart area is two columns wide; a narrower area
// shows plain silver.
void TfrmMain::EnableChartActions() {
    const bool drawn = Form.ChartDrawn();
    for (QAction* action : {actCopyChart, actSaveChart, actCopyTable}) {
        action->setEnabled(drawn);
    }
}

// The raster as an image over its own pixels, without a copy: valid until the next redraw or
// resize.
QImage TfrmMain::ChartView() const {
    return QImage(reinterpret_cast<const uchar*>(ChartBitmap.Pixels()), ChartBitmap.Width(),
                  ChartBitmap.Height(), static_cast<qsizetype>(ChartBitmap.BytesPerLine()),
                  QImage::Format_RGB32);
}

QImage TfrmMain::ChartImage() const {
    return ChartView().copy();
}

void TfrmMain::CopyChart() {
    if (actCopyChart->isEnabled()) {
        QGuiApplication::clipboard()->setImage(ChartImage());
    }
}

void TfrmMain::SaveChartAs() {
    if (!actSaveChart->isEnabled()) {
        return;
    }
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const QString path = AskSavePath ? AskSavePath() : QString();
    // The dialog took the activation; leaving the field that way applied nothing.
    ReturnFocus(focused);
    if (!path.isEmpty()) {
        SaveChart(path);
    }
}

bool TfrmMain::SaveChart(const QString& path) {
    // Qt's PNG writer encodes into memory first: written to the file piece by piece, a failing
    // write would lose its reason inside the writer.
    QByteArray png;
    QString reason;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, QByteArrayLiteral("png"));
        if (!writer.write(ChartView())) {
            reason = writer.errorString();
        }
    }
    // QSaveFile writes into a temporary file next to the target and renames it over the target
    // only once everything is written; otherwise the temporary file goes with it.
    QSaveFile file(path);
    if (reason.isEmpty() && !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = file.errorString();
    }
    if (reason.isEmpty()) {
        // A write can end short (a file size limit, a full disk); the next one then fails with
        // the reason.
        for (qsizetype done = 0; done < png.size();) {
            const qint64 written = file.write(png.constData() + done, png.size() - done);
            if (written <= 0) {
                reason = file.errorString();
                break;
            }
            done += written;
        }
        if (reason.isEmpty() && !file.commit()) {
            reason = file.errorString();
        }
    }
    if (reason.isEmpty()) {
        return true;
    }
    ShowError(QString::fromStdString(form::SaveErrorMessage(
        QDir::toNativeSeparators(path).toStdString(), reason.toStdString())));
    return false;
}

void TfrmMain::CopyTable() {
    if (actCopyTable->isEnabled()) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(Form.TableCsv(separator_)));
    }
}

void TfrmMain::TakeLocale() {
    separator_ = LocaleDecimalSeparator();
}

void TfrmMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        TakeLocale();
        // A selected spot's readout takes the new separator too, whichever window hears of
        // the change first.
        if (SpotsForm != nullptr) {
            SpotCursorChanged();
        }
    }
    QWidget::changeEvent(event);
}

// The cursor over the chart area in layout pixels, fractional on a scaled screen. The toolkit
// rounds an event's own position to whole layout pixels, which would put the cursor on a
// scaled screen one device column off in every other column; its position in the window keeps
// the fraction. The two differ by that rounding alone, at most a layout pixel; an event that
// carries no window position of its own (its window position is then its local one, a whole
// settings panel away) is taken as it is.
QPointF TfrmMain::ChartAreaPosition(const QMouseEvent& event) const {
    const QPointF local = event.position();
    const QPointF exact =
        event.scenePosition() - QPointF(Image1->mapTo(Image1->window(), QPoint(0, 0)));
    const QPointF difference = exact - local;
    if (std::abs(difference.x()) <= 1 && std::abs(difference.y()) <= 1) {
        return exact;
    }
    return local;
}

// The chart's column and row under a position in the chart area are the device pixel's, as
// the bitmap is shown.
void TfrmMain::ChartAreaMouseMove(QPointF pos) {
    Image1MouseMove(static_cast<std::int64_t>(std::floor(pos.x() * chartScale_)),
                    static_cast<std::int64_t>(std::floor(pos.y() * chartScale_)));
}

// A move over the chart area's last device column on a scaled screen is rounded to the first
// layout pixel past the window's edge, so the toolkit hands it to the window instead of the
// chart area; the window position that it carries still lies on the chart. (Moves that reach
// the window from one of its controls were that control's.)
void TfrmMain::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->scenePosition() - QPointF(Image1->mapTo(this, QPoint(0, 0)));
    if (childAt(event->position().toPoint()) == nullptr && pos.x() >= 0 &&
        pos.x() < Image1->width() && pos.y() >= 0 && pos.y() < Image1->height()) {
        ChartAreaMouseMove(pos);
    }
    QWidget::mouseMoveEvent(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the settings panel or a control in it (none of which takes the wheel)
    // scrolls the panel while it is shorter than its contents.
    if (watched == Panel2) {
        if (event->type() == QEvent::Wheel && SettingsScroll != nullptr &&
            SettingsScroll->isVisibleTo(Panel2)) {
            QCoreApplication::sendEvent(SettingsScroll, event);
            return true;
        }
        return false;
    }

    if (watched == Image1) {
        if (event->type() == QEvent::MouseMove) {
            // The chart's column under the cursor is the device pixel column, as the bitmap is
            // shown.
            ChartAreaMouseMove(ChartAreaPosition(*static_cast<QMouseEvent*>(event)));
        }
        return false;
    }

    if (event->type() == QEvent::MouseButtonPress && swallowPress_) {
        swallowPress_ = false;
        return true;
    }

    // Enter and keypad Enter on the focused button click it, as on every desktop; the button is
    // no default button, so Enter in a field never clicks it.
    if (watched == Button1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            Button1->click();
            return true;
        }
        return false;
    }

    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr || std::find(fields_.begin(), fields_.end(), edit) == fields_.end()) {
        return false;
    }

    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl+C belongs to the field while it has selected text; with nothing selected it is
        // the window's "Copy chart". A field claims every copy key for itself, so the filter
        // declines it for the field when there is nothing to copy.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) && !edit->hasSelectedText()) {
            event->ignore();
            return true;
        }
        return false;
    }

    if (event->type() == QEvent::KeyPress) {
        // The field still gets the key afterwards, whatever the handler did.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editConfigKeyDown(edit, 13);
        } else if (key == Qt::Key_Escape) {
            editConfigKeyDown(edit, 27);
        }
        return false;
    }

    if (event->type() == QEvent::FocusOut) {
        // Only a move to another control of this window leaves the field; losing the
        // activation (another window, a popup, the error box itself) does not. The pass runs
        // once the move is complete (FieldLeft), with the focus already on the new control.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            leavingField_ = edit;
            leaveReason_ = reason;
        }
        return false;
    }
    return false;
}

// Runs after every change of the focus, once the field that lost it and the control that got it
// have both handled the change.
void TfrmMain::FieldLeft(QWidget* old, QWidget* now) {
    QWidget* const field = leavingField_;
    leavingField_ = nullptr;
    if (field == nullptr || old != field || now == nullptr || now->window() != this ||
        Form.InSettingsPass()) {
        return;
    }
    if (!ConfigChanged() && leaveReason_ == Qt::MouseFocusReason) {
        // The click that moved the focus is still on its way to its control; the error box has
        // taken it, so it must not press the button now (its release went to the box).
        swallowPress_ = true;
        QTimer::singleShot(0, this, [this] { swallowPress_ = false; });
    }
}
