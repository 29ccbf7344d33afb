// A shared module's code lives in its static library; this file only gives the
// linker a translation unit of its own.
