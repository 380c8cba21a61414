/*
 * Counts live RunGuard scopes in one shared depth; RunInProgress reports any depth above zero.
 */
#include "shell/run_guard.h"

namespace {
int g_runDepth = 0;
}  // namespace

bool RunInProgress() { return g_runDepth > 0; }

RunGuard::RunGuard() { ++g_runDepth; }

RunGuard::~RunGuard() { --g_runDepth; }
