// The recipient address finder: the ordering, the blanking of repeated words, the box and the
// joining of the address line as a table of word tables; and the search of real output files
// through the in-process host (pages, the closed view, a file that does not open, overflow).
#include "mail/recipient_finder.h"

#include <gtest/gtest.h>

#include "engine/run_state.h"
#include "engine/word_table.h"
#include "host_fixture.h"
#include "mail/email_settings_dlg.h"
#include "store_reset.h"

namespace {

// One collected word: its text and the h and v values handed to WordTable::Add.
struct Word {
    std::string text;
    int h, v;
};

// One static table serves every call; Clear empties it first so that no words from an earlier call
// take part in the search.
std::string Address(const std::vector<Word>& words, const AddressSearch& search = {}) {
    static WordTable table;
    table.Clear();
    for (const Word& word : words) table.Add(word.text, word.h, word.v);
    return AddressFromWords(table, search);
}

// Arguments follow AddressSearch's member order: v bounds, then h bounds, then the after and
// before texts; -1 leaves a bound open.
AddressSearch Box(int vertFrom, int vertTo, int horizFrom, int horizTo, std::string after = "",
                  std::string before = "") {
    return {vertFrom, vertTo, horizFrom, horizTo, std::move(after), std::move(before)};
}

TEST(RecipientSearchTest, BoxOrderingAndJoining) {
    const struct {
        const char* label;
        std::vector<Word> words;
        AddressSearch search;
        const char* expected;
    } cases[] = {
        {"no word with @ in the box", {{"a@x.com", 100, 500}}, Box(0, 400, 0, 9999), ""},
        {"greater v wins", {{"hi@x.com", 10, 700}, {"lo@x.com", 10, 100}}, {}, "hi@x.com"},
        {"equal v: collected later wins",
         {{"first@x.com", 10, 300}, {"other", 200, 50}, {"second@x.com", 300, 300}},
         {},
         "first@x.comsecond@x.com"},
        {"equal v, apart on the line: later wins",
         {{"first@x.com", 10, 300}, {"gap", 200, 301}, {"second@x.com", 300, 300}},
         Box(0, 9999, 0, 9999, "", "gap"),
         "first@x.comsecond@x.com"},
        {"v bound inclusive", {{"a@x.com", 10, 400}}, Box(0, 400, 0, 9999), "a@x.com"},
        {"v below the box", {{"a@x.com", 10, 399}}, Box(400, 500, 0, 9999), ""},
        {"h bounds inclusive", {{"a@x.com", 50, 10}}, Box(0, 9999, 50, 50), "a@x.com"},
        {"-1 opens every bound", {{"a@x.com", -5, 20000}}, Box(-1, -1, -1, -1), "a@x.com"},
        {"label glued in front",
         {{"Email:", 10, 500}, {"bob@x.com", 60, 500}},
         {},
         "Email:bob@x.com"},
        {"after text drops the label",
         {{"Email:", 10, 500}, {"bob@x.com", 60, 500}},
         Box(0, 9999, 0, 9999, "Email:"),
         "bob@x.com"},
        {"after text differs in case",
         {{"Email:", 10, 500}, {"bob@x.com", 60, 500}},
         Box(0, 9999, 0, 9999, "email:"),
         "Email:bob@x.com"},
        {"after text of two words never matches",
         {{"Send", 10, 500}, {"to:", 30, 500}, {"bob@x.com", 60, 500}},
         Box(0, 9999, 0, 9999, "Send to:"),
         "Sendto:bob@x.com"},
        {"after text twice: the farther counts",
         {{"x", 5, 500},
          {"To:", 10, 500},
          {"a", 20, 500},
          {"To:", 30, 500},
          {"bob@x.com", 60, 500}},
         Box(0, 9999, 0, 9999, "To:"),
         "aTo:bob@x.com"},
        {"before text stops the right run",
         {{"Email:", 10, 500},
          {"bob@", 60, 500},
          {"x.com", 90, 500},
          {"Phone", 120, 500},
          {"555", 150, 500}},
         Box(0, 9999, 0, 9999, "Email:", "Phone"),
         "bob@x.com"},
        {"before text right after the address word",
         {{"Dear", 10, 500}, {"bob@x.com", 60, 500}, {"Phone", 120, 500}},
         Box(0, 9999, 0, 9999, "", "Phone"),
         "Dearbob@x.com"},
        {"words left of the h box end the left run",
         {{"Name", 10, 500}, {"Email:", 40, 500}, {"bob@x.com", 60, 500}},
         Box(0, 9999, 30, 9999),
         "Email:bob@x.com"},
        {"words right of the h box end the right run",
         {{"bob@x.com", 60, 500}, {".uk", 200, 500}, {"more", 300, 500}},
         Box(0, 9999, 0, 250),
         "bob@x.com.uk"},
        {"a word on another line ends the run",
         {{"bob@x.com", 60, 500}, {"next", 10, 480}},
         {},
         "bob@x.com"},
        {"address first in the table", {{"bob@x", 10, 5}, {".com", 50, 5}}, {}, "bob@x.com"},
        {"repeated word counts once",
         {{"bob@x.com", 60, 500}, {"bob@x.com", 60, 500}},
         {},
         "bob@x.com"},
        {"one unit off in h counts once",
         {{"bob@x.com", 60, 500}, {"bob@x.com", 61, 500}},
         {},
         "bob@x.com"},
        {"only neighbours in the table are compared",
         {{"bob@x.com", 60, 500}, {"bob@x.com", 60, 500}, {"bob@x.com", 61, 500}},
         {},
         "bob@x.combob@x.com"},
        {"one unit off in v counts once",
         {{"Email:", 10, 500}, {"Email:", 10, 501}, {"bob@x.com", 60, 500}},
         {},
         "Email:bob@x.com"},
        {"blanked copies move ahead and join nothing",
         {{"Tel", 10, 0}, {"bob@x.com", 60, 300}, {"bob@x.com", 59, 300}},
         {},
         "bob@x.com"},
    };
    // The repeated-word cases show that only neighbours are compared: two adjacent copies within
    // one unit give the address once, while copies at h 60, 60 and 61 still give it twice.
    for (const auto& c : cases) EXPECT_EQ(Address(c.words, c.search), c.expected) << c.label;
}

// Both words sit at v 500, so they form one line and join even though they would come from
// different pages; "Title" at v 700 takes no part.
TEST(RecipientSearchTest, WordsOfAnotherPageOnTheSameLineJoinWhenAdjacent) {
    // Page 1 ends with "Email:" at v 500, page 2 starts with the address at v 500.
    EXPECT_EQ(Address({{"Title", 10, 700}, {"Email:", 10, 500}, {"bob@x.com", 60, 500}}),
              "Email:bob@x.com");
}

// With 300 words on each side of "@", the limit bites on both runs. The left run counts the
// address word itself, so it keeps 254 'w' plus "@", while the right run keeps 255 'r'. The h
// values put "@" at 3005, between the last w at 2990 and the first r at 3010.
TEST(RecipientSearchTest, RunsHoldAtMost255Words) {
    std::vector<Word> words;
    for (int n = 0; n < 300; ++n) words.push_back({"w", 10 * n, 100});
    words.push_back({"@", 3005, 100});
    for (int n = 0; n < 300; ++n) words.push_back({"r", 3010 + 10 * n, 100});
    EXPECT_EQ(Address(words), std::string(254, 'w') + "@" + std::string(255, 'r'));
}

// a1 and a2 share v 10 and keep their insertion order, so the sort is ascending by v and stable.
// No two neighbours share text, so BlankRepeatedWords blanks nothing and answers false.
TEST(RecipientSearchTest, OrderingIsStableByV) {
    static WordTable table;
    table.Clear();
    const std::vector<Word> words = {{"c", 0, 30}, {"a1", 0, 10}, {"b", 0, 20}, {"a2", 0, 10}};
    for (const Word& word : words) table.Add(word.text, word.h, word.v);
    OrderWordsByV(table);
    EXPECT_EQ(std::vector<std::string>(table.text.begin(), table.text.begin() + 4),
              (std::vector<std::string>{"a1", "a2", "b", "c"}));
    EXPECT_FALSE(BlankRepeatedWords(table));
}

class FindRecipientTest : public qbtest::HostTest {
  protected:
    // Stores are reset after the host is set up, so each test starts from their defaults.
    void SetUp() override {
        HostTest::SetUp();
        ResetGlobalStores();
    }
    // Clears the current document globals so that no later test sees one left over from this test.
    void TearDown() override {
        HostTest::TearDown();
        CurrentAVDoc = nullptr;
        CurrentPDDoc = nullptr;
    }
};

TEST_F(FindRecipientTest, ReadsEveryPageAndClosesTheView) {
    qbfixtures::FixtureDocument fixture;
    qbfixtures::Page first;
    first.texts = {{"STATEMENT 1", 72, 700}, {"someone@elsewhere.com", 72, 40}};
    qbfixtures::Page second;
    second.texts = {{"Email: customer7@example.com", 72, 600}, {"Thanks", 72, 580}};
    fixture.pages = {first, second};
    const std::string path = WritePdf("extract_1.pdf", fixture);
    g_emailSettings.EMAILMATCHVERT = 100;
    g_emailSettings.EMAILHORIZAFTERTEXT = "Email:";

    EXPECT_EQ(FindRecipientAddress(path.c_str()), "customer7@example.com");
    EXPECT_EQ(g_nPages, 2);
    EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
    EXPECT_TRUE(PromptTexts().empty());
}

// A path inside the scratch folder that is never written: the search answers "" and raises exactly
// one alert, which names the path.
TEST_F(FindRecipientTest, AFileThatDoesNotOpenGivesTheEmptyAddress) {
    const std::string path = scratch_ / "missing.pdf";
    EXPECT_EQ(FindRecipientAddress(path.c_str()), "");
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Can't open file: " + path}));
}

TEST_F(FindRecipientTest, MoreWordsThanTheTableHoldsGivesMinusOne) {
    // Exactly 32768 words: searched as usual.
    qbfixtures::FixtureDocument full;
    qbfixtures::Page last;
    last.texts = {{"z@x.io", 10, 100}};
    // 16384 + 16383 + 1 words make 32768, the table's full size. EMAILMATCHVERTTO of -1 opens the
    // upper v bound for the last page's address at v 100.
    full.pages = {qbtest::PageOfWords(16384), qbtest::PageOfWords(16383), last};
    g_emailSettings.EMAILMATCHVERTTO = -1;
    EXPECT_EQ(FindRecipientAddress(WritePdf("full.pdf", full).c_str()), "z@x.io");
    EXPECT_TRUE(PromptTexts().empty());

    // 32769 words, the last one of the file: no collector alert, then the overflow alert.
    qbfixtures::FixtureDocument over = full;
    // One more word makes 32769; the search answers "-1", raises only the overflow alert and still
    // closes the view.
    over.pages.back().texts.push_back({"end", 100, 100});
    EXPECT_EQ(FindRecipientAddress(WritePdf("over.pdf", over).c_str()), "-1");
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Too many words on the page!"}));
    EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
}

}  // namespace
