// Everything a window class of the plug-in is written with: CWnd (afx/cwnd.h), CDialog
// (afx/dialog.h), dialog templates (afx/dialog_template.h), the controls (afx/controls.h), tool
// tips (afx/tooltip.h), data exchange (afx/data_exchange.h), message maps (afx/message_map.h) and
// the window messages and styles.
#pragma once

#include "afx/controls.h"
#include "afx/cwnd.h"
#include "afx/data_exchange.h"
#include "afx/dialog.h"
#include "afx/dialog_template.h"
#include "afx/message_map.h"
#include "afx/tooltip.h"
#include "afx/win_messages.h"
#include "afx/window_styles.h"
