/*
 * Builds each output line by appending to strings, with no JSON library: keys are literals or
 * escaped field names, numbers go through JsonNumber or std::to_string, and text goes through
 * JsonString. The point and table lines share PointJsonMembers, while spans and spots share
 * ChoiceJsonMembers, which orders its members differently. Nothing is kept between calls, and each
 * line function closes its object and adds the line break.
 */
#include "cli/JsonWriter.h"

#include "text/Readout.h"
#include "text/Table.h"

#include <cstdio>

namespace ratiowise::cli {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    // Works byte by byte, so the bytes of a multi-byte UTF-8 character pass through one at a time.
    // The unsigned cast in the control test matters where char is signed: a byte such as 0xC3
    // would otherwise be negative and count as below 0x20.
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string PointJsonMembers(const OperatingPoint& p) {
    // NoIndex marks a point without a memory ratio. RatioIndex itself is still written as a number
    // then, and so are LDTClock and MemClock.
    const bool ratio = p.RatioIndex != NoIndex;
    std::string out;
    out += "\"HTT\":" + JsonNumber(p.HTT);
    out += ",\"LDTIndex\":" + std::to_string(p.LDTIndex);
    out += ",\"CPUMult\":" + (ratio ? JsonNumber(p.CPUMult) : "null");
    out += ",\"RatioIndex\":" + std::to_string(p.RatioIndex);
    out += ",\"LDTClock\":" + JsonNumber(p.LDTClock);
    out += ",\"CPUClock\":" + (ratio ? JsonNumber(p.CPUClock) : "null");
    out += ",\"MemDivider\":" + (ratio ? std::to_string(p.MemDivider) : "null");
    out += ",\"MemClock\":" + JsonNumber(p.MemClock);
    return out;
}

std::string PointJsonLine(const OperatingPoint& point) {
    return "{" + PointJsonMembers(point) + "}\n";
}

std::string SettingsJsonLine(const FieldTexts& texts) {
    std::string out = "{";
    // Fields and texts are paired by index, so both must keep the same order. Every value is
    // written as a JSON string, even one that looks like a number.
    for (int i = 0; i < FieldCount; ++i) {
        out += (i == 0 ? "" : ",") + JsonString(Fields[i].editName) + ":" + JsonString(texts[i]);
    }
    return out + "}\n";
}

std::string TableJsonLine(const TuningLimits& limits, std::int32_t x, std::int32_t width,
                          std::string_view separator) {
    // The column becomes an HTT and then one operating point, which feeds both the numbers and the
    // readout texts, so the two describe the same point.
    const OperatingPoint p = OperatingPointAt(limits, ColumnToHTT(limits, x, width));
    const ReadoutTexts t = ReadoutTextsFor(p, separator);
    return "{\"x\":" + std::to_string(x) + "," + PointJsonMembers(p) +
           ",\"lblHTT\":" + JsonString(t.lblHTT) + ",\"lblLDT\":" + JsonString(t.lblLDT) +
           ",\"lblCPU\":" + JsonString(t.lblCPU) + ",\"lblMem\":" + JsonString(t.lblMem) + "}\n";
}

namespace {

// The choice and the clocks in the order of the spans' and spots' lines. The CPU multiplier
// and the divider are the choice's (a span's or a spot's point's), the clocks the point's.
std::string ChoiceJsonMembers(std::int32_t LDTIndex, double CPUMult, std::int32_t RatioIndex,
                              std::int32_t MemDivider, const OperatingPoint& clocks) {
    const bool ratio = RatioIndex != NoIndex;
    std::string out;
    // The leading comma means that the caller must already have written at least one member.
    out += ",\"LDTIndex\":" + std::to_string(LDTIndex);
    out += ",\"CPUMult\":" + (ratio ? JsonNumber(CPUMult) : "null");
    out += ",\"RatioIndex\":" + std::to_string(RatioIndex);
    out += ",\"MemDivider\":" + (ratio ? std::to_string(MemDivider) : "null");
    out += ",\"LDTClock\":" + JsonNumber(clocks.LDTClock);
    out += ",\"CPUClock\":" + (ratio ? JsonNumber(clocks.CPUClock) : "null");
    out += ",\"MemClock\":" + JsonNumber(clocks.MemClock);
    return out;
}

std::string OptionalJsonNumber(const std::optional<double>& value) {
    return value ? JsonNumber(*value) : "null";
}

} // namespace

std::string SpanJsonLine(const Span& span, const OperatingPoint& atTo) {
    // The span's own RatioIndex decides the nulls, so the CPUClock of atTo is ignored when the
    // span has no ratio.
    return "{\"From\":" + JsonNumber(span.From) + ",\"To\":" + JsonNumber(span.To) +
           ",\"SweetFrom\":" + OptionalJsonNumber(span.SweetFrom) +
           ChoiceJsonMembers(span.LDTIndex, span.CPUMult, span.RatioIndex, span.MemDivider, atTo) +
           "}\n";
}

std::string SpotJsonLine(int rank, const SweetSpot& spot) {
    const OperatingPoint& p = spot.Point;
    // HTT comes from the spot itself, not from its Point, which supplies the choice and the
    // clocks.
    return "{\"Rank\":" + std::to_string(rank) + ",\"HTT\":" + JsonNumber(spot.HTT) +
           ",\"From\":" + JsonNumber(spot.From) + ",\"To\":" + JsonNumber(spot.To) +
           ",\"Score\":" + OptionalJsonNumber(spot.Score) +
           ChoiceJsonMembers(p.LDTIndex, p.CPUMult, p.RatioIndex, p.MemDivider, p) + "}\n";
}

} // namespace ratiowise::cli
