// The two records a gauge module exports, by these exact names.
#pragma once

#include "records.h"

#if defined(GAUGE_MODULE_GAUGES)
GAUGE_EXPORT gauge::GaugeLinkage<GAUGE_MODULE_GAUGES> Linkage;  // the module's own (gauge_module.h)
#else
GAUGE_EXPORT gauge::Linkage Linkage;
#endif
GAUGE_EXPORT gauge::ImportTable ImportTable;
