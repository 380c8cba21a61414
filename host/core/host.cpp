/*
 * Runs the single Host of the process. The constructor stores itself in a file-local pointer and
 * aborts if one is already set. The destructor unloads plug-ins, closes views and clears the
 * pointer. Current hands table entries that pointer. Atom and ErrorText wrap the atom and error
 * tables for the plug-in calls.
 */
#include "core/host.h"

#include <cstdio>
#include <cstdlib>

#include "core/text_copy.h"

namespace qbhost {
namespace {

Host* g_current = nullptr;

// Yields ASAtomNull instead of raising when the table is full. It is used in the constructor,
// which runs before Current would find this host.
ASAtom MustAtom(AtomTable& atoms, std::string_view text) {
    return atoms.FromString(text).value_or(ASAtomNull);
}

}  // namespace

// Members are built in declaration order and atoms_ precedes toolbar_, so the atom table exists
// when the tool bar's atom is made here.
Host::Host(HostOptions options) : options_(options), toolbar_(MustAtom(atoms_, "endToolsGroup")) {
    if (g_current != nullptr) {
        std::fprintf(stderr, "qbviewer: a second host was created while one runs\n");
        std::abort();
    }
    g_current = this;
}

Host::~Host() {
    plugins_.UnloadAll();
    views_.CloseAll();
    g_current = nullptr;
}

Host& Host::Current() {
    if (g_current == nullptr) {
        std::fprintf(stderr, "qbviewer: a host call was made while no host runs\n");
        std::abort();
    }
    return *g_current;
}

ASAtom Host::Atom(std::string_view text) {
    std::optional<ASAtom> atom = atoms_.FromString(text);
    if (!atom) {
        RaiseHostError("ASAtomFromString: the host's 65535 atoms are used up (making \"" +
                       std::string(text.substr(0, 60)) + "\")");
    }
    return *atom;
}

// Code 0 reads "no error". Codes this host's table never gave out get a generic text carrying the
// number.
const char* Host::ErrorText(ASErrorCode code, char* buffer, std::size_t length) const {
    std::string text;
    if (code == 0) {
        text = "no error";
    } else if (std::optional<std::string> known = errors_.Text(code)) {
        text = *known;
    } else {
        text = "unknown host error (code " + std::to_string(code) + ")";
    }
    // The size is clamped to 0x7fffffff so that a size_t beyond ASInt32's range does not turn
    // negative in the cast.
    CopyText(text, buffer, static_cast<ASInt32>(std::min<std::size_t>(length, 0x7fffffff)));
    return buffer;
}

}  // namespace qbhost
