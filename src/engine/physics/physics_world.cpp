/*
 * Opens the solver's module on first use and turns a layer's physics options into the plain values
 * that a world takes. Make calls the module's one function and gives the new world to its caller,
 * or null when there is no module or no world.
 */
#include "engine/physics/physics_world.h"

#include <string>

#include "base/io/app_paths.h"
#include "engine/layer/base/vexo_physics_options.h"
#include "engine/physics/physics_module.h"

namespace {

void FindPhysics(OpenedLibraries& libraries, PhysicsFunctions& table, bool& found) {
    PANELVIA_PHYSICS_FUNCTIONS(PANELVIA_FIND_LIBRARY_FUNCTION)
}

/// Opened on first use; null, having said why once, when it cannot be.
const PhysicsFunctions* Physics() {
    static const std::string path = QK_ModulePath(kPhysicsModuleName);
    static const LibraryTable<PhysicsFunctions> library({path.c_str()}, FindPhysics, "The physics solver");
    return library.Load() ? &library.Get() : nullptr;
}

}  // namespace

PhysicsPin PhysicsPin::For(const VexoPhysicsOptions& options) {
    return {options.fEnableMotor, options.fMotorSpeed.value, options.fMotorTorque};
}

PhysicsMaterial PhysicsMaterial::For(const VexoPhysicsOptions& options, int collisionIndex, int group) {
    PhysicsMaterial material;
    // A static body keeps only its sensor flag and group from here; the other fields stay at their
    // defaults.
    material.fSensor = options.fForceObject;
    material.fGroup = group;
    if (options.fStaticBody)
        return material;

    material.fDensity = options.fDensity;
    material.fFriction = options.fFriction;
    material.fRestitution = options.fRestitution;
    // There are 16 categories: an index from 16 to 31 is in none of them.
    material.fCategory = uint16_t(1u << (collisionIndex & 31));
    // Bit 0 is in each mask made here: index 3 gives category 8 and mask 9, while index 16 gives
    // category 0 and mask 1.
    material.fMask = material.fCategory | 1;
    return material;
}

std::unique_ptr<PhysicsWorld> PhysicsWorld::Make(QK_Vector2 gravity) {
    const PhysicsFunctions* physics = Physics();
    return std::unique_ptr<PhysicsWorld>(physics ? physics->PanelviaMakePhysicsWorld(gravity.x, gravity.y) : nullptr);
}
