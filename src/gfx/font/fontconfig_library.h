#pragma once

// Fontconfig, and the libraries that it brings, are opened on first use, so that a job that looks for no font does
// not load them. Its functions are called through a table, under their own names: this header follows Fontconfig's,
// and a new function goes into the list.

#include <fontconfig/fontconfig.h>

#include "base/util/opened_libraries.h"

// clang-format off
#define PANELVIA_FONTCONFIG_FUNCTIONS(X)                                                                               \
    X(FcCharSetAddChar) X(FcCharSetCreate) X(FcCharSetDestroy) X(FcCharSetHasChar) X(FcConfigSubstitute)              \
    X(FcDefaultSubstitute) X(FcFontList) X(FcFontMatch) X(FcFontSetDestroy) X(FcObjectSetBuild) X(FcObjectSetDestroy) \
    X(FcPatternAddBool) X(FcPatternAddCharSet) X(FcPatternAddInteger) X(FcPatternAddString) X(FcPatternCreate)         \
    X(FcPatternDestroy) X(FcPatternDuplicate) X(FcPatternGetBool) X(FcPatternGetCharSet) X(FcPatternGetInteger)       \
    X(FcPatternGetMatrix) X(FcPatternGetString)
// clang-format on

// Fontconfig's table. Each question about the installed fonts loads it first, and finds no font when it cannot.
PANELVIA_LIBRARY_FUNCTIONS(FontconfigFunctions, PANELVIA_FONTCONFIG_FUNCTIONS, LoadFontconfigLibrary, FontconfigLibrary)

// The loader names the functions itself.
#ifndef PANELVIA_FONTCONFIG_LOADER
#define FcCharSetAddChar (FontconfigLibrary().FcCharSetAddChar)
#define FcCharSetCreate (FontconfigLibrary().FcCharSetCreate)
#define FcCharSetDestroy (FontconfigLibrary().FcCharSetDestroy)
#define FcCharSetHasChar (FontconfigLibrary().FcCharSetHasChar)
#define FcConfigSubstitute (FontconfigLibrary().FcConfigSubstitute)
#define FcDefaultSubstitute (FontconfigLibrary().FcDefaultSubstitute)
#define FcFontList (FontconfigLibrary().FcFontList)
#define FcFontMatch (FontconfigLibrary().FcFontMatch)
#define FcFontSetDestroy (FontconfigLibrary().FcFontSetDestroy)
#define FcObjectSetBuild (FontconfigLibrary().FcObjectSetBuild)
#define FcObjectSetDestroy (FontconfigLibrary().FcObjectSetDestroy)
#define FcPatternAddBool (FontconfigLibrary().FcPatternAddBool)
#define FcPatternAddCharSet (FontconfigLibrary().FcPatternAddCharSet)
#define FcPatternAddInteger (FontconfigLibrary().FcPatternAddInteger)
#define FcPatternAddString (FontconfigLibrary().FcPatternAddString)
#define FcPatternCreate (FontconfigLibrary().FcPatternCreate)
#define FcPatternDestroy (FontconfigLibrary().FcPatternDestroy)
#define FcPatternDuplicate (FontconfigLibrary().FcPatternDuplicate)
#define FcPatternGetBool (FontconfigLibrary().FcPatternGetBool)
#define FcPatternGetCharSet (FontconfigLibrary().FcPatternGetCharSet)
#define FcPatternGetInteger (FontconfigLibrary().FcPatternGetInteger)
#define FcPatternGetMatrix (FontconfigLibrary().FcPatternGetMatrix)
#define FcPatternGetString (FontconfigLibrary().FcPatternGetString)
#endif
