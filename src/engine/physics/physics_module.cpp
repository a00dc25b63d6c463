// The module that holds the program's physics worlds; see physics_module.h. It links the solver, and nothing of ours
// but inline functions.

#include "engine/physics/physics_module.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <new>

#include "engine/physics/physics_world.h"
#include "engine/physics/solver_values.h"

namespace {

// At 60 frames a second, two halvings of 1/60 s land on 1/240 s. The limit must not be below that,
// or rounding would cause a third halving and double the steps from 4 to 8.
constexpr float kLongestStep = 0.004166667f;  // Just over 1/240 s.
constexpr int kMostStepsPerFrame = 1024;
constexpr int kIterations = 10;
constexpr float kLeastArea = 1e-4f;
// A restitution of 1 returns the full speed of an impact, so values above 1 make a body bounce off
// faster than it came.
constexpr float kGreatestRestitution = 100;

/// False for NaN too.
bool IsWithinReach(QK_Vector2 point) {
    return point.Mag() < 4 * PhysicsWorld::kReach;
}

class SolverWorld;

// Pairs a solver body with the sums and settings that the solver does not keep for it. The world's
// contacts find their way back to this object through the solver body's user data, so its address
// must not change.
class SolverBody final : public PhysicsBody {
public:
    SolverBody(SolverWorld& world, b2Body& body, bool asleep) : fWorld(world), fBody(body), fStartsAsleep(asleep) {}
    ~SolverBody() = default;

    const PhysicsWorld* World() const override;
    b2Body& Solid() { return fBody; }

    void AddCircle(QK_Vector2 center, float radius, const PhysicsMaterial& material) override;
    void AddBox(QK_Vector2 center, QK_Vector2 halfSize, float angle, const PhysicsMaterial& material) override;
    void AddTriangle(QK_Vector2 a, QK_Vector2 b, QK_Vector2 c, const PhysicsMaterial& material) override;
    void SetMassFromShapes() override;

    bool IsStatic() const override { return fBody.GetType() == b2_staticBody; }
    bool IsAwake() const override { return fBody.IsAwake(); }
    QK_Vector2 Position() const override { return FromSolver(fBody.GetPosition()); }
    QK_Vector2 CenterOfMass() const override { return FromSolver(fBody.GetWorldCenter()); }
    float Angle() const override { return fBody.GetAngle(); }
    QK_Vector2 Velocity() const override { return FromSolver(fBody.GetLinearVelocity()); }
    void SetVelocity(QK_Vector2 velocity) override;

    void Wake() override { fBody.SetAwake(true); }
    void ApplyImpulse(QK_Vector2 impulse) override { fBody.ApplyLinearImpulseToCenter(ToSolver(impulse), true); }
    void Restart(QK_Vector2 position, QK_Vector2 velocity, bool asleep) override;
    void Freeze() override;

    PhysicsBodyState State() const;
    void SetState(const PhysicsBodyState& state);

    QK_Vector2 FieldForce() const override { return fFieldForce; }
    void SetFieldForce(QK_Vector2 force) override { fFieldForce = FromSolver(ToSolver(force)); }

private:
    void AddShape(const b2Shape& shape, const PhysicsMaterial& material);

    SolverWorld& fWorld;
    b2Body& fBody;
    // Kept for later, because the body is created static and can only be put to sleep once
    // `SetMassFromShapes` has made it dynamic.
    const bool fStartsAsleep;
    QK_Vector2 fFieldForce;

    // Sums over the shapes, about the body's position.
    float fMass = 0;
    QK_Vector2 fMoment;
    float fInertia = 0;
};

class SolverJoint final : public PhysicsJoint {
public:
    explicit SolverJoint(b2RevoluteJoint& joint) : fJoint(joint) {}
    ~SolverJoint() = default;

    float Angle() const override { return fJoint.GetJointAngle(); }
    void SetMotorSpeed(float speed) override { fJoint.SetMotorSpeed(ToSolver(speed)); }

private:
    b2RevoluteJoint& fJoint;
};

// Owns the solver's world and the wrappers around its bodies and joints. The solver's world is
// declared first, so it is destroyed last and the references in the wrappers hold for as long as
// they exist.
class SolverWorld final : public PhysicsWorld {
public:
    // The ground is made before any other body, at the origin and without shapes. `CreatePin`
    // relies on finding it at the front of `fBodies`.
    explicit SolverWorld(QK_Vector2 gravity) : fWorld(ToSolver(gravity)) { CreateBody({}, false); }

    PhysicsBody* CreateBody(QK_Vector2 position, bool asleep) override;
    PhysicsJoint* CreatePin(PhysicsBody* first, PhysicsBody* second, QK_Vector2 anchor, const PhysicsPin& pin) override;
    void StepFrame(float framesPerSecond) override;
    void SaveBodies(std::vector<PhysicsBodyState>& states) const override;
    bool LoadBodies(std::span<const PhysicsBodyState> states) override;

private:
    void ApplyFieldForce(b2Contact& contact);
    void FreezeStrays();

    b2World fWorld;
    // A deque, because adding at its end leaves the existing elements in place. Callers and the
    // solver's user data hold pointers to them, which a growing vector would invalidate.
    std::deque<SolverBody> fBodies;  ///< The first is the ground.
    std::deque<SolverJoint> fJoints;
};

SolverBody& BodyOf(b2Fixture& fixture) {
    return *reinterpret_cast<SolverBody*>(fixture.GetBody()->GetUserData().pointer);
}

const PhysicsWorld* SolverBody::World() const {
    return &fWorld;
}

void SolverBody::AddCircle(QK_Vector2 center, float radius, const PhysicsMaterial& material) {
    // The radius goes through the reach test as a vector, which rejects NaN and huge values
    // together; `radius <= 0` alone would be false for NaN.
    if (!IsWithinReach(center) || !IsWithinReach({radius, 0}) || radius <= 0)
        return;
    b2CircleShape circle;
    circle.m_p = ToSolver(center);
    circle.m_radius = radius;
    AddShape(circle, material);
}

void SolverBody::AddBox(QK_Vector2 center, QK_Vector2 halfSize, float angle, const PhysicsMaterial& material) {
    if (!IsWithinReach(center) || !IsWithinReach(halfSize) || std::min(halfSize.x, halfSize.y) < b2_linearSlop)
        return;
    b2PolygonShape box;
    box.SetAsBox(halfSize.x, halfSize.y, ToSolver(center), ToSolver(angle));
    AddShape(box, material);
}

void SolverBody::AddTriangle(QK_Vector2 a, QK_Vector2 b, QK_Vector2 c, const PhysicsMaterial& material) {
    if (!IsWithinReach(a) || !IsWithinReach(b) || !IsWithinReach(c))
        return;
    // The absolute value makes the winding irrelevant. Corners (0, 0), (4, 0) and (0, 3) give a
    // cross product of 12 and an area of 6, with 3 as the shortest side and 5 as the longest.
    const float area = std::abs((b - a).Cross(c - a)) / 2;
    const auto [shortest, longest] = std::minmax({(b - a).Mag(), (c - b).Mag(), (a - c).Mag()});
    // In a long sliver, rounding alone could turn the area into nothing.
    if (area < kLeastArea || area < longest * longest * kEpsilon || shortest < b2_linearSlop)
        return;
    const b2Vec2 corners[] = {ToSolver(a), ToSolver(b), ToSolver(c)};
    b2PolygonShape triangle;
    // The solver builds a convex hull from the corners and orders them itself, so either winding
    // will do.
    triangle.Set(corners, 3);
    AddShape(triangle, material);
}

/// The solver is given no density, as it would add up all the shapes again for each new one.
void SolverBody::AddShape(const b2Shape& shape, const PhysicsMaterial& material) {
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = std::max(ToSolver(material.fFriction), 0.0f);
    fixture.restitution = std::clamp(ToSolver(material.fRestitution), 0.0f, kGreatestRestitution);
    fixture.isSensor = material.fSensor;
    fixture.filter.categoryBits = material.fCategory;
    fixture.filter.maskBits = material.fMask;
    fixture.filter.groupIndex = int16_t(-std::clamp<int>(material.fGroup, 0, INT16_MAX));
    // The solver clones the shape, so the caller's local one may go out of scope afterwards.
    fBody.CreateFixture(&fixture);

    // `ComputeMass` gives the inertia about the body's position rather than the shape's own
    // centre, so the shares can simply be added. The moment is each centre weighted by its mass;
    // dividing it by the total mass later gives the common centre.
    if (material.fDensity > kEpsilon) {
        b2MassData share;
        shape.ComputeMass(&share, ToSolver(material.fDensity));
        fMass += share.mass;
        fMoment += FromSolver(share.center) * share.mass;
        fInertia += share.I;
    }
}

void SolverBody::SetMassFromShapes() {
    // The solver subtracts mass times squared distance from the inertia it is given. With mass 2
    // and a centre at (3, 4) that is 50; the margin raises the least inertia to 50.005, so about
    // 0.005 is left rather than zero or less.
    constexpr float kRoundingMargin = 1.0001f;
    if (fMass < kEpsilon * kEpsilon)
        return;
    const QK_Vector2 center = fMoment / fMass;
    // What is left of the inertia about the centre must be positive, also for a small shape far from the position.
    const b2MassData mass{fMass, ToSolver(center), std::max(fInertia, fMass * center.SquaredMag() * kRoundingMargin)};
    // The type has to change first, as the solver ignores mass data for a body that is not
    // dynamic. Changing it also wakes the body, so the wish to start asleep is applied last.
    fBody.SetType(b2_dynamicBody);
    fBody.SetMassData(&mass);
    fBody.SetAwake(!fStartsAsleep);
}

void SolverBody::SetVelocity(QK_Vector2 velocity) {
    // The solver's own setter would wake the body.
    if (!IsStatic())
        const_cast<b2Vec2&>(fBody.GetLinearVelocity()) = ToSolver(velocity);
}

// The velocity is set before the sleep state on purpose: putting the body to sleep clears it, so
// `asleep` wins over `velocity`. Enabling comes first so that a frozen body takes part in
// collisions again.
void SolverBody::Restart(QK_Vector2 position, QK_Vector2 velocity, bool asleep) {
    fBody.SetEnabled(true);
    fBody.SetTransform(ToSolver(position), 0);
    fBody.SetAngularVelocity(0);
    SetVelocity(velocity);
    fBody.SetAwake(!asleep);
}

void SolverBody::Freeze() {
    fBody.SetAwake(false);
    fBody.SetEnabled(false);
}

// The values follow the order of the fields in `PhysicsBodyState`. Angle and spin are both floats,
// so swapping them would compile unnoticed.
PhysicsBodyState SolverBody::State() const {
    return {FromSolver(fBody.GetPosition()),
            FromSolver(fBody.GetLinearVelocity()),
            fBody.GetAngle(),
            fBody.GetAngularVelocity(),
            fBody.IsAwake(),
            fBody.IsEnabled()};
}

/// Bit for bit as saved: the values come from the solver, and pass unclamped.
void SolverBody::SetState(const PhysicsBodyState& state) {
    if (fBody.IsEnabled() != state.fEnabled)
        fBody.SetEnabled(state.fEnabled);
    fBody.SetTransform({state.fPosition.x, state.fPosition.y}, state.fAngle);
    // Put to sleep, a body loses its velocity; a sleeping body has no spin, which would wake it.
    fBody.SetAwake(state.fAwake);
    fBody.SetAngularVelocity(state.fSpin);
    // Written directly after the sleep state is set, so that a sleeping body can hold a velocity
    // without being woken by it.
    const_cast<b2Vec2&>(fBody.GetLinearVelocity()) = {state.fVelocity.x, state.fVelocity.y};
}

PhysicsBody* SolverWorld::CreateBody(QK_Vector2 position, bool asleep) {
    b2BodyDef definition;
    definition.position = ToSolver(position);
    b2Body& solid = *fWorld.CreateBody(&definition);
    // The wrapper must be in the deque before its address is stored in the user data, since
    // `BodyOf` casts that address straight back.
    SolverBody& body = fBodies.emplace_back(*this, solid, asleep);
    solid.GetUserData().pointer = reinterpret_cast<uintptr_t>(&body);
    return &body;
}

// Pins two bodies together at `anchor`; null stands for the ground. Two nulls count as the same
// body and give no joint.
PhysicsJoint* SolverWorld::CreatePin(PhysicsBody* first, PhysicsBody* second, QK_Vector2 anchor,
                                     const PhysicsPin& pin) {
    if (first == second)
        return nullptr;
    // Every body given was made by this world.
    const auto solid = [this](PhysicsBody* body) {
        return body ? &static_cast<SolverBody*>(body)->Solid() : &fBodies.front().Solid();
    };
    b2RevoluteJointDef definition;
    // The local anchors and the reference angle are taken from where the bodies are now, so the
    // joint's angle starts at 0 and the limits count from this pose.
    definition.Initialize(solid(first), solid(second), ToSolver(anchor));
    definition.enableMotor = pin.fMotor;
    definition.motorSpeed = ToSolver(pin.fMotorSpeed);
    definition.maxMotorTorque = std::max(ToSolver(pin.fMotorTorque), 0.0f);
    definition.enableLimit = pin.fLimited;
    definition.lowerAngle = ToSolver(pin.fLowerAngle);
    // Keeps the range from being reversed: a lower angle of 0.5 with an upper of 0.2 locks the
    // joint at 0.5.
    definition.upperAngle = std::max(ToSolver(pin.fUpperAngle), definition.lowerAngle);
    return &fJoints.emplace_back(*static_cast<b2RevoluteJoint*>(fWorld.CreateJoint(&definition)));
}

// Halves the frame's duration until a step is short enough, doubling the number of steps each
// time. At 24 frames a second, 1/24 s is halved four times, giving 16 steps of 1/384 s.
void SolverWorld::StepFrame(float framesPerSecond) {
    float duration = 1 / framesPerSecond;
    int steps = 1;
    for (; duration > kLongestStep && steps < kMostStepsPerFrame; steps *= 2)
        duration /= 2;
    // Written as a negation so that NaN returns here too, along with negative rates.
    if (!(duration > 0))
        return;

    for (int step = 0; step < steps; ++step) {
        // Forces are applied again before every step, because the solver clears them at the end of
        // each one.
        for (b2Contact* contact = fWorld.GetContactList(); contact; contact = contact->GetNext())
            ApplyFieldForce(*contact);
        // The cap matters when the step limit ended the halving. A frame longer than 1024 steps of
        // about 1/240 s, some 4.27 s, then advances the world by only that much.
        fWorld.Step(std::min(duration, kLongestStep), kIterations, kIterations);
    }
    FreezeStrays();
}

// Static bodies are left out, and the rest are saved in order of creation. A frozen body is still
// dynamic, so it keeps its place in the list.
void SolverWorld::SaveBodies(std::vector<PhysicsBodyState>& states) const {
    states.clear();
    for (const SolverBody& body : fBodies) {
        if (!body.IsStatic())
            states.push_back(body.State());
    }
}

// States are matched to moving bodies by position alone, so both worlds must have created their
// bodies in the same order. If the counts differ, nothing is changed.
bool SolverWorld::LoadBodies(std::span<const PhysicsBodyState> states) {
    const auto moving = [](const SolverBody& body) { return !body.IsStatic(); };
    if (size_t(std::ranges::count_if(fBodies, moving)) != states.size())
        return false;
    auto state = states.begin();
    for (SolverBody& body : fBodies) {
        if (moving(body))
            body.SetState(*state++);
    }
    return true;
}

/// The contact was found by the step before, so a field acts from the second step of a touch.
void SolverWorld::ApplyFieldForce(b2Contact& contact) {
    b2Fixture& a = *contact.GetFixtureA();
    b2Fixture& b = *contact.GetFixtureB();
    // Exactly one of the two must be a sensor: two solid shapes are left to the solver, and two
    // sensors do not push each other.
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
    // The full force acts at each point, so a contact with two points pushes twice as hard as one
    // with a single point. Off the centre of mass it also turns the body.
    for (int point = 0; point < manifold.pointCount; ++point)
        pushed.ApplyForce(force, touch.points[point], true);
}

// Runs once a frame, after the last step, so a body may pass the limit for part of a frame. The
// limit is a square about the origin: either coordinate beyond `kReach` is enough.
void SolverWorld::FreezeStrays() {
    for (SolverBody& body : fBodies) {
        const QK_Vector2 position = body.Position();
        if (body.IsAwake() && std::max(std::abs(position.x), std::abs(position.y)) > kReach)
            body.Freeze();
    }
}

}  // namespace

// Returns null if there is no memory for the world object. Otherwise the new world is handed to
// the caller, and no reference to it is kept here.
PhysicsWorld* PanelviaMakePhysicsWorld(float gravityX, float gravityY) {
    return new (std::nothrow) SolverWorld({gravityX, gravityY});
}
