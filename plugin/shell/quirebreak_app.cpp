/*
 * Defines theApp, whose instance handle PlugInMain fills in.
 */
#include "shell/quirebreak_app.h"

CQuirebreakApp theApp;
