#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include "engine/layer/base/vexo_physics_options.h"
#include "engine/physics/solver_values.h"

namespace {

constexpr float kLongestStep = 0.004166667f;  // Just over 1/240 s.
constexpr int kMostStepsPerFrame = 1024;
constexpr int kIterations = 10;

PhysicsBody& BodyOf(b2Fixture& fixture) {
    return *reinterpret_cast<PhysicsBody*>(fixture.GetBody()->GetUserData().pointer);
}

}  // namespace

PhysicsPin PhysicsPin::For(const VexoPhysicsOptions& options) {
    return {options.fEnableMotor, options.fMotorSpeed.value, options.fMotorTorque};
}

PhysicsWorld::PhysicsWorld(QK_Vector2 gravity) : fWorld(std::make_unique<b2World>(ToSolver(gravity))) {
    CreateBody({}, false);
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsBody* PhysicsWorld::CreateBody(QK_Vector2 position, bool asleep) {
    b2BodyDef definition;
    definition.position = ToSolver(position);
    b2Body& solid = *fWorld->CreateBody(&definition);
    PhysicsBody& body = fBodies.emplace_back(*this, solid, asleep);
    solid.GetUserData().pointer = reinterpret_cast<uintptr_t>(&body);
    return &body;
}

PhysicsJoint* PhysicsWorld::CreatePin(PhysicsBody* first, PhysicsBody* second, QK_Vector2 anchor,
                                      const PhysicsPin& pin) {
    if (first == second)
        return nullptr;
    const auto solid = [this](PhysicsBody* body) { return body ? &body->fBody : &fBodies.front().fBody; };
    b2RevoluteJointDef definition;
    definition.Initialize(solid(first), solid(second), ToSolver(anchor));
    definition.enableMotor = pin.fMotor;
    definition.motorSpeed = ToSolver(pin.fMotorSpeed);
    definition.maxMotorTorque = std::max(ToSolver(pin.fMotorTorque), 0.0f);
    definition.enableLimit = pin.fLimited;
    definition.lowerAngle = ToSolver(pin.fLowerAngle);
    definition.upperAngle = std::max(ToSolver(pin.fUpperAngle), definition.lowerAngle);
    return &fJoints.emplace_back(*static_cast<b2RevoluteJoint*>(fWorld->CreateJoint(&definition)));
}

void PhysicsWorld::StepFrame(float framesPerSecond) {
    float duration = 1 / framesPerSecond;
    int steps = 1;
    for (; duration > kLongestStep && steps < kMostStepsPerFrame; steps *= 2)
        duration /= 2;
    if (!(duration > 0))
        return;

    for (int step = 0; step < steps; ++step) {
        for (b2Contact* contact = fWorld->GetContactList(); contact; contact = contact->GetNext())
            ApplyFieldForce(*contact);
        fWorld->Step(std::min(duration, kLongestStep), kIterations, kIterations);
    }
    FreezeStrays();
}

/// The contact was found by the step before, so a field acts from the second step of a touch.
void PhysicsWorld::ApplyFieldForce(b2Contact& contact) {
    b2Fixture& a = *contact.GetFixtureA();
    b2Fixture& b = *contact.GetFixtureB();
    if (!contact.IsTouching() || a.IsSensor() == b.IsSensor())
        return;

    // The solver keeps no points for a sensor.
    const b2Transform& placeA = a.GetBody()->GetTransform();
    const b2Transform& placeB = b.GetBody()->GetTransform();
    b2Manifold manifold;
    contact.Evaluate(&manifold, placeA, placeB);
    b2WorldManifold touch;
    touch.Initialize(&manifold, placeA, a.GetShape()->m_radius, placeB, b.GetShape()->m_radius);

    const b2Vec2 force = ToSolver(BodyOf(a.IsSensor() ? a : b).FieldForce());
    b2Body& pushed = *(a.IsSensor() ? b : a).GetBody();
    for (int point = 0; point < manifold.pointCount; ++point)
        pushed.ApplyForce(force, touch.points[point], true);
}

void PhysicsWorld::FreezeStrays() {
    for (PhysicsBody& body : fBodies) {
        const QK_Vector2 position = body.Position();
        if (body.IsAwake() && std::max(std::abs(position.x), std::abs(position.y)) > kReach)
            body.Freeze();
    }
}
