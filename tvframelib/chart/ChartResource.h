// Resource ids of the MS Chart dialog. Plain #defines, so that the resource compiler reads
// them too.
#pragma once

#define IDD_TVMSCHART           11606
#define IDC_TVMSCHART_CHART     50341   // the chart control
