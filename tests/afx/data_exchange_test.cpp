// Data exchange both ways for every control kind, the int field's prompt, and the combo box
// matching rules.
#include <gtest/gtest.h>

#include "afx/automation.h"
#include "test_dialog.h"
#include "win/ui_automation.h"

namespace {

using afx::automation::GetControlText;
using afx::automation::SetControlText;

// Creates the dialog window from IDD_TEST before each test; if Create fails the test stops there.
class DataExchangeTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dlg.Create(IDD_TEST)); }
    HWND window() const { return dlg.GetSafeHwnd(); }
    CTestDlg dlg;
};

// Without a window UpdateData transfers nothing in either direction, still returns TRUE and leaves
// the members as set.
TEST(DataExchangeWithoutWindow, ExchangesNothingAndSucceeds) {
    CTestDlg dlg;
    dlg.m_name = "kept";
    EXPECT_EQ(dlg.UpdateData(TRUE), TRUE);
    EXPECT_EQ(dlg.UpdateData(FALSE), TRUE);
    EXPECT_EQ(dlg.m_name, "kept");
}

TEST_F(DataExchangeTest, MembersReachEveryControlKind) {
    dlg.m_label = "Find & go:";
    dlg.m_name = "account:";
    dlg.m_message = "line one\r\nline two";
    dlg.m_password = "s3cret";
    dlg.m_readOnly = "fixed";
    dlg.m_count = -42;
    dlg.m_enabled = 1;
    dlg.m_limit = 9999;
    // FALSE moves members into the controls; the int fields show as plain decimal, sign included.
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(GetControlText(window(), kLabel), "Find & go:");
    EXPECT_EQ(GetControlText(window(), kName), "account:");
    EXPECT_EQ(GetControlText(window(), kMessage), "line one\r\nline two");
    EXPECT_EQ(GetControlText(window(), kPassword), "s3cret");
    EXPECT_EQ(GetControlText(window(), kReadOnly), "fixed");
    EXPECT_EQ(GetControlText(window(), kCount), "-42");
    EXPECT_EQ(GetControlText(window(), kLimit), "9999");
    EXPECT_EQ(afx::automation::GetCheck(window(), kEnabled), 1);
}

TEST_F(DataExchangeTest, ControlsReachTheMembers) {
    ASSERT_TRUE(SetControlText(window(), kName, "invoice no"));
    ASSERT_TRUE(SetControlText(window(), kMessage, "Dear customer,\r\nyour invoice."));
    ASSERT_TRUE(SetControlText(window(), kPassword, "pa ss"));
    // The integer parse accepts the padding spaces, giving 17.
    ASSERT_TRUE(SetControlText(window(), kCount, " 17 "));
    // The combo's typed text reaches the member even though no list item has it.
    ASSERT_TRUE(SetControlText(window(), kMode, "typed mode"));
    ASSERT_TRUE(afx::automation::SetCheck(window(), kEnabled, true));
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_name, "invoice no");
    EXPECT_EQ(dlg.m_message, "Dear customer,\r\nyour invoice.");
    EXPECT_EQ(dlg.m_password, "pa ss");
    EXPECT_EQ(dlg.m_count, 17);
    EXPECT_EQ(dlg.m_mode, "typed mode");
    EXPECT_EQ(dlg.m_enabled, 1);
    ASSERT_TRUE(afx::automation::SetCheck(window(), kEnabled, false));
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_enabled, 0);
}

TEST_F(DataExchangeTest, MultiLineEditKeepsLineBreaksAsCrLf) {
    dlg.m_message = "a\r\nb\r\n\r\nc";
    dlg.UpdateData(FALSE);
    // Emptied first so the read-back proves the CRLFs came from the control.
    dlg.m_message.Empty();
    dlg.UpdateData(TRUE);
    EXPECT_EQ(dlg.m_message, "a\r\nb\r\n\r\nc");
}

TEST_F(DataExchangeTest, IntFieldWithoutIntegerPromptsOnceFocusesItAndStops) {
    dlg.m_limit = 5;
    dlg.UpdateData(FALSE);
    SetControlText(window(), kName, "before");
    SetControlText(window(), kCount, "12a");
    SetControlText(window(), kLimit, "77");
    // The exchange runs in field order and stops at the first bad int, giving one prompt, focus on
    // that field and FALSE. Fields after it, such as kLimit, keep their old member value.
    EXPECT_EQ(dlg.UpdateData(TRUE), FALSE);
    const auto& prompts = win::automation::RecordedPrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].request.text, kIntegerPrompt);
    EXPECT_EQ(afx::automation::FocusedControl(window()), kCount);
    EXPECT_EQ(dlg.m_limit, 5) << "the exchange stopped at the bad field";
    EXPECT_EQ(dlg.m_name, "before") << "fields before it were read";
}

// Leading and trailing whitespace and a sign are allowed. Empty text, a lone sign, trailing
// characters, a decimal point, inner spaces, a hex prefix and 2147483648, one past the int
// maximum, are refused.
TEST(ParseIntegerField, AcceptsOnlyWholeIntegers) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},           {" 12 ", true, 12}, {"-5", true, -5},
        {"+7", true, 7},          {"\t3", true, 3},   {"2147483647", true, 2147483647},
        {"", false, 0},           {"  ", false, 0},   {"-", false, 0},
        {"12a", false, 0},        {"1.5", false, 0},  {"1 2", false, 0},
        {"2147483648", false, 0}, {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        // Preset to -1 and checked only on success, so what a refusal leaves in value is not
        // asserted.
        int value = -1;
        EXPECT_EQ(ParseIntegerField(c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The member is matched against the start of each item regardless of case, and the first match is
// selected; the edit then shows the item's own spelling. With no match, and for empty text, the
// text stays as given and the selection is -1.
TEST_F(DataExchangeTest, ComboStringSelectsFirstItemBeginningWithTheText) {
    struct Case {
        const char* member;
        const char* shown;
        int selected;
    } cases[] = {
        {"Page start", "Page start as filename", 1},
        {"from match to next match using position h,v",
         "From match to next match using position h,v", 3},
        {"NEXT WORD AS FILENAME", "Next word as filename", 0},
        {"no such mode", "no such mode", -1},
        {"", "", -1},
    };
    for (const Case& c : cases) {
        dlg.m_mode = c.member;
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_EQ(GetControlText(window(), kMode), c.shown) << c.member;
        EXPECT_EQ(dlg.m_modeBox.GetCurSel(), c.selected) << c.member;
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        // Reading back takes the edit's text, so the member now carries the item's spelling.
        EXPECT_EQ(dlg.m_mode, c.shown) << "read back from the edit field";
    }
}

// The three items are kept in case-insensitive order. "Delta" is inserted at 2, ahead of "gamma",
// and the prefix "del" finds it there; "zz" matches nothing, giving CB_ERR.
TEST_F(DataExchangeTest, SortedComboKeepsItsListInOrder) {
    CComboBox sorted;
    ASSERT_TRUE(sorted.SubclassDlgItem(kSorted, &dlg));
    ASSERT_EQ(sorted.GetCount(), 3);
    CString first, last;
    sorted.GetLBText(0, first);
    sorted.GetLBText(2, last);
    EXPECT_EQ(first, "Alpha");
    EXPECT_EQ(last, "gamma");
    EXPECT_EQ(sorted.AddString("Delta"), 2);
    EXPECT_EQ(sorted.FindString(-1, "del"), 2);
    EXPECT_EQ(sorted.SelectString(-1, "zz"), CB_ERR);
    // Detaches the local wrapper before it goes out of scope while the dialog still holds the
    // control.
    sorted.UnsubclassWindow();
}

// A bound control answers its member. Any other control answers an object of the class matching
// its kind, the same one each time while the control exists.
TEST_F(DataExchangeTest, GetDlgItemAnswersAnObjectOfTheControlSClass) {
    auto* mode = dynamic_cast<CComboBox*>(dlg.GetDlgItem(kMode));
    EXPECT_EQ(mode, &dlg.m_modeBox) << "a bound control answers its member";
    auto* sorted = dynamic_cast<CComboBox*>(dlg.GetDlgItem(kSorted));
    ASSERT_NE(sorted, nullptr);
    EXPECT_EQ(sorted->GetCount(), 3);
    EXPECT_NE(dynamic_cast<CEdit*>(dlg.GetDlgItem(kName)), nullptr);
    EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(kEnabled)), nullptr);
    EXPECT_NE(dynamic_cast<CStatic*>(dlg.GetDlgItem(kLabel)), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(kSorted), sorted) << "the same object while the control lives";
}

TEST_F(DataExchangeTest, ControlMembersAreBoundAndRebound) {
    EXPECT_EQ(dlg.GetDlgItem(kList), &dlg.m_list);
    dlg.m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
    // Gridlines 0x1, header drag-and-drop 0x10 and full-row select 0x20 add up to 0x31.
    EXPECT_EQ(dlg.m_list.GetExtendedStyle(), 0x31u);
    EXPECT_EQ(dlg.m_list.InsertColumn(0, "Email", LVCFMT_LEFT, 230), 0);
    EXPECT_EQ(dlg.m_list.InsertColumn(1, "File", LVCFMT_LEFT, 230), 1);
    EXPECT_EQ(dlg.m_list.InsertItem(0, "a@example.com"), 0);
    EXPECT_TRUE(dlg.m_list.SetItemText(0, 1, "/out/a.pdf"));
    EXPECT_EQ(dlg.m_list.GetItemCount(), 1);
    EXPECT_EQ(dlg.m_list.GetItemText(0, 1), "/out/a.pdf");
    EXPECT_EQ(dlg.m_list.GetColumnHeading(1), "File");
    EXPECT_EQ(dlg.m_list.GetColumnWidth(0), 230);
    EXPECT_TRUE(dlg.m_list.DeleteAllItems());
    EXPECT_EQ(dlg.m_list.GetItemCount(), 0);

    // Destroying the dialog unbinds m_list; the next Create binds it again to the new control,
    // which starts without columns.
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_list.GetSafeHwnd(), nullptr) << "the control went with its window";
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    EXPECT_NE(dlg.m_list.GetSafeHwnd(), nullptr) << "bound again by the next exchange";
    EXPECT_EQ(dlg.m_list.GetColumnCount(), 0);
}

}  // namespace
