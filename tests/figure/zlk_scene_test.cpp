/*
 * Takes figure scenes from file to posed geometry: a scene reads a file, is set to a frame and
 * hands its parts to a Collector, whose copies are compared with positions worked out by hand. The
 * fixture first starts a universe on a marked folder, since a scene can only be created from one
 * that has started. Many tests use the arm of two boxes and follow one corner of its tip. Others
 * write keys back, feed in damaged text or gzip data, or look up textures, and check that a
 * failure is reported and leaves the scene as it was.
 */
#include "figure/zlk_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "figure/figure_gzip.h"
#include "figure/zlk_universe.h"
#include "tests/figure/support/figure_fixtures.h"
#include "tests/support/found.h"
#include "tests/support/temp_dir.h"

namespace {

/// Keeps what each part hands over.
struct Collector : ZlkGeometryEnumerator {
    // Holds copies, so the parts of one frame can still be compared after the scene has moved to
    // another.
    struct Part {
        std::string fName;
        std::string fFigure;
        std::vector<ZlkVertex> fVertices;
        int fPolygons = 0;
        int fMaterials = 0;
        bool fNormals = false;
    };

    // Notes only whether normals came and does not keep their pointer. The 0 returned lets the
    // enumeration go on, and Pose expects 0 from the whole run.
    int Geometry(const char* internalName, const char*, const char*, const char*, const char* figureName, ZlkGeom* geom,
                 const float* normals, void*) override {
        fParts.push_back(
            {internalName, figureName, geom->fVertices, geom->NumPolygons(), geom->NumMaterials(), normals != nullptr});
        return 0;
    }

    // An unknown name gives an empty part without vertices, so a test must be sure of the name
    // before it indexes a corner. The static object keeps the returned reference valid.
    const Part& Named(const std::string& name) const {
        for (const Part& part : fParts) {
            if (part.fName == name)
                return part;
        }
        static const Part kNone;
        return kNone;
    }

    std::vector<Part> fParts;
};

class ZlkSceneTest : public testing::Test {
protected:
    // The order matters: the marker must be in the folder before BigBang, and BigBang must succeed
    // before Create, which otherwise gives null. The assertions stop a test here, before it would
    // follow a null scene.
    void SetUp() override {
        fUniverse = ZlkUniverse::Create(MakeFigureFolder(fFolder.Path()).c_str(), 22);
        ASSERT_EQ(fUniverse->BigBang(), 0);
        fScene = ZlkScene::Create(fUniverse.get());
        ASSERT_NE(fScene, nullptr);
    }

    std::string WriteArm(const char* name = "arm.zl3") const { return fFolder.Write(name, ArmFigureText()); }

    // The frame is set before enumerating because the geometry handed over is that of the scene's
    // current frame.
    Collector Pose(float frame, int flags = 537) {
        fScene->SetFrame(frame);
        Collector collector;
        EXPECT_EQ(fScene->EnumerateGeometry(&collector, flags, 3), 0);
        return collector;
    }

    // Looks the parameter up afresh on each call, so it belongs to the file read last. It gives
    // null when the scene has no tip.
    ZlkParm* Bend() const {
        ZlkActor* tip = fScene->QueryActorByInternalName("Arm", "tip");
        return tip ? tip->Parm(0) : nullptr;
    }

    // Destruction runs in reverse order of declaration: the scene goes before the universe it was
    // created from, and the folder goes last.
    TempDir fFolder;
    std::unique_ptr<ZlkUniverse> fUniverse;
    std::unique_ptr<ZlkScene> fScene;
};

// The corner of the tip's box that lies at (2, 0.5, 0.5) at rest.
constexpr int kFarCorner = 7;

TEST_F(ZlkSceneTest, AKeyedParameterTurnsThePartAboutItsPivot) {
    ASSERT_EQ(fScene->ReadSceneFile(WriteArm().c_str(), 0, 0), 0) << fScene->LastError();
    EXPECT_EQ(fScene->FramesPerSecond(), 24);
    EXPECT_EQ(fScene->NumFrames(), 24);

    const Collector rest = Pose(0);
    ASSERT_EQ(rest.fParts.size(), 2u);
    EXPECT_EQ(rest.fParts[0].fName, "base");
    EXPECT_EQ(rest.fParts[0].fFigure, "Arm");
    EXPECT_EQ(rest.fParts[1].fPolygons, 6);
    // The figure has two materials, but the tip counts just the one that its polygons use.
    EXPECT_EQ(rest.fParts[1].fMaterials, 1);
    EXPECT_TRUE(rest.fParts[1].fNormals);
    EXPECT_FLOAT_EQ(rest.Named("tip").fVertices[kFarCorner].x, 2);

    const Collector bent = Pose(12);
    // Bend is 90 degrees at frame 12. From the pivot (1, 0) the corner lies at (1, 0.5), which
    // turns to (-0.5, 1) and so lands at (0.5, 1). z is unchanged, as the turn is about z.
    const ZlkVertex far = bent.Named("tip").fVertices[kFarCorner];
    EXPECT_NEAR(far.x, 0.5f, 1e-5f);
    EXPECT_NEAR(far.y, 1.0f, 1e-5f);
    EXPECT_NEAR(far.z, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(bent.Named("base").fVertices[kFarCorner].x, 1);  // The parent stays.
}

TEST_F(ZlkSceneTest, AtRestEachParameterHasItsValueWithoutKeys) {
    // Gives Bend a value of its own beside its keys. At rest that -90 applies at both frames: the
    // offset (1, 0.5) from the pivot turns to (0.5, -1), which is the point (1.5, -1).
    std::string arm = ArmFigureText();
    arm.insert(arm.find("\"min\": -180"), "\"value\": -90, ");
    ASSERT_EQ(fScene->ReadSceneFile(fFolder.Write("arm.zl3", arm).c_str(), 0, 0), 0) << fScene->LastError();
    fScene->SetRestPose(true);
    for (const float frame : {0.0f, 12.0f}) {
        const ZlkVertex far = Pose(frame).Named("tip").fVertices[kFarCorner];
        EXPECT_NEAR(far.x, 1.5f, 1e-5f) << frame;
        EXPECT_NEAR(far.y, -1.0f, 1e-5f) << frame;
    }
    // With the rest pose off, the keys count again, and frame 12 is back at 90 degrees.
    fScene->SetRestPose(false);
    EXPECT_NEAR(Pose(12).Named("tip").fVertices[kFarCorner].y, 1.0f, 1e-5f);
}

// Lookup goes by the file's "name", while its "label" becomes the external name. The root's
// parent, an index past the last parameter and an unknown part or figure all give null.
TEST_F(ZlkSceneTest, PartsAndParametersAreFoundAsTheFileNamesThem) {
    ASSERT_EQ(fScene->ReadSceneFile(WriteArm().c_str(), 0, 0), 0);
    ZlkActor* tip = fScene->QueryActorByInternalName("Arm", "tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->ExternalName(), "Tip");
    EXPECT_STREQ(tip->Parent()->InternalName(), "base");
    EXPECT_EQ(tip->Parent()->Parent(), nullptr);
    ASSERT_EQ(tip->CountParms(), 3);
    EXPECT_STREQ(tip->Parm(0)->Name(), "Bend");
    EXPECT_EQ(tip->Parm(0)->GetCode(), kZlkParmZRotate);
    EXPECT_EQ(tip->Parm(0)->MinValue(), -180);
    EXPECT_TRUE(tip->Parm(1)->IsHidden());
    EXPECT_EQ(tip->Parm(3), nullptr);
    EXPECT_EQ(fScene->QueryActorByInternalName("Arm", "nothing"), nullptr);
    EXPECT_EQ(fScene->QueryActorByInternalName("Leg", "tip"), nullptr);
}

TEST_F(ZlkSceneTest, KeysInterpolateByTheirKind) {
    ZlkParm parm("p", kZlkParmNone, 7);
    float value = 0;
    parm.GetFrameValue(3, &value);
    EXPECT_EQ(value, 7);  // The rest value, without keys.

    // The keys are given out of order, and SetKeys sorts them by frame. A key's kind rules the
    // stretch up to the next key: linear from 0 to 4 gives 2 at frame 5, and the step at 10 holds
    // 4 at frame 15. The unknown kind 99 is accepted.
    const _Zlkkey keys[] = {{10, kZlkKeyStep, 4}, {0, kZlkKeyLinear, 0}, {20, kZlkKeySmooth, 8}, {30, 99, 8}};
    ASSERT_EQ(parm.SetKeys(keys), 0);
    ASSERT_EQ(parm.GetKeys().size(), 4u);
    EXPECT_EQ(First(parm.GetKeys()).frame, 0);
    struct Case {
        float frame;
        float value;
    };
    // Frames outside the keys take the nearest key's value: -5 gives 0 and 99 gives 8.
    for (const Case& c : {Case{-5, 0}, {5, 2}, {10, 4}, {15, 4}, {20, 8}, {25, 8}, {99, 8}}) {
        parm.GetFrameValue(c.frame, &value);
        EXPECT_NEAR(value, c.value, 1e-5f) << "at frame " << c.frame;
    }
    // One value that is not a number refuses the whole set, and the four earlier keys stay.
    const _Zlkkey broken[] = {{0, kZlkKeyLinear, NAN}};
    EXPECT_NE(parm.SetKeys(broken), 0);
    EXPECT_EQ(parm.GetKeys().size(), 4u);
}

TEST_F(ZlkSceneTest, SavingWritesTheKeysBackAndReadingGivesThemAgain) {
    // The ending chooses the form: .zlz is written gzipped, .zl3 as plain text.
    for (const char* name : {"saved.zl3", "saved.zlz"}) {
        ASSERT_EQ(fScene->ReadSceneFile(WriteArm().c_str(), 0, 0), 0);
        const _Zlkkey keys[] = {{0, kZlkKeySmooth, 10}, {6, kZlkKeyStep, -30}, {18, kZlkKeyLinear, 45}};
        ASSERT_EQ(Bend()->SetKeys(keys), 0);
        const std::string path = fFolder.Path(name);
        ASSERT_EQ(fScene->SaveSceneFile(path.c_str(), false), 0) << fScene->LastError();
        EXPECT_EQ(LooksGzipped(ReadWholeFile(path)), std::string(name).ends_with("zlz"));

        // A second scene reads the file, so its keys can only come from what was saved, not from
        // the scene that saved it.
        auto reloaded = ZlkScene::Create(fUniverse.get());
        ASSERT_EQ(reloaded->ReadSceneFile(path.c_str(), 0, 0), 0) << reloaded->LastError();
        const ZlkParm* bend = reloaded->QueryActorByInternalName("Arm", "tip")->Parm(0);
        ASSERT_EQ(bend->GetKeys().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(bend->GetKeys()[i].frame, keys[i].frame);
            EXPECT_EQ(bend->GetKeys()[i].kind, keys[i].kind);
            EXPECT_EQ(bend->GetKeys()[i].value, keys[i].value);
        }
        EXPECT_TRUE(reloaded->QueryActorByInternalName("Arm", "tip")->Parm(1)->IsHidden());
        fScene->SetFrame(6);
        reloaded->SetFrame(6);
        Collector before;
        Collector after;
        fScene->EnumerateGeometry(&before, 537, 3);
        reloaded->EnumerateGeometry(&after, 537, 3);
        EXPECT_FLOAT_EQ(before.Named("tip").fVertices[kFarCorner].y, after.Named("tip").fVertices[kFarCorner].y);
    }
}

TEST_F(ZlkSceneTest, OtherFilesAreNeitherReadNorOverwritten) {
    ASSERT_EQ(fScene->ReadSceneFile(WriteArm().c_str(), 0, 0), 0);
    const std::string document = fFolder.Write("story.plix", "application/x-vnd.qk_vexodoc\n");
    // One file is a document of another kind; the other has a figure's ending but foreign text.
    // Both must be refused and keep their bytes, so the ending alone does not allow an overwrite.
    const std::string foreign = fFolder.Write("theirs.zl3", "not a figure of ours");
    EXPECT_EQ(fScene->SaveSceneFile(document.c_str(), false), kZlkRefused);
    EXPECT_EQ(fScene->SaveSceneFile(foreign.c_str(), false), kZlkRefused);
    EXPECT_EQ(fScene->SaveSceneFile(fFolder.Path().c_str(), false), kZlkRefused);
    EXPECT_EQ(ReadWholeFile(document), "application/x-vnd.qk_vexodoc\n");
    EXPECT_EQ(ReadWholeFile(foreign), "not a figure of ours");
    // Reading depends on the ending too: a valid figure text named .json is refused.
    EXPECT_EQ(fScene->ReadSceneFile(fFolder.Write("arm.json", ArmFigureText()).c_str(), 0, 0), kZlkRefused);
}

/// A text of the arm with one piece replaced.
std::string ArmWith(const std::string& from, const std::string& to) {
    std::string text = ArmFigureText();
    // Replaces the first match only, so "vertices" changes the base and not the tip. The check
    // below fails if the fixture's wording changes, since a case would otherwise run on undamaged
    // text.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string DeeplyNestedParts(int depth) {
    std::string text = R"({"format": "zl3", "version": 1, "figures": [{"name": "Deep", "root": )";
    for (int i = 0; i < depth; ++i)
        text += R"({"name": "p)" + std::to_string(i) + R"(", "children": [)";
    for (int i = 0; i < depth; ++i)
        text += "]}";
    return text + "}]}";
}

TEST_F(ZlkSceneTest, DamagedFilesFailAndLeaveTheSceneAsItWas) {
    std::string packed;
    ASSERT_TRUE(Gzip(ArmFigureText(), &packed));
    // Each case breaks one thing. "damaged gzip" overwrites bytes 20 to 59 and keeps the length;
    // "an absent material" asks for index 2 where 0 and 1 exist; "half a vertex" makes 25 numbers,
    // which do not divide into threes.
    const struct {
        const char* name;
        std::string bytes;
    } kCases[] = {
        {"empty", ""},
        {"truncated gzip", packed.substr(0, packed.size() / 2)},
        {"gzip header only", packed.substr(0, 10)},
        {"damaged gzip", packed.substr(0, 20) + std::string(40, 'x') + packed.substr(60)},
        {"bad JSON", ArmFigureText().substr(0, 200)},
        {"no object", "[1, 2, 3]"},
        {"another format", ArmWith("\"zl3\"", "\"obj\"")},
        {"a later version", ArmWith("\"version\": 1", "\"version\": 99")},
        {"absurd frames", ArmWith("\"frames\": 24", "\"frames\": 4000000000")},
        {"negative frame rate", ArmWith("\"frames_per_second\": 24", "\"frames_per_second\": -24")},
        {"a corner out of range", ArmWith("4, 5, 7, 6", "4, 5, 7, 600000")},
        {"a negative corner", ArmWith("4, 5, 7, 6", "4, 5, -7, 6")},
        {"an absent material", ArmWith("\"material\": 1", "\"material\": 2")},
        {"half a vertex", ArmWith("\"vertices\": [", "\"vertices\": [1, ")},
        {"a number as text", ArmWith("\"min\": -180", "\"min\": \"low\"")},
        {"a huge number", ArmWith("\"min\": -180", "\"min\": -1e300")},
        {"an unknown effect", ArmWith("\"z_rotate\"", "\"bend_over\"")},
        {"parts nested deeply", DeeplyNestedParts(100)},
        {"brackets nested deeply", std::string(200000, '[') + std::string(200000, ']')},
    };
    const std::string good = WriteArm();
    for (const auto& c : kCases) {
        // A good file is read before each damaged one, so finding the tip afterwards shows that
        // the failed read replaced nothing.
        ASSERT_EQ(fScene->ReadSceneFile(good.c_str(), 0, 0), 0);
        const std::string path = fFolder.Write("damaged.zlz", c.bytes);
        EXPECT_NE(fScene->ReadSceneFile(path.c_str(), 0, 0), 0) << c.name;
        EXPECT_FALSE(fScene->LastError().empty()) << c.name;
        EXPECT_NE(fScene->QueryActorByInternalName("Arm", "tip"), nullptr) << c.name;
        // Reading a figure into the scene must fail just as cleanly, so the count of figures stays
        // at one.
        EXPECT_NE(fScene->ReadFigureFile(path.c_str()), 0) << c.name;
        EXPECT_EQ(fScene->Contents().fFigures.size(), 1u) << c.name;
    }
    // What the limits allow still reads.
    EXPECT_EQ(fScene->ReadSceneFile(fFolder.Write("deep.zl3", DeeplyNestedParts(60)).c_str(), 0, 0), 0)
        << fScene->LastError();
}

// As gunzip and other programs read it: a file of several members, as tools that pack a stream in blocks write.
TEST_F(ZlkSceneTest, AGzippedFileOfSeveralMembersReadsAsTheirTextsJoined) {
    // The text is split in the middle, so neither half is valid JSON alone, and the read succeeds
    // only if both members are unpacked and joined.
    const std::string text = ArmFigureText();
    std::string first;
    std::string second;
    ASSERT_TRUE(Gzip(text.substr(0, text.size() / 2), &first));
    ASSERT_TRUE(Gzip(text.substr(text.size() / 2), &second));
    const std::string path = fFolder.Write("members.zlz", first + second);
    ASSERT_EQ(fScene->ReadSceneFile(path.c_str(), 0, 0), 0) << fScene->LastError();
    EXPECT_NE(fScene->QueryActorByInternalName("Arm", "tip"), nullptr);
    // A damaged second member is still refused.
    const std::string damaged = fFolder.Write("damaged.zlz", first + second.substr(0, second.size() / 2));
    EXPECT_NE(fScene->ReadSceneFile(damaged.c_str(), 0, 0), 0);
}

TEST_F(ZlkSceneTest, AnyDamagedByteIsReadOrRefusedWithoutHarm) {
    std::string packed;
    ASSERT_TRUE(Gzip(ArmFigureText(), &packed));
    for (const std::string& original : {ArmFigureText(), packed}) {
        for (size_t i = 0; i < 300; ++i) {
            std::string damaged = original;
            // The stride scatters the changes over the data, and i % 8 picks the bit: i = 9 flips
            // bit 1 of byte 71271 % size. Flipping a single bit always changes the byte.
            const size_t at = (i * 7919) % damaged.size();
            damaged[at] = char(damaged[at] ^ (1 << (i % 8)));
            const std::string path = fFolder.Write("flipped.zlz", damaged);
            if (fScene->ReadSceneFile(path.c_str(), 0, 0) != 0)
                continue;
            // What is read is whole: every index that posing follows is checked.
            for (const bool preview : {false, true}) {
                // Posing both the full geometry and the preview makes both paths follow the
                // indices that were read.
                fScene->SetPreviewGeometry(preview);
                Pose(float(i % 30));
            }
            fScene->SetPreviewGeometry(false);
        }
    }
}

TEST_F(ZlkSceneTest, ThePreviewIsTheBoxOfEachPart) {
    ASSERT_EQ(fScene->ReadSceneFile(WriteArm().c_str(), 0, 0), 0);
    fScene->SetPreviewGeometry(true);
    // The tip is itself a box, so its preview coincides with it: 8 corners, 6 sides, and corner 7
    // at x = 0.5 as in the full geometry.
    const Collector preview = Pose(12, 25);
    ASSERT_EQ(preview.fParts.size(), 2u);
    EXPECT_EQ(preview.fParts[1].fVertices.size(), 8u);
    EXPECT_EQ(preview.fParts[1].fPolygons, 6);
    EXPECT_FALSE(preview.fParts[1].fNormals);
    EXPECT_NEAR(preview.fParts[1].fVertices[kFarCorner].x, 0.5f, 1e-5f);
}

TEST_F(ZlkSceneTest, AFolderWithoutItsMarkerStartsNoScene) {
    TempDir empty;
    auto universe = ZlkUniverse::Create(empty.Path().c_str(), 22);
    EXPECT_NE(universe->BigBang(), 0);
    // A universe whose start failed gives no scene, whether its folder lacks the marker or does
    // not exist, and neither does a null one.
    EXPECT_EQ(ZlkScene::Create(universe.get()), nullptr);
    auto missing = ZlkUniverse::Create(empty.Path("gone").c_str(), 22);
    EXPECT_NE(missing->BigBang(), 0);
    EXPECT_EQ(ZlkScene::Create(nullptr), nullptr);
}

TEST_F(ZlkSceneTest, TexturesAreFoundBesideTheFileOrElseInTheFigureFolder) {
    TempDir elsewhere;
    const std::string text = ArmWith("\"name\": \"Red\",", R"("name": "Red", "texture": "skin.png",)");
    const std::string file = elsewhere.Write("textured.zl3", text);
    ASSERT_EQ(fScene->ReadSceneFile(file.c_str(), 0, 0), 0) << fScene->LastError();
    ZlkPath path;
    // The texture exists nowhere yet, and the path beside the scene file is still given. Then a
    // copy in the figure folder's Textures is found, until one beside the file takes precedence
    // over it.
    ASSERT_EQ(fScene->GetTexturePath(0, 0, &path), 0);
    EXPECT_EQ(std::string(path.Text()), elsewhere.Path("skin.png"));
    fFolder.Write("Textures/skin.png", "png");
    ASSERT_EQ(fScene->GetTexturePath(0, 0, &path), 0);
    EXPECT_EQ(std::string(path.Text()), fFolder.Path("Textures/skin.png"));
    elsewhere.Write("skin.png", "png");
    ASSERT_EQ(fScene->GetTexturePath(0, 0, &path), 0);
    EXPECT_EQ(std::string(path.Text()), elsewhere.Path("skin.png"));
    EXPECT_NE(fScene->GetTexturePath(0, 1, &path), 0);
}

}  // namespace
