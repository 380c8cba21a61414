#include "store_reset.h"

#include <new>

#include "dialogs/report_options_dlg.h"
#include "engine/folders.h"
#include "engine/page_extraction.h"
#include "engine/run_state.h"
#include "mail/email_settings_dlg.h"
#include "win/ui_automation.h"

void ResetGlobalStores() {
    // The stores are windows and cannot be assigned; rebuild them in place with their defaults.
    g_reportOptions.~CReportOptionsDlg();
    new (&g_reportOptions) CReportOptionsDlg();
    g_emailSettings.~CEmailSettingsDlg();
    new (&g_emailSettings) CEmailSettingsDlg();
    g_strVirtualStore.Empty();
    g_reopenLimits = ReopenLimits{};
    ResetRunStateForDialogOpen();
    win::automation::ClearQueuedAnswers();
    win::automation::ClearRecordedPrompts();
    win::automation::SetQuiet(true);
}
