#pragma once

// The solver brings a shared library, and with it the shared C++ runtime, with thousands of symbols to bind, which a
// program that never simulates should not load as it starts. So the worlds live in a module of ours that links the
// solver, opened when a world is first made (physics_world.cpp), and reached through one plain function; a world
// passes nothing but plain values and its own objects across, so the module may run on a C++ runtime of its own.

#include "base/util/opened_libraries.h"

class PhysicsWorld;

/// The module's file name, in the program's `lib/panelvia` folder.
inline constexpr char kPhysicsModuleName[] = "panelvia-physics.so";

extern "C" {

/// A new world, which the caller deletes; null when memory is short.
PhysicsWorld* PanelviaMakePhysicsWorld(float gravityX, float gravityY);
}

// clang-format off
#define PANELVIA_PHYSICS_FUNCTIONS(X) X(PanelviaMakePhysicsWorld)
// clang-format on

struct PhysicsFunctions {
    PANELVIA_PHYSICS_FUNCTIONS(PANELVIA_LIBRARY_FUNCTION)
};
