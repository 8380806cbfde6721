// The two records a gauge module exports, by these exact names.
#pragma once

#include "records.h"

GAUGE_EXPORT gauge::Linkage Linkage;
GAUGE_EXPORT gauge::ImportTable ImportTable;
