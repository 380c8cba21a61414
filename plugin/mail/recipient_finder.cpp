/*
 * Reads the recipient address from an output file's pages. CollectAddressWord fills the shared
 * table g_addressWords with each word and its h and v positions. AddressFromWords then orders the
 * table by v, blanks doubled words, and looks for words containing '@' inside the settings'
 * position box. The address word is joined with its neighbours on the same v line, trimmed at the
 * label texts.
 */
#include "mail/recipient_finder.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "acro/host_calls.h"
#include "engine/run_state.h"
#include "engine/viewer_helpers.h"
#include "engine/word_table.h"
#include "mail/email_settings_dlg.h"

namespace {

constexpr std::size_t kMaxRunWords = 255;

std::size_t Entry(int index) { return static_cast<std::size_t>(index); }

// A bound of -1 means no limit on that side.
bool AtLeast(int value, int bound) { return bound == -1 || value >= bound; }
bool AtMost(int value, int bound) { return bound == -1 || value <= bound; }

bool IsAddressWord(const WordTable& table, int idx, const AddressSearch& search) {
    const std::size_t e = Entry(idx);
    return AtLeast(table.v[e], search.vertFrom) && AtMost(table.v[e], search.vertTo) &&
           AtLeast(table.h[e], search.horizFrom) && AtMost(table.h[e], search.horizTo) &&
           table.text[e].find('@') != std::string::npos;
}

// The address word at idx with the words of its line beside it, cut at the label texts.
std::string JoinAddressLine(const WordTable& table, int idx, const AddressSearch& search) {
    const int lineV = table.v[Entry(idx)];
    // Left run: the address word, then the words before it, nearest first.
    std::vector<const std::string*> left;
    // The loop starts at the address word itself, so left[0] is always that word. IsAddressWord
    // has already checked its h against horizFrom, so left is never empty.
    for (int j = idx; j >= 0 && left.size() < kMaxRunWords; --j) {
        if (table.v[Entry(j)] != lineV || !AtLeast(table.h[Entry(j)], search.horizFrom)) break;
        left.push_back(&table.text[Entry(j)]);
    }
    // Right run: the words after it, nearest first.
    std::vector<const std::string*> right;
    for (int k = idx + 1; k < table.count && right.size() < kMaxRunWords; ++k) {
        if (table.v[Entry(k)] != lineV || !AtMost(table.h[Entry(k)], search.horizTo)) break;
        right.push_back(&table.text[Entry(k)]);
    }
    // The after text farthest from the address word drops itself and everything farther.
    std::size_t keptBefore = left.size() - 1;
    if (!search.afterText.empty()) {
        for (std::size_t n = left.size() - 1; n >= 1; --n) {
            if (*left[n] == search.afterText) {
                keptBefore = n - 1;
                break;
            }
        }
    }
    std::size_t keptAfter = right.size();
    if (!search.beforeText.empty()) {
        for (std::size_t n = 0; n < right.size(); ++n) {
            if (*right[n] == search.beforeText) {
                keptAfter = n;
                break;
            }
        }
    }
    std::string address;
    // Words are joined without spaces, from the farthest kept left word to the address word and
    // then rightwards, so an address split into several words comes back whole.
    for (std::size_t n = keptBefore; n >= 1; --n) address += *left[n];
    address += *left[0];
    for (std::size_t n = 0; n < keptAfter; ++n) address += *right[n];
    return address;
}

}  // namespace

AddressSearch AddressSearchFromSettings(const CEmailSettingsDlg& settings) {
    return {settings.EMAILMATCHVERT,
            settings.EMAILMATCHVERTTO,
            settings.EMAILMATCHHORIZ,
            settings.EMAILMATCHHORIZTO,
            settings.EMAILHORIZAFTERTEXT.str(),
            settings.EMAILHORIZBEFORETEXT.str()};
}

void OrderWordsByV(WordTable& table) {
    const int count = std::min(table.count, WordTable::kCapacity);
    std::vector<std::size_t> order(Entry(count));
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so words with equal v keep their collection order, which the left and
    // right walks of JoinAddressLine depend on.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return table.v[a] < table.v[b]; });
    std::vector<std::string> text(order.size());
    std::vector<int> h(order.size()), v(order.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
        text[n] = std::move(table.text[order[n]]);
        h[n] = table.h[order[n]];
        v[n] = table.v[order[n]];
    }
    std::move(text.begin(), text.end(), table.text.begin());
    std::copy(h.begin(), h.end(), table.h.begin());
    std::copy(v.begin(), v.end(), table.v.begin());
}

bool BlankRepeatedWords(WordTable& table) {
    static constexpr struct {
        int dv, dh;
    } kSamePlace[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int count = std::min(table.count, WordTable::kCapacity);
    bool blanked = false;
    for (int idx = 0; idx + 1 < count; ++idx) {
        const std::size_t a = Entry(idx), b = Entry(idx + 1);
        for (const auto& offset : kSamePlace) {
            if (table.v[b] == table.v[a] + offset.dv && table.h[b] == table.h[a] + offset.dh &&
                table.text[b] == table.text[a]) {
                // A blanked entry gets v 0, so AddressFromWords sorts again. Left in place, it
                // would break the run of equal v that JoinAddressLine walks.
                table.text[b].clear();
                table.h[b] = 0;
                table.v[b] = 0;
                blanked = true;
            }
        }
    }
    return blanked;
}

std::string SearchAddress(const WordTable& table, const AddressSearch& search) {
    std::string address;
    const int count = std::min(table.count, WordTable::kCapacity);
    for (int idx = 0; idx < count; ++idx) {
        DoMsgs();
        // Later matches overwrite earlier ones, so the last address word in v order wins. No match
        // leaves the string empty.
        if (IsAddressWord(table, idx, search)) address = JoinAddressLine(table, idx, search);
    }
    return address;
}

std::string AddressFromWords(WordTable& table, const AddressSearch& search) {
    OrderWordsByV(table);
    if (BlankRepeatedWords(table)) OrderWordsByV(table);
    return SearchAddress(table, search);
}

CString FindRecipientAddress(const char* path) {
    if (!OpenAVDoc(path)) return CString();
    if (!CollectWordsOfActiveDocument(g_addressWords, &CollectAddressWord, 0, -1)) return CString();

    if (g_addressWords.Overflowed()) {
        AVAlertNote("Too many words on the page!");
        CloseCurrentAVDoc();
        // "-1" marks pages whose words overflowed the table, and the document is closed before
        // returning.
        return CString("-1");
    }
    const std::string address =
        AddressFromWords(g_addressWords, AddressSearchFromSettings(g_emailSettings));
    CloseCurrentAVDoc();
    return CString(address);
}

ASBool CollectAddressWord(PDWordFinder, PDWord word, ASInt32, void*) {
    // AppendWord's result goes back to the word finder as the callback's answer.
    return AppendWord(g_addressWords, word);
}
