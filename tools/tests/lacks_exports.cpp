// A 32-bit DLL that is not the plug-in: it exports none of the plug-in's functions.
extern "C" __declspec(dllexport) int notAnIndicator() { return 0; }
