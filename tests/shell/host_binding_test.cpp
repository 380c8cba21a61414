// The set-up procedure and the handshake callback called in-process, where the bindings they
// leave can be read: the version each table was bound at, the refusals, the handshake record.
#include "shell/host_binding.h"

#include <gmock/gmock.h>

#include "acro/plugin_entry.h"
#include "core/tables.h"
#include "host_fixture.h"
#include "shell/plugin_init.h"

namespace qbtest {
namespace {

class HostBindingTest : public HostTest {
  protected:
    // Builds the record the host would pass to set-up: the given version, the fixture's extension,
    // the host's core table, and null in its last field.
    PISetupRecord SetupRecord(ASUns32 version) {
        return PISetupRecord{version, testExtension(), &qbhost::CoreTable(), nullptr};
    }
};

TEST_F(HostBindingTest, SetupBindsEachTableWithTheVersionItWasFoundAt) {
    // Narrows the host's offers so the expected versions show set-up taking the first version a
    // table is found at. PDSysFont is offered only at 0x40000, PagePDEContent at 0x40005 or
    // 0x40000, and PDMetadata not at all.
    host().offers().OfferOnly(kPDSysFontHFTName, {0x40000});
    host().offers().OfferOnly(kPagePDEContentHFTName, {0x40005, 0x40000});
    host().offers().Withdraw(kPDMetadataHFTName);
    PISetupRecord record = SetupRecord(kHandshakeVersion);
    ASSERT_EQ(SetupPlugin(kHandshakeVersion, &record), 1);

    EXPECT_EQ(acro::import::Extension(), testExtension());
    EXPECT_EQ(acro::import::Core(), &qbhost::CoreTable());
    EXPECT_EQ(acro::import::TableVersion(kPDSysFontHFTName), 0x40000u);
    EXPECT_EQ(acro::import::TableVersion(kPagePDEContentHFTName), 0x40005u);
    // AcroSupport is not narrowed, so it binds at 0x50000, the first version asked for.
    EXPECT_EQ(acro::import::TableVersion(kAcroSupportHFTName), 0x50000u);
    EXPECT_EQ(acro::import::Table(kAcroViewHFTName), qbhost::NamedTable(kAcroViewHFTName));
    // Set-up still answered 1 above although PDMetadata was withdrawn; an unbound table also reads
    // as version 0.
    EXPECT_EQ(acro::import::Table(kPDMetadataHFTName), nullptr) << "optional: stays unbound";
    EXPECT_EQ(acro::import::TableVersion(kPDMetadataHFTName), 0u);
    ASSERT_NE(record.handshakeCallback, nullptr);
    // The stored callback is looked up in the host's callback registry, which gives back the
    // function it stands for.
    EXPECT_EQ(host().callbacks().Resolve<PIHandshakeProc>(record.handshakeCallback, "test"),
              &HandshakePlugin);
}

TEST_F(HostBindingTest, SetupRefusesAnyOtherHandshakeVersion) {
    struct Case {
        ASUns32 called;
        ASUns32 inRecord;
    };
    // The pairs vary the version passed to the call and the one in the record independently. Every
    // pair must be refused with no callback filled in.
    for (Case c : {Case{0x20000, 0x10000}, Case{0x10000, 0x20000}, Case{0x30000, 0x30000}}) {
        SCOPED_TRACE(c.called);
        PISetupRecord record = SetupRecord(c.inRecord);
        EXPECT_EQ(SetupPlugin(c.called, &record), 0);
        EXPECT_EQ(record.handshakeCallback, nullptr);
        // Refusal comes before any import, so the host has logged no table requests.
        EXPECT_TRUE(host().offers().requests().empty());
    }
}

TEST_F(HostBindingTest, HandshakeNamesTheExtensionAndHandsOverItsCallbacks) {
    PIHandshakeRecord refused{0x30000, 7, ASAtomNull, nullptr, nullptr, nullptr, nullptr};
    // 0x30000 is refused: the answer is 0, and the record's name and init callback keep their null
    // starting values.
    EXPECT_EQ(HandshakePlugin(0x30000, &refused), 0);
    EXPECT_EQ(refused.extensionName, ASAtomNull);
    EXPECT_EQ(refused.initCallback, nullptr);

    PIHandshakeRecord record{kHandshakeVersion, 7, ASAtomNull, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(HandshakePlugin(kHandshakeVersion, &record), 1);
    EXPECT_EQ(record.extensionName, host().Atom("ADBE:Quirebreak"));
    EXPECT_EQ(record.hostReserved, 7) << "the host's field is not the plug-in's";
    const auto& callbacks = host().callbacks();
    EXPECT_EQ(callbacks.Resolve<PIInitProc>(record.initCallback, "init"), &InitPlugin);
    EXPECT_EQ(callbacks.Resolve<PIUnloadProc>(record.unloadCallback, "unload"), &UnloadPlugin);
    // Both slots are resolved as the same no-argument procedure type, and each call must answer 1.
    for (ASCallback nothingToDo :
         {record.exportHFTsCallback, record.importReplaceAndRegisterCallback}) {
        EXPECT_EQ(callbacks.Resolve<PIExportHFTsProc>(nothingToDo, "export")(), 1);
    }
}

}  // namespace
}  // namespace qbtest
