/*
 * Builds up a solver body shape by shape, then gives it its mass and passes reads, pushes and
 * restarts on to the solver. A material is first worked out from a layer's options; each shape
 * that passes the size tests becomes a fixture and, if it has density, adds to running sums of
 * mass, moment and inertia. `SetMassFromShapes` turns those sums into a moving body, so it has to
 * follow the shapes, and a velocity set before it is dropped because the body is still static. The
 * joint methods at the end read and drive a hinge.
 */
#include "engine/physics/physics_body.h"

#include <box2d/box2d.h>

#include "engine/layer/base/vexo_physics_options.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/solver_values.h"

namespace {

constexpr float kLeastArea = 1e-4f;
constexpr float kGreatestRestitution = 100;

/// False for NaN too.
bool IsWithinReach(QK_Vector2 point) {
    return point.Mag() < 4 * PhysicsWorld::kReach;
}

}  // namespace

// With `fStaticBody` set, only the sensor flag and the group are taken over. The density stays 0,
// so such shapes add nothing to a body's mass.
PhysicsMaterial PhysicsMaterial::For(const VexoPhysicsOptions& options, int collisionIndex, int group) {
    PhysicsMaterial material;
    material.fSensor = options.fForceObject;
    material.fGroup = group;
    if (options.fStaticBody)
        return material;

    material.fDensity = options.fDensity;
    material.fFriction = options.fFriction;
    material.fRestitution = options.fRestitution;
    // There are 16 categories: an index from 16 to 31 is in none of them.
    material.fCategory = uint16_t(1u << (collisionIndex & 31));
    // Bit 0 is the category of static shapes. Index 3 gives category 8 and mask 9, so the shape
    // meets static shapes (1) and others of index 3 (8), but not those of index 2 (4).
    material.fMask = material.fCategory | 1;
    return material;
}

void PhysicsBody::AddCircle(QK_Vector2 center, float radius, const PhysicsMaterial& material) {
    if (!IsWithinReach(center) || !IsWithinReach({radius, 0}) || radius <= 0)
        return;
    b2CircleShape circle;
    circle.m_p = ToSolver(center);
    circle.m_radius = radius;
    AddShape(circle, material);
}

void PhysicsBody::AddBox(QK_Vector2 center, QK_Vector2 halfSize, float angle, const PhysicsMaterial& material) {
    // The reach test comes first because it turns away NaN, which the comparison with the slop
    // would let through. That comparison also drops negative sizes.
    if (!IsWithinReach(center) || !IsWithinReach(halfSize) || std::min(halfSize.x, halfSize.y) < b2_linearSlop)
        return;
    b2PolygonShape box;
    box.SetAsBox(halfSize.x, halfSize.y, ToSolver(center), ToSolver(angle));
    AddShape(box, material);
}

void PhysicsBody::AddTriangle(QK_Vector2 a, QK_Vector2 b, QK_Vector2 c, const PhysicsMaterial& material) {
    if (!IsWithinReach(a) || !IsWithinReach(b) || !IsWithinReach(c))
        return;
    const float area = std::abs((b - a).Cross(c - a)) / 2;
    const auto [shortest, longest] = std::minmax({(b - a).Mag(), (c - b).Mag(), (a - c).Mag()});
    // In a long sliver, rounding alone could turn the area into nothing.
    if (area < kLeastArea || area < longest * longest * kEpsilon || shortest < b2_linearSlop)
        return;
    const b2Vec2 corners[] = {ToSolver(a), ToSolver(b), ToSolver(c)};
    b2PolygonShape triangle;
    triangle.Set(corners, 3);
    AddShape(triangle, material);
}

/// The solver is given no density, as it would add up all the shapes again for each new one.
void PhysicsBody::AddShape(const b2Shape& shape, const PhysicsMaterial& material) {
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = std::max(ToSolver(material.fFriction), 0.0f);
    fixture.restitution = std::clamp(ToSolver(material.fRestitution), 0.0f, kGreatestRestitution);
    fixture.isSensor = material.fSensor;
    fixture.filter.categoryBits = material.fCategory;
    fixture.filter.maskBits = material.fMask;
    // Two shapes with the same negative group index never collide, whatever their masks say; 0
    // leaves the choice to the masks. Group 5 becomes -5, and a negative group becomes 0.
    fixture.filter.groupIndex = int16_t(-std::clamp<int>(material.fGroup, 0, INT16_MAX));
    fBody.CreateFixture(&fixture);

    if (material.fDensity > kEpsilon) {
        b2MassData share;
        shape.ComputeMass(&share, ToSolver(material.fDensity));
        fMass += share.mass;
        fMoment += FromSolver(share.center) * share.mass;
        fInertia += share.I;
    }
}

void PhysicsBody::SetMassFromShapes() {
    constexpr float kRoundingMargin = 1.0001f;
    // Without weight the body stays static, and the division below is never reached with a mass of
    // 0.
    if (fMass < kEpsilon * kEpsilon)
        return;
    const QK_Vector2 center = fMoment / fMass;
    // What is left of the inertia about the centre must be positive, also for a small shape far from the position.
    const b2MassData mass{fMass, ToSolver(center), std::max(fInertia, fMass * center.SquaredMag() * kRoundingMargin)};
    fBody.SetType(b2_dynamicBody);
    fBody.SetMassData(&mass);
    fBody.SetAwake(!fStartsAsleep);
}

bool PhysicsBody::IsStatic() const {
    return fBody.GetType() == b2_staticBody;
}

bool PhysicsBody::IsAwake() const {
    return fBody.IsAwake();
}

QK_Vector2 PhysicsBody::Position() const {
    return FromSolver(fBody.GetPosition());
}

QK_Vector2 PhysicsBody::CenterOfMass() const {
    return FromSolver(fBody.GetWorldCenter());
}

float PhysicsBody::Angle() const {
    return fBody.GetAngle();
}

QK_Vector2 PhysicsBody::Velocity() const {
    return FromSolver(fBody.GetLinearVelocity());
}

// A static body ignores the call. A sleeping one takes the velocity but stays where it is until it
// is woken.
void PhysicsBody::SetVelocity(QK_Vector2 velocity) {
    // The solver's own setter would wake the body.
    if (!IsStatic())
        const_cast<b2Vec2&>(fBody.GetLinearVelocity()) = ToSolver(velocity);
}

void PhysicsBody::Wake() {
    fBody.SetAwake(true);
}

void PhysicsBody::ApplyImpulse(QK_Vector2 impulse) {
    fBody.ApplyLinearImpulseToCenter(ToSolver(impulse), true);
}

void PhysicsBody::Restart(QK_Vector2 position, QK_Vector2 velocity, bool asleep) {
    fBody.SetEnabled(true);
    fBody.SetTransform(ToSolver(position), 0);
    fBody.SetAngularVelocity(0);
    SetVelocity(velocity);
    fBody.SetAwake(!asleep);
}

// Sleeping clears the velocity and spin; disabling then takes the body out of collision. `Restart`
// undoes both.
void PhysicsBody::Freeze() {
    fBody.SetAwake(false);
    fBody.SetEnabled(false);
}

void PhysicsBody::SetFieldForce(QK_Vector2 force) {
    fFieldForce = FromSolver(ToSolver(force));
}

float PhysicsJoint::Angle() const {
    return fJoint.GetJointAngle();
}

void PhysicsJoint::SetMotorSpeed(float speed) {
    fJoint.SetMotorSpeed(ToSolver(speed));
}
