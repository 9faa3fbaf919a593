#include "form/SpotList.h"

#include "extended/ArithmeticGuard.h"
#include "model/ColumnAxis.h"
#include "model/Spans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ratiowise::form {

const ChartActionInfo SpotsAction = {
    "actSweetSpots",
    "Sweet spots\u2026",
    "Lists the HTTs to set: the best HTT of each stretch where all three clocks meet their "
    "minimums, on the step the BIOS offers, ranked",
    {true, true, 'P', "Ctrl+Shift+P"}};

// The widest texts of the columns in the controls' face at 96 dpi ("Arial" 8 pt, or Liberation
// Sans where it stands in): an HTT with 17 digits ("249.99999999999997") is 107 pixels, a CPU
// clock of five digits with its multiplier 118, the longest memory ratio's text 153 and an LDT
// clock of four digits 106. Each column has room for that and the list's margins.
constexpr std::array<SpotsColumn, SpotsColumnCount> SpotsColumns = {{
    {"Rank", 40},
    {"HTT", 116},
    {"CPU", 136},
    {"Memory", 168},
    {"LDT", 124},
}};

// The list is as wide as its columns with a vertical scroll bar beside them; the step's
// caption ("Step (MHz)", 56 pixels) ends before the field.
constexpr std::array<SpotsComponent, SpotsComponentCount> SpotsLayout = {{
    {SpotsKind::Label, "lblStep", 8, 12, 0, 0, "Step (MHz)", "Step (MHz)", SpotsAnchor::TopLeft},
    {SpotsKind::Field, "editStep", 72, 8, 73, 22, DefaultStepText, "Step (MHz)",
     SpotsAnchor::TopLeft},
    {SpotsKind::List, "lvSpots", 8, 38, SpotsClientWidth - 16, 232, nullptr, "Sweet spots",
     SpotsAnchor::Fill},
    {SpotsKind::Status, "lblSpotsStatus", 8, 276, SpotsClientWidth - 16, 16, nullptr, nullptr,
     SpotsAnchor::BottomWidth},
}};

int SpotsIndexOf(std::string_view name) {
    for (int i = 0; i < SpotsComponentCount; ++i) {
        if (name == SpotsLayout[static_cast<std::size_t>(i)].name) {
            return i;
        }
    }
    return -1;
}

Rect SpotsPlace(const SpotsComponent& component, int width, int height) {
    const int grownWidth = std::max(width, SpotsClientWidth) - SpotsClientWidth;
    const int grownHeight = std::max(height, SpotsClientHeight) - SpotsClientHeight;
    Rect place{component.left, component.top, component.width, component.height};
    switch (component.anchor) {
    case SpotsAnchor::TopLeft:
        break;
    case SpotsAnchor::Fill:
        place.width += grownWidth;
        place.height += grownHeight;
        break;
    case SpotsAnchor::BottomWidth:
        place.top += grownHeight;
        place.width += grownWidth;
        break;
    }
    return place;
}

const std::string& SpotsCell(const SpotRowTexts& row, int column) {
    switch (column) {
    case 0:
        return row.Rank;
    case 1:
        return row.HTT;
    case 2:
        return row.CPU;
    case 3:
        return row.Mem;
    default:
        return row.LDT;
    }
}

bool SpotList::SetStepText(std::string_view text) {
    GridStep step;
    if (!TextToGridStep(text, step)) {
        stepInvalid_ = true;
        status_ = InvalidStepStatus;
        return false;
    }
    step_ = step;
    stepInvalid_ = false;
    return true;
}

SpotList::Inputs SpotList::InputsOf(const TuningLimits& limits, const GridStep& step) {
    Inputs inputs{limits, {}, {}, step};
    std::copy(RatioEnabled, RatioEnabled + RatioCount, inputs.ratios.begin());
    std::copy(LDTMultEnabled, LDTMultEnabled + LDTMultCount, inputs.LDTMults.begin());
    return inputs;
}

// The same bits in every setting (so -0.0 and +0.0 differ, which costs at most one update).
bool SpotList::SameInputs(const Inputs& a, const Inputs& b) {
    const auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    const TuningLimits& p = a.limits;
    const TuningLimits& q = b.limits;
    return same(p.CPUMax, q.CPUMax) && same(p.CPUMin, q.CPUMin) && same(p.MemMax, q.MemMax) &&
           same(p.MemMin, q.MemMin) && same(p.LDTMax, q.LDTMax) && same(p.LDTMin, q.LDTMin) &&
           p.MaxMultHalves == q.MaxMultHalves && same(p.HTTMin, q.HTTMin) &&
           same(p.HTTMax, q.HTTMax) && same(p.CPUGMin, q.CPUGMin) && same(p.MemGMin, q.MemGMin) &&
           same(p.LDTGMin, q.LDTGMin) && a.ratios == b.ratios && a.LDTMults == b.LDTMults &&
           a.step.Units == b.step.Units && a.step.Exponent == b.step.Exponent;
}

bool SpotList::Update(const TuningLimits& limits) {
    Inputs inputs = InputsOf(limits, step_);
    if (computedFrom_ && SameInputs(*computedFrom_, inputs)) {
        // The same list; only the status follows what the step field holds now.
        status_ = stepInvalid_ ? std::string(InvalidStepStatus) : computedStatus_;
        return false;
    }
    computedFrom_ = std::move(inputs);

    // The selected spot's HTT, to find it again in the new list.
    const bool hadSelection = selected_.has_value();
    const double selectedHTT = hadSelection ? spots_[*selected_].HTT : 0.0;
    selected_.reset();
    spots_.clear();

    // The same range, spans and grid as ratiowise-cli spots without --from and --to.
    std::string refusal;
    std::vector<Span> spans;
    if (!CutIntoSpans(limits, limits.HTTMin, limits.HTTMax, spans)) {
        refusal = TooManySpansMessage();
    } else {
        const SpotsRefusal why =
            RankSweetSpots(limits, spans, limits.HTTMin, limits.HTTMax, step_, spots_);
        if (why != SpotsRefusal::None) {
            spots_.clear();
            refusal = SpotsRefusalMessage(why);
        }
    }

    if (!refusal.empty()) {
        computedStatus_ = refusal;
    } else if (spots_.empty()) {
        computedStatus_ = NoSpotsStatus;
    } else {
        computedStatus_.clear();
    }
    status_ = stepInvalid_ ? std::string(InvalidStepStatus) : computedStatus_;

    if (hadSelection) {
        const auto same = std::find_if(spots_.begin(), spots_.end(), [&](const SweetSpot& spot) {
            return spot.HTT == selectedHTT;
        });
        if (same != spots_.end()) {
            selected_ = static_cast<std::size_t>(same - spots_.begin());
        }
    }
    if (!selected_) {
        cursorShown_ = false;
    }
    return true;
}

SpotRowTexts SpotList::Row(std::size_t index, std::string_view separator) const {
    // Ranks beyond an int cannot occur: the spots are at most one a span.
    return SpotRowTextsFor(static_cast<int>(index + 1), spots_.at(index), separator);
}

std::vector<SpotRowTexts> SpotList::Rows(std::string_view separator) const {
    std::vector<SpotRowTexts> rows;
    rows.reserve(spots_.size());
    for (std::size_t i = 0; i < spots_.size(); ++i) {
        rows.push_back(Row(i, separator));
    }
    return rows;
}

void SpotList::Select(std::optional<std::size_t> index) {
    if (index && *index < spots_.size()) {
        selected_ = index;
        cursorShown_ = true;
    } else {
        selected_.reset();
        cursorShown_ = false;
    }
}

std::optional<double> SpotList::CursorHTT() const {
    if (!selected_ || !cursorShown_) {
        return std::nullopt;
    }
    return spots_[*selected_].HTT;
}

std::optional<ReadoutTexts> SpotList::CursorReadout(std::string_view separator) const {
    if (!selected_ || !cursorShown_) {
        return std::nullopt;
    }
    return ReadoutTextsFor(spots_[*selected_].Point, separator);
}

std::optional<std::int64_t> ColumnOfHTT(const TuningLimits& limits, double HTT,
                                        std::int32_t width) {
    if (width < 2 || std::isnan(HTT)) {
        return std::nullopt;
    }
    const std::int64_t last = width - 1;
    const double first = ColumnToHTT(limits, 0, width);
    const double end = ColumnToHTT(limits, last, width);
    // The columns' HTTs run monotonically from the first column to the last (upwards, or
    // downwards when the settings give the graph's maximum below its minimum): every step of
    // ColumnToHTT rounds monotonically in the column.
    const bool rising = first <= end;
    if (HTT < std::min(first, end) || HTT > std::max(first, end)) {
        return std::nullopt;
    }
    // The first column at or past HTT in the axis' direction, by halving.
    const auto reached = [&](std::int64_t x) {
        const double at = ColumnToHTT(limits, x, width);
        return rising ? at >= HTT : at <= HTT;
    };
    std::int64_t low = 0;
    std::int64_t high = last; // reached(last) holds
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (reached(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    if (low == 0) {
        return 0;
    }
    // HTT lies strictly past column low - 1 and at or before column low; the nearer wins, the
    // lower on a tie. The distances are taken in extended precision: exact wherever the two
    // HTTs lie within a factor of two of each other, as neighbouring columns of a chart do
    // unless its range crosses zero.
    const ArithmeticGuard guard;
    const Extended previous = ColumnToHTT(limits, low - 1, width);
    const Extended next = ColumnToHTT(limits, low, width);
    const Extended toPrevious = rising ? Extended(HTT) - previous : previous - Extended(HTT);
    const Extended toNext = rising ? next - Extended(HTT) : Extended(HTT) - next;
    return toPrevious <= toNext ? low - 1 : low;
}

} // namespace ratiowise::form
