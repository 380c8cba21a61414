// The real plug-in module Quirebreak64.api through the host's loader: the handshake against
// hosts that offer other versions or lack tables, what init puts into the host (menu items, the
// tool button with its bitmap, notifications), the notes, ExRun, unload, and the module's
// exports.
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <QImage>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "host_fixture.h"
#include "registry_fixture.h"
#include "win/message_box.h"
#include "win/ui_automation.h"

namespace qbtest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// MissingKeyBoxes counts prompts by this exact text, so it must match the main command's
// missing-install-key box word for word.
constexpr const char* kMissingKeyText = "Can't find install path in registry - please reinstall";

class ModuleTest : public HostTest {
  protected:
    // Loads the built module through the host's loader; on failure it gives null, and lastError
    // holds the reason.
    ASExtension LoadModule() { return host().plugins().Load(QB_PLUGIN_MODULE); }

    // Gives one table's requested versions in request order, so a test can see the fallback
    // sequence, e.g. 0x50000, 0x40005, 0x40000.
    std::vector<ASUns32> RequestedVersions(const std::string& table) {
        std::vector<ASUns32> versions;
        for (const auto& request : host().offers().requests()) {
            if (request.name == table) versions.push_back(request.version);
        }
        return versions;
    }

    // How many times the main command showed the missing-install-key message box.
    int MissingKeyBoxes() const {
        int count = 0;
        for (const auto& prompt : win::automation::RecordedPrompts()) {
            // Adds one for each recorded message box with exactly that text; other prompts and
            // other boxes add nothing.
            count += prompt.request.kind == win::automation::PromptKind::MessageBox &&
                     prompt.request.text == kMissingKeyText;
        }
        return count;
    }

    TestRegistry registry_;  // empty: every main command shows the missing-key box
};

TEST_F(ModuleTest, InitPutsTheMenuItemsTheToolButtonAndTheNotificationsIntoTheHost) {
    ASExtension extension = LoadModule();
    ASSERT_NE(extension, nullptr) << host().plugins().lastError();
    EXPECT_EQ(extension->name, "ADBE:Quirebreak");

    struct ItemCase {
        const char* menu;
        const char* name;
        const char* title;
    };
    // One item name is used in two menus, so FindItem needs the menu to tell them apart.
    for (ItemCase c : {ItemCase{"Extensions", "ADBE:Quirebreak", "&Quirebreak"},
                       ItemCase{"UsingExtensions", "ADBE:Quirebreak", "Quirebreak"},
                       ItemCase{"AboutExtensions", "ADBE:AboutQuirebreak", "Quirebreak..."}}) {
        SCOPED_TRACE(c.menu);
        AVMenuItem item = host().menubar().FindItem(c.name, c.menu);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->title, c.title);
        EXPECT_EQ(item->owner, extension);
        EXPECT_TRUE(host().menubar().IsEnabled(item));
        EXPECT_EQ(item->menu->items.back(), item) << "appended at the end of its menu";
        EXPECT_EQ(item->menu->acquired, 0) << "the menu is released";
    }

    const auto& row = host().toolbar().row();
    // Init adds the module's button in front of the host's "endToolsGroup" entry. A host that ran
    // no init has only that one entry, which the handshake test relies on.
    ASSERT_EQ(row.size(), 2u);
    EXPECT_STREQ(host().atoms().Text(row[0]->name), "ADBE:Quirebreak");
    EXPECT_STREQ(host().atoms().Text(row[1]->name), "endToolsGroup");
    EXPECT_EQ(row[0]->helpText, "Quirebreak");
    EXPECT_TRUE(row[0]->longOnly);
    EXPECT_FALSE(row[0]->separator);
    EXPECT_TRUE(host().toolbar().IsEnabled(row[0]));

    EXPECT_EQ(host().notifications().SubscriberCount(AVDocDidOpenNSEL), 1);
    EXPECT_EQ(host().notifications().SubscriberCount(PDDocDidSaveNSEL), 1);
}

TEST_F(ModuleTest, TheToolButtonShowsA20By20SixteenColourBitmap) {
    ASSERT_NE(LoadModule(), nullptr) << host().plugins().lastError();
    // The button's icon is the start of an in-memory BMP file image; the "BM" signature is checked
    // before its length is read.
    const auto* bitmap = static_cast<const unsigned char*>(host().toolbar().row()[0]->icon);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(std::memcmp(bitmap, "BM", 2), 0);
    // The image's length, from its file header.
    const std::uint32_t size =
        bitmap[2] | bitmap[3] << 8 | bitmap[4] << 16 | static_cast<std::uint32_t>(bitmap[5]) << 24;

    // The length is bytes 2 to 5 read little-endian, with the top byte widened to 32 bits before
    // its shift of 24; QImage parses only that many bytes.
    QImage image = QImage::fromData(bitmap, static_cast<int>(size), "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(20, 20));
    EXPECT_EQ(image.colorCount(), 16);
    EXPECT_EQ(image.pixel(0, 9), qRgb(0xFF, 0, 0)) << "the cut line, top row first";
    EXPECT_EQ(image.pixel(4, 1), qRgb(0, 0, 0)) << "the page's edge";
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0)) << "the button face";
}

TEST_F(ModuleTest, TheNotesAndTheMainCommandFromTheMenusAndTheButton) {
    ASSERT_NE(LoadModule(), nullptr) << host().plugins().lastError();
    // The About item and the help item each show a note, and PromptTexts lists them in the order
    // they were shown.
    host().menubar().Execute(host().menubar().FindItem("ADBE:AboutQuirebreak", "AboutExtensions"));
    host().menubar().Execute(host().menubar().FindItem("ADBE:Quirebreak", "UsingExtensions"));
    EXPECT_THAT(PromptTexts(), ElementsAre("Quirebreak v4.02\nWritten By the Quirebreak developers",
                                           "Quirebreak help."));

    // With an empty registry each main command shows the missing-key box once, so the count rises
    // by one per run, whether it came from the menu or the button.
    host().menubar().Execute(host().menubar().FindItem("ADBE:Quirebreak", "Extensions"));
    EXPECT_EQ(MissingKeyBoxes(), 1);
    host().toolbar().Execute(host().toolbar().row()[0]);
    EXPECT_EQ(MissingKeyBoxes(), 2);
}

TEST_F(ModuleTest, WithoutTheExtensionsMenuTheToolButtonStillRunsTheMainCommand) {
    // Removing the Extensions menu before loading shows init copes with its absence: the other two
    // items and the button are still added.
    host().menubar().RemoveMenu("Extensions");
    ASSERT_NE(LoadModule(), nullptr) << host().plugins().lastError();
    EXPECT_EQ(host().menubar().FindItem("ADBE:Quirebreak", "Extensions"), nullptr);
    EXPECT_NE(host().menubar().FindItem("ADBE:Quirebreak", "UsingExtensions"), nullptr);
    EXPECT_NE(host().menubar().FindItem("ADBE:AboutQuirebreak", "AboutExtensions"), nullptr);
    ASSERT_EQ(host().toolbar().row().size(), 2u);
    host().toolbar().Execute(host().toolbar().row()[0]);
    EXPECT_EQ(MissingKeyBoxes(), 1);
}

TEST_F(ModuleTest, ExRunRunsTheMainCommandAndAnswersOne) {
    ASExtension extension = LoadModule();
    ASSERT_NE(extension, nullptr) << host().plugins().lastError();
    // ExRun is looked up by name in the loaded module's handle.
    auto exRun = reinterpret_cast<int (*)(char*)>(dlsym(extension->module, "ExRun"));
    ASSERT_NE(exRun, nullptr);
    char argument[] = "ignored";
    // Both a string and null answer 1, and each runs the main command once, hence two boxes.
    EXPECT_EQ(exRun(argument), 1);
    EXPECT_EQ(exRun(nullptr), 1);
    EXPECT_EQ(MissingKeyBoxes(), 2);
    host().plugins().UnloadAll();  // deletes the open main dialog
    EXPECT_TRUE(host().plugins().loaded().empty());
}

TEST_F(ModuleTest, HandshakeVersions) {
    // Each case restarts the host with a different offered handshake version and states whether
    // the module should load.
    for (const qbtest::HandshakeCase& c : qbtest::kHandshakeCases) {
        SCOPED_TRACE(c.offered);
        qbhost::HostOptions options;
        options.handshakeVersion = c.offered;
        RestartHost(options);
        EXPECT_EQ(LoadModule() != nullptr, c.loads) << host().plugins().lastError();
        if (!c.loads) {
            // Answered 0x10000 (the smaller version), which the set-up then refuses.
            EXPECT_THAT(host().plugins().lastError(),
                        HasSubstr("set-up procedure refused handshake version 0x10000"));
            EXPECT_TRUE(host().offers().requests().empty()) << "refused before any import";
            // An unrefused handshake would have run init and added the module's button to the row.
            EXPECT_TRUE(host().toolbar().row().size() == 1u) << "no init";
        }
    }
}

// With every table offered at 0x50000, the module asks once per table, so the request list is
// exactly the import order with no fallbacks.
TEST_F(ModuleTest, ImportsTheFourteenTablesInOrderAtTheNewestVersion) {
    ASSERT_NE(LoadModule(), nullptr) << host().plugins().lastError();
    std::vector<std::string> names;
    for (const auto& request : host().offers().requests()) {
        EXPECT_EQ(request.version, 0x50000u) << request.name;
        names.push_back(request.name);
    }
    EXPECT_THAT(names, ElementsAre("AcroSupport", "Cos", "PDModel", "PDFEditWrite", "PDFEditRead",
                                   "PDSysFont", "PagePDEContent", "AcroView", "PDSWrite", "PDSRead",
                                   "Win", "ASExtra", "AcroViewSweetPea", "PDMetadata"));
}

TEST_F(ModuleTest, TablesMissingOrOfferedAtOtherVersions) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::set<ASUns32>>> offers;  // narrowed tables
        bool loads;
        const char* table;               // whose requests are checked
        std::vector<ASUns32> requested;  // its versions asked for, in order
        const char* notAskedFor;         // a later table the import never reaches, or null
    };
    // AcroSupport, Cos and Win are asked for only at 0x50000, and a failure there stops the import
    // before the next table. PDSysFont falls back to 0x40005 and then 0x40000, and 0x20003 is
    // never tried. PagePDEContent stops at 0x40005 once it is found. The three optional tables may
    // be missing without stopping the load.
    const Case cases[] = {
        {"AcroSupport only at 0x40005",
         {{"AcroSupport", {0x40005}}},
         false,
         "AcroSupport",
         {0x50000},
         "Cos"},
        {"PDSysFont only at 0x40000",
         {{"PDSysFont", {0x40000}}},
         true,
         "PDSysFont",
         {0x50000, 0x40005, 0x40000},
         nullptr},
        {"PagePDEContent only at 0x40005",
         {{"PagePDEContent", {0x40005}}},
         true,
         "PagePDEContent",
         {0x50000, 0x40005},
         nullptr},
        {"PDSysFont below its floor",
         {{"PDSysFont", {0x20003}}},
         false,
         "PDSysFont",
         {0x50000, 0x40005, 0x40000},
         "PagePDEContent"},
        {"no Cos", {{"Cos", {}}}, false, "Cos", {0x50000}, "PDModel"},
        {"no Win", {{"Win", {}}}, false, "Win", {0x50000}, "ASExtra"},
        {"no optional tables",
         {{"ASExtra", {}}, {"AcroViewSweetPea", {}}, {"PDMetadata", {}}},
         true,
         "PDMetadata",
         {0x50000},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh host per case drops the offers and requests left by the previous case.
        RestartHost({});
        // An empty version set offers the table at no version at all.
        for (const auto& [name, versions] : c.offers) host().offers().OfferOnly(name, versions);
        EXPECT_EQ(LoadModule() != nullptr, c.loads) << host().plugins().lastError();
        EXPECT_EQ(RequestedVersions(c.table), c.requested);
        if (c.notAskedFor != nullptr) {
            EXPECT_TRUE(RequestedVersions(c.notAskedFor).empty()) << c.notAskedFor;
        }
        if (!c.loads) {
            EXPECT_THAT(host().plugins().lastError(), HasSubstr("did not find a host table"));
        }
    }
}

TEST_F(ModuleTest, ExportsOnlyPlugInMainAndExRun) {
    // Lists only the defined symbols in the module's dynamic symbol table, using the nm tool whose
    // path the build passes in QB_NM.
    const std::string command = std::string(QB_NM) + " -D --defined-only " + QB_PLUGIN_MODULE;
    // pclose is the deleter, so the pipe is closed even when an assertion returns early. At the
    // end the pipe is released and closed by hand to check the tool's exit status.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr) << command;
    std::set<std::string> symbols;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::string address, kind, name;
        // Each line is an address, a kind letter and a name; a line with fewer fields leaves name
        // empty and is skipped.
        fields >> address >> kind >> name;
        // A lower-case kind is a local symbol, which the module does not export; a debug build
        // keeps the local copies of the library's unique objects in its dynamic table. Weak ("v",
        // "w") and unique ("u") symbols are exported whatever their case.
        const bool exported = !kind.empty() &&
                              (std::isupper(static_cast<unsigned char>(kind[0])) ||
                               std::string("uvw").find(kind[0]) != std::string::npos);
        if (!name.empty() && exported) symbols.insert(name);
    }
    EXPECT_EQ(pclose(pipe.release()), 0) << command;
    EXPECT_EQ(symbols, (std::set<std::string>{"ExRun", "PlugInMain"}));
}

}  // namespace
}  // namespace qbtest
