/*
 * Saves and loads the plugin's settings as a text file of "KEY;value" lines. A single table pairs
 * each key with a getter that returns a pointer into the dialog, the report options, the e-mail
 * settings or a global, as a number or a text. The writer walks the table in order, and the reader
 * looks up each line's key in the same table, so both sides use one list of keys. Values are cut
 * at line breaks and to the reader's line length, the e-mail message keeps its line breaks as
 * escape words, and the password is stored as protected hex. For the default file, the copy in the
 * user's VirtualStore folder is used when the file itself can't be written, or when reading and
 * that copy exists.
 */
#include "engine/parameter_file.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>

#include "afx/afx_message_box.h"
#include "dialogs/main_dlg.h"
#include "dialogs/report_options_dlg.h"
#include "engine/folders.h"
#include "engine/parameter_file_write.h"
#include "engine/protected_password.h"
#include "engine/run_state.h"
#include "mail/email_settings_dlg.h"
#include "win/path_style.h"

namespace {

// A path containing this name gets the VirtualStore fallback on save and the VirtualStore copy on
// load.
constexpr const char* kDefaultFileName = "Quirebreak.ini";
// Only paths with this extension get the "saved" message and the read error message; other files
// succeed or fail silently.
constexpr const char* kUserFileExtension = ".qbrk";

// Shown by TakePassword. The unreadable text is kept, and PasswordValue writes it back for as long
// as no new password is entered.
constexpr const char* kPasswordUnreadable =
    "The stored e-mail password could not be read for this user. It is kept in the parameter "
    "file unchanged; enter the password again in the e-mail options to replace it.";
constexpr const char* kPasswordNotProtected =
    "The e-mail password could not be protected for this user, so it was not saved in the "
    "parameter file.";

// Where a setting lives: a number or a text of one of the stores.
using Slot = std::variant<int*, CString*>;
using SlotOf = Slot (*)(CMainDlg&);

// Each instantiation is a plain function that fits SlotOf, and the member's type picks the
// variant's alternative: an int member gives int*, a CString member gives CString*.
template <auto Member>
Slot DialogSlot(CMainDlg& dlg) {
    return &(dlg.*Member);
}
template <auto Member>
Slot ReportSlot(CMainDlg&) {
    return &(g_reportOptions.*Member);
}
template <auto Member>
Slot EmailSlot(CMainDlg&) {
    return &(g_emailSettings.*Member);
}
// The dialog argument is ignored; the slot is the global itself.
template <int* Global>
Slot GlobalSlot(CMainDlg&) {
    return Global;
}

// key is the text before the ';' on the line; slot finds where that setting is kept.
struct ParameterRow {
    const char* key;
    SlotOf slot;
};

// The settings in the order the writer writes them. OFFSETFIRST stands twice: the dialog's value
// (line 21), then the run copy (line 38).
constexpr std::array<ParameterRow, 58> kRows = {{
    {"USECURRENT", DialogSlot<&CMainDlg::USECURRENT>},
    {"SPLITTOSOURCE", DialogSlot<&CMainDlg::SPLITTOSOURCE>},
    {"ROTATED", DialogSlot<&CMainDlg::ROTATED>},
    {"CREATELIST", DialogSlot<&CMainDlg::CREATELIST>},
    {"KEEPBOOKMARKS", DialogSlot<&CMainDlg::m_bookmarks>},
    {"USESOURCEFILENAME", DialogSlot<&CMainDlg::USESOURCEFILENAME>},
    {"USESOURCEFILENAMEPOST", DialogSlot<&CMainDlg::USESOURCEFILENAMEPOST>},
    {"ALWAYSOVERWRITE", DialogSlot<&CMainDlg::ALWAYSOVERWRITE>},
    {"ALWAYSAPPEND", DialogSlot<&CMainDlg::ALWAYSAPPEND>},
    {"IGNORECASE", DialogSlot<&CMainDlg::IGNORECASE>},
    {"ADDBWORDS", DialogSlot<&CMainDlg::ADDBWORDS>},
    {"FILENAME", DialogSlot<&CMainDlg::FILENAME>},
    {"EXTRACT", DialogSlot<&CMainDlg::EXTRACT>},
    {"TAKENWORDSFORFILENAME", DialogSlot<&CMainDlg::TAKENWORDSFORFILENAME>},
    {"UNTILHHPOSLESSTHAN", DialogSlot<&CMainDlg::UNTILHHPOSLESSTHAN>},
    {"UNTILWORDISFILENAME", DialogSlot<&CMainDlg::UNTILWORDISFILENAME>},
    {"TAKENCHARSFORFILENAME", DialogSlot<&CMainDlg::TAKENCHARSFORFILENAME>},
    {"FIRSTCHAROFWORD", DialogSlot<&CMainDlg::FIRSTCHAROFWORD>},
    {"STARTFROMPAGE", DialogSlot<&CMainDlg::STARTFROMPAGE>},
    {"TOPAGE", DialogSlot<&CMainDlg::TOPAGE>},
    {"OFFSETFIRST", DialogSlot<&CMainDlg::OFFSETFIRST>},
    {"PAGEEXTRACT", DialogSlot<&CMainDlg::PAGEEXTRACT>},
    {"FINDSTRING", DialogSlot<&CMainDlg::FINDSTRING>},
    {"PREFIXFILENAME", DialogSlot<&CMainDlg::PREFIXFILENAME>},
    {"POSTFIXFILENAME", DialogSlot<&CMainDlg::POSTFIXFILENAME>},
    {"OUTPUTDIR", DialogSlot<&CMainDlg::OUTPUTDIR>},
    {"EXTRACTUNTIL", DialogSlot<&CMainDlg::EXTRACTUNTIL>},
    {"EXTRACTFILENAME", DialogSlot<&CMainDlg::EXTRACTFILENAME>},
    {"MATCHPOSH", DialogSlot<&CMainDlg::MATCHPOSH>},
    {"MATCHPOSV", DialogSlot<&CMainDlg::MATCHPOSV>},
    {"UNTILMATCHPOSH", DialogSlot<&CMainDlg::UNTILMATCHPOSH>},
    {"UNTILMATCHPOSV", DialogSlot<&CMainDlg::UNTILMATCHPOSV>},
    {"REPORTOPTIONSTXT", ReportSlot<&CReportOptionsDlg::REPORTOPTIONSTXT>},
    {"REPORTOPTIONSCSV", ReportSlot<&CReportOptionsDlg::REPORTOPTIONSCSV>},
    {"REPORTOPTIONSCURRENT", ReportSlot<&CReportOptionsDlg::REPORTOPTIONSCURRENT>},
    {"REPORTOPTIONSOUTPUTFOLDER", ReportSlot<&CReportOptionsDlg::REPORTOPTIONSOUTPUTFOLDER>},
    {"STRIPEND", GlobalSlot<&STRIPEND>},
    {"OFFSETFIRST", GlobalSlot<&g_nRunOffsetFirst>},
    {"EMAILLOGIN", EmailSlot<&CEmailSettingsDlg::EMAILLOGIN>},
    {"EMAILPASSWORD", EmailSlot<&CEmailSettingsDlg::EMAILPASSWORD>},
    {"EMAILSMTP", EmailSlot<&CEmailSettingsDlg::EMAILSMTP>},
    {"EMAILFROM", EmailSlot<&CEmailSettingsDlg::EMAILFROM>},
    {"EMAILCC", EmailSlot<&CEmailSettingsDlg::EMAILCC>},
    {"EMAILFROMNAME", EmailSlot<&CEmailSettingsDlg::EMAILFROMNAME>},
    {"EMAILSUBJECT", EmailSlot<&CEmailSettingsDlg::EMAILSUBJECT>},
    {"EMAILLOGFILE", EmailSlot<&CEmailSettingsDlg::EMAILLOGFILE>},
    {"EMAILMSG", EmailSlot<&CEmailSettingsDlg::EMAILMSG>},
    {"EMAILHTML", EmailSlot<&CEmailSettingsDlg::EMAILHTML>},
    {"USEOUTLOOK", EmailSlot<&CEmailSettingsDlg::USEOUTLOOK>},
    {"EMAILENABLE", EmailSlot<&CEmailSettingsDlg::EMAILENABLE>},
    {"EMAILCONFIRM", EmailSlot<&CEmailSettingsDlg::EMAILCONFIRM>},
    {"EMAILTEST", EmailSlot<&CEmailSettingsDlg::EMAILTEST>},
    {"EMAILMATCHVERT", EmailSlot<&CEmailSettingsDlg::EMAILMATCHVERT>},
    {"EMAILMATCHVERTTO", EmailSlot<&CEmailSettingsDlg::EMAILMATCHVERTTO>},
    {"EMAILMATCHHORIZ", EmailSlot<&CEmailSettingsDlg::EMAILMATCHHORIZ>},
    {"EMAILMATCHHORIZTO", EmailSlot<&CEmailSettingsDlg::EMAILMATCHHORIZTO>},
    {"EMAILHORIZAFTERTEXT", EmailSlot<&CEmailSettingsDlg::EMAILHORIZAFTERTEXT>},
    {"EMAILHORIZBEFORETEXT", EmailSlot<&CEmailSettingsDlg::EMAILHORIZBEFORETEXT>},
}};

// A null text contains nothing.
bool Contains(const char* text, const char* part) {
    return text && std::strstr(text, part) != nullptr;
}

// format must take exactly one %s, which receives path.
void ShowMessage(const char* format, const char* path) {
    CString text;
    text.Format(format, path);
    AfxMessageBox(text, MB_OK);
}

// ---- writing ----------------------------------------------------------------------------------

// The message's line breaks as the file keeps them: every CR as "(return)", every LF as
// "(newline)".
CString EscapeMessage(CString text) {
    // CR is replaced before LF, so a "\r\n" pair becomes "(return)(newline)"; UnescapeMessage
    // reverses this.
    text.Replace("\r", "(return)");
    text.Replace("\n", "(newline)");
    return text;
}

// A value ends at its first CR or LF: a line break would start a line of its own (a setting the
// user never made). The rest of a value that would make its line longer than a reader takes is
// dropped too, never splitting a UTF-8 sequence.
std::string FitValue(const std::string& key, std::string value) {
    // With no CR or LF, find_first_of gives npos and the whole value is kept.
    value = value.substr(0, value.find_first_of("\r\n"));
    // The room is the line limit less the key and the four characters "; \r\n" that
    // ComposeParameterFile adds around the value.
    const std::size_t room = kParameterLineMax - key.size() - std::strlen("; \r\n");
    if (value.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
        value.resize(cut);
    }
    return value;
}

// An empty password writes back the kept unreadable text, which is empty when there is none. A
// non-empty password is written only if it can be protected and its hex fits the line unshortened;
// otherwise a warning is shown and an empty value is written. A successful write drops the kept
// unreadable text.
std::string PasswordValue() {
    if (g_emailSettings.EMAILPASSWORD.IsEmpty())
        return g_emailSettings.m_unreadablePasswordBlob.str();
    auto hex = ProtectPasswordAsHex(g_emailSettings.EMAILPASSWORD);
    if (!hex || hex->size() > FitValue("EMAILPASSWORD", *hex).size()) {
        AfxMessageBox(kPasswordNotProtected, MB_OK | MB_ICONWARNING);
        return std::string();
    }
    g_emailSettings.m_unreadablePasswordBlob.Empty();
    return *hex;
}

// One line per row in table order. Numbers are written in decimal, and each value is followed by a
// space that ApplyLine strips on reading.
std::string ComposeParameterFile(CMainDlg& dlg) {
    std::string content;
    for (const ParameterRow& row : kRows) {
        const std::string key = row.key;
        const Slot slot = row.slot(dlg);
        std::string value;
        if (int* const* number = std::get_if<int*>(&slot)) {
            value = std::to_string(**number);
        } else if (key == "EMAILPASSWORD") {
            value = PasswordValue();
        } else if (key == "EMAILMSG") {
            value = EscapeMessage(*std::get<CString*>(slot)).str();
        } else {
            value = std::get<CString*>(slot)->str();
        }
        content += key + ";" + FitValue(key, std::move(value)) + " \r\n";
    }
    return content;
}

// ---- reading ----------------------------------------------------------------------------------

CString UnescapeMessage(CString text) {
    text.Replace("(return)", "\r");
    text.Replace("(newline)", "\n");
    return text;
}

// The number as atol reads it, held within the range of an int.
int ToNumber(const char* text) {
    // Text without digits gives 0, and strtol saturates out-of-range values, so "99999999999"
    // becomes INT_MAX after the clamp.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

const ParameterRow* FindRow(const char* key) {
    // Files that use the older key UNTILCHARACTERFILENAME set the UNTILWORDISFILENAME setting.
    if (std::strcmp(key, "UNTILCHARACTERFILENAME") == 0) key = "UNTILWORDISFILENAME";
    for (const ParameterRow& row : kRows)
        if (std::strcmp(row.key, key) == 0) return &row;
    return nullptr;
}

void TakePassword(const CString& value) {
    // The password and its kind come from ReadStoredPassword; only an unreadable one keeps the raw
    // text for the next save.
    const StoredPassword stored = ReadStoredPassword(value);
    g_emailSettings.EMAILPASSWORD = stored.password;
    if (stored.kind == StoredPasswordKind::Unreadable) {
        g_emailSettings.m_unreadablePasswordBlob = value;
        AfxMessageBox(kPasswordUnreadable, MB_OK | MB_ICONWARNING);
    } else {
        g_emailSettings.m_unreadablePasswordBlob.Empty();
    }
}

// Reading state of one file: the dialog's OFFSETFIRST comes from the file's first OFFSETFIRST
// line (the dialog's value at the save); every OFFSETFIRST line sets the run copy.
struct LoadState {
    // Set by the first OFFSETFIRST line: with lines of 2 then -1, the dialog gets 2 and the run
    // copy ends at -1.
    bool dialogOffsetTaken = false;
};

void ApplyLine(CMainDlg& dlg, char* line, LoadState& state) {
    char* rest = nullptr;
    // Leading delimiters are skipped, so a blank line gives no key; a value ends at its first ';',
    // CR or LF.
    const char* key = strtok_r(line, ";\r\n", &rest);
    if (!key) return;
    // Seen only by the lines after it: it affects USECURRENT only when it comes before the
    // USECURRENT line.
    if (std::strcmp(key, "AUTOMATION") == 0) {
        g_automation = 1;
        return;
    }
    const ParameterRow* row = FindRow(key);
    // Lines with unknown keys are ignored.
    if (!row) return;
    // "KEY;" gives a null value, but "KEY; " gives " ", which makes a number setting 0.
    const char* value = strtok_r(nullptr, ";\r\n", &rest);
    const Slot slot = row->slot(dlg);
    if (int* const* number = std::get_if<int*>(&slot)) {
        // In automation mode a run always works on the file FILENAME, whatever the line says.
        if (std::strcmp(key, "USECURRENT") == 0 && g_automation) {
            **number = 0;
            return;
        }
        if (!value) return;  // a number without a value keeps the setting as it was
        const int parsed = ToNumber(value);
        // OFFSETFIRST lines set the run copy on every line and the dialog's value only on the
        // first.
        if (std::strcmp(key, "OFFSETFIRST") == 0) {
            g_nRunOffsetFirst = parsed;
            if (!state.dialogOffsetTaken) dlg.OFFSETFIRST = parsed;
            state.dialogOffsetTaken = true;
        } else {
            **number = parsed;
        }
        return;
    }
    // A missing value makes the text empty; only the one trailing space that the writer adds is
    // removed.
    CString text = value ? value : "";
    if (text.GetLength() > 0 && text[text.GetLength() - 1] == ' ')
        text = text.Left(text.GetLength() - 1);
    if (std::strcmp(key, "EMAILMSG") == 0) {
        *std::get<CString*>(slot) = UnescapeMessage(text);
    } else if (std::strcmp(key, "EMAILPASSWORD") == 0) {
        TakePassword(text);
    } else {
        *std::get<CString*>(slot) = text;
    }
}

// The folder is built from the VirtualStore base and the install folder's twin name, and its whole
// chain is created; both stay empty when no base is known.
void RefreshVirtualStoreFolder(CMainDlg& dlg) {
    InitVirtualStoreBase();
    dlg.m_virtualStoreBase = g_strVirtualStore;
    dlg.m_virtualStoreDir.Empty();
    if (!g_strVirtualStore.IsEmpty()) {
        dlg.m_virtualStoreDir = g_strVirtualStore + win::paths::Native(kInstallFolderTwin).c_str();
        CreateFolderChain(dlg.m_virtualStoreDir);
    }
}

// The VirtualStore copy of the default file; empty when no VirtualStore folder is known.
CString DefaultFileCopy(const CMainDlg& dlg) {
    return dlg.m_virtualStoreDir.IsEmpty() ? CString() : dlg.m_virtualStoreDir + kDefaultFileName;
}

}  // namespace

void SaveParameters(CMainDlg* dlg, const char* path) {
    // UpdateData(FALSE) moves the member values into the controls, so the file holds the members
    // as they are, not edits still in the controls.
    dlg->UpdateData(FALSE);
    const std::string content = ComposeParameterFile(*dlg);
    if (!WriteParameterFileBytes(path, content)) {
        // Only the default file gets a second try; any other path reports its error and stops.
        if (!Contains(path, kDefaultFileName)) {
            ShowMessage("file error! can't write parameters file: %s", path);
            return;
        }
        // The error message names the copy when one was tried, otherwise the original path.
        const CString copy = DefaultFileCopy(*dlg);
        if (copy.IsEmpty() || !WriteParameterFileBytes(copy.str(), content)) {
            ShowMessage("file error! can't write parameters file: %s",
                        copy.IsEmpty() ? path : copy.GetString());
            return;
        }
    }
    // The success message appears only when the file at path was written, not for a VirtualStore
    // copy of the default file.
    if (Contains(path, kUserFileExtension)) ShowMessage("%s saved.", path);
}

void LoadParameters(CMainDlg* dlg, char* path) {
    RefreshVirtualStoreFolder(*dlg);
    // These two are reset first, so a file without them leaves them at 0 instead of keeping
    // earlier values.
    STRIPEND = 0;
    g_nRunOffsetFirst = 0;

    // An existing VirtualStore copy replaces the default path in the caller's buffer, terminator
    // included, and is read instead.
    if (Contains(path, kDefaultFileName)) {
        const CString copy = DefaultFileCopy(*dlg);
        // A copy whose path does not fit the caller's buffer is not used.
        if (!copy.IsEmpty() && copy.GetLength() < 256) {
            if (std::FILE* probe = std::fopen(copy, "rb")) {
                std::fclose(probe);
                std::memcpy(path, copy.GetString(), static_cast<std::size_t>(copy.GetLength()) + 1);
            }
        }
    }

    // A missing file leaves every setting, except the two reset above, as it was.
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        if (Contains(path, kUserFileExtension))
            ShowMessage("file error! can't read parameters file: %s", path);
        return;
    }
    LoadState state;
    // fgets reads at most kParameterLineMax characters, so a longer line is read in pieces and
    // each piece is parsed as a line of its own.
    static char line[kParameterLineMax + 1];
    for (;;) {
        std::memset(line, 0, sizeof line);
        if (!std::fgets(line, sizeof line, file)) break;
        ApplyLine(*dlg, line, state);
    }
    std::fclose(file);
}
