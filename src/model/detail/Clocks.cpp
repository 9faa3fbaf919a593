#include "model/detail/Clocks.h"

namespace ratiowise::detail {

namespace {

DividerTable MakeDividerTable() {
    DividerTable table{};
    for (int k = 0; k < RatioCount; ++k) {
        for (int j = 1; j <= MaxHalfSteps; ++j) {
            table.divider[k][j] = Divider(k, Extended(j) / 2);
        }
    }
    return table;
}

ReciprocalTable MakeReciprocalTable() {
    ReciprocalTable table{};
    for (int k = 0; k < RatioCount; ++k) {
        for (int j = 1; j <= MaxHalfSteps; ++j) {
            table.reciprocal[k][j] = 1.0 / Dividers.divider[k][j];
        }
    }
    return table;
}

} // namespace

// Made in this order, as the reciprocals are those of the dividers.
const DividerTable Dividers = MakeDividerTable();
const ReciprocalTable Reciprocals = MakeReciprocalTable();

} // namespace ratiowise::detail
