#include "mail/email_settings_dlg.h"

CEmailSettingsDlg g_emailSettings;
