// A module without PlugInMain: the loader must refuse it.
extern "C" __attribute__((visibility("default"))) int NotThePlugInEntry() { return 1; }
