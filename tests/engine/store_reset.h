// Test support for the engine: puts the global stores and the prompt queue back to the state
// the plug-in starts with.
#pragma once

void ResetGlobalStores();
