// A model header that reaches up into the chart: the layering check must reject it.
#pragma once

#include "chart/Chart.h"
#include "model/Tables.h"
