#include "dialogs/report_options_dlg.h"

CReportOptionsDlg g_reportOptions;
