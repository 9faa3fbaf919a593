#include "gui/MainForm.h"

#include "chart/Chart.h"
#include "gui/Accessibility.h"
#include "gui/Fonts.h"
#include "gui/Locale.h"
#include "gui/MoreOptForm.h"
#include "text/Readout.h"
#include "text/Table.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFont>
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
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

TfrmMain* frmMain = nullptr;

namespace {

using namespace ratiowise;

// Client size at 96 dpi, and the fixed extents of the two aligned panels.
constexpr int ClientWidth = 688;
constexpr int ClientHeight = 446;
constexpr int SettingsPanelWidth = 129;
constexpr int ReadoutStripHeight = 22;

constexpr QRgb SilverPixel = PixelFromColor(clSilver);

QColor ToQColor(TColor color) {
    return QColor::fromRgb(PixelFromColor(color));
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int top,
                  const QFont& font) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->move(left, top);
    label->adjustSize(); // a label sizes itself to its caption
    return label;
}

void SetTextColor(QLabel* label, TColor color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    label->setPalette(palette);
}

QLineEdit* MakeEdit(QWidget* parent, Field field, int top, const QFont& font) {
    const FieldInfo& info = InfoOf(field);
    auto* edit = new QLineEdit(QString::fromUtf8(info.initialText), parent);
    edit->setObjectName(QString::fromLatin1(info.editName));
    edit->setFont(font);
    edit->setGeometry(72, top, 49, 22);
    return edit;
}

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    SetAccessibleRole(panel, QAccessible::Grouping);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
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
    setWindowTitle(QStringLiteral("Ratiowise"));
    setFont(WindowFont());
    resize(ClientWidth, ClientHeight);
    BuildControls();
    DescribeControls();
    BuildChartMenu();
    TakeLocale();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    if (frmMain == this) {
        frmMain = nullptr;
    }
}

void TfrmMain::BuildControls() {
    const QFont controlFont = ControlFont();

    // The chart area takes no focus, so a click into it leaves the focused field alone; it gets
    // every mouse move, with or without a button held.
    Image1 = new QWidget(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    SetAccessibleRole(Image1, QAccessible::Chart);
    Image1->setFocusPolicy(Qt::NoFocus);
    Image1->setMouseTracking(true);
    setMouseTracking(true); // see mouseMoveEvent
    Image1->installEventFilter(this);

    Panel1 = MakePanel(this, "Panel1");
    lblHTT = MakeLabel(Panel1, "lblHTT", "HTT = 123.4", 8, 4, controlFont);
    lblCPU = MakeLabel(Panel1, "lblCPU", "CPU = 1234.5 (multiplier 24.5)", 272, 4, controlFont);
    lblMem = MakeLabel(Panel1, "lblMem", "Mem = 123.4 (ratio 11:12 or 183MHz)", 80, 4, controlFont);
    lblLDT = MakeLabel(Panel1, "lblLDT", "LDT = 1234.5 (multiplier 3.4)", 424, 4, controlFont);
    for (QLabel* label : {lblHTT, lblCPU, lblMem, lblLDT}) {
        label->setAutoFillBackground(true); // the readout labels are opaque
    }

    Panel2 = MakePanel(this, "Panel2");
    Label1 = MakeLabel(Panel2, "Label1", "CPU", 8, 8, controlFont);
    SetTextColor(Label1, clRed);
    Label2 = MakeLabel(Panel2, "Label2", "Min", 16, 28, controlFont);
    Label3 = MakeLabel(Panel2, "Label3", "Max/Ideal", 16, 52, controlFont);
    Label4 = MakeLabel(Panel2, "Label4", "Graph min", 16, 76, controlFont);
    editCPUMin = MakeEdit(Panel2, Field::CPUMin, 24, controlFont);
    editCPUMax = MakeEdit(Panel2, Field::CPUMax, 48, controlFont);
    editCPUGMin = MakeEdit(Panel2, Field::CPUGMin, 72, controlFont);
    Label5 = MakeLabel(Panel2, "Label5", "Memory", 8, 128, controlFont);
    SetTextColor(Label5, clGreen);
    Label6 = MakeLabel(Panel2, "Label6", "Min", 16, 148, controlFont);
    editMemMin = MakeEdit(Panel2, Field::MemMin, 144, controlFont);
    editMemMax = MakeEdit(Panel2, Field::MemMax, 168, controlFont);
    Label7 = MakeLabel(Panel2, "Label7", "Max/Ideal", 16, 172, controlFont);
    Label8 = MakeLabel(Panel2, "Label8", "Graph min", 16, 196, controlFont);
    editMemGMin = MakeEdit(Panel2, Field::MemGMin, 192, controlFont);
    Label9 = MakeLabel(Panel2, "Label9", "LDT", 8, 224, controlFont);
    SetTextColor(Label9, clBlue);
    editLDTMax = MakeEdit(Panel2, Field::LDTMax, 264, controlFont);
    Label11 = MakeLabel(Panel2, "Label11", "Max/Ideal", 16, 268, controlFont);
    Label12 = MakeLabel(Panel2, "Label12", "Graph min", 16, 292, controlFont);
    editLDTGMin = MakeEdit(Panel2, Field::LDTGMin, 288, controlFont);
    Label10 = MakeLabel(Panel2, "Label10", "Min", 16, 244, controlFont);
    editLDTMin = MakeEdit(Panel2, Field::LDTMin, 240, controlFont);
    Label13 = MakeLabel(Panel2, "Label13", "HTT", 8, 320, controlFont);
    Label14 = MakeLabel(Panel2, "Label14", "Graph min", 16, 340, controlFont);
    Label15 = MakeLabel(Panel2, "Label15", "Graph max", 16, 364, controlFont);
    editHTTMax = MakeEdit(Panel2, Field::HTTMax, 360, controlFont);
    editHTTMin = MakeEdit(Panel2, Field::HTTMin, 336, controlFont);

    // Two lines in the window's font, 47 pixels wide, or as wide as the longer word and a
    // little room where the face is wider ("Maximum" in Liberation Sans is 47 or 48 pixels,
    // depending on the hinting); it still ends well before the field at 72.
    Label16 = new QLabel(QStringLiteral("Maximum multiplier"), Panel2);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setWordWrap(true);
    const QFontMetrics metrics(Label16->font());
    const int wordWidth = std::max(metrics.horizontalAdvance(QStringLiteral("Maximum")),
                                   metrics.horizontalAdvance(QStringLiteral("multiplier")));
    const int label16Width = std::max(47, wordWidth + 2);
    Label16->setGeometry(16, 94, label16Width, std::max(26, Label16->heightForWidth(label16Width)));

    editMaxMult = MakeEdit(Panel2, Field::MaxMult, 96, controlFont);

    Button1 = new QPushButton(QStringLiteral("More options"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(24, 392, 75, 25);
    Button1->setAutoDefault(false);
    Button1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    fields_ = {editCPUMin,  editCPUMax, editCPUGMin, editMaxMult, editMemMin, editMemMax,
               editMemGMin, editLDTMin, editLDTMax,  editLDTGMin, editHTTMin, editHTTMax};
    for (QLineEdit* edit : fields_) {
        edit->installEventFilter(this);
    }
    connect(qApp, &QApplication::focusChanged, this, &TfrmMain::FieldLeft);

    // Tab runs through the twelve fields from top to bottom, then to the button, then back to
    // the first field; nothing else in the window takes the focus.
    QWidget* previous = fields_.front();
    for (std::size_t k = 1; k < fields_.size(); ++k) {
        setTabOrder(previous, fields_[k]);
        previous = fields_[k];
    }
    setTabOrder(previous, Button1);
}

// What a screen reader announces. Each field is named by its group and caption ("CPU Min",
// "HTT Graph max") and labelled by its caption label; the readout labels keep their text as
// their name, so a screen reader reads the current values, and say what they read in their
// description.
void TfrmMain::DescribeControls() {
    QLabel* const captions[FieldCount] = {Label2, Label3,  Label4,  Label16, Label6,  Label7,
                                          Label8, Label10, Label11, Label12, Label14, Label15};
    for (int k = 0; k < FieldCount; ++k) {
        fields_[k]->setAccessibleName(QString::fromUtf8(Fields[k].group) + QLatin1Char(' ') +
                                      QString::fromUtf8(Fields[k].caption));
        captions[k]->setBuddy(fields_[k]);
    }

    lblHTT->setAccessibleDescription(QStringLiteral("HTT under the cursor"));
    lblLDT->setAccessibleDescription(QStringLiteral("LDT clock and multiplier under the cursor"));
    lblCPU->setAccessibleDescription(QStringLiteral("CPU clock and multiplier under the cursor"));
    lblMem->setAccessibleDescription(QStringLiteral("Memory clock and ratio under the cursor"));

    Image1->setAccessibleName(QStringLiteral("Chart"));
    Image1->setAccessibleDescription(
        QStringLiteral("CPU (red), memory (green) and LDT (blue) clocks across the HTT range; "
                       "white columns meet all three minimums. Move the mouse over the chart to "
                       "read the values under it in the readout below."));
    Panel2->setAccessibleName(QStringLiteral("Settings"));
    Panel1->setAccessibleName(QStringLiteral("Readout"));
    Button1->setAccessibleDescription(
        QStringLiteral("Shows or hides the memory ratios and LDT multipliers that may be used"));
}

void TfrmMain::FormCreate() {
    // The chart area fills what the two panels leave free, from now on and at every resize.
    AlignControls();
    // The bitmap starts empty: the first pass's redraw renders nothing, the first resize does.
    ChartBitmap.Resize(0, 0);
    ConfigChanged();
    OptionsForm = new TfrmMoreOptions(this);
    // Every change of a box in the options window redraws the chart, its flag already written.
    connect(OptionsForm, &TfrmMoreOptions::EnabledSetsChanged, this, &TfrmMain::Redraw);

    // Centred on the screen when first shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The panels keep their extents: the readout strip spans the whole bottom edge, the settings
// panel the left edge above it, and the chart area takes the rest.
void TfrmMain::AlignControls() {
    const int w = width();
    const int h = height();
    const int stripTop = std::max(0, h - ReadoutStripHeight);
    Panel1->setGeometry(0, stripTop, w, ReadoutStripHeight);
    Panel2->setGeometry(0, 0, SettingsPanelWidth, stripTop);
    Image1->setGeometry(SettingsPanelWidth, 0, std::max(0, w - SettingsPanelWidth), stripTop);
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
    ChartBitmap.Resize(DevicePixels(Image1->width(), chartScale_),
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
    ++redrawCount_;
    const std::int32_t w = ChartBitmap.Width();
    const std::int32_t h = ChartBitmap.Height();
    // A chart needs two columns at least; a narrower area shows plain silver and costs nothing.
    if (w >= 2) {
        DrawChart(ChartBitmap, w, h, Limits);
    }
    EnableChartActions();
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
    if (ChartBitmap.Width() < 2) {
        painter.fillRect(area, QColor::fromRgb(SilverPixel));
        return;
    }
    QImage image(reinterpret_cast<const uchar*>(ChartBitmap.Pixels()), ChartBitmap.Width(),
                 ChartBitmap.Height(), static_cast<qsizetype>(ChartBitmap.BytesPerLine()),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(chartScale_);
    painter.drawImage(area.topLeft(), image);
}

void TfrmMain::Image1MouseMove(std::int64_t X, std::int64_t /*Y*/) {
    const std::int32_t width = ChartBitmap.Width();
    if (width < 2) {
        return; // no column mapping for an area this narrow
    }
    const ReadoutTexts texts = ReadoutAt(Limits, X, width, separator_);
    for (auto [label, text] :
         {std::pair{lblHTT, &texts.lblHTT}, std::pair{lblLDT, &texts.lblLDT},
          std::pair{lblCPU, &texts.lblCPU}, std::pair{lblMem, &texts.lblMem}}) {
        label->setText(QString::fromStdString(*text));
        label->adjustSize();
    }
}

bool TfrmMain::ConfigChanged() {
    if (inSettingsPass_) {
        return false;
    }
    inSettingsPass_ = true;
    FieldTexts texts;
    for (int k = 0; k < FieldCount; ++k) {
        texts[k] = fields_[k]->text().toStdString();
    }
    const SettingsPassResult result = RunSettingsPass(texts, Limits);
    if (!result.ok) {
        ShowError(QString::fromUtf8(Fields[result.failedField].message));
        inSettingsPass_ = false;
        return false;
    }
    editMaxMult->setText(QString::fromStdString(result.maxMultText));
    inSettingsPass_ = false;
    Redraw();
    return true;
}

// A modal box over the whole program: the message, the caption "Error", one OK button, no icon.
// When it closes, the activation and the focus go back where they were.
void TfrmMain::ShowError(const QString& message) {
    const QPointer<QWidget> focused = QApplication::focusWidget();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), message, QMessageBox::Ok, this);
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
    if (Key == 13) {
        ConfigChanged();
    }
    if (Key == 27) {
        const FieldTexts texts = EscapeTexts(Limits);
        for (int k = 0; k < FieldCount; ++k) {
            fields_[k]->setText(QString::fromStdString(texts[k]));
        }
    }
}

void TfrmMain::Button1Click() {
    OptionsForm->setVisible(!OptionsForm->isVisible());
}

void TfrmMain::BuildChartMenu() {
    // Window-wide shortcuts: they work wherever the focus is in the window (a field or the
    // button), as the chart area itself takes no focus.
    const auto makeAction = [this](const char* text, const char* description,
                                   const QList<QKeySequence>& keys, void (TfrmMain::*slot)()) {
        auto* action = new QAction(QString::fromUtf8(text), this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setStatusTip(QString::fromUtf8(description));
        action->setToolTip(QString::fromUtf8(description));
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        addAction(action);
        return action;
    };
    actCopyChart = makeAction("Copy chart", "Copies the chart as a picture",
                              QKeySequence::keyBindings(QKeySequence::Copy), &TfrmMain::CopyChart);
    actCopyChart->setObjectName(QStringLiteral("actCopyChart"));
    actSaveChart =
        makeAction("Save chart as\u2026", "Saves the chart as a PNG picture",
                   QKeySequence::keyBindings(QKeySequence::Save), &TfrmMain::SaveChartAs);
    actSaveChart->setObjectName(QStringLiteral("actSaveChart"));
    actCopyTable = makeAction(
        "Copy table",
        "Copies the chart's columns as a CSV table: the HTT, the operating point and the readout",
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}, &TfrmMain::CopyTable);
    actCopyTable->setObjectName(QStringLiteral("actCopyTable"));

    ChartMenu = new QMenu(QStringLiteral("Chart"), this);
    ChartMenu->setObjectName(QStringLiteral("ChartMenu"));
    ChartMenu->setAccessibleName(QStringLiteral("Chart"));
    // A popup is a window of its own and takes the application's font, not this window's.
    ChartMenu->setFont(WindowFont());
    ChartMenu->addAction(actCopyChart);
    ChartMenu->addAction(actSaveChart);
    ChartMenu->addSeparator();
    ChartMenu->addAction(actCopyTable);

    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ChartMenu->popup(Image1->mapToGlobal(pos)); });

    AskSavePath = [this] {
        QFileDialog dialog(this, QStringLiteral("Save chart as"));
        dialog.setFont(WindowFont());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("PNG picture (*.png)"));
        dialog.setDefaultSuffix(QStringLiteral("png"));
        dialog.selectFile(QStringLiteral("ratiowise-chart.png"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
}

// There is a chart to copy or save once the chart area is two columns wide; a narrower area
// shows plain silver.
void TfrmMain::EnableChartActions() {
    const bool drawn = ChartBitmap.Width() >= 2 && ChartBitmap.Height() >= 1;
    for (QAction* action : {actCopyChart, actSaveChart, actCopyTable}) {
        action->setEnabled(drawn);
    }
}

QImage TfrmMain::ChartImage() const {
    return QImage(reinterpret_cast<const uchar*>(ChartBitmap.Pixels()), ChartBitmap.Width(),
                  ChartBitmap.Height(), static_cast<qsizetype>(ChartBitmap.BytesPerLine()),
                  QImage::Format_RGB32)
        .copy();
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
        if (!writer.write(ChartImage())) {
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
    ShowError(QStringLiteral("Cannot save the chart as \"%1\": %2")
                  .arg(QDir::toNativeSeparators(path), reason));
    return false;
}

void TfrmMain::CopyTable() {
    if (actCopyTable->isEnabled()) {
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(TableCsv(Limits, ChartBitmap.Width(), separator_)));
    }
}

void TfrmMain::TakeLocale() {
    separator_ = LocaleDecimalSeparator();
}

void TfrmMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        TakeLocale();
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
        inSettingsPass_) {
        return;
    }
    if (!ConfigChanged() && leaveReason_ == Qt::MouseFocusReason) {
        // The click that moved the focus is still on its way to its control; the error box has
        // taken it, so it must not press the button now (its release went to the box).
        swallowPress_ = true;
        QTimer::singleShot(0, this, [this] { swallowPress_ = false; });
    }
}
