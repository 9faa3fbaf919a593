// The core as the web page sees it, through embind: the settings pass, the texts Escape writes
// back, the enabled flags, the chart rendered into RGBA bytes for a canvas, the readout texts,
// the table and the sweet spots. The pass, the texts Escape writes back, the options' captions
// and the list of sweet spots are the windows' own (form::MainWindow, form/Layout.h,
// form::SpotList). The page moves these texts and pixels and computes nothing itself.
#include "chart/Chart.h"
#include "chart/Raster.h"
#include "form/Layout.h"
#include "form/MainWindow.h"
#include "form/SpotList.h"
#include "model/FrequencyModel.h"
#include "text/Readout.h"
#include "text/Settings.h"
#include "text/SpotTexts.h"
#include "text/Table.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ratiowise::web {

namespace {

using emscripten::val;

// The largest canvas the page may ask for, in pixels: a raster and its RGBA copy of 256 MiB
// each. Browsers refuse larger canvases anyway.
constexpr std::int64_t MaxSide = 32768;
constexpr std::int64_t MaxPixels = std::int64_t{1} << 26;

constexpr std::uint8_t EmptyBytes[1] = {0};

val ReadoutToObject(const ReadoutTexts& texts) {
    val out = val::object();
    out.set("lblHTT", texts.lblHTT);
    out.set("lblLDT", texts.lblLDT);
    out.set("lblCPU", texts.lblCPU);
    out.set("lblMem", texts.lblMem);
    return out;
}

val TextsToArray(const FieldTexts& texts) {
    val array = val::array();
    for (int i = 0; i < FieldCount; ++i) {
        array.set(i, texts[static_cast<std::size_t>(i)]);
    }
    return array;
}

} // namespace

// One page's state: its tuning limits and the last chart. The enabled flags are the program's
// process-wide tables, as in the window.
class Session {
  public:
    Session() {
        window_.Limits() = DefaultTuningLimits();
        ResetEnabledFlags();
    }

    // The twelve fields in pass order: component name, initial text, error message, group,
    // caption and command-line option.
    static val Fields() {
        val fields = val::array();
        for (int i = 0; i < FieldCount; ++i) {
            const FieldInfo& info = ratiowise::Fields[i];
            val field = val::object();
            field.set("id", std::string(info.editName));
            field.set("initialText", std::string(info.initialText));
            field.set("message", std::string(info.message));
            field.set("group", std::string(info.group));
            field.set("caption", std::string(info.caption));
            field.set("option", std::string(info.option));
            fields.set(i, field);
        }
        return fields;
    }

    // The settings pass over twelve texts. On success every setting is stored and
    // `maxMultText` is the maximum multiplier's rewritten text; on failure the fields before
    // `failedField` hold their new values and `message` is that field's message.
    val ApplySettings(const val& texts) {
        FieldTexts read;
        const int length = texts["length"].as<int>();
        for (int i = 0; i < FieldCount; ++i) {
            read[static_cast<std::size_t>(i)] = i < length ? texts[i].as<std::string>() : "";
        }
        // The page shows the error itself (and starts no pass while it is shown).
        const form::PassOutcome result = window_.SettingsPass(read, nullptr);
        val out = val::object();
        out.set("ok", result.ok);
        out.set("failedField", result.failedField);
        out.set("message", result.message);
        out.set("maxMultText", result.maxMultText);
        return out;
    }

    // What Escape writes back into the twelve fields.
    val EscapeTexts() const { return TextsToArray(window_.EscapeTexts()); }

    std::string RatioBits() const { return EnabledFlagsText(RatioEnabled, RatioCount); }
    std::string LDTMultBits() const { return EnabledFlagsText(LDTMultEnabled, LDTMultCount); }
    bool SetRatioBits(const std::string& bits) {
        return ReadEnabledFlags(bits, RatioEnabled, RatioCount);
    }
    bool SetLDTMultBits(const std::string& bits) {
        return ReadEnabledFlags(bits, LDTMultEnabled, LDTMultCount);
    }

    // The captions of the options' check boxes: the ratio names, and the LDT multipliers as
    // the options window writes them ("2.5x", with the locale's separator).
    static val RatioCaptions() {
        val captions = val::array();
        for (int k = 0; k < RatioCount; ++k) {
            captions.set(k, form::OptionBoxCaption(form::Column::Ratios, k, "."));
        }
        return captions;
    }
    static val LDTMultCaptions(const std::string& separator) {
        val captions = val::array();
        for (int k = 0; k < LDTMultCount; ++k) {
            captions.set(k, form::OptionBoxCaption(form::Column::LDTMults, k, separator));
        }
        return captions;
    }

    // The windows' texts of the sweet spots list: its title, the step field's caption and
    // initial text, and the column headers.
    static val SpotsTexts() {
        val texts = val::object();
        texts.set("title", std::string(form::SpotsWindowTitle));
        const int caption = form::SpotsIndexOf("lblStep");
        texts.set("stepCaption",
                  std::string(caption < 0
                                  ? ""
                                  : form::SpotsLayout[static_cast<std::size_t>(caption)].text));
        texts.set("stepText", std::string(form::DefaultStepText));
        val headers = val::array();
        for (int k = 0; k < form::SpotsColumnCount; ++k) {
            headers.set(k, std::string(form::SpotsColumns[static_cast<std::size_t>(k)].header));
        }
        texts.set("headers", headers);
        return texts;
    }
    // The colour of the cursor line while it marks a spot, the windows' own, as CSS "#RRGGBB".
    static std::string SpotCursorColour() {
        constexpr char Digits[] = "0123456789abcdef";
        const TColor colour = form::SpotCursorColour; // 0x00BBGGRR
        std::string css = "#";
        for (const int shift : {0, 8, 16}) {
            const unsigned channel = (colour >> shift) & 0xFFu;
            css += Digits[channel >> 4];
            css += Digits[channel & 0xFu];
        }
        return css;
    }

    // Draws the chart at width x height pixels and returns its pixels as RGBA bytes, row by
    // row, for an ImageData: a view into the module's memory, valid until the next call.
    // A size outside 1..32768 or beyond 2^26 pixels draws nothing and gives an empty view.
    val Draw(int width, int height) {
        if (width < 1 || height < 1 || width > MaxSide || height > MaxSide ||
            std::int64_t{width} * height > MaxPixels) {
            rgba_.clear();
            return val(emscripten::typed_memory_view(std::size_t{0}, EmptyBytes));
        }
        raster_.Resize(width, height);
        DrawChart(raster_, width, height, window_.Limits());
        const std::size_t count =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        rgba_.resize(count);
        // 0xFFRRGGBB words to the canvas's bytes R, G, B, A: on this little-endian machine the
        // word 0xFFBBGGRR, red and blue swapped (a loop the compiler turns into SIMD).
        const std::uint32_t* const pixels = raster_.Pixels();
        std::uint32_t* const out = rgba_.data();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i];
            out[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(rgba_.data());
        return val(emscripten::typed_memory_view(count * 4, bytes));
    }

    // The readout texts for column x of a chart `width` pixels wide (the window's captions
    // lblHTT, lblLDT, lblCPU, lblMem). A width below 2 has no HTT scale; column 0 is read then.
    val Readout(int x, int width, const std::string& separator) const {
        val out = val::object();
        if (width < 1) {
            return out;
        }
        const std::int64_t column = x < 0 ? 0 : (x > width - 1 ? width - 1 : x);
        return ReadoutToObject(ReadoutAt(window_.Limits(), column, width, separator));
    }

    // What `ratiowise-cli table --width W` prints (CSV), for a width from 1 to 32768.
    std::string TableCsv(int width, const std::string& separator) const {
        if (width < 1 || width > MaxSide) {
            return std::string();
        }
        return ratiowise::TableCsv(window_.Limits(), width, separator);
    }

    // The HTT axis under the chart: the column of an HTT, and the ends of the range.
    double ColumnOfHTT(double HTT, int width) const {
        return static_cast<double>(HTTToColumn(window_.Limits(), width, HTT, 0));
    }
    double HTTMin() const { return window_.Limits().HTTMin; }
    double HTTMax() const { return window_.Limits().HTTMax; }

    // The chart column nearest `HTT` (form::ColumnOfHTT), where the cursor line marks a sweet
    // spot; -1 where that HTT has no column (outside the chart's range, or a chart narrower
    // than two columns).
    double ColumnOfSpotHTT(double HTT, int width) const {
        const std::optional<std::int64_t> column = form::ColumnOfHTT(window_.Limits(), HTT, width);
        return column ? static_cast<double>(*column) : -1;
    }

    // ---- the sweet spots: the windows' list (form::SpotList) ----
    // The page keeps the list in a Session of its own in a worker (web/spots-worker.js), so
    // that a list that takes long never holds up the page's Session.

    // Reads the step field's text. False for a text that is not a step: the list keeps the
    // last step read, and the status says so until a good one is read.
    bool ReadSpotStep(const std::string& text) { return spots_.SetStepText(text); }

    // Lists the spots again for the settings, the enabled flags and the step as they are.
    void UpdateSpots() { spots_.Update(window_.Limits()); }

    int SpotCount() const { return static_cast<int>(spots_.Spots().size()); }
    // "" normally, else why the list is empty or what is wrong with the step.
    std::string SpotsStatus() const { return spots_.Status(); }

    // The rows of spots first .. first + count - 1 (those that exist), best first, as the
    // windows' list shows them: {rank, htt, cpu, mem, ldt}, with the decimal separator. The
    // page asks for the rows it shows, so a long list costs only what is on the screen.
    val SpotRows(int first, int count, const std::string& separator) const {
        val rows = val::array();
        const int total = SpotCount();
        const int begin = std::max(first, 0);
        const int end =
            count <= 0 || begin >= total ? begin : begin + std::min(count, total - begin);
        for (int i = begin; i < end; ++i) {
            const SpotRowTexts texts = spots_.Row(static_cast<std::size_t>(i), separator);
            val row = val::object();
            row.set("rank", texts.Rank);
            row.set("htt", texts.HTT);
            row.set("cpu", texts.CPU);
            row.set("mem", texts.Mem);
            row.set("ldt", texts.LDT);
            rows.set(i - begin, row);
        }
        return rows;
    }

    // Selects spot `index` and shows the cursor on it; -1 or an index past the list selects
    // none. The selection follows the list as the windows' does: it stays on the spot at the
    // same HTT through a new list that holds one.
    void SelectSpot(int index) {
        spots_.Select(index < 0 ? std::nullopt
                                : std::optional<std::size_t>(static_cast<std::size_t>(index)));
    }
    int SelectedSpot() const {
        const std::optional<std::size_t> selected = spots_.Selected();
        return selected ? static_cast<int>(*selected) : -1;
    }
    // The mouse or the chart's keys have taken the readout back: the cursor leaves the spot,
    // which stays selected.
    void HideSpotCursor() { spots_.HideCursor(); }
    // The HTT the cursor marks on a spot (the selected spot's, while its line is shown), or
    // null.
    val SpotCursorHTT() const {
        const std::optional<double> HTT = spots_.CursorHTT();
        return HTT ? val(*HTT) : val::null();
    }
    // The readout texts for the HTT the cursor marks on a spot: its operating point, as the
    // readout words it; an empty object while the cursor is on no spot.
    val SpotCursorReadout(const std::string& separator) const {
        const std::optional<ReadoutTexts> texts = spots_.CursorReadout(separator);
        return texts ? ReadoutToObject(*texts) : val::object();
    }

  private:
    // The window's behaviour: the settings and the pass. The page draws on its own raster, as
    // it draws a chart one column wide too, where the window shows plain silver.
    form::MainWindow window_;
    Raster raster_;
    std::vector<std::uint32_t> rgba_; // the canvas's RGBA bytes, a word a pixel
    form::SpotList spots_;
};

} // namespace ratiowise::web

EMSCRIPTEN_BINDINGS(ratiowise) {
    using ratiowise::web::Session;
    emscripten::class_<Session>("Session")
        .constructor<>()
        .class_function("fields", &Session::Fields)
        .class_function("ratioCaptions", &Session::RatioCaptions)
        .class_function("ldtMultCaptions", &Session::LDTMultCaptions)
        .class_function("spotsTexts", &Session::SpotsTexts)
        .class_function("spotCursorColour", &Session::SpotCursorColour)
        .function("applySettings", &Session::ApplySettings)
        .function("escapeTexts", &Session::EscapeTexts)
        .function("ratioBits", &Session::RatioBits)
        .function("ldtMultBits", &Session::LDTMultBits)
        .function("setRatioBits", &Session::SetRatioBits)
        .function("setLDTMultBits", &Session::SetLDTMultBits)
        .function("draw", &Session::Draw)
        .function("readout", &Session::Readout)
        .function("tableCsv", &Session::TableCsv)
        .function("columnOfHTT", &Session::ColumnOfHTT)
        .function("httMin", &Session::HTTMin)
        .function("httMax", &Session::HTTMax)
        .function("columnOfSpotHTT", &Session::ColumnOfSpotHTT)
        .function("readSpotStep", &Session::ReadSpotStep)
        .function("updateSpots", &Session::UpdateSpots)
        .function("spotCount", &Session::SpotCount)
        .function("spotsStatus", &Session::SpotsStatus)
        .function("spotRows", &Session::SpotRows)
        .function("selectSpot", &Session::SelectSpot)
        .function("selectedSpot", &Session::SelectedSpot)
        .function("hideSpotCursor", &Session::HideSpotCursor)
        .function("spotCursorHTT", &Session::SpotCursorHTT)
        .function("spotCursorReadout", &Session::SpotCursorReadout);
}
