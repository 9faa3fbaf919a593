// The main window: the settings panel on the left, the readout strip at the bottom and the chart
// area filling the rest. The window stays thin: its layout (form/Layout.h), its behaviour
// (form::MainWindow: the settings pass, the keys, the chart, the readout) and its texts
// (form/Texts.h) are the toolkit-free form layer's; the window only moves texts and pixels
// between them and the screen.
#pragma once

#include "chart/Raster.h"
#include "form/MainWindow.h"
#include "model/FrequencyModel.h"
#include "text/Settings.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QFrame;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QPushButton;
class QScrollBar;
class TfrmMoreOptions;
class TfrmSweetSpots;

class TfrmMain : public QWidget {
    Q_OBJECT

  public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The window's components, in declaration order. Each widget's objectName is its member name.
    QWidget* Image1 = nullptr; // the chart area: geometry and mouse moves only, no picture
    QFrame* Panel1 = nullptr;  // the readout strip along the bottom edge
    QLabel* lblHTT = nullptr;
    QLabel* lblCPU = nullptr;
    QLabel* lblMem = nullptr;
    QLabel* lblLDT = nullptr;
    QFrame* Panel2 = nullptr; // the settings panel along the left edge
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* editCPUMin = nullptr;
    QLineEdit* editCPUMax = nullptr;
    QLineEdit* editCPUGMin = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* editMemMin = nullptr;
    QLineEdit* editMemMax = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* editMemGMin = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* editLDTMax = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* editLDTGMin = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* editLDTMin = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLineEdit* editHTTMax = nullptr;
    QLineEdit* editHTTMin = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* editMaxMult = nullptr;
    QPushButton* Button1 = nullptr;
    // The settings panel's scroll bar, made the first time the panel is shorter than its
    // contents and shown while it is; it takes no focus.
    QScrollBar* SettingsScroll = nullptr;

    // The window's behaviour and state, without the toolkit.
    ratiowise::form::MainWindow Form;
    // The twelve settings (Form's); only the settings pass writes them.
    ratiowise::TuningLimits& Limits = Form.Limits();
    // The last rendered chart (Form's), at the chart area's size in device pixels.
    ratiowise::Raster& ChartBitmap = Form.Chart();
    // The options window, created hidden with this window as its owner.
    TfrmMoreOptions* OptionsForm = nullptr;
    // The sweet spots window, created hidden with this window as its owner and shown by
    // actSweetSpots. While it is shown its list follows every redraw, and its selected spot is
    // marked by a thin cursor line over the chart and shown in the readout.
    TfrmSweetSpots* SpotsForm = nullptr;

    // Keeping and sharing the chart: the chart area's context menu, and the same actions on
    // the window's shortcuts. None of them changes the settings or the chart.
    QMenu* ChartMenu = nullptr;
    QAction* actCopyChart = nullptr;  // Ctrl+C: the raster to the clipboard as an image
    QAction* actSaveChart = nullptr;  // Ctrl+S: the raster into a PNG file
    QAction* actCopyTable = nullptr;  // Ctrl+Shift+C: the table of the chart's columns as CSV
    QAction* actSweetSpots = nullptr; // Ctrl+Shift+P: shows the sweet spots window
    // Asks where to save the chart; an empty text when the user cancels. A file dialog by
    // default; tests put their own answer here.
    std::function<QString()> AskSavePath;

    // Handlers.
    void FormCreate();
    void FormResize();
    // X, Y: the cursor over the chart area in ChartBitmap's own pixels (column and row), from
    // the chart area's top-left corner.
    void Image1MouseMove(std::int64_t X, std::int64_t Y);
    // The settings pass. Returns whether it reached its end (stored, rewrote and redrew).
    bool ConfigChanged();
    // Key is the Windows-style key code: 13 Enter, 27 Escape; other keys do nothing.
    void editConfigKeyDown(QLineEdit* Sender, int Key);
    void Button1Click();
    // Renders the chart into ChartBitmap at its size and brings it to the screen.
    void Redraw();

    // The chart as shown, one image pixel to one raster pixel (a copy).
    QImage ChartImage() const;
    void CopyChart();
    // Asks for a file (AskSavePath) and saves the chart into it.
    void SaveChartAs();
    // Writes the chart as PNG into `path`: into a temporary file in the same folder that takes
    // the name only once it is complete. On failure shows one error box naming the file and the
    // reason, and leaves no file behind. Returns whether the chart was saved.
    bool SaveChart(const QString& path);
    // The CSV table of the chart's columns (as ratiowise-cli table prints it for the chart's
    // width and these settings) to the clipboard as text.
    void CopyTable();
    // Shows the sweet spots window (the one window, made once), its list for the settings in
    // use, and brings it to the front.
    void ShowSweetSpots();
    // The chart column (device pixels) of the cursor line that marks the selected spot, or
    // none. The line is drawn over the chart on the screen only: ChartBitmap, Copy chart and
    // Save chart as never hold it.
    std::optional<std::int64_t> SpotCursorColumn() const { return spotCursor_; }

    // The fields in the order the settings pass reads them (and the tab order).
    const std::array<QLineEdit*, ratiowise::FieldCount>& ConfigFields() const { return fields_; }
    // How many times Redraw ran since the window was created.
    int RedrawCount() const { return Form.RedrawCount(); }
    // The decimal separator of the user's locale, used by the readout.
    const std::string& DecimalSeparator() const { return separator_; }
    // Device pixels per layout pixel at which ChartBitmap was last sized: 1 on a plain screen,
    // 2 on a screen scaled to 200 %. The chart is rendered at device pixels and shown at this
    // ratio, and the readout maps the mouse to the chart's columns at the same ratio.
    qreal ChartScale() const { return chartScale_; }
    // How far the settings panel's contents are scrolled up, in layout pixels (0 while the
    // panel holds them all).
    int SettingsOffset() const { return settingsOffset_; }

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void DescribeControls();
    void AlignControls();
    void AlignSettings();
    void ScrollSettings(int offset);
    void ShowFocusedSetting(QWidget* old, QWidget* now);
    void AlignReadout();
    void FormPaint();
    void TakeLocale();
    void BuildChartMenu();
    QImage ChartView() const;
    void EnableChartActions();
    void ShowError(const QString& message);
    void ReturnFocus(QWidget* focused);
    void FieldLeft(QWidget* old, QWidget* now);
    QPointF ChartAreaPosition(const QMouseEvent& event) const;
    void ChartAreaMouseMove(QPointF pos);
    void ShowReadout(const ratiowise::ReadoutTexts& texts);
    void SpotCursorChanged();

    std::array<QLineEdit*, ratiowise::FieldCount> fields_{};
    std::string separator_ = ".";
    qreal chartScale_ = 1;
    int settingsOffset_ = 0;
    // Whether the readout labels lie in slots of their own (form::ReadoutSlots) rather than at
    // their places in the layout.
    bool readoutSlotted_ = false;
    std::optional<std::int64_t> spotCursor_;
    // Set when a mouse press moved the focus out of a field and the pass showed an error box:
    // the box has taken that click, so its press is not delivered afterwards.
    bool swallowPress_ = false;
    // The field that is losing the focus to another control of this window, and why.
    QWidget* leavingField_ = nullptr;
    Qt::FocusReason leaveReason_ = Qt::OtherFocusReason;
};

// The one main window, set before its construction begins.
extern TfrmMain* frmMain;
