#include "engine/word_table.h"

#include <cstdio>

#include "acro/host_calls.h"
#include "engine/run_state.h"

WordTable g_positionWords;
WordTable g_addressWords;

int WholePoints(ASFixed value) { return static_cast<int>(value / 65536); }

ASBool AppendWord(WordTable& table, PDWord word) {
    if (table.count > WordTable::kCapacity) {
        AVAlertNote("Too many words on the page for internal memory to handle! 32768");
        return 0;
    }
    if (g_bStop) return 0;
    DURING
        char text[256] = {};
        PDWordGetString(word, text, 255);
        ASFixedQuad quad{};
        PDWordGetNthQuad(word, 0, &quad);
        if (table.count < WordTable::kCapacity) {
            table.text[static_cast<std::size_t>(table.count)] = text;
            table.h[static_cast<std::size_t>(table.count)] = WholePoints(quad.bl.h);
            table.v[static_cast<std::size_t>(table.count)] = WholePoints(quad.bl.v);
        }
        ++table.count;
    HANDLER
        const ASErrorCode code = ERRORCODE;
        if (code == 0) return 1;
        char error[256] = {};
        ASGetErrorString(code, error, 255);
        char message[512];
        std::snprintf(message, sizeof message, "Abort!! Error message: %s", error);
        AVAlertNote(message);
        ASRaise(code);
    END_HANDLER
    return 1;
}
