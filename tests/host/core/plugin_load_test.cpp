// The loader with the test plug-in: handshake with the record offsets, table import by name and
// version, the plug-in's menu items, tool button and notifications, unload.
#include <gmock/gmock.h>

#include "host_fixture.h"
#include "plugin_path.h"

namespace qbtest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// The helpers load the test plug-in, run its menu items and read which table versions the loader
// asked the host for.
class PluginLoadTest : public HostTest {
  protected:
    ASExtension LoadTestPlugin() { return host().plugins().Load(PluginPath("TestPlugin.api")); }

    // Runs a menu item of the plug-in and answers the last alert it showed.
    std::string Run(const std::string& item) {
        AVMenuItem found = host().menubar().FindItem(item);
        EXPECT_NE(found, nullptr) << item;
        if (found == nullptr) return {};
        host().menubar().Execute(found);
        auto texts = PromptTexts();
        return texts.empty() ? std::string() : texts.back();
    }

    // Requests are kept in the order the loader made them, so the answer shows the version search
    // step by step.
    std::vector<ASUns32> RequestedVersions(const std::string& table) {
        std::vector<ASUns32> versions;
        for (const auto& request : host().offers().requests()) {
            if (request.name == table) versions.push_back(request.version);
        }
        return versions;
    }
};

TEST_F(PluginLoadTest, LoadsFromItsFolderAndPutsItsCommandsIntoTheUserInterface) {
    // The folder holds both TestPlugin.api and NoEntry.api. Only the first exports PlugInMain, so
    // one module loads.
    std::vector<ASExtension> loaded = host().plugins().LoadFolder(QB_TEST_PLUGIN_DIR);
    ASSERT_EQ(loaded.size(), 1u) << "the module without PlugInMain is refused";
    // The name is the atom the plug-in wrote into the handshake record.
    EXPECT_EQ(loaded[0]->name, "TEST:Plugin");

    EXPECT_EQ(Run("TEST:Module"), "module instance ok");
    // All fourteen tables are offered at 0x50000, and each is found at the first version asked.
    EXPECT_EQ(Run("TEST:Imports"),
              "imports AcroSupport=0x50000 Cos=0x50000 PDModel=0x50000 PDFEditWrite=0x50000 "
              "PDFEditRead=0x50000 PDSysFont=0x50000 PagePDEContent=0x50000 AcroView=0x50000 "
              "PDSWrite=0x50000 PDSRead=0x50000 Win=0x50000 ASExtra=0x50000 "
              "AcroViewSweetPea=0x50000 PDMetadata=0x50000");

    // The second argument picks the menu, so Help and About are looked up in UsingExtensions and
    // AboutExtensions.
    AVMenuItem help = host().menubar().FindItem("TEST:Help", "UsingExtensions");
    AVMenuItem about = host().menubar().FindItem("TEST:About", "AboutExtensions");
    ASSERT_NE(help, nullptr);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(Run("TEST:Help"), "help");
    // Help got no compute-enabled proc and is enabled. About got NeverEnabled, and Imports got
    // AlwaysEnabled.
    EXPECT_TRUE(host().menubar().IsEnabled(help)) << "no enabled test: enabled";
    EXPECT_FALSE(host().menubar().IsEnabled(about));
    EXPECT_TRUE(host().menubar().IsEnabled(host().menubar().FindItem("TEST:Imports")));
    // Each menu the plug-in acquired during init was released again, so the count is back to 0.
    EXPECT_EQ(host().menubar().FindMenu("Extensions")->acquired, 0) << "every menu released";

    const auto& row = host().toolbar().row();
    // The plug-in placed its button beside endToolsGroup, and the row shows it just before that
    // button.
    ASSERT_EQ(row.size(), 2u);
    EXPECT_STREQ(host().atoms().Text(row[0]->name), "TEST:Button");
    EXPECT_STREQ(host().atoms().Text(row[1]->name), "endToolsGroup");
    EXPECT_EQ(row[0]->helpText, "Test button");
    EXPECT_TRUE(host().toolbar().IsEnabled(row[0]));
    host().toolbar().Execute(row[0]);
    EXPECT_EQ(PromptTexts().back(), "button");

    // One subscriber each: the plug-in's own counters for opens and saves.
    EXPECT_EQ(host().notifications().SubscriberCount(AVDocDidOpenNSEL), 1);
    EXPECT_EQ(host().notifications().SubscriberCount(PDDocDidSaveNSEL), 1);
}

// The plug-in skips a row whose menu cannot be acquired. Items in other menus and the tool button
// are still added.
TEST_F(PluginLoadTest, AMissingMenuLeavesItsItemOutAndTheToolButtonStillWorks) {
    host().menubar().RemoveMenu("Extensions");
    ASSERT_NE(LoadTestPlugin(), nullptr) << host().plugins().lastError();
    EXPECT_EQ(host().menubar().FindItem("TEST:Imports"), nullptr);
    EXPECT_NE(host().menubar().FindItem("TEST:Help"), nullptr);
    AVToolButton button = host().toolbar().Find(host().Atom("TEST:Button"));
    ASSERT_NE(button, nullptr);
    host().toolbar().Execute(button);
    EXPECT_EQ(PromptTexts().back(), "button");
}

// NoEntry.api exports only NotThePlugInEntry, and missing.api does not exist. Neither leaves
// anything in the loaded list.
TEST_F(PluginLoadTest, RefusesAModuleWithoutEntryOrThatCannotBeLoaded) {
    EXPECT_EQ(host().plugins().Load(PluginPath("NoEntry.api")), nullptr);
    EXPECT_THAT(host().plugins().lastError(), HasSubstr("exports no PlugInMain"));
    EXPECT_EQ(host().plugins().Load(scratch_ / "missing.api"), nullptr);
    EXPECT_THAT(host().plugins().lastError(), HasSubstr("cannot be loaded"));
    EXPECT_TRUE(host().plugins().loaded().empty());
}

// Each case restarts the host with a different offered handshake version. A refused version must
// fail before any table is asked for.
TEST_F(PluginLoadTest, HandshakeVersions) {
    for (const qbtest::HandshakeCase& c : qbtest::kHandshakeCases) {
        SCOPED_TRACE(c.offered);
        qbhost::HostOptions options;
        options.handshakeVersion = c.offered;
        RestartHost(options);
        EXPECT_EQ(LoadTestPlugin() != nullptr, c.loads) << host().plugins().lastError();
        if (!c.loads) {
            EXPECT_THAT(host().plugins().lastError(),
                        HasSubstr("refused handshake version 0x10000"));
            EXPECT_TRUE(host().offers().requests().empty()) << "refused before any import";
        }
    }
}

// With only 0x40000 offered, the search asks 0x50000, then 0x40005, then 0x40000, and stops at the
// first hit.
TEST_F(PluginLoadTest, ImportsEachTableByNameAndVersion) {
    // PDSysFont's floor is 0x40000: the search goes down to it.
    host().offers().OfferOnly(kPDSysFontHFTName, {0x40000});
    ASSERT_NE(LoadTestPlugin(), nullptr) << host().plugins().lastError();
    EXPECT_EQ(RequestedVersions(kPDSysFontHFTName),
              (std::vector<ASUns32>{0x50000, 0x40005, 0x40000}));
    EXPECT_THAT(Run("TEST:Imports"), HasSubstr("PDSysFont=0x40000 PagePDEContent=0x50000"));
}

TEST_F(PluginLoadTest, OptionalTablesMayBeMissing) {
    for (const char* name : {kASExtraHFTName, kAcroViewSweetPeaHFTName, kPDMetadataHFTName}) {
        host().offers().Withdraw(name);
    }
    ASSERT_NE(LoadTestPlugin(), nullptr) << host().plugins().lastError();
    EXPECT_THAT(Run("TEST:Imports"), HasSubstr("ASExtra=0x0 AcroViewSweetPea=0x0 PDMetadata=0x0"));
}

TEST_F(PluginLoadTest, ARequiredTableBelowItsFloorOrMissingStopsTheLoad) {
    // Only 0x50000 is asked, because 0x40005 is below AcroSupport's floor. The load then fails on
    // that first table, so Cos is never requested.
    host().offers().OfferOnly(kAcroSupportHFTName, {0x40005});
    EXPECT_EQ(LoadTestPlugin(), nullptr);
    EXPECT_EQ(RequestedVersions(kAcroSupportHFTName), (std::vector<ASUns32>{0x50000}));
    EXPECT_TRUE(RequestedVersions(kCosHFTName).empty());

    // The offers and the request log are reset so the second case is checked on its own.
    host().offers().OfferEverything();
    host().offers().ClearRequests();
    host().offers().Withdraw(kCosHFTName);
    EXPECT_EQ(LoadTestPlugin(), nullptr);
    EXPECT_THAT(host().plugins().lastError(), HasSubstr("set-up procedure refused"));
    EXPECT_EQ(RequestedVersions(kCosHFTName), (std::vector<ASUns32>{0x50000}));
    // The set-up returns at the first missing required table, so no later table is requested.
    EXPECT_TRUE(RequestedVersions(kPDModelHFTName).empty()) << "the import stops at Cos";
    EXPECT_TRUE(RequestedVersions(kPDMetadataHFTName).empty());
}

TEST_F(PluginLoadTest, UnloadCallsTheUnloadProcedureAndKillsTheCallbacks) {
    ASSERT_NE(LoadTestPlugin(), nullptr);
    AVMenuItem help = host().menubar().FindItem("TEST:Help");
    // UnloadAll runs the plug-in's unload procedure, which notes "unloaded" before its imports are
    // reset.
    host().plugins().UnloadAll();
    EXPECT_THAT(PromptTexts(), Contains("unloaded"));
    EXPECT_TRUE(host().plugins().loaded().empty());

    std::size_t before = PromptTexts().size();
    ::testing::internal::CaptureStderr();
    // The item handle is kept from before the unload. Executing it now adds no prompt, and the
    // host reports the refusal on stderr.
    host().menubar().Execute(help);  // its module is gone: refused, not called
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("unloaded"));
    EXPECT_EQ(PromptTexts().size(), before);
}

}  // namespace
}  // namespace qbtest
