// The e-mail phase of a run: after the scan, every output file recorded in the main dialog's
// e-mail record list is mailed to the address found on its own pages, through SMTP or the
// Outlook stand-in, after an optional confirmation list, while the e-mail status window counts
// the messages. ProcessFile runs it as its last step when EMAILENABLE is on.
#pragma once

class CMainDlg;

void RunEmailPhase(CMainDlg* dlg);
