// VORLEX_EXPORT marks what the library's face offers a program; everything
// else in the shared library stays hidden (it is built with hidden
// visibility), so that a program can use nothing it was not promised.
#pragma once

#if defined(_WIN32) && defined(VORLEX_SHARED_LIBRARY)
// A DLL: exported while it is built, imported by those who use it.
#if defined(VORLEX_BUILDING_LIBRARY)
#define VORLEX_EXPORT __declspec(dllexport)
#else
#define VORLEX_EXPORT __declspec(dllimport)
#endif
#elif defined(_WIN32)
// A static library: nothing to export or import.
#define VORLEX_EXPORT
#else
#define VORLEX_EXPORT __attribute__((visibility("default")))
#endif

// What a class's private part declares for the library's own use stays
// hidden even though the class is exported.
#if defined(_WIN32)
#define VORLEX_HIDDEN
#else
#define VORLEX_HIDDEN __attribute__((visibility("hidden")))
#endif
