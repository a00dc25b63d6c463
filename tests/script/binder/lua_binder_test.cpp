/*
 * Runs Lua scripts against a small class tree bound under the module Zoo and checks conversions,
 * class identity, error messages and object lifetime. The fixture's constructor registers
 * everything anew for each test, and the scripts reach C++ objects through the globals gDog and
 * gVolume. Run yields an empty string when a script succeeds, so a failed assert inside Lua shows
 * up as text in the C++ comparison. TestAnimal counts its living instances, which is how the
 * ownership tests tell a freed object from a leaked one.
 */
#include "script/binder/lua_binder.h"

#include "base/math/qk_vector2.h"
#include "tests/script/support/lua_fixture.h"

struct TestAnimal {
    TestAnimal() { ++sAlive; }
    // Counts the new object but copies no field: a copy starts with age 3, no friend and a default
    // place.
    TestAnimal(const TestAnimal&) { ++sAlive; }
    // Virtual, so that deleting through a TestAnimal pointer is valid for a TestDog too.
    virtual ~TestAnimal() { --sAlive; }
    int Legs() const { return 4; }

    static inline int sAlive = 0;
    QK_Vector2 fPlace;
    TestAnimal* fFriend = nullptr;
    int fAge = 3;
};

struct TestDog : TestAnimal {};

namespace {

TestDog* gDog = nullptr;
// Global, so a value written by a script stays for later tests in the same process.
int gVolume = 1;

class LuaBinder : public LuaFixture {
protected:
    LuaBinder() {
        gDog = &fDog;
        LuaModule zoo(LuaModule(fLua), "Zoo");
        // The first name of a pair is the Lua key and appears in argument errors; the second
        // appears in errors about 'self', so a bad CountLegs call is reported under 'Legs'.
        LuaClass<TestAnimal>(zoo, "Animal")
            .Constructible()
            .Method({"CountLegs", "Legs"}, &TestAnimal::Legs)
            .Method("Copy", [](const TestAnimal& self) { return self; })
            .Method("Meet", [](TestAnimal& self, TestAnimal* other) { self.fFriend = other; })
            .Method("Swap",
                    [](TestAnimal& self, int& age, TestAnimal** other) {
                        // Reference and pointer-to-pointer parameters return to Lua as extra
                        // results after the return value. Swap(9, dog) on a new dog gives
                        // "swapped", 3 and nil, and leaves age 9 and the dog as its own friend.
                        std::swap(self.fAge, age);
                        std::swap(self.fFriend, *other);
                        return "swapped";
                    })
            .Field("place", &TestAnimal::fPlace)
            .Field("friend", &TestAnimal::fFriend)
            .ReadOnlyField("age", &TestAnimal::fAge)
            .Property(
                "months", [](const TestAnimal& self) { return self.fAge * 12; },
                [](TestAnimal& self, int months) { self.fAge = months / 12; })
            .ClassField("Volume", &gVolume);
        LuaClass<TestDog, TestAnimal>(zoo, "Dog").Method("DogLegs", &TestDog::Legs);
        // Dog1 and DogAsAnimal hand out the same object under different static types. Adopt takes
        // a LuaGiven, so the animal passes from Lua to C++, which must then delete it.
        zoo.Function("Dog1", [] { return gDog; })
            .Function("DogAsAnimal", []() -> TestAnimal& { return *gDog; })
            .Function("Alive", [] { return TestAnimal::sAlive; })
            .Function("Adopt", [](LuaGiven<TestAnimal> animal) { gDog->fFriend = animal; })
            .Function("Echo",
                      [](int number, bool flag, const char* text, TestAnimal* animal) {
                          // The text is copied into a string, so the result does not depend on the
                          // pointer's lifetime.
                          return std::tuple(number, flag, std::string(text), animal);
                      },
                      {7, true, "text", nullptr});
    }

    // A plain member, so Lua must not free it; it is also the one animal alive before a script
    // creates others.
    TestDog fDog;
};

TEST_F(LuaBinder, ConvertsArgumentsDefaultsAndInOutValues) {
    // A missing argument takes its default, while an explicit nil gives false or empty text and is
    // an error for a number. Numbers are cut towards zero and clamped, with NaN becoming 0.
    // Writing the read-only age leaves the C++ field alone: Lua reads back 50, yet months still
    // gives 2 * 12 = 24.
    EXPECT_EQ(Run(R"(
        local n, flag, text, animal = Zoo.Echo()
        assert(n == 7 and flag == true and text == "text" and animal == nil)
        n, flag, text = Zoo.Echo("-2.9", nil, nil, nil)
        assert(n == -2 and flag == false and text == "")
        assert(Zoo.Echo(1e300) == 2147483647 and Zoo.Echo(0/0) == 0)
        raises("argument #1 is 'nil'; 'number' expected", Zoo.Echo, nil)

        local dog = Zoo.Dog1()
        local word, age, other = dog:Swap(9, dog)
        assert(word == "swapped" and age == 3 and other == nil and dog.age == 9 and dog.friend == dog)
        dog.friend, dog.months, Zoo.Animal.Volume = nil, 24, 5
        assert(dog.friend == nil and dog.age == 2 and Zoo.Animal.Volume == 5)
        dog.age = 50
        assert(dog.age == 50 and dog.months == 24))"),
              "");
    EXPECT_EQ(gVolume, 5);
}

TEST_F(LuaBinder, KeepsTheMostSpecificClass) {
    // The object is first seen as an animal and has no DogLegs. Once Dog1 returns it as a dog, the
    // same handle is upgraded, and later animal-typed returns do not downgrade it.
    EXPECT_EQ(Run(R"(
        local dog = Zoo.DogAsAnimal()
        assert(tolua.type(dog) == "TestAnimal" and dog.DogLegs == nil)
        assert(Zoo.Dog1() == dog and Zoo.DogAsAnimal():DogLegs() == 4 and dog:CountLegs() == 4)
        raises("Unknown 'type'", tolua.cast, dog, "Cat")
        raises("Invalid arguments", tolua.cast, dog))"),
              "");
}

TEST_F(LuaBinder, RaisesErrorsForWrongArguments) {
    // Nil is refused for an object argument here, although the friend field accepts it. The loop
    // feeds foreign userdata, tables, a function, a string and an object of another class, none of
    // which may pass as an animal.
    EXPECT_EQ(Run(R"(
        local dog = Zoo.Dog1()
        raises("invalid 'self' in function 'Legs'", dog.CountLegs, nil)
        raises("argument #1 is '[no object]'", dog.CountLegs)
        raises("error in function 'CountLegs'.\n     argument #2 is 'number'; '(null)' expected.", dog.CountLegs, dog, 1)
        raises("argument #2 is 'nil'; 'TestAnimal' expected", dog.Meet, dog, nil)
        for _, wrong in ipairs{io.stdout, {}, Zoo.Animal, print, "dog", dog.place} do
            raises("argument #2", dog.Meet, dog, wrong)
            assert(not tolua.takeownership(wrong))
        end
        raises("argument #1 is 'TestDog'; 'TestAnimal' expected", Zoo.Animal.new, dog)
        raises("value is 'nil'; 'QK_Vector2' expected", function() dog.place = nil end)
        raises("value is 'boolean'; 'number' expected", function() dog.months = true end)
        raises("invalid 'self' in accessing variable 'age'", function() return Zoo.Animal.age end))"),
              "");
}

TEST_F(LuaBinder, FreesOnlyWhatLuaOwns) {
    // The helper subtracts the fixture's dog and collects twice, so that objects released by the
    // first pass go in the second. Deleting an owner also invalidates handles to its fields, and a
    // field cannot be deleted by itself.
    EXPECT_EQ(Run(R"(
        local function alive() collectgarbage() collectgarbage() return Zoo.Alive() - 1 end
        local made = Zoo.Animal:new_local()
        local place = made:Copy().place
        assert(alive() == 2, "a field keeps its collected owner alive")
        place:Set(1, 2)
        place = nil
        assert(alive() == 1)

        place = made.place
        raises("invalid 'self' in function 'delete'", place.delete, place)
        made:delete()
        assert(alive() == 0)
        raises("invalid 'self' in function 'Legs'", made.CountLegs, made)
        raises("invalid 'self' in accessing variable 'x'", function() return place.x end)

        Zoo.Dog1():Copy():delete()
        assert(tolua.takeownership(Zoo.Animal:new()) and not tolua.takeownership(Zoo.Dog1()))
        assert(alive() == 0)
        Zoo.Adopt(Zoo.Dog1():Copy())
        assert(alive() == 1))"),
              "");
    // Adopt moved this copy out of Lua's ownership, so the test has to free it.
    delete fDog.fFriend;
}

TEST_F(LuaBinder, AStaleHandleNeverFreesTheObjectThatTakesItsPlace) {
    // The allocator hands the address of a freed object straight to the next one.
    auto* gone = new TestAnimal;
    fDog.fFriend = gone;
    ASSERT_EQ(Run("stale = Zoo.Dog1().friend"), "");
    // Deleted without telling the binder, so the Lua global stale still refers to the old address.
    delete gone;
    // A handle found by address alone would be reused for the copy. The count of 2 is the
    // fixture's dog plus the copy, which must survive the collection of stale.
    EXPECT_EQ(Run(R"(
        local copy = Zoo.Dog1():Copy()
        assert(not rawequal(copy, stale))
        stale = nil
        collectgarbage() collectgarbage()
        assert(Zoo.Alive() == 2 and copy:CountLegs() == 4))"),
              "");
}

}  // namespace
